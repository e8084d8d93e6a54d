// The compute menu's two deletions: the whole payroll file (behind F10) and
// one record by its number (the menu's unlisted "%" key).
#pragma once

#include "shared/program.h"

namespace bt::btcp {

// Screen C.3.0: F10 deletes the payroll file, any other key goes back.
void delete_payroll_file(Context& ctx);

// Asks for a record number and writes the deleted-record pattern there. A
// number above the record count is refused, so the file never grows holes.
void delete_payroll_record(Context& ctx);

}  // namespace bt::btcp
