// BTCK's check run and BTMG's address list on the largest company, in
// process, side by side with a plain sequential read of the payroll file.
//
// The check run's year-to-date pass is not a function of its own, so the run
// is measured whole on a payroll date no paycheck has: the year-to-date pass
// over every record, then the search for the date's paychecks over every
// record again, and the "Invalid Date." answer; no record is written. Its
// time per pass is half of that. The address list of every employee goes to
// the text file printer device (F10 on its first screen).
//
//   BT_LARGE_COMPANY=DIR btck_pass_bench [google benchmark flags]
//   btck_pass_bench --generate DIR EMPLOYEES PAYCHECKS   (writes a company and ends)
//   btck_pass_bench --check-run DIR MM-DD-YYYY [file|pdf|command WORDS...]
//       (one check run of the date to that printer, the text file printer
//       when none is named, and ends)
//
// DIR must hold a company; the benchmark changes nothing in it but the
// print folder it makes for the list's jobs (removed again).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "btrt/file.h"
#include "btrt/printer.h"
#include "btrt/virtual_terminal.h"
#include "checks/btck.h"
#include "management/btmg.h"
#include "pay/chores/sample_company.h"
#include "pay/settings.h"
#include "shared/payroll_record.h"
#include "shared/report_channel.h"

namespace {

namespace fs = std::filesystem;

std::string company_dir;
std::uint64_t payroll_bytes = 0;

bt::SharedBlock company_block() {
  return bench::company_block(company_dir);
}

// Remembers whether a screen it waited on showed a text.
struct WatchingTerminal : btrt::VirtualTerminal {
  std::string wanted;
  bool seen = false;
  int read_key() override {
    if (!wanted.empty() && snapshot().find(wanted) != std::string::npos) seen = true;
    return VirtualTerminal::read_key();
  }
};

// A run of a program in process with a scripted keyboard and a printer;
// false (with the screen printed) unless it ended having shown wanted.
bool run_program(bt::Outcome (*fn)(bt::Context&), bt::SharedBlock& block, const char* keys,
                 btrt::Printer& printer, const char* wanted) {
  WatchingTerminal term;
  term.type(keys);
  term.wanted = wanted;
  btrt::Ui ui{term, block.colours};
  bt::ReportChannel channel{ui, printer};
  bt::Context ctx{block, ui, company_dir};
  ctx.report_channel = &channel;
  try {
    fn(ctx);
  } catch (const btrt::ScriptExhausted&) {
    std::fprintf(stderr, "the program waited for a key; screen:\n%s\n", term.snapshot().c_str());
    return false;
  }
  if (!term.seen) std::fprintf(stderr, "no \"%s\"; screen:\n%s\n", wanted, term.snapshot().c_str());
  return term.seen;
}

void BM_PlainRead(benchmark::State& state) {
  bench::plain_read_benchmark(state, company_block().payroll_file_name, 4096);
}

void BM_CheckRunTwoPasses(benchmark::State& state) {
  btrt::MemoryPrinter printer;
  const bt::SharedBlock loaded = company_block();
  for (auto _ : state) {
    bt::SharedBlock b = loaded;
    b.start_token = bt::token_menu_system;
    // Plain paper stubs for a Sunday no payroll has; the keys after F10
    // answer "Invalid Date." and leave the menu.
    if (!run_program(&bt::btck::run, b,
                     "7{Home}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}01-06-1991{F10}"
                     "{Enter}{Esc}{Esc}{Esc}",
                     printer, "Invalid Date.")) {
      state.SkipWithError("check run did not end");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * payroll_bytes));
}

void BM_AddressListToFilePrinter(benchmark::State& state) {
  const std::string folder = company_dir + "/bench-print";
  fs::create_directories(folder);
  auto printer = btrt::make_file_printer(folder, [] { return std::time_t{663900000}; });
  const bt::SharedBlock loaded = company_block();
  std::uintmax_t job_bytes = 0;
  for (auto _ : state) {
    bt::SharedBlock b = loaded;
    b.start_token = bt::token_menu_system;
    if (!run_program(&bt::btmg::run, b, "A{F10}{Esc}{Esc}{Esc}{Esc}", *printer, "Address Report")) {
      state.SkipWithError("list did not end");
      break;
    }
    state.PauseTiming();
    job_bytes = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      job_bytes += e.file_size();
      fs::remove(e.path());
    }
    state.ResumeTiming();
  }
  fs::remove_all(folder);
  state.counters["job_bytes"] = static_cast<double>(job_bytes);
}

// One check run of every paycheck of a date to a printer device ("file",
// "pdf", or "command" with its words), in this process, as a fresh program
// runs it (for the timing of a fresh process); the company's payroll file
// is marked as the run marks it.
int check_run_once(const char* date, const std::string& device, const std::string& target) {
  const std::string folder = company_dir + "/print";
  fs::create_directories(folder);
  auto printer = btrt::make_printer(device, device == "command" ? target : folder,
                                    [] { return std::time_t{663900000}; }, {});
  bt::SharedBlock b = company_block();
  b.start_token = bt::token_menu_system;
  const std::string keys =
      std::string("7{Home}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}") + date +
      "{F10}{Enter}{Esc}{Esc}{Esc}";
  WatchingTerminal term;
  term.type(keys.c_str());
  term.wanted = " pay stubs, ";
  btrt::Ui ui{term, b.colours};
  bt::ReportChannel channel{ui, *printer};
  bt::Context ctx{b, ui, company_dir};
  ctx.report_channel = &channel;
  try {
    bt::btck::run(ctx);
  } catch (const btrt::ScriptExhausted&) {
  }
  if (!term.seen)
    std::fprintf(stderr, "the check run did not end; screen:\n%s\n", term.snapshot().c_str());
  return term.seen ? 0 : 1;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckRunTwoPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddressListToFilePrinter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--generate") == 0) {
    bt::pay::write_sample_company(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "--check-run") == 0) {
    company_dir = argv[2];
    std::string words;
    for (int i = 5; i < argc; ++i)
      words += (i > 5 ? std::string(1, btrt::command_word_separator) : "") + argv[i];
    const int status = check_run_once(argv[3], argc > 4 ? argv[4] : "file", words);
    std::fprintf(stderr, "peak memory (ru_maxrss): %ld KB\n", bench::peak_rss_kb());
    return status;
  }
  company_dir = bench::large_company_dir("btck_pass_bench");
  if (company_dir.empty()) return 2;
  std::error_code ec;
  payroll_bytes = fs::file_size(company_block().payroll_file_name, ec);
  if (!bench::initialize({argv, argv + argc}, {"--benchmark_repetitions=5"})) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("peak memory (ru_maxrss): %ld KB\n", bench::peak_rss_kb());
  benchmark::Shutdown();
  return 0;
}
