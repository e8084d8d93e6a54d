// PAY's main menu: the company, its last check number and payroll date, and
// the three programs a run of the package starts from here.
#pragma once

#include "shared/program.h"

namespace bt::pay {

// Shows the menu until the user picks a program (a hand-over to BTCP, BTCK
// or BTRP, with start token 11) or presses Esc (the end of the run).
Outcome run_pay_menu(Context& ctx);

}  // namespace bt::pay
