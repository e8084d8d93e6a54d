// The W-2 forms and the W-3 transmittal as kinds of pay report.
#pragma once

#include "pay/chores/report.h"

namespace bt::pay {

// The W-2 forms of every employee with a form (or of --employee) in the
// --mode's layout (default 4, substitute forms on plain paper), with the
// subtotal forms; its figures are every box of every form.
ReportKind w2_report_kind();
// The W-3: its page as printed, its figures its boxes.
ReportKind w3_report_kind();

}  // namespace bt::pay
