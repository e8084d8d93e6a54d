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
#include "shared/employee_totals.h"
#include "shared/payroll_record.h"

namespace {

using bt::PayrollRecord;

constexpr int weeks = 52;
int employees = 32767;

std::string bench_dir;
std::string bench_file;
char bench_file_c[4096];  // for the signal handler
std::uint64_t file_bytes = 0;

void remove_bench_file() {
  if (bench_dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(bench_dir, ec);
  bench_dir.clear();
}

extern "C" void on_signal(int sig) {
  ::unlink(bench_file_c);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The Fridays of 1991 from January 4, as check dates.
// A paycheck as a computed record looks, with figures that vary by employee.
PayrollRecord paycheck(int employee, const std::string& date) {
  PayrollRecord r = PayrollRecord::blank();
  const float rate = 5.0f + static_cast<float>(employee % 200) * 0.05f;
  const float gross = rate * 40.0f;
  r.set(PayrollRecord::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(PayrollRecord::check_date, date);
  r.set(PayrollRecord::social_security_number, "123-45-6789");
  r.set(PayrollRecord::check_written, "Y");
  r.set(PayrollRecord::reserved_flag1, "N");
  r.set(PayrollRecord::reserved_flag2, "N");
  r.set(PayrollRecord::regular_hours, 40.0f);
  r.set(PayrollRecord::regular_rate, rate);
  r.set(PayrollRecord::regular_pay, gross);
  r.set(PayrollRecord::gross_pay, gross);
  r.set(PayrollRecord::cafeteria_plan, employee % 3 == 0 ? 10.0f : 0.0f);
  r.set(PayrollRecord::fringe_benefits, employee % 7 == 0 ? 5.0f : 0.0f);
  r.set(PayrollRecord::social_security_withheld, gross * 0.062f);
  r.set(PayrollRecord::medicare_withheld, gross * 0.0145f);
  r.set(PayrollRecord::state_code, "TX");
  r.set(PayrollRecord::pay_periods, std::int16_t{52});
  return r;
}

// Every pay day in turn, every employee on it; one paycheck in 101 was
// abandoned on the entry screen.
void generate(const std::string& path) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
  std::vector<PayrollRecord> chunk;
  chunk.reserve(bt::period_pass_chunk);
  std::uint64_t offset = 0;
  std::uint64_t n = 0;
  auto flush = [&] {
    f.write_at(offset, {reinterpret_cast<const std::uint8_t*>(chunk.data()),
                        chunk.size() * PayrollRecord::size});
    offset += chunk.size() * PayrollRecord::size;
    chunk.clear();
  };
  for (const std::string& day : bench::weekly_pay_days(weeks)) {
    for (int e = 1; e <= employees; ++e) {
      PayrollRecord r = paycheck(e, day);
      if (++n % 101 == 0) r.mark_deleted(PayrollRecord::deleted_on_screen);
      chunk.push_back(r);
      if (chunk.size() == bt::period_pass_chunk) flush();
    }
  }
  if (!chunk.empty()) flush();
  file_bytes = offset;
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(bt::period_pass_chunk * PayrollRecord::size);
  for (auto _ : state) {
    bench::plain_read(bench_file, buffer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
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

// Keeps the throughput of every run to print the comparison at the end.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      auto it = r.counters.find("bytes_per_second");
      if (it == r.counters.end() || r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") median_[name] = it->second.value;
      } else {
        single_[name].push_back(it->second.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median over the repetitions, or the one run there was.
  double throughput(const std::string& name) const {
    if (auto m = median_.find(name); m != median_.end()) return m->second;
    auto s = single_.find(name);
    if (s == single_.end() || s->second.empty()) return 0;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, double> median_;
  std::map<std::string, std::vector<double>> single_;
};

}  // namespace

int main(int argc, char** argv) {
  // Our own flag first; then defaults that a command line may override.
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

  std::string tmpl = (std::filesystem::temp_directory_path() / "bt-totals-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  bench_dir = tmpl;
  bench_file = bench_dir + "/PAYROLL.DAT";
  std::snprintf(bench_file_c, sizeof bench_file_c, "%s", bench_file.c_str());
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::atexit(remove_bench_file);

  int status = 0;
  try {
    auto t0 = std::chrono::steady_clock::now();
    generate(bench_file);
    const double gen_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "payroll file: %d employees x %d paychecks = %llu records, %.1f MB, written in %.2f s\n",
        employees, weeks, static_cast<unsigned long long>(file_bytes / PayrollRecord::size),
        static_cast<double>(file_bytes) / 1e6, gen_s);
    const long rss_before = bench::peak_rss_kb();

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double plain = reporter.throughput("BM_PlainRead");
    const double pass = reporter.throughput("BM_EmployeeTotals");
    const double tables_kb = static_cast<double>(employees) * sizeof(bt::EmployeeSums) / 1024.0;
    const double mb = static_cast<double>(file_bytes) / 1e6;
    std::printf("\nmedians (MB = 10^6 bytes):\n");
    if (plain > 0)
      std::printf("plain sequential read: %8.1f MB/s, %6.1f ms a pass of the file\n", plain / 1e6,
                  mb / (plain / 1e6) * 1e3);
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "employee_totals_bench: %s\n", e.what());
    status = 1;
  }
  remove_bench_file();
  benchmark::Shutdown();
  return status;
}
