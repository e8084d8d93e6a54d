// "Totals by Pay Period": the date prompt, the period totals screen and its
// printout, then the deposit screens.
#pragma once

#include <string_view>

#include "reports/period_totals.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

// The whole menu choice, from the date prompt back to the menu.
void totals_by_pay_period(Context& ctx);

// The period totals page on the screen ("") or the printer ("1", "(").
ReportEnd show_period_totals(Context& ctx, const PeriodFigures& f,
                             std::string_view destination = "");

// The three pages as one printout on destination "1", without a key line.
void print_period_totals(Context& ctx, const PeriodFigures& f);

}  // namespace bt::btrp
