// Start-up, error screen and the error-catching menu loop.
#include "shared/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>

#include "btrt/keys.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "shared/block_store.h"
#include "shared/company_lock.h"
#include "shared/start_mend.h"

namespace bt {

// Stamps the block with the package version and judges its token. Only BTRP takes
// token_back_from_returns, and it swaps it for token_menu_system, so a second call on the same
// block answers Start::run instead of Start::run_tax_reports.
Start common_startup(SharedBlock& block, std::string_view program) {
  block.version = package_version;
  if (program == "BTRP" && block.start_token == token_back_from_returns) {
    block.start_token = token_menu_system;
    return Start::run_tax_reports;
  }
  return block.start_token == token_menu_system ? Start::run : Start::start_pay;
}

// Every failed check gives nullopt, and the order matters: the lock must be held before the
// directory is changed and before company files are cleaned up or mended.
std::optional<SharedBlock> join_run(std::string_view program) {
  const char* path = std::getenv(block_env);
  if (!path || !*path) return std::nullopt;
  std::optional<SharedBlock> block = load_block(path);
  if (!block) return std::nullopt;
  // common_startup rewrites the token, so it is tried on a copy; the block handed back still
  // carries the token it was loaded with.
  SharedBlock probe = *block;
  if (common_startup(probe, program) == Start::start_pay) return std::nullopt;
  CompanyLock lock = CompanyLock::inherited(block->company_dir);
  if (!lock.held()) return std::nullopt;
  // The data files are opened by their plain names: they must be the files
  // of the company whose lock this run holds.
  if (::chdir(block->company_dir.c_str()) != 0) return std::nullopt;
  remove_stale_temporaries(block->company_dir, company_file_names(*block));
  // Write Checks mends a check run itself, to say on its menu what it did.
  mend_interrupted_runs(block->payroll_file_name, block->company_file_name, program != "BTCK");
  lock.leave_open();
  return block;
}

// Whatever is thrown in here, such as bad_alloc while the line is built after an out-of-memory
// error, is swallowed: the caller still has the error screen to show.
void log_error(const Context& ctx, int error_number, std::string_view context) noexcept {
  try {
    const std::string& dir = ctx.block.company_dir;
    if (dir.empty()) return;
    std::time_t t = ctx.now();
    std::tm tm{};
    char when[32] = "";
    if (::localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%m-%d-%Y %H:%M:%S", &tm);
    std::string line = std::string(when) + "  " + (ctx.program.empty() ? "-" : ctx.program) +
                       "  Error #" + btrt::number_text(error_number) + "  ";
    // One line per error, whatever bytes a file name holds.
    for (char ch : context) line += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f ? '?' : ch;
    line += '\n';
    const std::string path = dir + "/" + error_log_name;
    // O_APPEND adds at the log's end, and O_NOFOLLOW makes the open fail when the name is a
    // symbolic link; then nothing is logged.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    // write may take only part of the line, so done marks where to go on; an interrupted call is
    // repeated, any other failure drops the rest.
    while (done < line.size()) {
      ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  } catch (...) {
  }
}

// True only for Esc, which menu_loop turns into Outcome::end(); any other key goes back to the
// menu.
bool error_screen(Context& ctx, int error_number) {
  auto& ui = ctx.ui;
  const auto& c = ui.colours;
  btrt::box(ui, c.box_colour, 2, c.value_colour, 10, 13, 13, 67);
  ui.colour(c.value_colour, ui.bg);
  std::string line =
      "Error #" + btrt::number_text(error_number) + ".  Refer to the manual under Error Codes.";
  btrt::text_at(ui, line, 11, 15, c.alert_colour);
  btrt::text_at(ui, "Press <ENTER> to return to the menu....", 12, 15, c.alert_colour);
  int k = ui.term.read_key();
  ui.normal_colours();
  return k == btrt::key::esc;
}

// Calls once until it gives an outcome; an empty one means another round. Errors are shown after
// the try block, so anything thrown by error_screen or after_error leaves the loop.
Outcome menu_loop(Context& ctx, const std::function<std::optional<Outcome>()>& once,
                  const std::function<void()>& after_error) {
  for (;;) {
    int number = 0;
    std::string context;
    try {
      if (auto outcome = once()) return *outcome;
      continue;
    } catch (const btrt::ScriptExhausted&) {
      throw;
    } catch (const btrt::RunError& e) {
      number = e.number();
      context = e.what();
    } catch (const std::bad_alloc&) {
      number = btrt::err::out_of_memory;
      context = "out of memory";
    } catch (const std::exception& e) {
      number = btrt::err::illegal_function_call;
      context = e.what();
    }
    log_error(ctx, number, context);
    if (error_screen(ctx, number)) return Outcome::end();
    if (after_error) after_error();
  }
}

std::string executable_name(std::string_view program) {
  std::string s;
  for (char ch : program) s += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string item_label(std::string_view item) {
  std::string s;
  for (char ch : item)
    if (ch != '<' && ch != '>') s += ch;
  auto last = s.find_last_not_of(' ');
  // Text of blanks alone has no last character to keep, so it is erased from 0; "<P>ay  " ends as
  // "Pay".
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

void not_available(Context& ctx, std::string_view what) {
  btrt::notice(ctx.ui, std::string(what) + " - not in this release.  Press any key.");
}

}  // namespace bt
