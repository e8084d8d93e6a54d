// The period totals run (the pass over the payroll file through the payroll
// date, the employee pass and the deposit tables) on the largest company:
// 32,767 employees x 52 weekly paychecks, about 1.7 million records, 362 MB,
// side by side with a plain sequential read of the same payroll file. The
// company is generated into a temporary folder at start and removed at the
// end (also when the run is interrupted).
//
//   period_totals_bench [--employees=N] [google benchmark flags]
//
// After the runs it prints both times (medians over the repetitions), their
// ratio and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "reports/period_totals.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;
const char* const payroll_date = "12-27-1991";

bt::SharedBlock block;

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, block.payroll_file_name, bt::period_pass_chunk);
}

void BM_PeriodTotals(benchmark::State& state) {
  for (auto _ : state) {
    auto f = bt::btrp::compute_period_figures(block, payroll_date);
    benchmark::DoNotOptimize(f->through.federal_liability);
  }
}

// The period pass alone, every paycheck through the date handed to a visit
// that only counts it: what the run costs before it adds anything up.
void BM_PassAlone(benchmark::State& state) {
  for (auto _ : state) {
    bt::PassScope scope(bt::Period::up_to(payroll_date), employees);
    scope.no_employee = true;
    std::int64_t n = 0;
    bt::period_pass(block.payroll_file_name, scope,
                    [&](std::int64_t, const PayrollRecord&) { ++n; });
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PassAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeriodTotals)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(bench::take_employees_flag(argc, argv, employees),
                         bench::interleaved_repetitions))
    return 1;
  return bench::run_on_generated_files(
      "period_totals_bench", "period-bench", {"PAYROLL.DAT", "EMPLOYEE.DAT", "DEPOSIT.DAT"},
      employees, weeks,
      [](const std::string& dir) {
        block = bench::generated_company_block(dir);
        bench::write_employee_file(block.employee_file_name, employees, false);
        bt::DepositFile::open(block.deposit_file_name).close();
        return bench::write_payroll_file(block.payroll_file_name, employees, weeks,
                                         bench::taxed_paycheck);
      },
      [](bench::MedianReporter& reporter, long rss_before) {
        const double plain = reporter.median("BM_PlainRead");
        const double run = reporter.median("BM_PeriodTotals");
        const double pass = reporter.median("BM_PassAlone");
        std::printf("\nmedians:\n");
        std::printf("plain sequential read of the payroll file: %7.1f ms\n", plain);
        std::printf("period pass alone, nothing added up:       %7.1f ms\n", pass);
        std::printf("period totals run:                         %7.1f ms\n", run);
        if (run > 0)
          std::printf("plain read / run:                          %7.2f  (target: at least 0.50)\n",
                      plain / run);
        std::printf("peak memory (ru_maxrss): %ld KB before the runs, %ld KB after\n", rss_before,
                    bench::peak_rss_kb());
      });
}
