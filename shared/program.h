// What every program shares: its context, the outcome it asks for, the
// common start-up, the error screen and the menu loop that catches run-time
// errors.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "btrt/ui.h"
#include "shared/shared_block.h"

namespace bt {

// What a program asks for when its run ends; its main carries it out.
struct Outcome {
  enum class Kind { end, hand_over, start_fresh };
  Kind kind = Kind::end;
  std::string program;  // "PAY", "BTCP", ... for hand_over and start_fresh

  static Outcome end() { return {Kind::end, ""}; }
  // Ends this program and starts program with the shared block intact.
  static Outcome hand_over(std::string program) { return {Kind::hand_over, std::move(program)}; }
  // Ends this program and starts PAY without the block.
  static Outcome start_fresh() { return {Kind::start_fresh, "PAY"}; }
  bool operator==(const Outcome&) const = default;
};

class ReportChannel;

struct Context {
  SharedBlock& block;
  btrt::Ui& ui;
  std::string exe_dir;  // where this package's executables are
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
  // The report channel (and the printer behind it); main sets it up, a test
  // gives one with a printer that keeps its jobs.
  ReportChannel* report_channel = nullptr;
  // The program's name for its lines in the error log ("BTCP").
  std::string program = {};
};

// The error log of a company: one line per run-time error with what the
// error screen cannot show (the operation and the file).
constexpr const char* error_log_name = "error.log";

// Start-up of every program: the version text, then the start token. BTRP
// takes token 14 as "open the tax reports menu" and sets it back to 11.
enum class Start { run, run_tax_reports, start_pay };
Start common_startup(SharedBlock& block, std::string_view program);

// The shared block of the run this program was started into, read from the
// block file that the environment names, and only when the start token lets
// the program run and this process holds the lock of the block's company
// (the descriptor inherited through every hand-over). Holding it, it changes
// to the company directory and removes the temporaries that an interrupted
// write left. Empty otherwise: the program then starts PAY afresh, which
// reports a company that another run holds.
std::optional<SharedBlock> join_run(std::string_view program);

// The error screen. Answers true when the user pressed Esc (end the program).
bool error_screen(Context& ctx, int error_number);

// Appends the date and time, the program, the error number and the error's
// context to the company's error log (created owner-only). A log that cannot
// be written is passed over: the error screen still shows the error.
void log_error(const Context& ctx, int error_number, std::string_view context) noexcept;

// The main loop of a program: calls once() until it returns an outcome; a
// run-time error anywhere shows the error screen, after which Esc ends the
// program and any other key goes on with the loop (after_error runs first).
Outcome menu_loop(Context& ctx, const std::function<std::optional<Outcome>()>& once,
                  const std::function<void()>& after_error = {});

// Executable file name of a program name ("BTRP" -> "btrp").
std::string executable_name(std::string_view program);

// An item text without its angle brackets ("<P>ay" -> "Pay").
std::string item_label(std::string_view item);

// One-line notice for a menu choice that this release does not offer yet.
void not_available(Context& ctx, std::string_view what);

}  // namespace bt
