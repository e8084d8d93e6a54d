// `pay check` on the largest company the files allow (32,767 employees, 52
// weekly paychecks each: 1.7 million payroll records, 363 MB), against a
// plain sequential read of its payroll file in the same chunks. The company
// is generated once into $BT_LARGE_COMPANY (default: a folder in the
// temporary directory) and reused while its payroll file has the right size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "btrt/file.h"
#include "pay/chores/check.h"
#include "pay/chores/company_files.h"
#include "pay/chores/sample_company.h"
#include "shared/payroll_record.h"

namespace {

constexpr int employees = 32767;
constexpr int paychecks = 52;
constexpr std::uint64_t payroll_bytes =
    std::uint64_t{employees} * paychecks * bt::PayrollRecord::size;

const bt::pay::CompanyFiles& large_company() {
  static bt::pay::CompanyFiles files = [] {
    namespace fs = std::filesystem;
    const char* env = std::getenv("BT_LARGE_COMPANY");
    const std::string dir =
        env && *env ? env : (fs::temp_directory_path() / "bt-bench-large-company").string();
    std::error_code ec;
    if (fs::file_size(dir + "/PAYROLL.DAT", ec) != payroll_bytes) {
      fs::remove_all(dir, ec);
      std::cerr << "generating the large company in " << dir << " ...\n";
      bt::pay::write_sample_company(dir, employees, paychecks);
    }
    return bt::pay::company_files(dir);
  }();
  return files;
}

void BM_check_large_company(benchmark::State& state) {
  const auto& files = large_company();
  std::int64_t findings = 0;
  for (auto _ : state) {
    bt::pay::CheckReport r = bt::pay::check_company(files);
    findings = r.findings();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(employees) * paychecks,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: the same bytes read front to back in chunks of 4096 records.
void BM_plain_read_of_payroll_file(benchmark::State& state) {
  const auto& files = large_company();
  std::vector<std::uint8_t> chunk(4096 * bt::PayrollRecord::size);
  for (auto _ : state) {
    btrt::File f = btrt::File::open(files.payroll, btrt::File::Mode::read_only);
    std::uint64_t at = 0, sum = 0;
    while (std::size_t got = f.read_at(at, chunk)) {
      sum += chunk[got - 1];
      at += got;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(employees) * paychecks,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_check_large_company)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_plain_read_of_payroll_file)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
