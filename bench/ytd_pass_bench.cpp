// The year-to-date pass over a year of weekly paychecks for the largest
// employee file (32,767 employees x 52 paychecks, about 1.7 million records,
// 362 MB), side by side with a plain sequential read of the same file in the
// same chunks. The file is generated into a temporary folder at start and
// removed at the end (also when the run is interrupted).
//
//   ytd_pass_bench [--employees=N] [google benchmark flags]
//   ytd_pass_bench --pass DIR [--list]   (one pass over a company's payroll
//                                         file and ends; --list: then BTCP's
//                                         employee list from its employee file)
//
// After the runs it prints both throughputs (medians over the repetitions),
// their ratio and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "compute/ytd_pass.h"
#include "shared/employee_list.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;
const char* const last_payroll_date = "12-27-1991";

std::string bench_file;
std::uint64_t file_bytes = 0;

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, bench_file, bt::btcp::pass_chunk_records);
}

void BM_YearToDatePass(benchmark::State& state) {
  double check = 0;
  for (auto _ : state) {
    const bt::btcp::YearToDateTables t =
        bt::btcp::year_to_date_pass(bench_file, employees, last_payroll_date);
    check = t.of(employees).gross;
    benchmark::DoNotOptimize(check);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
  state.counters["records"] = static_cast<double>(file_bytes / PayrollRecord::size);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YearToDatePass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// One year-to-date pass over a company's payroll file through its last pay
// day, in this process, as BTCP runs it before its employee list (for the
// peak memory and the time of a fresh process); with list, the way on from
// the payroll date to the employee list.
int pass_once(const std::string& dir, bool list) {
  const bt::SharedBlock b = bench::company_block(dir);
  const auto count = static_cast<int>(
      bt::record_count(std::filesystem::file_size(b.employee_file_name), bt::EmployeeRecord::size));
  const bt::btcp::YearToDateTables t =
      bt::btcp::year_to_date_pass(b.payroll_file_name, count, last_payroll_date);
  std::printf("gross pay of employee %d: %.2f\n", count, count > 0 ? t.of(count).gross : 0.0);
  if (list) {
    auto employees = bt::EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
    std::printf("%zu employees in the list\n", bt::build_employee_list(employees).size());
  }
  return 0;
}

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--pass") == 0)
    return pass_once(argv[2], argc == 4 && std::strcmp(argv[3], "--list") == 0);
  if (!bench::initialize(bench::take_employees_flag(argc, argv, employees),
                         bench::interleaved_repetitions))
    return 1;
  return bench::run_on_generated_files(
      "ytd_pass_bench", "ytd-bench", {"PAYROLL.DAT"}, employees, weeks,
      [](const std::string& dir) {
        bench_file = dir + "/PAYROLL.DAT";
        file_bytes =
            bench::write_payroll_file(bench_file, employees, weeks, bench::computed_paycheck);
        return file_bytes;
      },
      [](bench::MedianReporter& reporter, long rss_before) {
        const double plain = reporter.throughput("BM_PlainRead");
        const double pass = reporter.throughput("BM_YearToDatePass");
        const double tables_kb = static_cast<double>(employees) *
                                 bt::btcp::YearToDateTables::bytes_per_employee / 1024.0;
        const double mb = static_cast<double>(file_bytes) / 1e6;
        std::printf("\nmedians (MB = 10^6 bytes):\n");
        if (plain > 0)
          std::printf("plain sequential read: %8.1f MB/s, %6.1f ms a pass of the file\n",
                      plain / 1e6, mb / (plain / 1e6) * 1e3);
        if (pass > 0)
          std::printf("year-to-date pass:     %8.1f MB/s, %6.1f ms, %.1f M records/s\n", pass / 1e6,
                      mb / (pass / 1e6) * 1e3, pass / PayrollRecord::size / 1e6);
        if (plain > 0)
          std::printf("pass / plain read:     %8.2f  (target: at least 0.50)\n", pass / plain);
        std::printf(
            "peak memory (ru_maxrss): %ld KB before the runs, %ld KB after;\n"
            "  the pass holds year-to-date tables of %.0f KB and one read buffer of %zu KB\n",
            rss_before, bench::peak_rss_kb(), tables_kb,
            bt::btcp::pass_chunk_records * PayrollRecord::size / 1024);
      });
}
