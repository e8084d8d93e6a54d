// BTSM's Tax summary for the year and the employee work record over all
// employees on the largest company: 32,767 employees x 52 weekly paychecks,
// about 1.7 million records, 362 MB, side by side with a plain sequential
// read of the same payroll file. The work record over all employees reads
// the file once, not once per employee; it is timed as its figures (the
// pass and every line set) and as its print job (341 MB on the largest
// company) through the report channel to a device that counts the bytes.
// The company is generated into a temporary folder at start and removed at
// the end (also when the run is interrupted).
//
//   summaries_bench [--employees=N] [--paychecks=N] [google benchmark flags]
//
// After the runs it prints the times (medians over the repetitions), their
// ratios and the peak memory of the process. Run with
// --benchmark_filter=WorkRecordPrinted alone for the peak memory of the
// work record.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"
#include "shared/program.h"
#include "shared/report_channel.h"
#include "summary/summaries.h"
#include "summary/work_record.h"
#include "summary/work_record_page.h"

namespace {

using bt::PayrollRecord;

int weeks = 52;
int employees = 32767;
const char* const payroll_date = "12-27-1991";

bt::SharedBlock block;

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, block.payroll_file_name, bt::period_pass_chunk);
}

void BM_TaxSummary(benchmark::State& state) {
  for (auto _ : state) {
    const auto s = bt::btsm::compute_summary(block, bt::btsm::SummaryKind::tax,
                                             bt::btsm::SummaryPeriod::year());
    benchmark::DoNotOptimize(s.totals[0]);
  }
}

// The same with each row handed on as it is made, as the JSON figures take
// them, rather than kept.
void BM_TaxSummaryHandedOn(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t bytes = 0;
    const auto s = bt::btsm::compute_summary(
        block, bt::btsm::SummaryKind::tax, bt::btsm::SummaryPeriod::year(), {},
        [&bytes](const bt::btsm::SummaryRow& r, const bt::EmployeeSums&) {
          bytes += r.name.size() + r.columns.size();
        });
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(s.totals[0]);
  }
}

// The pass and every line of every employee set, as the printout has them.
void BM_WorkRecordAll(benchmark::State& state) {
  for (auto _ : state) {
    bt::btsm::WorkRecordPass pass(block, 0);
    bt::btsm::EntryLines entry;
    bt::btsm::WorkLine line;
    std::size_t bytes = 0;
    while (const bt::btsm::EmployeeWork* w = pass.next_employee()) {
      while (pass.next_line(line))
        bytes += entry.first(line.label, line.amounts).size() + entry.second(line.amounts).size();
      bytes += entry.first("Total", w->year).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// A device that only counts the bytes of its jobs, taken whole or in
// pieces.
class CountingPrinter : public btrt::Printer {
 public:
  void print(std::string_view job) override { bytes += job.size(); }
  std::unique_ptr<btrt::JobStream> start_job() override {
    class Counted : public btrt::JobStream {
     public:
      explicit Counted(std::size_t& bytes) : bytes_(bytes) {}
      void write(std::string_view piece) override { bytes_ += piece.size(); }
      void finish() override {}

     private:
      std::size_t& bytes_;
    };
    return std::make_unique<Counted>(bytes);
  }
  std::size_t bytes = 0;
};

// The whole print job through the report channel, as pay report and BTSM
// print it.
void BM_WorkRecordPrinted(benchmark::State& state) {
  btrt::VirtualTerminal screen;
  btrt::Ui ui(screen, block.colours);
  CountingPrinter printer;
  bt::ReportChannel channel(ui, printer);
  bt::Context ctx{block, ui, ""};
  ctx.report_channel = &channel;
  for (auto _ : state) {
    printer.bytes = 0;
    bt::btsm::WorkRecordPass pass(block, 0);
    bt::btsm::print_work_records(ctx, pass);
  }
  state.counters["job_MB"] = static_cast<double>(printer.bytes) / 1e6;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaxSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TaxSummaryHandedOn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkRecordAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkRecordPrinted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --paychecks=N: the first N weekly pay days only (the company of few
  // paychecks a year, for the peak memory).
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--paychecks=", 12) == 0)
      weeks = std::clamp(std::atoi(argv[i] + 12), 1, 52);
    else
      args.push_back(argv[i]);
  }
  if (!bench::initialize(
          bench::take_employees_flag(static_cast<int>(args.size()), args.data(), employees),
          bench::interleaved_repetitions))
    return 1;
  return bench::run_on_generated_files(
      "summaries_bench", "summaries-bench", {"PAYROLL.DAT", "EMPLOYEE.DAT", "DEPOSIT.DAT"},
      employees, weeks,
      [](const std::string& dir) {
        block = bench::generated_company_block(dir);
        bench::write_employee_file(block.employee_file_name, employees, true);
        return bench::write_payroll_file(block.payroll_file_name, employees, weeks,
                                         bench::taxed_paycheck);
      },
      [](bench::MedianReporter& reporter, long rss_before) {
        const double plain = reporter.median("BM_PlainRead");
        const double summary = reporter.median("BM_TaxSummary");
        const double handed = reporter.median("BM_TaxSummaryHandedOn");
        const double work = reporter.median("BM_WorkRecordAll");
        const double printed = reporter.median("BM_WorkRecordPrinted");
        std::printf("\nmedians:\n");
        std::printf("plain sequential read of the payroll file: %7.1f ms\n", plain);
        std::printf("Tax summary, the year:                     %7.1f ms\n", summary);
        std::printf("Tax summary, the year, rows handed on:     %7.1f ms\n", handed);
        std::printf("work record, all employees, lines set:     %7.1f ms\n", work);
        std::printf("work record, all employees, to a device:   %7.1f ms\n", printed);
        const auto ratio = [plain](double t) { return t > 0 && plain > 0 ? t / plain : 0.0; };
        std::printf(
            "times the plain read: summary %.2f (rows handed on %.2f), work record lines %.2f, "
            "printed %.2f (aim: 1.5)\n",
            ratio(summary), ratio(handed), ratio(work), ratio(printed));
        std::printf("peak memory (ru_maxrss): %ld KB before the runs, %ld KB after\n", rss_before,
                    bench::peak_rss_kb());
      });
}
