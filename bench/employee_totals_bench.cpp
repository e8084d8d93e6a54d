// The year's per-employee totals (the W-2, W-3 and FUTA figures) over a year
// of weekly paychecks for the largest employee file (32,767 employees x 52 paychecks, about 1.7
// million records, 362 MB), side by side with a plain sequential read of the same file in the same
// chunks. The file is generated into a temporary folder at start and removed at the end (also when
// the run is interrupted).
//
//   employee_totals_bench [--employees=N] [google benchmark flags]
//
// After the runs it prints both throughputs (medians over the repetitions),
// their ratio and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "shared/employee_totals.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;

std::string bench_file;
std::uint64_t file_bytes = 0;

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, bench_file, bt::period_pass_chunk);
}

void BM_EmployeeTotals(benchmark::State& state) {
  double check = 0;
  for (auto _ : state) {
    const bt::EmployeeTotals t = bt::employee_totals(bench_file, employees);
    check = t.of(employees).gross_pay;
    benchmark::DoNotOptimize(check);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
  state.counters["records"] = static_cast<double>(file_bytes / PayrollRecord::size);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmployeeTotals)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(bench::take_employees_flag(argc, argv, employees),
                         bench::interleaved_repetitions))
    return 1;
  return bench::run_on_generated_files(
      "employee_totals_bench", "totals-bench", {"PAYROLL.DAT"}, employees, weeks,
      [](const std::string& dir) {
        bench_file = dir + "/PAYROLL.DAT";
        file_bytes =
            bench::write_payroll_file(bench_file, employees, weeks, bench::computed_paycheck);
        return file_bytes;
      },
      [](bench::MedianReporter& reporter, long rss_before) {
        const double plain = reporter.throughput("BM_PlainRead");
        const double pass = reporter.throughput("BM_EmployeeTotals");
        const double tables_kb = static_cast<double>(employees) * sizeof(bt::EmployeeSums) / 1024.0;
        const double mb = static_cast<double>(file_bytes) / 1e6;
        std::printf("\nmedians (MB = 10^6 bytes):\n");
        if (plain > 0)
          std::printf("plain sequential read: %8.1f MB/s, %6.1f ms a pass of the file\n",
                      plain / 1e6, mb / (plain / 1e6) * 1e3);
        if (pass > 0)
          std::printf("employee totals pass:  %8.1f MB/s, %6.1f ms, %.1f M records/s\n", pass / 1e6,
                      mb / (pass / 1e6) * 1e3, pass / PayrollRecord::size / 1e6);
        if (plain > 0)
          std::printf("pass / plain read:     %8.2f  (target: at least 0.50)\n", pass / plain);
        std::printf(
            "peak memory (ru_maxrss): %ld KB before the runs, %ld KB after;\n"
            "  the pass holds per-employee totals of %.0f KB and one read buffer of %zu KB\n",
            rss_before, bench::peak_rss_kb(), tables_kb,
            bt::period_pass_chunk * PayrollRecord::size / 1024);
      });
}
