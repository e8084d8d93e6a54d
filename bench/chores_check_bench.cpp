// `pay check` on the largest company the files allow (32,767 employees, 52
// weekly paychecks each: 1.7 million payroll records, 363 MB), against a
// plain sequential read of its payroll file in the same chunks. The company
// is generated once into $BT_LARGE_COMPANY (default: a folder in the
// temporary directory) and reused while its payroll file has the right size.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_util.h"
#include "pay/chores/check.h"
#include "pay/chores/company_files.h"
#include "shared/payroll_record.h"

namespace {

constexpr int employees = 32767;
constexpr int paychecks = 52;

const bt::pay::CompanyFiles& large_company() {
  static bt::pay::CompanyFiles files = bt::pay::company_files(
      bench::sample_company("BT_LARGE_COMPANY", "bt-bench-large-company", employees, paychecks));
  return files;
}

void BM_check_large_company(benchmark::State& state) {
  const auto& files = large_company();
  std::int64_t findings = 0;
  for (auto _ : state) {
    bt::pay::CheckReport r = bt::pay::check_company(files);
    findings = r.findings();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(employees) * paychecks,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: the same bytes read front to back in chunks of 4096 records.
void BM_plain_read_of_payroll_file(benchmark::State& state) {
  bench::plain_read_benchmark(state, large_company().payroll, 4096);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(employees) * paychecks,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_check_large_company)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
