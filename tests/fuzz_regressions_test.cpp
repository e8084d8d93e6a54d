// Inputs the fuzz targets found to break a promise, kept as plain cases: the
// withholding and paycheck computations on amounts a damaged record or block
// can hold (NaN, infinities, singles so large that their sums leave the
// single range) still give finite taxes, the non-finite ones counting as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "compute/paycheck.h"
#include "compute/state/withholding.h"

namespace bt {
namespace {

// A valid single by itself, but two of them add up to 6e38, past the limit of about 3.4e38.
constexpr float big = 3e38f;  // near the largest single
// Kept as doubles for the wages; the cases cast them for the single fields, where NaN stays NaN
// and infinity stays infinity.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// ---- Withholding ------------------------------------------------------------

state::WithholdingInput weekly_in(const char* state_code) {
  // A sound input that the tests then spoil in one field. The state of work and of residence are
  // the same, and 26000 over 52 periods is 500 a period.
  state::WithholdingInput in;
  in.annual_wages = 26000;
  in.state_code = state_code;
  in.residence_state = state_code;
  in.city = "INDIANAPOLIS";
  in.marital_status = "S";
  in.filing_status = "S";
  in.federal_allowances = 1;
  in.state_allowances = 1;
  in.pay_periods = 52;
  return in;
}

// The two functions are applied to separate copies of the same input and must change the same
// field, or the comparison would show more than the damage.
struct WithholdingCase {
  const char* name;
  const char* state_code;
  std::function<void(state::WithholdingInput&)> damage;
  // The same call with the damaged value as it counts: 0.
  std::function<void(state::WithholdingInput&)> as_counted;
};

// A bad value must not spoil the whole result: the taxes have to equal those of a run with 0 in
// its place, rather than merely be finite.
TEST(FuzzRegressions, NonFiniteWithholdingInputsCountAsZero) {
  const std::vector<WithholdingCase> cases = {
      {"NaN wages", "PA", [](auto& in) { in.annual_wages = nan; },
       [](auto& in) { in.annual_wages = 0; }},
      {"infinite wages", "CA", [](auto& in) { in.annual_wages = inf; },
       [](auto& in) { in.annual_wages = 0; }},
      {"minus infinite wages", "AL", [](auto& in) { in.annual_wages = -inf; },
       [](auto& in) { in.annual_wages = 0; }},
      {"NaN additional federal", "PA",
       [](auto& in) { in.additional_federal = static_cast<float>(nan); },
       [](auto& in) { in.additional_federal = 0; }},
      {"infinite additional state", "NY",
       [](auto& in) { in.additional_state = static_cast<float>(inf); },
       [](auto& in) { in.additional_state = 0; }},
      {"NaN county rate", "IN", [](auto& in) { in.local_rate = static_cast<float>(nan); },
       [](auto& in) { in.local_rate = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both inputs are built afresh for the case's state, so they differ only in the field under
    // test.
    auto damaged = weekly_in(c.state_code);
    c.damage(damaged);
    auto counted = weekly_in(c.state_code);
    c.as_counted(counted);
    const auto got = state::compute_withholding(damaged);
    const auto want = state::compute_withholding(counted);
    // Exact equality is fair because both runs compute from equal numbers. It also catches a NaN,
    // which is not equal even to itself.
    EXPECT_EQ(got.federal_tax, want.federal_tax);
    EXPECT_EQ(got.state_tax, want.state_tax);
    EXPECT_EQ(got.local_tax, want.local_tax);
  }
}

// The wages themselves are finite here, so the check on the input does not apply; it is the tax
// that cannot be stored as a single, and it must become 0, not infinity or the largest single.
TEST(FuzzRegressions, WithholdingTooLargeForASingleIsZero) {
  for (const char* code : {"AL", "AR", "CA", "NY", "PA", "PR", "SC"}) {
    SCOPED_TRACE(code);
    auto in = weekly_in(code);
    in.annual_wages = 1e300;  // finite, but its tax is far beyond a single
    const auto r = state::compute_withholding(in);
    EXPECT_EQ(r.federal_tax, 0.0f);
    EXPECT_EQ(r.state_tax, 0.0f);
    // Only finiteness is asked of the local tax, with no claim that it is 0.
    EXPECT_TRUE(std::isfinite(r.local_tax));
  }
}

// ---- Paycheck ---------------------------------------------------------------

using P = PayrollRecord;
using E = EmployeeRecord;

// The amounts that must be finite after a paycheck is computed. A newly computed field is not
// checked until it is added here.
constexpr SingleField computed[] = {P::regular_pay,
                                    P::overtime_pay,
                                    P::piece_pay,
                                    P::gross_pay,
                                    P::k401_plan,
                                    P::medicare_withheld,
                                    P::social_security_withheld,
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

struct PaycheckCase {
  const char* name;
  // Runs after the ordinary values are set, so a case may override them.
  std::function<void(SharedBlock&, PayrollRecord&)> arrange;
  // Exact amounts wanted in addition to the finiteness check on the whole list above.
  std::vector<std::pair<SingleField, float>> expect;
};

TEST(FuzzRegressions, PaycheckAmountsBeyondASingleAreZero) {
  const std::vector<PaycheckCase> cases = {
      // Each product fits a double but not a single; so does their sum.
      {"salary and tips near the largest single",
       [](SharedBlock&, PayrollRecord& r) {
         // Each amount can be stored as it is; only the total of 6e38 is out of range, so it is
         // the gross pay that becomes 0.
         r.set(P::salary, big);
         r.set(P::tips, big);
       },
       {{P::gross_pay, 0.0f}}},
      {"deductions whose sum leaves the single range",
       [](SharedBlock&, PayrollRecord& r) {
         r.set(P::deduction5, big);
         r.set(P::deduction6, big);
       },
       {{P::total_deductions, 0.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Block, employee and record are new for each case, so no amount carries over, and the three
    // agree on the state.
    SharedBlock b;
    b.company_state = "TX";
    E e = E::blank();
    e.set(E::state_code, "TX");
    e.set(E::federal_marital_status, "S");
    P r = P::blank();
    r.set(P::state_code, "TX");
    // Ordinary pay of 40 x 10 = 400, so the extreme amounts meet a normal record.
    r.set(P::regular_hours, 40.0f);
    r.set(P::regular_rate, 10.0f);
    c.arrange(b, r);
    // Both steps work on the same record, gross pay first, so what the first stores is there when
    // the second runs.
    btcp::compute_gross(r);
    btcp::compute_paycheck(r, e, b, {}, btcp::entry_mode::process, b.pay_periods);
    // The offset in the message tells which field failed, as the loop gives the fields no names.
    for (SingleField f : computed) EXPECT_TRUE(std::isfinite(r.raw(f))) << "offset " << f.offset;
    for (const auto& [field, value] : c.expect) EXPECT_EQ(r.raw(field), value);
  }
}

}  // namespace
}  // namespace bt
