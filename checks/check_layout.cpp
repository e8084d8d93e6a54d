// The check and stub layouts, line by line. Columns count from 1; a text "at
// column n" starts there after blanks. Trailing blanks are not written: paper
// shows none, and the line count alone keeps the forms aligned.
#include "checks/check_layout.h"

#include <algorithm>
#include <string_view>

#include "btrt/util.h"
#include "shared/format_pattern.h"

namespace bt::btck {
namespace {

using P = PayrollRecord;

// The printer's line. A longer line would go on in the next one and push
// every later check off its form, so it is cut there.
constexpr std::size_t printer_columns = 80;

// Stub patterns, parsed once.
const FormatPattern& earnings_pattern() {
  static const FormatPattern p("\\       \\###.## ####.## ######.## ");
  return p;
}
const FormatPattern& deduction_pattern() {
  static const FormatPattern p("  \\         \\######.##");
  return p;
}
const FormatPattern& gross_pattern() {
  static const FormatPattern p("\\                \\ ###########.## ");
  return p;
}
const FormatPattern& salary_pattern() {
  static const FormatPattern p("\\      \\#####.## ");
  return p;
}
const FormatPattern& ytd_pattern() {
  static const FormatPattern p("########.## #######.## #####.## ######.## #####.## ####.##");
  return p;
}
const FormatPattern& date_amount_pattern() {
  static const FormatPattern p("&   **$######.##");
  return p;
}

constexpr std::string_view column_heading =
    "           Rate   Hours     Total   *************** Deductions ***************";
constexpr std::string_view ytd_banner =
    "**************************** Year-to-Date Totals ****************************";
constexpr std::string_view ytd_heading =
    "Payroll Ending Date: Earnings   Fed. Tax     FICA   St. Tax   L. Tax  SDI/UI";

// The lines of a form, one after the other in one buffer. A line is built
// by columns: an empty entry leaves the line as it is, an entry at a column
// the line has passed goes on after one blank, and the finished line loses
// its trailing blanks and is cut at the printer's width.
class FormText {
 public:
  explicit FormText(std::string& out) : out_(out), start_(out.size()) {}

  FormText& at(int col, std::string_view text) {
    if (text.empty()) return *this;
    to(col);
    out_ += text;
    return *this;
  }
  // A pattern's text at a column.
  template <typename... Args>
  FormText& at(int col, const FormatPattern& pattern, const Args&... values) {
    to(col);
    pattern.append_to(out_, values...);
    return *this;
  }
  // Ends the line being built.
  void done() {
    std::size_t end = out_.size();
    while (end > start_ && out_[end - 1] == ' ') --end;
    out_.resize(std::min(end, start_ + printer_columns));
    end_line();
  }
  // A line as it stands.
  void line(std::string_view text) {
    out_ += text;
    end_line();
  }
  void empty_lines(int n) {
    for (int i = 0; i < n; ++i) end_line();
  }
  int lines() const { return lines_; }

 private:
  void to(int col) {
    const std::size_t column = out_.size() - start_;
    const auto before = static_cast<std::size_t>(std::max(col, 1) - 1);
    if (column > before)
      out_ += ' ';
    else
      out_.append(before - column, ' ');
  }
  void end_line() {
    out_ += '\n';
    start_ = out_.size();
    ++lines_;
  }

  std::string& out_;
  std::size_t start_;  // of the line being built
  int lines_ = 0;
};

// The lines of a buffer of line-ended lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.emplace_back(text, at, end - at);
    at = end + 1;
  }
  return lines;
}

// A conditional entry: written only for 0.01 or more (compared as the
// stored single, so a stored 0.01 counts).
bool shown(float amount) {
  return amount >= 0.01f;
}

double sum(float a, float b) {
  return static_cast<double>(a) + static_cast<double>(b);
}

// The standard print form of a number: sign position, digits, one blank.
std::string print_form(float number) {
  return btrt::number_text(number) + " ";
}

bool number_printed(const CheckInput& in) {
  return in.print_numbers && in.check_number > 0;
}

}  // namespace

void YearToDate::add(const PayrollRecord& p) {
  earnings += p.get(P::gross_pay);
  federal_tax += p.get(P::federal_tax);
  fica += p.get(P::social_security_withheld) + p.get(P::medicare_withheld);
  state_tax += p.get(P::state_tax);
  local_tax += p.get(P::local_tax);
  sdi_ui += p.get(P::employee_sdi) + p.get(P::employee_ui);
}

double check_amount(const PayrollRecord& p) {
  return sum(p.get(P::net_pay), p.get(P::non_taxable_pay));
}

std::string city_line(const EmployeeRecord& e) {
  return btrt::trim_right(e.get(EmployeeRecord::city)) + ", " + e.get(EmployeeRecord::state_code) +
         " " + e.get(EmployeeRecord::zip_code);
}

namespace {

// The earnings and deductions block, stub lines 5 to 19.
void write_stub_body(const CheckInput& in, const SharedBlock& b, FormText& t) {
  const PayrollRecord& p = in.payroll;
  auto f = [&](SingleField field) { return p.get(field); };
  const FormatPattern& earnings = earnings_pattern();
  const FormatPattern& deduction = deduction_pattern();
  // A deduction at column 57 (or 35), always or only when shown.
  auto deduction_at = [&](int col, std::string_view name, double amount) {
    t.at(col, deduction, name, amount);
  };
  auto deduction_if = [&](int col, std::string_view name, float amount) {
    if (shown(amount)) deduction_at(col, name, amount);
  };

  t.line(column_heading);  // line 5
  t.at(1, earnings, "Reg. Hrs.", f(P::regular_rate), f(P::regular_hours), f(P::regular_pay));
  deduction_at(35, "Fed. Tax", f(P::federal_tax));
  deduction_at(57, b.deduction_name1, f(P::deduction1));
  t.done();
  t.at(1, earnings, "OT Hours", f(P::overtime_rate), f(P::overtime_hours), f(P::overtime_pay));
  deduction_at(35, "FICA", sum(f(P::social_security_withheld), f(P::medicare_withheld)));
  deduction_at(57, b.deduction_name2, f(P::deduction2));
  t.done();
  if (shown(f(P::piece_pay)))
    t.at(1, earnings, "Pieces", f(P::piece_rate), f(P::pieces), f(P::piece_pay));
  deduction_at(35, "State Tax", f(P::state_tax));
  deduction_at(57, b.deduction_name3, f(P::deduction3));
  t.done();
  deduction_if(35, "Local Tax", f(P::local_tax));
  deduction_at(57, b.deduction_name4, f(P::deduction4));
  t.done();  // line 9
  t.at(1, salary_pattern(), "Salary", f(P::salary), "Tips", f(P::tips));
  deduction_if(35, "SDI", f(P::employee_sdi));
  deduction_if(57, b.deduction_name5, f(P::deduction5));
  t.done();
  t.at(1, salary_pattern(), b.extra_pay_name1, f(P::other_earnings1), b.extra_pay_name2,
       f(P::other_earnings2));
  deduction_if(35, "UI Tax", f(P::employee_ui));
  deduction_if(57, b.deduction_name6, f(P::deduction6));
  t.done();
  if (shown(f(P::non_taxable_pay))) t.at(1, gross_pattern(), "Non-taxable", f(P::non_taxable_pay));
  deduction_if(35, "Adv. Wages", f(P::advance_wages));
  deduction_if(57, "Cafeteria Plan", f(P::cafeteria_plan));
  t.done();  // line 12
  t.at(1, gross_pattern(), "GROSS PAY", sum(f(P::gross_pay), f(P::non_taxable_pay)));
  deduction_if(35, "Adv. Tips", f(P::advance_tips));
  deduction_if(57, "401(K) Plan", f(P::k401_plan));
  t.done();
  if (shown(f(P::fringe_benefits)) || shown(f(P::meals_furnished)))
    t.at(37, std::string_view("____________________"));
  deduction_at(57, "TOT DEDUCT", sum(f(P::total_deductions), f(P::total_taxes)));
  t.done();  // line 14
  deduction_if(35, "Fringe Benefits", f(P::fringe_benefits));
  deduction_if(57, "+ EI Credit", f(P::advance_eic));
  t.done();
  deduction_if(35, "Meals furnished", f(P::meals_furnished));
  deduction_at(57, "NET PAY", sum(f(P::net_pay), f(P::non_taxable_pay)));
  t.done();  // line 16
  t.line(ytd_banner);
  t.line(ytd_heading);
  const std::string& ending =
      btrt::trim_right(in.period_ending_date).empty() ? in.payroll_date : in.period_ending_date;
  const YearToDate& y = in.ytd;
  t.at(1, btrt::date_text(ending))
      .at(19, ytd_pattern(), y.earnings, y.federal_tax, y.fica, y.state_tax, y.local_tax, y.sdi_ui)
      .done();  // line 19
}

}  // namespace

std::vector<std::string> stub_body(const CheckInput& in, const SharedBlock& b) {
  std::string text;
  FormText t(text);
  write_stub_body(in, b, t);
  return lines_of(text);
}

int write_plain_paper_stub(const CheckInput& in, const SharedBlock& b, std::string& out) {
  FormText t(out);
  t.empty_lines(1);
  t.at(1, "Business Name:").at(35, "Employee Name:").at(68, "SS Number:").done();
  // Each text keeps to its column, so that a long name cannot push the
  // next one along.
  t.at(1, std::string_view(b.company_name).substr(0, 33))
      .at(35, std::string_view(in.full_name).substr(0, 32))
      .at(68, in.employee.get(EmployeeRecord::social_security_number))
      .done();
  if (number_printed(in))
    t.line("Check Number: " + btrt::trim_right(print_form(in.check_number)));
  else
    t.empty_lines(1);
  write_stub_body(in, b, t);
  t.empty_lines(plain_stub_lines - t.lines());
  return t.lines();
}

std::vector<std::string> plain_paper_stub(const CheckInput& in, const SharedBlock& b) {
  std::string text;
  write_plain_paper_stub(in, b, text);
  return lines_of(text);
}

int write_check_form(const CheckInput& in, const SharedBlock& b, std::string& out) {
  FormText t(out);
  t.empty_lines(4);
  if (number_printed(in)) t.at(72, print_form(in.check_number));
  t.done();  // line 5
  t.empty_lines(2);
  t.at(6, in.amount_words).done();
  t.empty_lines(1);
  // The date ends in column 59; the amount follows three blanks later.
  const std::string date = btrt::date_text(in.payroll_date);
  const auto lead = date.size() < 59 ? 59 - date.size() : 0;
  t.at(static_cast<int>(lead) + 1, date_amount_pattern(), date, check_amount(in.payroll)).done();
  t.empty_lines(1);
  t.at(10, in.full_name).done();
  t.at(10, in.employee.get(EmployeeRecord::street_address)).done();
  t.at(10, in.city_line).done();
  t.empty_lines(check_part_lines - t.lines());

  t.empty_lines(2);
  t.at(1, "Employee Name:  " + in.full_name.substr(0, 32))
      .at(50, in.employee.get(EmployeeRecord::social_security_number))
      .done();
  t.empty_lines(1);
  write_stub_body(in, b, t);
  t.empty_lines(check_form_lines - t.lines());
  return t.lines();
}

std::vector<std::string> check_form(const CheckInput& in, const SharedBlock& b) {
  std::string text;
  write_check_form(in, b, text);
  return lines_of(text);
}

}  // namespace bt::btck
