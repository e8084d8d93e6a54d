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

void BM_HandOverToFirstScreen(benchmark::State& state) {
  prepare_block();
  const std::string program = std::string(BT_BIN_DIR) + "/btmg";
  for (auto _ : state) {
    double s = time_to_marker(program.c_str(), "Management");
    if (s < 0) {
      state.SkipWithError("no first screen within 5 s");
      break;
    }
    state.SetIterationTime(s);
  }
}

// BT_TRIVIAL_PROGRAM names a program that prints "/" (the large-company
// run builds a trivial C++ one); without it, /bin/pwd.
void BM_TrivialProgramStart(benchmark::State& state) {
  const char* trivial = std::getenv("BT_TRIVIAL_PROGRAM");
  if (!trivial || !*trivial) trivial = "/bin/pwd";
  for (auto _ : state) {
    double s = time_to_marker(trivial, "/");
    if (s < 0) {
      state.SkipWithError("no output");
      break;
    }
    state.SetIterationTime(s);
  }
}

BENCHMARK(BM_HandOverToFirstScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TrivialProgramStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
