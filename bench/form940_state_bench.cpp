// Form 940 and the state quarterly return (fourth quarter) on the largest
// company, in process, side by side with a plain sequential read of the
// payroll file in pieces of 4,096 records. Each is one pass over the year's
// paychecks: the 940 through the year's per-employee totals, the state
// return through each employee's state wages of every quarter.
//
//   BT_LARGE_COMPANY=DIR form940_state_bench [google benchmark flags]
//
// DIR must hold a company (btck_pass_bench --generate writes one); nothing
// in it is changed. After the runs it prints the figures of the last run, so
// that two builds can be compared, and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "quarterly/state_return.h"
#include "reports/form940.h"
#include "shared/payroll_record.h"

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

// Of the last run, printed at the end.
volatile double form940_line5 = 0;
volatile double state_ui_taxable = 0;

void BM_Form940(benchmark::State& state) {
  const bt::SharedBlock b = company_block();
  for (auto _ : state) {
    const auto f = bt::btrp::compute_form940(b);
    form940_line5 = f ? f->line5 : -1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payroll_bytes));
}

void BM_StateReturnFourthQuarter(benchmark::State& state) {
  const bt::SharedBlock b = company_block();
  for (auto _ : state) {
    const auto t = bt::btqr::compute_state_return(b, 4, b.company_state);
    state_ui_taxable = t ? t->ui_taxable : -1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payroll_bytes));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Form940)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StateReturnFourthQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  company_dir = bench::large_company_dir("form940_state_bench");
  if (company_dir.empty()) return 2;
  std::error_code ec;
  payroll_bytes = fs::file_size(company_block().payroll_file_name, ec);
  // Five repetitions, interleaved so that the machine's load falls on all alike.
  if (!bench::initialize({argv, argv + argc}, {"--benchmark_repetitions=5",
                                               "--benchmark_enable_random_interleaving=true"}))
    return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double plain = reporter.throughput("BM_PlainRead");
  std::printf("\nmedians, and their speed as a share of the plain read's (aim: 0.50 or more):\n");
  if (plain > 0)
    std::printf("%-28s %6.1f ms  %5.2f\n", "BM_PlainRead",
                static_cast<double>(payroll_bytes) / plain * 1e3, 1.0);
  for (const char* name : {"BM_Form940", "BM_StateReturnFourthQuarter"})
    if (const double pass = reporter.throughput(name); plain > 0 && pass > 0)
      std::printf("%-28s %6.1f ms  %5.2f\n", name, static_cast<double>(payroll_bytes) / pass * 1e3,
                  pass / plain);
  std::printf("Form 940 line 5: %.2f; state return, fourth quarter, line C: %.2f\n", form940_line5,
              state_ui_taxable);
  std::printf("peak memory (ru_maxrss): %ld KB\n", bench::peak_rss_kb());
  benchmark::Shutdown();
  return 0;
}
