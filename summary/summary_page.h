// The summaries' pages and the menu choice that runs one: the period menu,
// the month or quarter prompt, the computing notice and the report.
#pragma once

#include <string_view>

#include "shared/program.h"
#include "shared/report_run.h"
#include "summary/summaries.h"

namespace bt::btsm {

// The whole menu choice, from the printer prompt (Consolidated) or the
// period menu back to the summary menu.
void run_summary(Context& ctx, SummaryKind kind);

// The summary on the screen ("") or the printer ("1", "("); the
// Consolidated summary always on the printer. A summary whose reading was
// stopped shows only its header and the terminated text.
ReportEnd show_summary(Context& ctx, const Summary& s, std::string_view destination = "",
                       bool key_line_after_printout = true);

}  // namespace bt::btsm
