// Block loading, terminal set-up and exec of the next program.
#include "shared/main/program_main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <vector>

#include "btrt/ncurses_terminal.h"
#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "shared/block_store.h"
#include "shared/report_channel.h"

namespace bt {

std::string running_exe_dir(const char* argv0) {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string path = n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : argv0;
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int carry_out(const Outcome& outcome, const SharedBlock& block, const std::string& exe_dir) {
  if (outcome.kind == Outcome::Kind::end) return 0;
  const std::string target = exe_dir + "/" + executable_name(outcome.program);
  if (outcome.kind == Outcome::Kind::hand_over) {
    const char* path = std::getenv(block_env);
    if (!path || !*path) {
      std::cerr << "brisktally: no shared block file to hand over with\n";
      return 1;
    }
    try {
      save_block(block, path);
    } catch (const btrt::RunError& e) {
      std::cerr << "brisktally: cannot save the shared block (error " << e.number()
                << "): " << e.what() << "\n";
      return 1;
    }
  } else {
    // A fresh start keeps neither the block nor the company lock.
    if (const char* fd = std::getenv(lock_env); fd && std::atoi(fd) > 2) ::close(std::atoi(fd));
    ::unsetenv(block_env);
    ::unsetenv(lock_env);
  }
  char* args[] = {const_cast<char*>(target.c_str()), nullptr};
  ::execv(target.c_str(), args);
  std::cerr << "brisktally: cannot start " << target << ": " << std::strerror(errno) << "\n";
  return 1;
}

int program_main(int argc, char** argv, std::string_view program, const RunFunction& run) {
  (void)argc;
  const std::string exe_dir = running_exe_dir(argv[0]);
  // A program started without a valid block, or outside the run that holds
  // its company, never shows a screen of its own.
  std::optional<SharedBlock> joined = join_run(program);
  if (!joined) return carry_out(Outcome::start_fresh(), SharedBlock{}, exe_dir);
  SharedBlock block = std::move(*joined);

  Outcome outcome;
  try {
    auto terminal = btrt::make_ncurses_terminal();
    btrt::Ui ui(*terminal, block.colours);
    auto printer = btrt::make_printer(block.printer_device, block.printer_target,
                                      [] { return std::time(nullptr); },
                                      {block.condensed_code, block.normal_print_code});
    ReportChannel channel(ui, *printer);
    Context ctx{block, ui, exe_dir};
    ctx.report_channel = &channel;
    ctx.program = std::string(program);
    outcome = run(ctx);
    // A program that is not installed beside this one cannot take over: say
    // so and stay, rather than leave the user at the shell prompt.
    while (outcome.kind != Outcome::Kind::end &&
           ::access((exe_dir + "/" + executable_name(outcome.program)).c_str(), X_OK) != 0) {
      btrt::notice(ui, "Cannot start " + outcome.program + ": it is not installed in " + exe_dir +
                           ".  Press any key.");
      outcome = run(ctx);
    }
    // A printout still open goes to the printer before the program ends or
    // hands over; a failing printer gets the error screen first.
    try {
      channel.close();
    } catch (const btrt::RunError& e) {
      log_error(ctx, e.number(), e.what());
      if (error_screen(ctx, e.number())) outcome = Outcome::end();
    }
    terminal->suspend();
  } catch (const std::exception& e) {
    std::cerr << "brisktally: " << e.what() << "\n";
    return 1;
  }
  return carry_out(outcome, block, exe_dir);
}

}  // namespace bt
