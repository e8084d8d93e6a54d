// The check register of one payroll date: net pay and check number of
// every paycheck, with the total paid.
#pragma once

#include <string_view>

#include "reports/period_detail.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btrp {

void check_register(Context& ctx);

ReportEnd show_check_register(Context& ctx, DateListing& l,
                              std::string_view destination = "");

}  // namespace bt::btrp
