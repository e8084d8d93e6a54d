#include "shared/employee_totals.h"

#include <algorithm>

#include "shared/tax_figures.h"

namespace bt {

void EmployeeSums::add_futa_quarter(const PayrollRecord& r) {
  using P = PayrollRecord;
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  if (const int q = tax::quarter_of_month(Period::month_of(r)); q > 0) {
    const double before = futa_payments();
    const double after = before + v(P::gross_pay) + v(P::fringe_benefits) - v(P::cafeteria_plan);
    futa_quarter_wages[static_cast<std::size_t>(q - 1)] +=
        tax::wage_under_base(before, after, tax::futa_wage_base);
  }
}

void EmployeeSums::add_futa(const PayrollRecord& r) {
  using P = PayrollRecord;
  add_futa_quarter(r);
  gross_pay += r.get(P::gross_pay);
  fringe_benefits += r.get(P::fringe_benefits);
  cafeteria_plan += r.get(P::cafeteria_plan);
  ++paychecks;
}

void EmployeeSums::add(const PayrollRecord& r) {
  using P = PayrollRecord;
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  add_futa_quarter(r);
  gross_pay += v(P::gross_pay);
  regular_pay += v(P::regular_pay);
  salary += v(P::salary);
  overtime_pay += v(P::overtime_pay);
  piece_pay += v(P::piece_pay);
  tips += v(P::tips);
  other_earnings1 += v(P::other_earnings1);
  other_earnings2 += v(P::other_earnings2);
  k401_plan += v(P::k401_plan);
  fringe_benefits += v(P::fringe_benefits);
  cafeteria_plan += v(P::cafeteria_plan);
  advance_eic += v(P::advance_eic);
  federal_tax += v(P::federal_tax);
  social_security_withheld += v(P::social_security_withheld);
  medicare_withheld += v(P::medicare_withheld);
  state_tax += v(P::state_tax);
  local_tax += v(P::local_tax);
  employee_sdi += v(P::employee_sdi);
  employee_ui += v(P::employee_ui);
  meals_furnished += v(P::meals_furnished);
  regular_hours += v(P::regular_hours);
  overtime_hours += v(P::overtime_hours);
  const SingleField deduction_fields[] = {P::deduction1, P::deduction2, P::deduction3,
                                          P::deduction4, P::deduction5, P::deduction6};
  for (std::size_t i = 0; i < 6; ++i) deductions[i] += v(deduction_fields[i]);
  advance_wages += v(P::advance_wages);
  advance_tips += v(P::advance_tips);
  non_taxable_pay += v(P::non_taxable_pay);
  net_pay += v(P::net_pay);
  ++paychecks;
}

EmployeeSums& EmployeeSums::operator+=(const EmployeeSums& o) {
  gross_pay += o.gross_pay;
  regular_pay += o.regular_pay;
  salary += o.salary;
  overtime_pay += o.overtime_pay;
  piece_pay += o.piece_pay;
  tips += o.tips;
  other_earnings1 += o.other_earnings1;
  other_earnings2 += o.other_earnings2;
  k401_plan += o.k401_plan;
  fringe_benefits += o.fringe_benefits;
  cafeteria_plan += o.cafeteria_plan;
  advance_eic += o.advance_eic;
  federal_tax += o.federal_tax;
  social_security_withheld += o.social_security_withheld;
  medicare_withheld += o.medicare_withheld;
  state_tax += o.state_tax;
  local_tax += o.local_tax;
  employee_sdi += o.employee_sdi;
  employee_ui += o.employee_ui;
  meals_furnished += o.meals_furnished;
  paychecks += o.paychecks;
  regular_hours += o.regular_hours;
  overtime_hours += o.overtime_hours;
  for (std::size_t k = 0; k < 6; ++k) deductions[k] += o.deductions[k];
  for (std::size_t q = 0; q < 4; ++q) futa_quarter_wages[q] += o.futa_quarter_wages[q];
  advance_wages += o.advance_wages;
  advance_tips += o.advance_tips;
  non_taxable_pay += o.non_taxable_pay;
  net_pay += o.net_pay;
  return *this;
}

SocialSecurityPay cap_at_base(double wages, double tips, double base) {
  if (wages > base) return {base, 0};
  if (wages + tips > base) return {wages, std::max(0.0, base - wages)};
  return {wages, tips};
}

SocialSecurityPay social_security_pay(const EmployeeSums& s, bool fica_exempt, double base) {
  if (fica_exempt) return {};
  return cap_at_base(s.ss_wages(), s.tips, base);
}

EmployeeTotals employee_totals(const std::string& payroll_path, std::int64_t employee_count,
                               const TotalsScope& scope) {
  EmployeeTotals t;
  t.employees.resize(static_cast<std::size_t>(std::max<std::int64_t>(employee_count, 0)));
  PassScope pass(scope.period, employee_count);
  pass.stop = scope.stop;
  const auto sum = [&](auto add) {
    return period_pass(payroll_path, pass, [&t, add](std::int64_t, const PayrollRecord& r) {
      // Month values past 12 are no month of the year, whatever the period.
      if (Period::month_of(r) >= 13) return;
      add(t.employees[static_cast<std::size_t>(r.get(PayrollRecord::employee_record_number) - 1)],
          r);
    });
  };
  t.complete = scope.futa_only ? sum([](EmployeeSums& s, const PayrollRecord& r) { s.add_futa(r); })
                               : sum([](EmployeeSums& s, const PayrollRecord& r) { s.add(r); });
  return t;
}

}  // namespace bt
