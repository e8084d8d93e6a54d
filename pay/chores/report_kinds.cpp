// The kinds of pay report: one row each, the order the help lists them in.
// A new report adds its row here.
#include "pay/chores/report.h"
#include "pay/chores/report_941.h"
#include "pay/chores/report_annual.h"
#include "pay/chores/report_form940.h"
#include "pay/chores/report_period_listings.h"
#include "pay/chores/report_period_totals.h"
#include "pay/chores/report_personnel.h"
#include "pay/chores/report_state.h"
#include "pay/chores/report_summaries.h"

namespace bt::pay {

// Hands out one table, built on the first call and kept until the program ends, so callers may
// hold references to its rows. Each row comes from a function that fills in a report's name,
// options and output routines.
const std::vector<ReportKind>& report_kinds() {
  using btmg::PersonnelList;
  // Being local to the function, the table is built only when first asked for and does not depend
  // on the order in which other files' globals are set up. The personnel lists share one maker and
  // differ only in the list, the name and the description passed to it.
  static const std::vector<ReportKind> kinds = {
      personnel_report_kind(PersonnelList::address, "address", "the address list"),
      personnel_report_kind(PersonnelList::birthday, "birthday", "the birthday report"),
      personnel_report_kind(PersonnelList::education, "education", "the education report"),
      personnel_report_kind(PersonnelList::former_employees, "former-employees",
                            "the former employee report"),
      personnel_report_kind(PersonnelList::hire_date, "hire-date", "the hire date report"),
      personnel_report_kind(PersonnelList::raise, "raise", "the raise report"),
      personnel_report_kind(PersonnelList::telephone, "telephone", "the telephone list"),
      period_totals_report_kind(),
      w2_report_kind(),
      w3_report_kind(),
      period_detail_report_kind(),
      employee_list_report_kind(),
      check_register_report_kind(),
      summary_report_kind(),
      work_record_report_kind(),
      form940_report_kind(),
      form941_report_kind(),
      state_return_report_kind(),
  };
  return kinds;
}

}  // namespace bt::pay
