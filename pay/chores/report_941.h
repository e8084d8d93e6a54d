// Form 941 as a kind of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

// Its pages are both pages of the return as BTQR prints them on the
// printer; its figures are every line by its number, the quarter's totals,
// the record of federal tax liability and the monthly totals. --quarter
// chooses the quarter (default: the quarter of today's date).
ReportKind form941_report_kind();

}  // namespace bt::pay
