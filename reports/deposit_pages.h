// The taxes-to-be-deposited screen and the tax deposit summary after it.
#pragma once

#include <memory>
#include <string_view>

#include "reports/period_totals.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

// Both screens as one job: on the screen for "", where Enter goes on, "P"
// goes back a screen (went_back: back before the first) and a print
// request prints both; on the printer for "1" or "(".
ReportEnd show_deposit_screens(Context& ctx, const PeriodFigures& f,
                               std::string_view destination = "");

// The two pages and their styles, for a printout that holds them after
// the period totals.
std::unique_ptr<Report> taxes_to_deposit_page(const PeriodFigures& f, const SharedBlock& b);
std::unique_ptr<Report> deposit_summary_page(const PeriodFigures& f, const SharedBlock& b);
ReportStyle taxes_to_deposit_style();
ReportStyle deposit_summary_style();

}  // namespace bt::btrp
