// The employee work record's pages and the menu choice: the pick list, the
// printing of one employee or all, and the pick list again.
#pragma once

#include <vector>

#include "shared/program.h"
#include "summary/work_record.h"

namespace bt::btsm {

void employee_work_record(Context& ctx);

// The records on the printer (destination "1"), one employee after the
// other, each ending with a form feed. stop is asked before each paycheck
// is printed; once it answered true the rest of the run ends each
// employee with the terminated text instead of the totals.
void print_work_records(Context& ctx, const std::vector<EmployeeWork>& records,
                        const std::function<bool()>& stop = {});

}  // namespace bt::btsm
