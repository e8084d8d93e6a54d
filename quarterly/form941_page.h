// The Form 941 run of BTQR: the quarter prompt, the totaling, and the two
// pages of the return (its lines; the record of federal tax liability with
// the monthly totals) on the screen or on paper as one printout.
#pragma once

#include <string_view>

#include "quarterly/form941.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btqr {

// The quarter prompt, both passes and the pages; returns when the user
// leaves (Esc at the prompt or during the passes, a quarter of 0, or the
// last key line).
void run_form941(Context& ctx);

// Both pages: on the screen with their key lines when destination is
// empty, else printed on it ("1" or "(") as one printout with no key asked.
ReportEnd show_form941(Context& ctx, const Form941& f, std::string_view destination = "");

}  // namespace bt::btqr
