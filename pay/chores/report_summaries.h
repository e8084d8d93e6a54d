// BTSM's summaries and the employee work record as kinds of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

ReportKind summary_report_kind();
ReportKind work_record_report_kind();

}  // namespace bt::pay
