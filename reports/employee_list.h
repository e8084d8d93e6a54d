// "List Employees by Pay Period": who was paid on a payroll date and the
// gross pay of each paycheck.
#pragma once

#include <string_view>

#include "reports/period_detail.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

void list_employees_by_pay_period(Context& ctx);

ReportEnd show_employee_list(Context& ctx, DateListing& l, std::string_view destination = "");

// The list on destination "1" with no key line after it.
void print_employee_list(Context& ctx, DateListing& l);

}  // namespace bt::btrp
