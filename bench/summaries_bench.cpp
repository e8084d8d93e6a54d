// BTSM's Tax summary for the year and the employee work record over all
// employees on the largest company: 32,767 employees x 52 weekly paychecks,
// about 1.7 million records, 362 MB, side by side with a plain sequential
// read of the same payroll file. The work record over all employees reads
// the file once, not once per employee. The company is generated into a
// temporary folder at start and removed at the end (also when the run is
// interrupted).
//
//   summaries_bench [--employees=N] [google benchmark flags]
//
// After the runs it prints the times (medians over the repetitions), their
// ratios and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"
#include "summary/summaries.h"
#include "summary/work_record.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;
const char* const payroll_date = "12-27-1991";

std::uint64_t file_bytes = 0;
bt::SharedBlock block;

void BM_PlainRead(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(bt::period_pass_chunk * PayrollRecord::size);
  for (auto _ : state) {
    bench::plain_read(block.payroll_file_name, buffer);
  }
}

void BM_TaxSummary(benchmark::State& state) {
  for (auto _ : state) {
    const auto s = bt::btsm::compute_summary(block, bt::btsm::SummaryKind::tax,
                                             bt::btsm::SummaryPeriod::year());
    benchmark::DoNotOptimize(s.totals[0]);
  }
}

void BM_WorkRecordAll(benchmark::State& state) {
  for (auto _ : state) {
    const auto w = bt::btsm::work_records(block, 0);
    benchmark::DoNotOptimize(w.back().year.gross);
  }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaxSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkRecordAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(bench::take_employees_flag(argc, argv, employees),
                         bench::interleaved_repetitions))
    return 1;
  const std::string dir =
      bench::make_temp_folder("summaries-bench", {"PAYROLL.DAT", "EMPLOYEE.DAT", "DEPOSIT.DAT"});
  if (dir.empty()) return 1;
  block = bench::generated_company_block(dir);

  int status = 0;
  try {
    file_bytes = bench::generate_and_report(employees, weeks, [] {
      bench::write_employee_file(block.employee_file_name, employees, true);
      return bench::write_payroll_file(block.payroll_file_name, employees, weeks,
                                       bench::taxed_paycheck);
    });
    const long rss_before = bench::peak_rss_kb();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.median("BM_PlainRead");
    const double summary = reporter.median("BM_TaxSummary");
    const double work = reporter.median("BM_WorkRecordAll");
    std::printf("\nmedians:\n");
    std::printf("plain sequential read of the payroll file: %7.1f ms\n", plain);
    std::printf("Tax summary, the year:                     %7.1f ms\n", summary);
    std::printf("work record, all employees:                %7.1f ms\n", work);
    if (summary > 0 && work > 0)
      std::printf(
          "plain read / summary: %.2f, plain read / work record: %.2f  (target: at least 0.50)\n",
          plain / summary, plain / work);
    std::printf("peak memory (ru_maxrss): %ld KB before the runs, %ld KB after\n", rss_before,
                bench::peak_rss_kb());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "summaries_bench: %s\n", e.what());
    status = 1;
  }
  bench::remove_temp_folder();
  return status;
}
