// "Pay Period Detail": the screen summary of one payroll date and, on a
// print request, the printed detail (13-line blocks, or 132 columns wide).
#pragma once

#include <string_view>

#include "reports/period_detail.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

// The whole menu choice, from the date prompt back to the menu.
void pay_period_detail(Context& ctx);

// The summary on the screen (""), or the printed detail ("1", "(").
ReportEnd show_period_detail(Context& ctx, DateListing& l, std::string_view destination = "");

}  // namespace bt::btrp
