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
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "btrt/file.h"
#include "reports/period_totals.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;
const char* const payroll_date = "12-27-1991";

std::string bench_dir;
char bench_dir_c[4096];  // for the signal handler
std::uint64_t file_bytes = 0;
bt::SharedBlock block;

void remove_bench_dir() {
  if (bench_dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(bench_dir, ec);
  bench_dir.clear();
}

extern "C" void on_signal(int sig) {
  for (const char* name : {"/PAYROLL.DAT", "/EMPLOYEE.DAT", "/DEPOSIT.DAT"}) {
    char path[4200];
    std::snprintf(path, sizeof path, "%s%s", bench_dir_c, name);
    ::unlink(path);
  }
  ::rmdir(bench_dir_c);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Pay that varies by employee, some of it past every wage base by the fall.
PayrollRecord paycheck(int employee, const std::string& date) {
  PayrollRecord r = PayrollRecord::blank();
  const float rate = 5.0f + static_cast<float>(employee % 200) * 0.35f;
  const float gross = rate * 40.0f;
  r.set(PayrollRecord::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(PayrollRecord::check_date, date);
  r.set(PayrollRecord::regular_hours, 40.0f);
  r.set(PayrollRecord::regular_pay, gross);
  r.set(PayrollRecord::gross_pay, gross);
  r.set(PayrollRecord::cafeteria_plan, employee % 3 == 0 ? 10.0f : 0.0f);
  r.set(PayrollRecord::federal_tax, gross * 0.12f);
  r.set(PayrollRecord::state_tax, gross * 0.04f);
  r.set(PayrollRecord::social_security_withheld, gross * 0.062f);
  r.set(PayrollRecord::medicare_withheld, gross * 0.0145f);
  r.set(PayrollRecord::employee_sdi, gross * 0.005f);
  r.set(PayrollRecord::net_pay, gross * 0.75f);
  r.set(PayrollRecord::pay_periods, std::int16_t{52});
  return r;
}

void generate() {
  {
    auto f = bt::EmployeeFile::open(block.employee_file_name);
    for (int e = 1; e <= employees; ++e) {
      bt::EmployeeRecord r = bt::EmployeeRecord::blank();
      r.set(bt::EmployeeRecord::employee_number, static_cast<std::int16_t>(e));
      r.set(bt::EmployeeRecord::fica_exemption, e % 97 == 0 ? "1" : "0");
      r.set(bt::EmployeeRecord::unemployment_code, std::string(1, "0120"[e % 4]));
      f.write(e, r);
    }
  }
  bt::DepositFile::open(block.deposit_file_name).close();
  btrt::File f = btrt::File::open(block.payroll_file_name, btrt::File::Mode::create);
  std::vector<PayrollRecord> chunk;
  chunk.reserve(bt::period_pass_chunk);
  std::uint64_t offset = 0, n = 0;
  auto flush = [&] {
    f.write_at(offset, {reinterpret_cast<const std::uint8_t*>(chunk.data()),
                        chunk.size() * PayrollRecord::size});
    offset += chunk.size() * PayrollRecord::size;
    chunk.clear();
  };
  for (const std::string& day : bench::weekly_pay_days(weeks))
    for (int e = 1; e <= employees; ++e) {
      PayrollRecord r = paycheck(e, day);
      if (++n % 101 == 0) r.mark_deleted(PayrollRecord::deleted_on_screen);
      chunk.push_back(r);
      if (chunk.size() == bt::period_pass_chunk) flush();
    }
  if (!chunk.empty()) flush();
  file_bytes = offset;
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(bt::period_pass_chunk * PayrollRecord::size);
  for (auto _ : state) {
    bench::plain_read(block.payroll_file_name, buffer);
  }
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

// Keeps the real time of every run to print the comparison at the end.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double median(const std::string& name) const {
    auto s = times_.find(name);
    if (s == times_.end() || s->second.empty()) return 0;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--employees=", 12) == 0)
      employees = std::clamp(std::atoi(argv[i] + 12), 1, 32767);
    else
      args.push_back(argv[i]);
  }
  std::string reps = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> with_defaults{args[0], reps.data(), interleave.data()};
  with_defaults.insert(with_defaults.end(), args.begin() + 1, args.end());
  int n = static_cast<int>(with_defaults.size());
  benchmark::Initialize(&n, with_defaults.data());
  if (benchmark::ReportUnrecognizedArguments(n, with_defaults.data())) return 1;

  std::string tmpl = (std::filesystem::temp_directory_path() / "bt-period-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  bench_dir = tmpl;
  std::snprintf(bench_dir_c, sizeof bench_dir_c, "%s", bench_dir.c_str());
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::atexit(remove_bench_dir);
  block.employee_file_name = bench_dir + "/EMPLOYEE.DAT";
  block.payroll_file_name = bench_dir + "/PAYROLL.DAT";
  block.deposit_file_name = bench_dir + "/DEPOSIT.DAT";
  block.ui_rate = 2.7f;
  block.ui_wage_base = 7000;
  block.sdi_employer_rate = 0.5f;
  block.sdi_employer_wage_base = 10000;

  int status = 0;
  try {
    auto t0 = std::chrono::steady_clock::now();
    generate();
    const double gen_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "payroll file: %d employees x %d paychecks = %llu records, %.1f MB, written in %.2f s\n",
        employees, weeks, static_cast<unsigned long long>(file_bytes / PayrollRecord::size),
        static_cast<double>(file_bytes) / 1e6, gen_s);
    const long rss_before = bench::peak_rss_kb();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "period_totals_bench: %s\n", e.what());
    status = 1;
  }
  remove_bench_dir();
  return status;
}
