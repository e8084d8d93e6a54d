// Fuzz target: the paycheck computation, from the pay items to net pay.
// The payroll record's and the employee's singles, the block's rates and
// wage bases and the year-to-date figures take any value a damaged file or
// block can hold (NaN, infinities, the largest singles, negatives); codes,
// options and statuses come mostly from their real lists so that every
// branch is reached. Every amount the computation writes must be finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "compute/paycheck.h"
#include "fuzz/fuzz_util.h"

namespace {

using P = bt::PayrollRecord;
using E = bt::EmployeeRecord;

using bt::fuzz::require;

// Picked by amount as they stand. Once the input is used up, the draws give the first case and the
// first entry, so a spent input yields 0.0.
constexpr double special[] = {0.0,
                              -0.0,
                              -1.0,
                              0.5,
                              1.0,
                              40.0,
                              100.0,
                              2150.0,
                              7000.0,
                              53400.0,
                              125000.0,
                              9999999.0,
                              1e30,
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

// Draws one of four kinds with equal weight: a listed value, any 64-bit double pattern, any 32-bit
// single pattern, or an ordinary sum of money.
double amount(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray(special);
    case 1:
      return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    case 2:
      // Widening a single to double is exact, so this gives values a stored single can hold, which
      // random 64-bit patterns seldom hit.
      return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
    default:
      // Whole cents from -100.00 to 10000.00: a draw of 215000 becomes 2150.00.
      return static_cast<double>(in.ConsumeIntegralInRange<std::int64_t>(-10000, 1000000)) / 100;
  }
}
// The raw bits as stored, so that a NaN or infinity reaches the record.
float single(FuzzedDataProvider& in) {
  // One draw in four skips amount and takes the 32 bits directly, since narrowing a double need
  // not keep a NaN's exact bits.
  if (in.ConsumeIntegralInRange(0, 3) == 0)
    return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
  return static_cast<float>(amount(in));
}

// One draw in eight gives a free string of at most three characters, so codes outside the list are
// tried too; a spent input gives the empty string. The list must not be empty, or size() - 1 would
// wrap round to the largest size_t.
std::string pick(FuzzedDataProvider& in, std::initializer_list<const char*> list) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeRandomLengthString(3);
  const auto i = in.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1);
  return *(list.begin() + static_cast<std::ptrdiff_t>(i));
}
std::string state(FuzzedDataProvider& in) {
  return pick(in, {"CA", "NY", "NJ", "OR", "WA", "IL", "IN", "MD", "MS", "NC", "PA", "MA",
                   "AL", "AR", "AZ", "CO", "CT", "DC", "DE", "GA", "HI", "IA", "ID", "KS",
                   "KY", "LA", "ME", "MI", "MN", "MO", "MT", "ND", "NE", "NM", "OH", "OK",
                   "PR", "RI", "SC", "UT", "VA", "VT", "WI", "WV", "TX", "FL", "  "});
}

// gross_pay is among these, so without compute_gross the paycheck can start from a gross that does
// not agree with its hours and rates. k401_plan is too, which is why it is checked apart from the
// results.
constexpr bt::SingleField record_inputs[] = {
    P::regular_hours,   P::overtime_hours,  P::pieces,          P::regular_rate,
    P::overtime_rate,   P::piece_rate,      P::salary,          P::tips,
    P::other_earnings1, P::other_earnings2, P::non_taxable_pay, P::deduction5,
    P::deduction6,      P::advance_wages,   P::advance_tips,    P::cafeteria_plan,
    P::k401_plan,       P::fringe_benefits, P::meals_furnished, P::gross_pay};
// Only singles belong here, as the loop fills each from single(); the codes and the allowance
// counts are set one by one below.
constexpr bt::SingleField employee_inputs[] = {
    E::piece_rate,       E::regular_rate,   E::annual_salary, E::additional_federal,
    E::additional_state, E::cafeteria_plan, E::deduction1,    E::deduction2,
    E::deduction3,       E::deduction4,     E::k401_plan,     E::local_tax_rate};
// What the computation writes every time.
constexpr bt::SingleField results[] = {P::social_security_withheld,
                                       P::medicare_withheld,
                                       P::tips_copy,
                                       P::weeks_worked,
                                       P::deduction1,
                                       P::deduction2,
                                       P::deduction3,
                                       P::deduction4,
                                       P::federal_tax,
                                       P::state_tax,
                                       P::local_tax,
                                       P::employee_sdi,
                                       P::employee_ui,
                                       P::advance_eic,
                                       P::total_taxes,
                                       P::total_deductions,
                                       P::net_pay};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input needs no early return: the provider then gives each range's lowest value.
  // Optional fields keep their defaults, pay periods and allowances become -32768, mode is 1, and
  // the paycheck is still computed. The order of the draws decides what each byte means, so moving
  // one changes how saved inputs read.
  FuzzedDataProvider in(data, size);

  bt::SharedBlock b;
  // A field whose draw is false keeps the block's own default, so odd values meet ordinary ones in
  // one run.
  for (float* f : {&b.ui_wage_base, &b.ui_rate, &b.sdi_employee_rate, &b.sdi_wage_base,
                   &b.state_rate2, &b.ui_employee_wage_base, &b.ss_wage_base, &b.ss_employee_rate,
                   &b.hi_employee_rate, &b.overtime_factor})
    if (in.ConsumeBool()) *f = single(in);
  // Apart from the loop, which takes pointers to float; this one is given amount's double without
  // passing through single.
  if (in.ConsumeBool()) b.hi_wage_base = amount(in);
  b.company_state = state(in);
  b.company_city = pick(in, {"NEW YORK", "YONKERS", "ALBANY", ""});
  b.state_option = pick(in, {"", "5"});
  b.k401_option = pick(in, {"", "1"});
  b.negative_net_option = pick(in, {"", "1"});
  b.rounding_option = pick(in, {"", "1", "2", "3"});
  for (std::string* t :
       {&b.deduction_type1, &b.deduction_type2, &b.deduction_type3, &b.deduction_type4})
    *t = pick(in, {"", "1", "0"});
  // Half the draws are plausible counts; the rest are any 16-bit value, so zero and negative
  // counts must also leave finite results.
  b.pay_periods = in.ConsumeBool()
                      ? in.PickValueInArray<std::int16_t>({52, 26, 24, 12, 4, 2, 1, 365})
                      : in.ConsumeIntegral<std::int16_t>();

  E e = E::blank();
  for (auto f : employee_inputs)
    if (in.ConsumeBool()) e.set(f, single(in));
  e.set(E::state_code, state(in));
  e.set(E::city, pick(in, {"NEW YORK", "BROOKLYN", "YONKERS", "INDIANAPOLIS", "BALTIMORE", ""}));
  e.set(E::federal_marital_status, pick(in, {"S", "M", ""}));
  e.set(E::state_filing_status, pick(in, {"S", "M", "H", "O", "A", "B", "C", "D", ""}));
  e.set(E::unemployment_code, pick(in, {"", "1", "2", "3"}));
  e.set(E::fica_exemption, pick(in, {"", "1"}));
  e.set(E::advance_eic, pick(in, {"", "1"}));
  // Half the draws stay within 0 to 35; the others can be negative or as large as 32767.
  e.set(E::federal_allowances, in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int16_t>(0, 35)
                                                : in.ConsumeIntegral<std::int16_t>());
  e.set(E::state_allowances, in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int16_t>(0, 35)
                                              : in.ConsumeIntegral<std::int16_t>());

  P r = P::blank();
  for (auto f : record_inputs)
    if (in.ConsumeBool()) r.set(f, single(in));
  // Half the time the paycheck's state is the employee's own; otherwise it is drawn separately, so
  // the two can differ, and either can differ from the company's.
  r.set(P::state_code, in.ConsumeBool() ? std::string(e.get(E::state_code)) : state(in));

  // Either all four figures are drawn or all keep their defaults. They need not agree with one
  // another: the cafeteria total may exceed the gross.
  bt::btcp::YearToDate ytd;
  if (in.ConsumeBool()) {
    ytd.fica_wages = amount(in);
    ytd.gross = amount(in);
    ytd.cafeteria = single(in);
    ytd.fica_withheld = single(in);
  }
  const int mode = in.ConsumeIntegralInRange(1, 3);
  const bool gross_first = in.ConsumeBool();

  // Gross is computed only on some runs, so that compute_paycheck also meets a gross_pay straight
  // from the input. When it is computed, even a NaN put in gross_pay beforehand must have been
  // replaced by a finite amount.
  if (gross_first) {
    bt::btcp::compute_gross(r);
    for (auto f : {P::regular_pay, P::overtime_pay, P::piece_pay, P::gross_pay})
      require(std::isfinite(r.raw(f)));
  }
  // The pay periods go in twice, in the block and as an argument, and here the two always agree.
  bt::btcp::compute_paycheck(r, e, b, ytd, mode, b.pay_periods);
  // raw is needed here: get reads a stored NaN or infinity as 0 and would hide the very result
  // being looked for.
  for (auto f : results) require(std::isfinite(r.raw(f)));
  // Checked only with the option on and in process mode; otherwise the field may still hold the
  // NaN or infinity the input put there.
  if (b.k401_option == "1" && mode == bt::btcp::entry_mode::process)
    require(std::isfinite(r.raw(P::k401_plan)));
  return 0;
}
