// The check and stub layouts, line by line. Columns count from 1; a text "at
// column n" starts there after blanks. Trailing blanks are not written: paper
// shows none, and the line count alone keeps the forms aligned.
#include "checks/check_layout.h"

#include <string_view>

#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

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
constexpr std::string_view ytd_heading =
    "Payroll Ending Date: Earnings   Fed. Tax     FICA   St. Tax   L. Tax  SDI/UI";

// A line of the forms: an empty entry leaves the line as it is, and the
// line is cut at the printer's width.
class Line {
 public:
  Line& at(int col, std::string_view text) {
    line_.at_if_any(col, text);
    return *this;
  }
  std::string done() const {
    std::string s = line_.trimmed();
    if (s.size() > printer_columns) s.resize(printer_columns);
    return s;
  }

 private:
  LineBuilder line_;
};

std::string line_at(int col, std::string_view text) {
  return Line().at(col, text).done();
}

// A conditional entry: written only for 0.01 or more (compared as the
// stored single, so a stored 0.01 counts).
bool shown(float amount) {
  return amount >= 0.01f;
}

std::string deduction(std::string_view name, double amount) {
  return deduction_pattern()(std::string(name), amount);
}
std::string deduction_if(std::string_view name, float amount) {
  return shown(amount) ? deduction(name, amount) : std::string();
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

std::vector<std::string> stub_body(const CheckInput& in, const SharedBlock& b) {
  const PayrollRecord& p = in.payroll;
  auto f = [&](SingleField field) { return p.get(field); };
  std::vector<std::string> out;
  out.reserve(15);
  auto add = [&](std::string_view c1, std::string_view c35, std::string_view c57) {
    out.push_back(Line().at(1, c1).at(35, c35).at(57, c57).done());
  };

  out.emplace_back(column_heading);  // line 5
  add(earnings_pattern()("Reg. Hrs.", f(P::regular_rate), f(P::regular_hours), f(P::regular_pay)),
      deduction("Fed. Tax", f(P::federal_tax)), deduction(b.deduction_name1, f(P::deduction1)));
  add(earnings_pattern()("OT Hours", f(P::overtime_rate), f(P::overtime_hours), f(P::overtime_pay)),
      deduction("FICA", sum(f(P::social_security_withheld), f(P::medicare_withheld))),
      deduction(b.deduction_name2, f(P::deduction2)));
  add(shown(f(P::piece_pay))
          ? earnings_pattern()("Pieces", f(P::piece_rate), f(P::pieces), f(P::piece_pay))
          : std::string(),
      deduction("State Tax", f(P::state_tax)), deduction(b.deduction_name3, f(P::deduction3)));
  add("", deduction_if("Local Tax", f(P::local_tax)),
      deduction(b.deduction_name4, f(P::deduction4)));  // line 9
  add(salary_pattern()("Salary", f(P::salary), "Tips", f(P::tips)),
      deduction_if("SDI", f(P::employee_sdi)), deduction_if(b.deduction_name5, f(P::deduction5)));
  add(salary_pattern()(b.extra_pay_name1, f(P::other_earnings1), b.extra_pay_name2,
                       f(P::other_earnings2)),
      deduction_if("UI Tax", f(P::employee_ui)), deduction_if(b.deduction_name6, f(P::deduction6)));
  add(shown(f(P::non_taxable_pay)) ? gross_pattern()("Non-taxable", f(P::non_taxable_pay))
                                   : std::string(),
      deduction_if("Adv. Wages", f(P::advance_wages)),
      deduction_if("Cafeteria Plan", f(P::cafeteria_plan)));  // line 12
  add(gross_pattern()("GROSS PAY", sum(f(P::gross_pay), f(P::non_taxable_pay))),
      deduction_if("Adv. Tips", f(P::advance_tips)), deduction_if("401(K) Plan", f(P::k401_plan)));
  out.push_back(Line()
                    .at(37, shown(f(P::fringe_benefits)) || shown(f(P::meals_furnished))
                                ? std::string(20, '_')
                                : std::string())
                    .at(57, deduction("TOT DEDUCT", sum(f(P::total_deductions), f(P::total_taxes))))
                    .done());  // line 14
  add("", deduction_if("Fringe Benefits", f(P::fringe_benefits)),
      deduction_if("+ EI Credit", f(P::advance_eic)));
  add("", deduction_if("Meals furnished", f(P::meals_furnished)),
      deduction("NET PAY", sum(f(P::net_pay), f(P::non_taxable_pay))));  // line 16
  out.push_back(std::string(28, '*') + " Year-to-Date Totals " + std::string(28, '*'));
  out.emplace_back(ytd_heading);
  const std::string& ending =
      btrt::trim_right(in.period_ending_date).empty() ? in.payroll_date : in.period_ending_date;
  const YearToDate& y = in.ytd;
  out.push_back(Line()
                    .at(1, btrt::date_text(ending))
                    .at(19, ytd_pattern()(y.earnings, y.federal_tax, y.fica, y.state_tax,
                                          y.local_tax, y.sdi_ui))
                    .done());  // line 19
  return out;
}

std::vector<std::string> plain_paper_stub(const CheckInput& in, const SharedBlock& b) {
  std::vector<std::string> out;
  out.reserve(plain_stub_lines);
  out.emplace_back();
  out.push_back(
      Line().at(1, "Business Name:").at(35, "Employee Name:").at(68, "SS Number:").done());
  // Each text keeps to its column, so that a long name cannot push the
  // next one along.
  out.push_back(Line()
                    .at(1, b.company_name.substr(0, 33))
                    .at(35, in.full_name.substr(0, 32))
                    .at(68, in.employee.get(EmployeeRecord::social_security_number))
                    .done());
  out.push_back(number_printed(in)
                    ? "Check Number: " + btrt::trim_right(print_form(in.check_number))
                    : std::string());
  for (auto& line : stub_body(in, b)) out.push_back(std::move(line));
  out.resize(plain_stub_lines);
  return out;
}

std::vector<std::string> check_form(const CheckInput& in, const SharedBlock& b) {
  std::vector<std::string> out(check_part_lines);
  if (number_printed(in)) out[4] = line_at(72, print_form(in.check_number));
  out[7] = line_at(6, in.amount_words);
  // The date ends in column 59; the amount follows three blanks later.
  const std::string date = btrt::date_text(in.payroll_date);
  const auto lead = date.size() < 59 ? 59 - date.size() : 0;
  out[9] =
      Line()
          .at(1, std::string(lead, ' ') + date_amount_pattern()(date, check_amount(in.payroll)))
          .done();
  out[11] = line_at(10, in.full_name);
  out[12] = line_at(10, in.employee.get(EmployeeRecord::street_address));
  out[13] = line_at(10, in.city_line);

  std::vector<std::string> stub(check_stub_lines);
  stub[2] = Line()
                .at(1, "Employee Name:  " + in.full_name.substr(0, 32))
                .at(50, in.employee.get(EmployeeRecord::social_security_number))
                .done();
  auto body = stub_body(in, b);
  for (std::size_t i = 0; i < body.size(); ++i) stub[4 + i] = std::move(body[i]);
  out.insert(out.end(), stub.begin(), stub.end());
  return out;
}

}  // namespace bt::btck
