// PAY: the command line decides; the main menu (pay_run.cpp) is one of its
// answers, run on the real terminal with the exec of the programs.
#include <iostream>

#include "btrt/ncurses_terminal.h"
#include "pay/cli.h"
#include "pay/pay_run.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) {
  using namespace bt;
  pay::PayDevices devices{
      running_exe_dir(argv[0]),
      [] { return btrt::make_ncurses_terminal(); },
      [exe_dir = running_exe_dir(argv[0])](const Outcome& outcome, const SharedBlock& block) {
        return carry_out(outcome, block, exe_dir);
      },
      std::cerr,
  };
  return pay::run_command_line(
      argc, argv,
      [&devices](const std::optional<std::string>& company) {
        return pay::run_pay(company, devices);
      },
      std::cout, std::cerr);
}
