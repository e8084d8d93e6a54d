// The year's per-employee totals (the W-2, W-3, FUTA and summary figures, each
// report's pass with the row it keeps) over a year
// of weekly paychecks for the largest employee file (32,767 employees x 52 paychecks, about 1.7
// million records, 362 MB), side by side with a plain sequential read of the same file in the same
// chunks. The file is generated into a temporary folder at start and removed at the end (also when
// the run is interrupted).
//
//   employee_totals_bench [--employees=N] [google benchmark flags]
//
// After the runs it prints the throughputs (medians over the repetitions),
// each pass's ratio to the plain read, its row's size and the peak memory of
// the process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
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

// The pass as each report runs it: every sum, or only those its row keeps.
void BM_EmployeeTotals(benchmark::State& state, bt::SumsKept kept) {
  bt::TotalsScope scope;
  scope.sums = kept;
  double check = 0;
  for (auto _ : state) {
    const bt::EmployeeTotals t = bt::employee_totals(bench_file, employees, scope);
    check = t.of(employees).gross_pay;
    benchmark::DoNotOptimize(check);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
  state.counters["records"] = static_cast<double>(file_bytes / PayrollRecord::size);
}

// The kinds by the names of the reports that run them.
const std::pair<const char*, const char*> kinds[] = {
    {"BM_EmployeeTotals/all", "all (consolidated summary)"},
    {"BM_EmployeeTotals/forms", "forms (W-2)"},
    {"BM_EmployeeTotals/transmittal", "transmittal (W-3)"},
    {"BM_EmployeeTotals/futa", "futa (940)"},
    {"BM_EmployeeTotals/pay", "pay summary"},
    {"BM_EmployeeTotals/taxes", "tax summary"},
};
const bt::SumsKept kind_sums[] = {bt::SumsKept::all,         bt::SumsKept::forms,
                                  bt::SumsKept::transmittal, bt::SumsKept::futa,
                                  bt::SumsKept::pay,         bt::SumsKept::taxes};

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, all, bt::SumsKept::all)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, forms, bt::SumsKept::forms)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, transmittal, bt::SumsKept::transmittal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, futa, bt::SumsKept::futa)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, pay, bt::SumsKept::pay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EmployeeTotals, taxes, bt::SumsKept::taxes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
        const double mb = static_cast<double>(file_bytes) / 1e6;
        std::printf("\nmedians (MB = 10^6 bytes):\n");
        if (plain > 0)
          std::printf("plain sequential read: %8.1f MB/s, %6.1f ms a pass of the file\n",
                      plain / 1e6, mb / (plain / 1e6) * 1e3);
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
          const auto& [benchmark_name, name] = kinds[k];
          const double pass = reporter.throughput(benchmark_name);
          if (pass <= 0) continue;
          std::printf("%-28s %8.1f MB/s, %6.1f ms, a row of %3zu bytes; / plain read %.2f\n", name,
                      pass / 1e6, mb / (pass / 1e6) * 1e3,
                      bt::employee_totals_row_bytes(kind_sums[k]), plain > 0 ? pass / plain : 0.0);
        }
        std::printf(
            "peak memory (ru_maxrss): %ld KB before the runs, %ld KB after;\n"
            "  the pass holds one row an employee and one read buffer of %zu KB\n",
            rss_before, bench::peak_rss_kb(), bt::period_pass_chunk * PayrollRecord::size / 1024);
      });
}
