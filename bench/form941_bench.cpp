// Form 941's two passes on the largest company, in process, side by side
// with a plain sequential read of the payroll file in the same pieces. The
// passes are measured for the fourth quarter: the first pass takes every
// paycheck of the year, the second the quarter's.
//
//   BT_LARGE_COMPANY=DIR form941_bench [google benchmark flags]
//
// DIR must hold a company (btck_pass_bench --generate writes one); nothing
// in it is changed. After the runs it prints the peak memory of the process,
// which stays with the employee count, not with the paychecks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "btrt/file.h"
#include "pay/settings.h"
#include "quarterly/form941.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace {

namespace fs = std::filesystem;

std::string company_dir;
std::uint64_t payroll_bytes = 0;

bt::SharedBlock company_block() {
  return bench::company_block(company_dir);
}

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, company_block().payroll_file_name, 4096);
}

// Line 16 of the last run, printed at the end so a run can be compared.
volatile double fourth_quarter_line16 = 0;

void BM_Form941BothPasses(benchmark::State& state) {
  const bt::SharedBlock b = company_block();
  for (auto _ : state) {
    const auto f = bt::btqr::compute_form941(bt::btqr::files_of(b), 4, bt::btqr::rates_of(b));
    fourth_quarter_line16 = f ? f->line16 : -1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payroll_bytes * 2));
}

// The first pass alone, for where the time goes.
void BM_Form941FirstPass(benchmark::State& state) {
  const bt::SharedBlock b = company_block();
  const auto employees = static_cast<std::size_t>(
      bt::record_count(fs::file_size(b.employee_file_name), bt::EmployeeRecord::size));
  for (auto _ : state) {
    bt::btqr::Form941Passes passes(4, std::vector<bool>(employees), bt::btqr::rates_of(b));
    bt::period_pass(b.payroll_file_name, bt::PassScope(bt::Period::year(), passes.employees()),
                    [&](std::int64_t n, const bt::PayrollRecord& r) { passes.first_pass(r, n); });
    benchmark::DoNotOptimize(passes.last_of_quarter());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payroll_bytes));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Form941BothPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Form941FirstPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  company_dir = bench::large_company_dir("form941_bench");
  if (company_dir.empty()) return 2;
  std::error_code ec;
  payroll_bytes = fs::file_size(company_block().payroll_file_name, ec);
  if (!bench::initialize({argv, argv + argc}, {"--benchmark_repetitions=5"})) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("line 16 of the fourth quarter: %.2f\n", fourth_quarter_line16);
  std::printf("peak memory (ru_maxrss): %ld KB\n", bench::peak_rss_kb());
  benchmark::Shutdown();
  return 0;
}
