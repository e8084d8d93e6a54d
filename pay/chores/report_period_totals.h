// "Totals by Pay Period" as a kind of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

// Its pages are the period totals with the deposit requirements, the taxes
// to be deposited and the deposit summary, as BTRP prints them; its figures
// are every total, the requirements, the taxes to be deposited with their
// texts and the summary table. --date is the payroll date (default: the
// company's payroll date).
ReportKind period_totals_report_kind();

}  // namespace bt::pay
