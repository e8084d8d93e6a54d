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

// The year the built-in tax tables are for.
inline constexpr int tax_tables_year = 1991;

// The last check date as the menu shows it: the date Process Payroll left
// in company record 4 when it last ended, or "" while no payroll has been
// processed (the field blank, zero or not a date).
std::string last_check_date_text(const SharedBlock& b);

}  // namespace bt::btcp
