// What the large-company benchmarks share: the year's weekly pay days and
// the paychecks they are filled with, a temporary folder that goes away also
// on Ctrl-C, the plain read of a file that every pass is measured against,
// the command line with its defaults, a reporter that keeps the medians, and
// the peak memory of the process.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "pay/chores/sample_company.h"
#include "pay/settings.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace bench {

// The Fridays of 1991 from January 4, as payroll dates ("01-04-1991").
inline std::vector<std::string> weekly_pay_days(int weeks) {
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> days;
  int month = 1, day = 4;
  for (int w = 0; w < weeks; ++w) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-1991", month, day);
    days.emplace_back(text);
    day += 7;
    if (day > month_days[month - 1]) {
      day -= month_days[month - 1];
      ++month;
    }
  }
  return days;
}

// A paycheck as BTCP writes it, check written, with pay that varies by
// employee and stays under every wage base.
inline bt::PayrollRecord computed_paycheck(int employee, const std::string& date) {
  using bt::PayrollRecord;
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

// A paycheck with every tax withheld, its pay varying by employee, some of
// it past every wage base by the fall.
inline bt::PayrollRecord taxed_paycheck(int employee, const std::string& date) {
  using bt::PayrollRecord;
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

// Writes a payroll file of every pay day in turn, every employee on it,
// with one paycheck in 101 abandoned on the entry screen; answers its size.
template <class Paycheck>
std::uint64_t write_payroll_file(const std::string& path, int employees, int weeks,
                                 Paycheck paycheck) {
  using bt::PayrollRecord;
  btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
  std::vector<PayrollRecord> chunk;
  chunk.reserve(bt::period_pass_chunk);
  std::uint64_t offset = 0, n = 0;
  auto flush = [&] {
    f.write_at(offset, {reinterpret_cast<const std::uint8_t*>(chunk.data()),
                        chunk.size() * PayrollRecord::size});
    offset += chunk.size() * PayrollRecord::size;
    chunk.clear();
  };
  for (const std::string& day : weekly_pay_days(weeks))
    for (int e = 1; e <= employees; ++e) {
      PayrollRecord r = paycheck(e, day);
      if (++n % 101 == 0) r.mark_deleted(PayrollRecord::deleted_on_screen);
      chunk.push_back(r);
      if (chunk.size() == bt::period_pass_chunk) flush();
    }
  if (!chunk.empty()) flush();
  return offset;
}

// An employee file of numbers 1 to employees, one in 97 exempt from FICA
// and the unemployment codes in turn; named ones are active and have a name
// for the lists that print one.
inline void write_employee_file(const std::string& path, int employees, bool named) {
  using bt::EmployeeRecord;
  auto f = bt::EmployeeFile::open(path);
  for (int e = 1; e <= employees; ++e) {
    EmployeeRecord r = EmployeeRecord::blank();
    r.set(EmployeeRecord::employee_number, static_cast<std::int16_t>(e));
    if (named) {
      r.set(EmployeeRecord::last_name, "Worker" + std::to_string(e));
      r.set(EmployeeRecord::first_name, "Pat");
      r.set(EmployeeRecord::status, "1");
    }
    r.set(EmployeeRecord::fica_exemption, e % 97 == 0 ? "1" : "0");
    r.set(EmployeeRecord::unemployment_code, std::string(1, "0120"[e % 4]));
    f.write(e, r);
  }
}

// Runs generate (which answers the payroll file's size), prints what it
// wrote and how long it took, and answers the size.
template <class Generate>
std::uint64_t generate_and_report(int employees, int weeks, Generate generate) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::uint64_t bytes = generate();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "payroll file: %d employees x %d paychecks = %llu records, %.1f MB, written in %.2f s\n",
      employees, weeks, static_cast<unsigned long long>(bytes / bt::PayrollRecord::size),
      static_cast<double>(bytes) / 1e6, seconds);
  return bytes;
}

// A sample company of employees x paychecks in the folder $env names (or
// default_name in the temporary directory), generated unless its payroll
// file already has that size; answers the folder.
inline std::string sample_company(const char* env, const char* default_name, int employees,
                                  int paychecks) {
  namespace fs = std::filesystem;
  const char* dir_env = std::getenv(env);
  const std::string dir =
      dir_env && *dir_env ? dir_env : (fs::temp_directory_path() / default_name).string();
  const std::uint64_t bytes =
      std::uint64_t(employees) * std::uint64_t(paychecks) * bt::PayrollRecord::size;
  std::error_code ec;
  if (fs::file_size(dir + "/PAYROLL.DAT", ec) != bytes) {
    fs::remove_all(dir, ec);
    std::cerr << "generating the company in " << dir << " ...\n";
    bt::pay::write_sample_company(dir, employees, paychecks);
  }
  return dir;
}

// A company directory's settings with its file names made absolute.
inline bt::SharedBlock company_block(const std::string& dir) {
  bt::SharedBlock b = bt::pay::load_settings(dir);
  for (std::string* name :
       {&b.employee_file_name, &b.payroll_file_name, &b.company_file_name, &b.deposit_file_name})
    if (!name->empty() && name->front() != '/') *name = dir + "/" + *name;
  return b;
}

// The settings of a company generated into dir: its employee, payroll and
// deposit files there, and the unemployment and disability rates with their
// wage bases.
inline bt::SharedBlock generated_company_block(const std::string& dir) {
  bt::SharedBlock b;
  b.employee_file_name = dir + "/EMPLOYEE.DAT";
  b.payroll_file_name = dir + "/PAYROLL.DAT";
  b.deposit_file_name = dir + "/DEPOSIT.DAT";
  b.ui_rate = 2.7f;
  b.ui_wage_base = 7000;
  b.sdi_employer_rate = 0.5f;
  b.sdi_employer_wage_base = 10000;
  return b;
}

// The company directory $BT_LARGE_COMPANY names, or an empty string with a
// message that names the program.
inline std::string large_company_dir(const char* program) {
  const char* dir = std::getenv("BT_LARGE_COMPANY");
  if (dir && *dir) return dir;
  std::fprintf(stderr, "%s: set BT_LARGE_COMPANY to a company directory\n", program);
  return {};
}

// The temporary folder of a benchmark that generates its own files. A
// signal handler may only unlink and rmdir names it holds already, so the
// names of the files are fixed when the folder is made.
namespace temp_folder_detail {
inline std::string path;
inline char path_c[4096];
inline char files_c[8][4096];
inline int file_count = 0;

inline void on_signal(int sig) {
  for (int i = 0; i < file_count; ++i) ::unlink(files_c[i]);
  ::rmdir(path_c);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
}  // namespace temp_folder_detail

// Removes the temporary folder and all in it (again at exit; a second time
// does nothing).
inline void remove_temp_folder() {
  namespace d = temp_folder_detail;
  if (d::path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(d::path, ec);
  d::path.clear();
}

// Makes "bt-PREFIX-XXXXXX" in the temporary directory for the files named
// (at most eight), removed at exit and on an interrupt or TERM; answers its
// path, or an empty string with the reason on stderr.
inline std::string make_temp_folder(const char* prefix, std::initializer_list<const char*> files) {
  namespace d = temp_folder_detail;
  std::string tmpl =
      (std::filesystem::temp_directory_path() / ("bt-" + std::string(prefix) + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return {};
  }
  d::path = tmpl;
  std::snprintf(d::path_c, sizeof d::path_c, "%s", tmpl.c_str());
  d::file_count = 0;
  for (const char* name : files) {
    if (d::file_count == 8) break;
    std::snprintf(d::files_c[d::file_count++], sizeof d::files_c[0], "%s/%s", tmpl.c_str(), name);
  }
  std::signal(SIGINT, d::on_signal);
  std::signal(SIGTERM, d::on_signal);
  std::atexit(remove_temp_folder);
  return tmpl;
}

// Takes --employees=N (1 to 32,767) out of the command line; answers the
// rest.
inline std::vector<char*> take_employees_flag(int argc, char** argv, int& employees) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--employees=", 12) == 0)
      employees = std::clamp(std::atoi(argv[i] + 12), 1, 32767);
    else
      rest.push_back(argv[i]);
  }
  return rest;
}

// Hands the command line to the benchmark library with the defaults first,
// so that the command line may override them; false if it has a flag the
// library does not know.
inline bool initialize(std::vector<char*> args, std::initializer_list<const char*> defaults) {
  std::vector<std::string> texts(defaults.begin(), defaults.end());
  std::vector<char*> with_defaults{args[0]};
  for (std::string& t : texts) with_defaults.push_back(t.data());
  with_defaults.insert(with_defaults.end(), args.begin() + 1, args.end());
  int n = static_cast<int>(with_defaults.size());
  benchmark::Initialize(&n, with_defaults.data());
  return !benchmark::ReportUnrecognizedArguments(n, with_defaults.data());
}

// The defaults of the benchmarks that generate a file: seven repetitions,
// interleaved in time so that the machine's load falls on all alike.
inline constexpr std::initializer_list<const char*> interleaved_repetitions = {
    "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"};

// Reads the whole file once in pieces of the buffer's size, touching the
// last byte of each so that nothing is optimised away.
inline void plain_read(const std::string& path, std::vector<std::uint8_t>& buffer) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
  std::uint64_t offset = 0;
  std::uint8_t seen = 0;
  while (std::size_t got = f.read_at(offset, buffer)) {
    seen ^= buffer[got - 1];
    offset += got;
  }
  benchmark::DoNotOptimize(seen);
  benchmark::DoNotOptimize(offset);
}

// The floor every pass is measured against: the file read front to back in
// pieces of the given number of records, with its bytes a second.
inline void plain_read_benchmark(benchmark::State& state, const std::string& path,
                                 std::size_t records_a_piece) {
  std::vector<std::uint8_t> buffer(records_a_piece * bt::PayrollRecord::size);
  for (auto _ : state) plain_read(path, buffer);
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (ec ? 0 : bytes)));
}

// Prints as the console does and keeps every run's real time and
// throughput, for the comparison printed after the runs.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      auto bytes = r.counters.find("bytes_per_second");
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median" && bytes != r.counters.end())
          median_throughput_[name] = bytes->second.value;
        continue;
      }
      times_[name].push_back(r.GetAdjustedRealTime());
      if (bytes != r.counters.end()) throughputs_[name].push_back(bytes->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The middle real time of the runs, in the benchmark's time unit.
  double median(const std::string& name) const { return middle(times_, name); }
  // Bytes a second: the library's median over the repetitions, or the
  // middle of the runs there were.
  double throughput(const std::string& name) const {
    if (auto m = median_throughput_.find(name); m != median_throughput_.end()) return m->second;
    return middle(throughputs_, name);
  }

 private:
  static double middle(const std::map<std::string, std::vector<double>>& of,
                       const std::string& name) {
    auto s = of.find(name);
    if (s == of.end() || s->second.empty()) return 0;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, double> median_throughput_;
  std::map<std::string, std::vector<double>> times_, throughputs_;
};

// Kilobytes, as getrusage reports them.
inline long peak_rss_kb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The run of a benchmark on files it generates: a temporary folder with the
// files, their generation with its figures, the benchmarks with the medians,
// the summary the caller prints from them (with the peak memory before the
// runs) and the clean-up. Answers main's exit status.
template <typename Generate, typename Summary>
int run_on_generated_files(const char* program, const char* prefix,
                           std::initializer_list<const char*> files, int employees, int weeks,
                           Generate generate, Summary summary) {
  const std::string dir = make_temp_folder(prefix, files);
  if (dir.empty()) return 1;
  int status = 0;
  try {
    generate_and_report(employees, weeks, [&] { return generate(dir); });
    const long rss_before = peak_rss_kb();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter, rss_before);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    status = 1;
  }
  remove_temp_folder();
  benchmark::Shutdown();
  return status;
}

}  // namespace bench
