// The paycheck stub: its lines, built from the stub's four line patterns.
#include "compute/stub.h"

#include <array>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"
#include "shared/report_channel.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

const FormatPattern hours_line(
    "\\         \\\\                   \\\\             \\ ###.## \\            \\$$##.##");
// One caption and amount take 26 columns, so further pairs on a line start at columns 27 and 53.
// The positions given to out.at below depend on this width, and deduction_line has the same one.
const FormatPattern pay_line("\\           \\$$######.##  ");
const FormatPattern deduction_line("\\            \\$$#####.##  ");
const FormatPattern status_line("Marital Status: &   Withholding Exemptions: ##  State: &  &");
// The two long captions of the last lines keep all their letters.
const FormatPattern long_caption_pair("\\              \\$$#####.##");

// Amounts under one cent, negative ones included, count as nothing to print.
bool shown(float amount) {
  return amount >= 0.01f;
}

}  // namespace

// Builds the whole stub as one text and prints nothing itself. It also changes the shared block,
// where blank deduction names are replaced.
std::string stub_text(const PayrollRecord& r, const EmployeeRecord& e, SharedBlock& b) {
  const std::array<std::string*, 6> names{&b.deduction_name1, &b.deduction_name2,
                                          &b.deduction_name3, &b.deduction_name4,
                                          &b.deduction_name5, &b.deduction_name6};
  // The comparison catches an empty name and a single blank. The ten blanks put in their place
  // compare greater than one blank, so a second run leaves them alone.
  for (std::string* name : names)
    if (*name <= " ") *name = std::string(10, ' ');

  // A record without a usable number of pay periods counts as weekly, both for the annual salary
  // and for the frequency text further down.
  const int periods = r.get(P::pay_periods) < 1 ? 52 : r.get(P::pay_periods);
  double annual = 0;
  if (r.get(P::salary) > 0) annual = btrt::round_cents(periods * r.get(P::salary));
  const float salary_of_record = e.get(E::annual_salary);
  // Multiplying a rounded salary back up misses the yearly figure by cents: 25000 over 52 periods
  // is 480.77, which gives 25000.04. Within a dollar of the employee's recorded salary, the
  // recorded one is printed.
  if (salary_of_record > 0 && annual > salary_of_record - 1 && annual < salary_of_record + 1)
    annual = salary_of_record;

  // Print positions as a printer takes them: a position already passed
  // goes on at that position of the next line.
  LineBuilder out(LineBuilder::Passed::next_line);
  out.end_line();
  out.at(30, "Paycheck Stub");
  out.end_line();
  out.at(29, "Date: " + btrt::date_text(r.get(P::check_date)));
  out.end_line();
  // Without a positive number the line is left out entirely, and what follows moves up by one.
  if (const int number = e.get(E::employee_number); number > 0) {
    out.at(29, "Employee # " + std::to_string(number));
    out.end_line();
  }
  out.end_line();
  out.add(hours_line("Employee: ", e.display_name(), "Regular Hours:", r.get(P::regular_hours),
                     "Regular Rate: ", r.get(P::regular_rate)));
  out.end_line();
  out.add(hours_line("SS Number:", e.get(E::social_security_number), "Overtime Hours:",
                     r.get(P::overtime_hours), "Overtime Rate: ", r.get(P::overtime_rate)));
  out.end_line();
  out.add(hours_line("", "", "Pieces:", r.get(P::pieces), "Piece Rate: ", r.get(P::piece_rate)));
  out.end_line();
  out.end_line();
  out.add(pay_line("Annual Salary", annual, "Tips:", r.get(P::tips),
                   "Reg. Wage:", r.get(P::regular_pay)));
  out.end_line();
  out.add(pay_line("P.Per. Salary:", r.get(P::salary), b.extra_pay_name1, r.get(P::other_earnings1),
                   "OT Pay:", r.get(P::overtime_pay)));
  out.end_line();
  out.at(27, pay_line(b.extra_pay_name2, r.get(P::other_earnings2), "Piece:", r.get(P::piece_pay)));
  out.end_line();
  // This shares its line with the gross pay, which has a fixed position and so stays in the third
  // column when the pair is left out.
  if (shown(r.get(P::advance_eic))) {
    out.at(27, pay_line("Advance EIC:", r.get(P::advance_eic)));
  }
  out.at(53, pay_line("Gross Pay:", r.get(P::gross_pay)));
  out.end_line();
  out.end_line();
  out.add(status_line(e.get(E::federal_marital_status), e.get(E::federal_allowances),
                      e.get(E::state_code), btrt::pay_frequency_text(periods)));
  out.end_line();
  out.add(std::string(32, '*') + " Deductions " + std::string(32, '*'));
  out.end_line();

  // The name is a reference into the shared block, so a row must not outlive it. A null extra
  // marks a row that has no third pair.
  struct Row {
    const char* tax;
    double amount;
    const std::string& name;
    float deduction;
    const char* extra;
    float extra_amount;
  };
  // Both parts are widened to double before adding, so the sum is not rounded to a single.
  const double fica =
      static_cast<double>(r.get(P::social_security_withheld)) + r.get(P::medicare_withheld);
  const std::array<Row, 6> rows{{
      {"Federal Tax:", r.get(P::federal_tax), b.deduction_name1, r.get(P::deduction1),
       "Adv Wages pd:", r.get(P::advance_wages)},
      {"FICA:", fica, b.deduction_name2, r.get(P::deduction2),
       "Adv Tips pd:", r.get(P::advance_tips)},
      {"State Tax:", r.get(P::state_tax), b.deduction_name3, r.get(P::deduction3),
       "Cafeteria Plan:", r.get(P::cafeteria_plan)},
      {"Local Tax:", r.get(P::local_tax), b.deduction_name4, r.get(P::deduction4), "401(K)",
       r.get(P::k401_plan)},
      {"SDI", r.get(P::employee_sdi), b.deduction_name5, r.get(P::deduction5), nullptr, 0},
      {"UI:", r.get(P::employee_ui), b.deduction_name6, r.get(P::deduction6), nullptr, 0},
  }};
  for (const Row& row : rows) {
    // The null test has to come first, as two rows have no third caption. Only the third pair
    // depends on its amount; tax and deduction are printed even at zero.
    if (row.extra && shown(row.extra_amount))
      out.add(deduction_line(row.tax, row.amount, row.name, row.deduction, row.extra,
                             row.extra_amount));
    else
      out.add(deduction_line(row.tax, row.amount, row.name, row.deduction));
    out.end_line();
  }
  // The printed total covers the taxes as well as the deductions.
  out.at(53, deduction_line("Tot Deductions", static_cast<double>(r.get(P::total_deductions)) +
                                                  r.get(P::total_taxes)));
  out.end_line();
  if (shown(r.get(P::fringe_benefits)))
    out.add(long_caption_pair("Fringe Benefits:", r.get(P::fringe_benefits)));
  // Goes on the same line as the fringe benefits. The line is ended either way, so it stays blank
  // when neither amount is shown.
  if (shown(r.get(P::non_taxable_pay))) {
    out.at(53, deduction_line("Non-taxable:", r.get(P::non_taxable_pay)));
  }
  out.end_line();
  if (shown(r.get(P::meals_furnished)))
    out.add(long_caption_pair("Meals Furnished:", r.get(P::meals_furnished)));
  // Non-taxable pay is added back for the printed figure: a net pay of 400 with 50 non-taxable
  // prints as 450.
  out.at(53, deduction_line("Net Pay:",
                            static_cast<double>(r.get(P::net_pay)) + r.get(P::non_taxable_pay)));
  // The form feed stands where the last line end would be, and print_stub relies on it being the
  // final character.
  return out.text() + '\f';
}

// Prints nothing when the payroll record points to no existing employee. That test comes before
// the report channel is fetched, so nothing has to be closed on the early return.
void print_stub(Context& ctx, PayrollFile& payroll, std::int64_t n, EmployeeFile& employees) {
  const PayrollRecord r = payroll.read(n);
  const int employee = r.get(P::employee_record_number);
  if (employee < 1 || employee > employees.count()) return;
  const EmployeeRecord e = employees.read(employee);
  ReportChannel& channel = report_channel_of(ctx);
  btrt::start_printing(ctx.ui, 24, 1);
  const std::string text = stub_text(r, e, ctx.block);
  // Line by line, so the channel counts its columns; the form feed ends the
  // last line and goes alone.
  std::string_view rest(text);
  // Drops the form feed; the text cannot be empty here, because stub_text ends with one in every
  // case.
  rest.remove_suffix(1);
  // Each pass cuts off one line together with its line end. The net pay line has none, so it is
  // what remains for the write after the loop.
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
       rest.remove_prefix(end + 1)) {
    channel.write(rest.substr(0, end));
    channel.end_line();
  }
  channel.write(rest);
  channel.form_feed(false);
  // Blanks 79 columns of the screen row that was given to start_printing.
  btrt::text_at(ctx.ui, std::string(79, ' '), 24, 1, ctx.block.colours.text_colour);
  channel.close();
}

}  // namespace bt::btcp
