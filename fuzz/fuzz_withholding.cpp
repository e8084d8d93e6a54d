// Fuzz target: the withholding computation (federal stage, the state rules,
// the local taxes). Every number may be anything a damaged record or block
// can hold: NaN, infinities, the largest singles, negative amounts, any
// allowance count; codes and statuses come mostly from the real lists so
// that every rule is reached. The pay periods keep their one precondition,
// at least 1. Every tax must come out finite, and the call form must answer
// what the structured form answers.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "compute/state/withholding.h"
#include "fuzz/fuzz_util.h"

namespace {

using bt::fuzz::require;

// Builds one WithholdingInput from the fuzzer's bytes, runs compute_withholding on it and aborts
// through require when an answer breaks a rule. The small generators draw from one shared
// FuzzedDataProvider, so what a draw yields depends on the draws before it, and reordering them
// gives a stored input another meaning. The same values then go through the call form in variables
// of their own, and the two answers are compared. The table holds edge values that random bits
// would seldom hit: signed zeros, the limits of both float types, infinities and NaN.
constexpr double special[] = {0.0,
                              -0.0,
                              -1.0,
                              1.0,
                              2150.0,
                              6739.99,
                              21245.0,
                              53400.0,
                              125000.0,
                              9999999.0,
                              1e12,
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

// One draw picks the source: a listed edge value, a raw 64-bit pattern, a raw 32-bit pattern
// widened to double, or an ordinary amount in cents. The last runs from -1000.00 to 500000.00, so
// a draw of 215000 gives 2150.00. The raw patterns are what reach NaNs with odd payloads and
// denormals.
double amount(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray(special);
    case 1:
      return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    case 2:
      return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
    default:
      return static_cast<double>(in.ConsumeIntegralInRange<std::int64_t>(-100000, 50000000)) / 100;
  }
}
// Narrows amount, so the single-precision fields see the same mix; a value such as 6739.99 is
// rounded to the nearest single.
float single(FuzzedDataProvider& in) {
  return static_cast<float>(amount(in));
}

// The real codes come first; entries such as "ZZ", the lower-case "ny" and the one-letter "N" at
// the end exercise codes that are not in their proper form.
const char* const states[] = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA", "ID",
    "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND",
    "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN",
    "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY", "",   "  ", "ZZ", "ny", "N"};
// Cities inside and outside New York, so that the city comparisons can be met as well as missed.
const char* const cities[] = {"NEW YORK", "BROOKLYN", "QUEENS",       "BRONX", "STATEN ISLAND",
                              "YONKERS",  "ALBANY",   "INDIANAPOLIS", "",      "NEW YORK CITY"};

// Three draws in four take a list entry, the fourth free text of at most max_length characters. n
// must be at least 1, since n - 1 would wrap around for an empty list. Once the input is used up
// the provider returns the low bound 0, so the free text branch is taken.
std::string pick_or_text(FuzzedDataProvider& in, const char* const* list, std::size_t n,
                         std::size_t max_length) {
  if (in.ConsumeIntegralInRange(0, 3) > 0)
    return list[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
  return in.ConsumeRandomLengthString(max_length);
}
// Serves both the marital and the filing status, so the list mixes letters and digits; free text
// may run to three characters, longer than a listed code.
std::string status(FuzzedDataProvider& in) {
  static const char* const letters[] = {"S", "M", "H", "O", "A", "B", "C", "D", "E", "F",
                                        "J", "N", "P", "Q", "R", "T", "W", "X", "Y", "",
                                        " ", "1", "2", "3", "4", "5", "0", "s", "m"};
  return pick_or_text(in, letters, std::size(letters), 3);
}
// Half the draws stay near real counts, -2 to 35, and the others cover the whole 16-bit range,
// where arithmetic on the count is most likely to overflow.
std::int16_t allowances(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeIntegralInRange<std::int16_t>(-2, 35);
  return in.ConsumeIntegral<std::int16_t>();
}

// Compares bit patterns instead of using ==, so 0.0 and -0.0 count as different: both forms must
// give the very same single.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  bt::state::WithholdingInput w;
  w.annual_wages = amount(in);
  w.additional_federal = single(in);
  w.additional_state = single(in);
  // The second choice is a rate in hundredths from 0.00 to 4.00: a draw of 250 gives 2.5.
  w.local_rate =
      in.ConsumeBool() ? single(in) : static_cast<float>(in.ConsumeIntegralInRange(0, 400)) / 100;
  w.state_code = pick_or_text(in, states, std::size(states), 3);
  w.residence_state = pick_or_text(in, states, std::size(states), 3);
  w.city = pick_or_text(in, cities, std::size(cities), 30);
  w.marital_status = status(in);
  w.filing_status = status(in);
  w.federal_allowances = allowances(in);
  w.state_allowances = allowances(in);
  // About one input in eight asks for information only; the rest go through the tax computation.
  w.info_only = in.ConsumeIntegralInRange(0, 7) == 0 ? 1 : 0;
  static constexpr std::int16_t periods[] = {52, 26, 24, 12, 4, 2, 1, 365};
  // Both choices stay at 1 or more, which keeps the precondition on pay periods; a new entry in
  // the list must do so too.
  w.pay_periods = in.ConsumeBool() ? in.PickValueInArray(periods)
                                   : in.ConsumeIntegralInRange<std::int16_t>(1, 32767);
  w.state_option = in.ConsumeBool() ? "5" : "";
  w.company_city = pick_or_text(in, cities, std::size(cities), 30);
  w.date_text = in.ConsumeRandomLengthString(8);

  const bt::state::WithholdingResult r = bt::state::compute_withholding(w);
  require(std::isfinite(r.federal_tax));
  require(std::isfinite(r.state_tax));
  require(std::isfinite(r.local_tax));
  // An information call must leave the three taxes at 0 and answer with the date of the state's
  // tables. Where state_tables_date has no date for the code, the caller's date must come back
  // unchanged.
  if (w.info_only == 1) {
    require(r.federal_tax == 0 && r.state_tax == 0 && r.local_tax == 0);
    const std::string rule_date = bt::state::state_tables_date(w.state_code);
    require(rule_date.empty() ? r.date_text == w.date_text : r.date_text == rule_date);
  }

  // The call form with the same parameters.
  double wages = w.annual_wages;
  // The taxes start at -1, so an output that the call leaves unwritten does not pass for a
  // computed tax of 0.
  float federal = -1, state = -1, add_f = w.additional_federal, add_s = w.additional_state;
  float local = w.local_rate;
  // Copies, because the call form hands results back through its parameters: the date, the code,
  // the local figure and the state allowances are compared below, while w keeps the original
  // input.
  std::string date = w.date_text, code = w.state_code, residence = w.residence_state, city = w.city;
  std::string marital = w.marital_status, filing = w.filing_status;
  std::int16_t fa = w.federal_allowances, sa = w.state_allowances, info = w.info_only;
  bt::state::withholding(wages, federal, state, add_f, add_s, local, date, code, residence, city,
                         marital, filing, fa, sa, info, w.pay_periods, w.state_option,
                         w.company_city);
  // The date must agree in both modes; the taxes, code and allowances are compared only when a
  // computation was asked for.
  require(date == r.date_text);
  if (w.info_only != 1) {
    require(same(federal, r.federal_tax) && same(state, r.state_tax) && same(local, r.local_tax));
    require(code == r.state_code && sa == r.state_allowances);
  }
  return 0;
}
