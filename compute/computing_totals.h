// The year-to-date pass with its screen, as Process Payroll starts.
#pragma once

#include <string>

#include "btrt/ui.h"
#include "compute/ytd_pass.h"
#include "shared/shared_block.h"

namespace bt::btcp {

// The title "C.1.1", "Computing Totals..." while the pass runs, the
// quarterly reports notice when due; row 10 is cleared after.
YearToDateTables computing_totals(btrt::Ui& ui, const SharedBlock& block,
                                  const std::string& payroll_path, int employee_count);

}  // namespace bt::btcp
