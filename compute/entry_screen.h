// The entry screen of one paycheck: its layout, the editing of its 36
// fields, the compute box, the time calculator and the stub, and the checks
// and questions when it is left.
#pragma once

#include <cstdint>

#include "compute/entry_session.h"

namespace bt::btcp {

// Runs the screen on payroll record number (its employee is the record's),
// in entry mode mode; created says the routine has just made the record for
// this screen. The block's pay_periods is the employee's. Returns when the
// user is back at the selection.
void run_entry_screen(EntrySession& s, std::int64_t number, int mode, bool created);

}  // namespace bt::btcp
