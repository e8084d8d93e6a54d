// "Pay Period Detail": the screen summary of one payroll date and, on a
// print request, the printed detail (13-line blocks, or 132 columns wide).
#pragma once

#include <cstddef>
#include <string_view>

#include "reports/period_detail.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

// The whole menu choice, from the date prompt back to the menu.
void pay_period_detail(Context& ctx);

// Paychecks whose printed lines a helper makes at a time, for a printout
// that is not stopped by a key.
constexpr std::size_t detail_paychecks_a_batch = 256;

// The summary on the screen (""), or the printed detail ("1", "("). On
// paper the paychecks' lines are made on helper threads paychecks_a_batch
// at a time ahead of the writing (0: each as it is written).
ReportEnd show_period_detail(Context& ctx, DateListing& l, std::string_view destination = "",
                             std::size_t paychecks_a_batch = 0);

}  // namespace bt::btrp
