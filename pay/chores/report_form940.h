// "FUTA Annual Return Form 940" as a kind of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

// Its pages are the form with Parts IV and V and, when there were exempt
// payments, the Exempt Payment Schedule, as BTRP prints them; its figures
// are every line of the form and the schedule.
ReportKind form940_report_kind();

}  // namespace bt::pay
