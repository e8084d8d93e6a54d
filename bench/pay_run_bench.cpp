// pay run for the largest company (32,767 employees, hours for every one of
// them) on a payroll file that already holds 51 weekly runs, in process:
// the whole run (hours file read, year-to-date pass, 32,767 paychecks
// computed, journal and paychecks written and flushed), the same as a dry
// run (nothing written), and a plain sequential read of the payroll file
// for the floor. After each timed run the payroll file is cut back to its
// 51 weeks and the last check date put back, outside the timing. Peak
// memory is the process's (ru_maxrss) after the runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <vector>

#include "bench/bench_util.h"
#include "btrt/file.h"
#include "pay/chores/company_files.h"
#include "pay/chores/pay_run_day.h"
#include "pay/settings.h"
#include "shared/payroll_record.h"

namespace {

constexpr int employees = 32767;
constexpr int weeks = 51;
constexpr std::uint64_t payroll_bytes = std::uint64_t{employees} * weeks * bt::PayrollRecord::size;
constexpr const char* pay_date = "12-27-1991";  // the 52nd Friday of the sample

struct Company {
  bt::pay::CompanyFiles files;
  std::string hours;
  std::vector<std::uint8_t> company_file;
};

const Company& large_company() {
  static Company c = [] {
    const std::string dir =
        bench::sample_company("BT_PAY_RUN_COMPANY", "bt-bench-pay-run", employees, weeks);
    Company out;
    out.files = bt::pay::company_files(dir);
    out.hours = "employee_number,regular_hours,overtime_hours,tips\n";
    for (int n = 1; n <= employees; ++n)
      out.hours += std::to_string(n) + "," + std::to_string(32 + n % 9) + "," +
                   std::to_string(n % 5) + ".5," + (n % 7 == 0 ? "14.25" : "") + "\n";
    out.company_file = btrt::read_whole_file(out.files.company);
    return out;
  }();
  return c;
}

void put_back(const Company& c) {
  if (::truncate(c.files.payroll.c_str(), static_cast<off_t>(payroll_bytes)) != 0) std::abort();
  btrt::write_file_atomic(c.files.company, c.company_file);
}

void run(benchmark::State& state, bool dry) {
  const Company& c = large_company();
  const bt::SharedBlock block = bt::pay::load_settings(c.files.dir);
  bt::pay::PayRunRequest request;
  request.date = pay_date;
  request.hours = c.hours;
  request.hours_name = "hours.csv";
  request.dry_run = dry;
  std::size_t made = 0;
  for (auto _ : state) {
    const bt::pay::PayRunResult r = bt::pay::run_pay_day(c.files, block, request);
    made = r.paychecks.size();
    state.PauseTiming();
    if (!dry) put_back(c);
    state.ResumeTiming();
  }
  if (made != employees) state.SkipWithError("the run did not pay every employee");
  state.counters["peak_MB"] = static_cast<double>(bench::peak_rss_kb()) / 1024.0;
  state.counters["paychecks/s"] =
      benchmark::Counter(employees, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_pay_run(benchmark::State& state) {
  run(state, false);
}
void BM_pay_run_dry(benchmark::State& state) {
  run(state, true);
}

// The floor: the payroll file read front to back in chunks of 4096 records.
void BM_plain_read_of_payroll_file(benchmark::State& state) {
  bench::plain_read_benchmark(state, large_company().files.payroll, 4096);
}

BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_pay_run_dry)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_pay_run)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
