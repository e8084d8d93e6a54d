// Hand-over time: from the exec of a program with a saved shared block to its
// first screen (its menu title on a pseudo-terminal), against the same
// measure for a trivial program that prints one word.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_util.h"
#include "shared/block_store.h"
#include "shared/company_lock.h"

namespace {

// Runs argv on a fresh 80x25 pseudo-terminal and answers the seconds until
// its output holds marker (or -1 after 5 s).
double time_to_marker(const char* path, const std::string& marker) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  double result = -1;
  char buf[4096];
  for (;;) {
    struct pollfd p {
      master, POLLIN, 0
    };
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find(marker) != std::string::npos) {
      result = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return result;
}

std::string prepare_block() {
  static std::string path;
  if (!path.empty()) return path;
  auto dir = std::filesystem::temp_directory_path() / "bt-bench-handover";
  std::filesystem::create_directories(dir);
  bt::SharedBlock b;
  b.start_token = bt::token_menu_system;
  b.company_name = "Bench Co.";
  b.company_dir = dir.string();
  path = (dir / "block").string();
  bt::save_block(b, path);
  setenv(bt::block_env, path.c_str(), 1);
  // A program joins only the run that holds its company: hold it as PAY does.
  int lock = bt::CompanyLock::take(dir.string()).leave_open();
  setenv(bt::lock_env, std::to_string(lock).c_str(), 1);
  setenv("TERM", "xterm-256color", 1);
  return path;
}

// Starts program to the first output that holds marker, as often as the
// benchmark asks.
void start_to(benchmark::State& state, const std::string& program, const char* marker) {
  prepare_block();
  for (auto _ : state) {
    double s = time_to_marker(program.c_str(), marker);
    if (s < 0) {
      state.SkipWithError("no first screen within 5 s");
      break;
    }
    state.SetIterationTime(s);
  }
}

void add(const char* name, const std::string& program, const char* marker) {
  benchmark::RegisterBenchmark(name, start_to, program, marker)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(50)
      ->ReportAggregatesOnly(true);
}

}  // namespace

// BT_TRIVIAL_PROGRAM names a program that prints "/" (the large-company run
// builds a trivial C++ one); without it, /bin/pwd. BT_HANDOVER_BEFORE names
// another build's BTMG, timed in the same run to compare two builds. The
// repetitions are interleaved so that the machine's load falls on all alike.
int main(int argc, char** argv) {
  add("BM_HandOverToFirstScreen", std::string(BT_BIN_DIR) + "/btmg", "Management");
  const char* trivial = std::getenv("BT_TRIVIAL_PROGRAM");
  add("BM_TrivialProgramStart", trivial && *trivial ? trivial : "/bin/pwd", "/");
  if (const char* before = std::getenv("BT_HANDOVER_BEFORE"); before && *before)
    add("BM_HandOverBeforeToFirstScreen", before, "Management");
  if (!bench::initialize({argv, argv + argc}, {"--benchmark_repetitions=5",
                                               "--benchmark_enable_random_interleaving=true"}))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
