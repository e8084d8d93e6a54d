// PAY's own run: takes the company (settings, lock, shared block), shows the
// main menu and hands over to the program chosen; it is started again, with
// the block kept, whenever a program hands control back.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "btrt/terminal.h"
#include "shared/program.h"

namespace bt::pay {

// What the run needs of the world outside: main gives the real terminal and
// the exec of the next program, a test gives a virtual terminal and keeps
// the outcome.
struct PayDevices {
  std::string exe_dir;  // where the programs are
  std::function<std::unique_ptr<btrt::Terminal>()> terminal;
  // Carries out a hand-over (the block saved, the process replaced); returns
  // the exit status only when the program could not be started.
  std::function<int(const Outcome&, const SharedBlock&)> carry_out;
  std::ostream& err;
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// Runs the main menu on the company directory given (none: the company a
// program handed back, else $BRISKTALLY_COMPANY, else the current
// directory); answers the exit status.
int run_pay(const std::optional<std::string>& company, const PayDevices& devices);

}  // namespace bt::pay
