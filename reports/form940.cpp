// The Form 940 figures, from the year's per-employee totals the W-2 and W-3
// add up too. Every line of Part I counts the same payments of a paycheck,
// and each quarter's taxable wages are the part of its payments under the
// wage base given the employee's payments before it, so that the quarters
// add up to the year's taxable wages.
#include "reports/form940.h"

#include <algorithm>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/tax_figures.h"

namespace bt::btrp {
namespace {

constexpr double max_credit_rate = 0.054;
constexpr double gross_rate = 0.062;

double cents(double amount) {
  return btrt::round_cents(amount);
}

}  // namespace

int unemployment_code_value(std::string_view code) {
  return !code.empty() && code[0] >= '0' && code[0] <= '9' ? code[0] - '0' : 0;
}

bool futa_exempt(int code) {
  return code == 1 || code == 3;
}

bool futa_subject(int code) {
  // A code the employee screen never writes counts as subject, so that every
  // payment is either exempt or measured against the wage base.
  return !futa_exempt(code);
}

Form940 form940_of(const std::vector<Form940Employee>& employees, const EmployeeTotals& totals,
                   double futa_deposited, double state_contributions, double experience_rate) {
  Form940 f;
  f.futa_deposited = cents(futa_deposited);
  f.state_contributions = cents(state_contributions);
  f.experience_rate = experience_rate;

  double line1 = 0, line2 = 0, excess = 0;
  std::array<double, 4> quarter_wages{};
  const std::size_t n = std::min(employees.size(), static_cast<std::size_t>(totals.count()));
  for (std::size_t i = 0; i < n; ++i) {
    const EmployeeSums s = totals.of(static_cast<std::int64_t>(i) + 1);
    const double payments = s.futa_payments();
    line1 += payments;
    if (futa_exempt(employees[i].code)) {
      if (s.paychecks > 0) f.exempt_seen = true;
      line2 += payments;
      if (payments > 0.01)
        f.schedule.push_back(
            {static_cast<int>(i) + 1, employees[i].name, employees[i].ssn, cents(payments)});
    } else {
      excess += std::max(0.0, payments - tax::futa_wage_base);
      for (std::size_t q = 0; q < 4; ++q) quarter_wages[q] += s.futa_quarter_wages[q];
    }
  }
  f.line1 = cents(line1);
  f.line2 = cents(line2);
  f.line3 = cents(excess);
  f.line4 = cents(f.line2 + f.line3);
  f.line5 = cents(f.line1 - f.line3 - f.line2);

  f.col6 = cents(f.line5 * max_credit_rate);
  f.col7 = cents(experience_rate * f.line5 / 100);
  f.col8 = std::max(0.0, cents(f.col6 - f.col7));
  f.col9 = f.state_contributions;
  f.col11 = cents(f.col8 + f.col9);

  f.p2_line1 = cents(f.line5 * tax::futa_rate);
  f.p2_line34 = cents(f.p2_line1 - f.futa_deposited);

  f.p3_line1 = cents(f.line5 * gross_rate);
  f.p3_line2 = f.col6;
  f.p3_line3 = std::max(0.0, std::min(f.col11, f.p3_line2));
  f.p3_line4 = cents(f.p3_line1 - f.p3_line3);
  f.p3_line67 = cents(f.p3_line4 - f.futa_deposited);

  double first_three = 0;
  for (std::size_t q = 0; q < 4; ++q) f.quarter_wages[q] = cents(quarter_wages[q]);
  for (std::size_t q = 0; q < 3; ++q) {
    f.quarter_part2[q] = f.quarter_part3[q] = cents(quarter_wages[q] * tax::futa_rate);
    first_three += f.quarter_part2[q];
  }
  f.quarter_part2[3] = cents(f.p2_line1 - first_three);
  f.quarter_part3[3] = cents(f.p3_line4 - first_three);
  return f;
}

Form940Files form940_files_of(const SharedBlock& b) {
  return {b.employee_file_name, b.payroll_file_name, b.deposit_file_name};
}

std::optional<Form940> compute_form940(const Form940Files& files, double experience_rate,
                                       const std::function<bool()>& stop) {
  std::vector<Form940Employee> employees;
  if (btrt::file_exists(files.employee)) {
    auto f = EmployeeFile::open(files.employee, btrt::File::Mode::read_only);
    const std::int64_t n = f.count();
    employees.reserve(static_cast<std::size_t>(n));
    f.scan(1, n, [&](std::int64_t, const EmployeeRecord& e) {
      employees.push_back({unemployment_code_value(e.view(EmployeeRecord::unemployment_code)),
                           e.display_name().substr(0, 20),
                           std::string(e.view(EmployeeRecord::social_security_number))});
      return true;
    });
  }
  FutaDeposits deposits;
  if (btrt::file_exists(files.deposit)) deposits = read_futa_deposits(files.deposit);

  // Paychecks of no employee (above the file's count) are left out here.
  TotalsScope scope{Period::year(), stop};
  scope.sums = SumsKept::futa;
  const EmployeeTotals totals =
      employee_totals(files.payroll, static_cast<std::int64_t>(employees.size()), scope);
  if (!totals.complete) return std::nullopt;
  return form940_of(employees, totals, deposits.futa, deposits.state_contributions,
                    experience_rate);
}

std::optional<Form940> compute_form940(const SharedBlock& b, const std::function<bool()>& stop) {
  return compute_form940(form940_files_of(b), tax::decimal_rate(b.ui_rate), stop);
}

}  // namespace bt::btrp
