// The seven personnel lists as kinds of pay report.
#pragma once

#include <string_view>

#include "management/personnel_lists.h"
#include "pay/chores/report.h"

namespace bt::pay {

// The row of the list: its pages are the list as BTMG prints it on the
// printer; its figures are the employees it lists, with the fields the list
// shows (and what the dated lists work out) by name. --date makes the list
// as of that day instead of today.
ReportKind personnel_report_kind(btmg::PersonnelList list, std::string_view name,
                                 std::string_view what);

}  // namespace bt::pay
