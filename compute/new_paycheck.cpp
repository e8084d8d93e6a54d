/*
 * Builds a new paycheck record from an employee's standing figures and runs the computation over
 * its pay items. Data goes from the employee record and shared block into the payroll record, then
 * through gross pay and totals, the percentage deductions and finally the tax computation, which
 * reads gross pay from the record. That order matters, because a percentage deduction has no base
 * until gross pay is known.
 */
#include "compute/new_paycheck.h"

#include <array>

#include "btrt/util.h"
#include "compute/paycheck.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

float cents(double amount) {
  return static_cast<float>(btrt::round_cents(amount));
}

}  // namespace

// A code outside the listed frequencies, 0 included, falls to 52, so only code 360 can pass on an
// unchecked company figure.
std::int16_t employee_pay_periods(std::int16_t code, std::int16_t company_pay_periods) {
  switch (code) {
    case 52:
    case 26:
    case 24:
    case 12:
    case 4:
    case 2:
    case 1:
    case 365:
      return code;
    case 360:
      return company_pay_periods;
    default:
      return 52;
  }
}

PayrollRecord new_paycheck(const SharedBlock& b, const EmployeeRecord& e, int n,
                           std::int16_t periods, const std::string& company_state) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(n));
  r.set(P::check_date, b.payroll_date);
  r.set(P::social_security_number, e.get(E::social_security_number));
  r.set(P::check_written, "N");
  r.set(P::reserved_flag1, "N");
  r.set(P::reserved_flag2, "N");
  const float rate = e.get(E::regular_rate);
  r.set(P::regular_rate, rate);
  r.set(P::overtime_rate, cents(rate * b.overtime_factor));
  r.set(P::piece_rate, e.get(E::piece_rate));
  const float annual = e.get(E::annual_salary);
  // An annual salary of 26000 over 52 periods gives 500.00. Periods is a divisor here, so the
  // caller must pass a resolved, nonzero figure.
  r.set(P::salary, annual > 0 ? cents(annual / periods) : 0.0f);
  const std::array<const std::string*, 4> types{&b.deduction_type1, &b.deduction_type2,
                                                &b.deduction_type3, &b.deduction_type4};
  const std::array<SingleField, 4> mine{P::deduction1, P::deduction2, P::deduction3, P::deduction4};
  const std::array<SingleField, 4> his{E::deduction1, E::deduction2, E::deduction3, E::deduction4};
  // A type 1 deduction is a share of gross pay, still unknown here, so it starts at 0 and is
  // filled in by the computation.
  for (std::size_t k = 0; k < 4; ++k)
    r.set(mine[k], field_value(*types[k]) == 1 ? 0.0f : e.get(his[k]));
  r.set(P::cafeteria_plan, e.get(E::cafeteria_plan));
  r.set(P::k401_plan, b.k401_option == "1" ? 0.0f : e.get(E::k401_plan));
  r.set(P::state_code, b.state_option == "5" ? e.get(E::state_code) : company_state);
  r.set(P::pay_periods, periods);
  return r;
}

PayrollRecord with_summary(const PayrollRecord& r) {
  PayrollRecord s = r;
  compute_gross(s);
  compute_totals(s);
  return s;
}

void compute_entered_paycheck(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& b,
                              const YearToDate& ytd, int mode, std::int16_t periods,
                              void (*after_summary)(const PayrollRecord&, void*), void* context) {
  r = with_summary(r);
  const double gross = r.get(P::gross_pay);
  const std::array<const std::string*, 4> types{&b.deduction_type1, &b.deduction_type2,
                                                &b.deduction_type3, &b.deduction_type4};
  const std::array<SingleField, 4> mine{P::deduction1, P::deduction2, P::deduction3, P::deduction4};
  const std::array<SingleField, 4> his{E::deduction1, E::deduction2, E::deduction3, E::deduction4};
  for (std::size_t k = 0; k < 4; ++k) {
    const float figure = e.get(his[k]);
    // The figure is a fraction, not a percentage: 0.05 of a gross of 500 gives 25.00.
    r.set(mine[k], field_value(*types[k]) == 1
                       ? static_cast<float>(btrt::round_cents(gross * figure))
                       : figure);
  }
  compute_totals(r);
  if (after_summary) after_summary(r, context);
  compute_paycheck(r, e, b, ytd, mode, periods);
}

PayrollRecord finished_paycheck(PayrollRecord r, const EmployeeRecord& e, const SharedBlock& b,
                                const YearToDate& ytd, int mode, std::int16_t periods) {
  compute_entered_paycheck(r, e, b, ytd, mode, periods);
  // The computation leaves the pay items alone, so this second summary arrives at the same gross
  // pay.
  return with_summary(r);
}

}  // namespace bt::btcp
