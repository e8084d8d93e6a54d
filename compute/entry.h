// The entry routine behind Process Payroll and Modify Payroll: the payroll
// date, the employee or paycheck selection, and the entry screen for each
// paycheck chosen.
#pragma once

#include <cstdint>
#include <string>

#include "shared/program.h"

namespace bt::btcp {

// What the menu hands the routine: the company's pay periods (52 when the
// block held 0 or less at start) and the company state as the menu last
// copied it.
struct EntryStart {
  std::int16_t company_pay_periods = 52;
  std::string company_state;
};

// Runs the routine in entry mode process or modify (entry_mode in
// compute/paycheck.h) until the user leaves it.
void run_entry(Context& ctx, int mode, const EntryStart& start);

}  // namespace bt::btcp
