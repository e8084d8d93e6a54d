// The seven personnel lists: each one a pass over the employee file through
// the report run, with BTMG's page size, header and terminated text.
#pragma once

#include "shared/program.h"

namespace bt::btmg {

// Numbered as on the menu and in the screen identifiers "Screen H.n.0".
enum class PersonnelList {
  address = 1,
  birthday,
  education,
  former_employees,
  hire_date,
  raise,
  telephone,
};

// Opens the employee file named in the shared block, counts its records and
// runs the list from its first record on the screen. A missing or unreadable
// file is a run-time error (the error screen).
void run_personnel_list(Context& ctx, PersonnelList list);

}  // namespace bt::btmg
