// The listings of one payroll date as kinds of pay report: the pay period
// detail, the list of employees by pay period and the check register.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

ReportKind period_detail_report_kind();
ReportKind employee_list_report_kind();
ReportKind check_register_report_kind();

}  // namespace bt::pay
