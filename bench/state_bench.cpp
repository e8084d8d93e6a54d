// The withholding computation over a mix of states, wages, pay frequencies
// and filing statuses: calls per second on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "compute/state/withholding.h"

namespace {

using bt::state::WithholdingInput;

// The seed is fixed, so every run gets the same 4096 inputs and two runs can be compared. Each
// field takes the next draw in turn: adding, dropping or reordering a next() call changes the
// values of everything drawn after it.
std::vector<WithholdingInput> mix() {
  const char* codes[] = {"AL", "AR", "AZ", "CA", "CO", "DC", "DE", "GA", "HI", "IA", "ID",
                         "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO",
                         "MS", "MT", "NC", "ND", "NE", "NJ", "NM", "NY", "OH", "OK", "OR",
                         "PA", "PR", "RI", "SC", "UT", "VA", "VT", "WI", "WV", "TX", "FL"};
  const char* cities[] = {"BROOKLYN", "YONKERS", "ALBANY", "INDIANAPOLIS", "QUEENS"};
  const char* statuses[] = {"S", "M", "H", "O", "A", "B"};
  const std::int16_t periods[] = {52, 26, 24, 12};
  std::vector<WithholdingInput> v;
  unsigned seed = 12345;
  // Unsigned arithmetic wraps modulo 2^32, which is well defined. The shift drops the low eight
  // bits, which repeat with short periods in such a generator, and leaves 0 to 65535.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
  for (int i = 0; i < 4096; ++i) {
    WithholdingInput in;
    in.pay_periods = periods[next() % 4];
    // A whole amount of 100 to 3099 per pay period, made annual. In the first input the draws
    // 56342 and 1063 give 24 periods and 1163 * 24 = 27912.
    in.annual_wages = (100 + next() % 3000) * static_cast<double>(in.pay_periods);
    in.state_code = codes[next() % std::size(codes)];
    in.residence_state = in.state_code;
    // Drawn without regard to the state, so BROOKLYN can come with TX.
    in.city = cities[next() % std::size(cities)];
    in.company_city = cities[next() % std::size(cities)];
    in.marital_status = next() % 2 ? "M" : "S";
    in.filing_status = statuses[next() % std::size(statuses)];
    in.federal_allowances = static_cast<std::int16_t>(next() % 6);
    in.state_allowances = static_cast<std::int16_t>(next() % 6);
    in.additional_state = (next() % 4 == 0) ? 5.0f : 0.0f;
    in.local_rate = in.state_code == "IN" ? 1.0f : 0.0f;
    v.push_back(in);
  }
  return v;
}

void BM_Withholding(benchmark::State& state) {
  // Built before the timed loop, so making the mix isn't measured.
  const std::vector<WithholdingInput> inputs = mix();
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = bt::state::compute_withholding(inputs[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % inputs.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Withholding);

// The menu's info-only call: one date text.
void BM_InfoOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bt::state::state_tables_date("NY"));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_InfoOnly);

}  // namespace

BENCHMARK_MAIN();
