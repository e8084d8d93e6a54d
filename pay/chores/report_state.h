// The state quarterly return as a kind of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

// Its pages are the return and the wage listing as BTQR prints them; its
// figures are every line and every row of the listing. --quarter is
// required; --state is the return's state (default: the company's).
ReportKind state_return_report_kind();

}  // namespace bt::pay
