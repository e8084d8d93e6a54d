// The state return for pay report: the figures of BTQR's run, printed
// through its own pages or given by name.
#include "pay/chores/report_state.h"

#include <cmath>

#include "btrt/util.h"
#include "pay/chores/json_text.h"
#include "pay/chores/stored_text.h"
#include "quarterly/state_return.h"
#include "quarterly/state_return_page.h"

namespace bt::pay {
namespace {

using namespace bt::btqr;

// The one way to the figures for both pages and text, so the two refuse the same requests and
// print the same return. The quarter is checked before the state, and both before anything is
// computed.
StateReturn figures_of(Context& ctx, const ReportRequest& request) {
  if (request.quarter < 1 || request.quarter > 4)
    throw ChoreRefused("the state return needs a quarter 1-4 (--quarter)");
  // A state in the request wins over the company's. Either goes through the same check, which
  // answers "ER" for a code it can't use, so a company with an unusable state is refused too
  // unless the request names another.
  const std::string state =
      btrt::state_code_check(request.state.empty() ? ctx.block.company_state : request.state);
  if (state == "ER") throw ChoreRefused("the state return needs a state code such as NY (--state)");
  return *compute_state_return(ctx.block, request.quarter, state);
}

void pages(Context& ctx, const ReportRequest& request) {
  show_state_return(ctx, figures_of(ctx, request), "1");
}

void figures_text(Context& ctx, const ReportRequest& request,
                  const std::function<void(std::string_view)>& write) {
  // Computed before the writer exists: a refused quarter or state throws while no text has gone
  // out yet.
  const StateReturn t = figures_of(ctx, request);
  JsonText j(write);
  // An amount with its active state's and other states' parts.
  auto split = [&j](std::string_view name, double active, double other, double total) {
    // The total is the return's own figure, handed in by the caller; it is not added up here from
    // the two parts.
    j.key(name).begin_object();
    j.member("active_state", active);
    j.member("other_states", other);
    j.member("total", total);
    j.end_object();
  };
  j.begin_object();
  j.member("report", request.kind);
  j.member("company", shown_text(ctx.block.company_name));
  j.member("state", t.state);
  j.member("quarter", t.quarter);
  split("b_state_wages", t.wages_active, t.wages_other, t.wages);
  j.member("c_ui_taxable_wages", t.ui_taxable);
  j.member("c1_excess_or_exempt_wages", t.c1);
  j.member("d_sdi_taxable_wages", t.sdi_taxable);
  j.member("e_employer_ui_rate", t.e_rate);
  j.member("e_employer_ui", t.e);
  j.member("e1", t.e1);
  j.member("e1_is_training_tax", t.training_tax());
  j.member("e2_ui_previously_paid", t.e2);
  j.member("e3_ett_previously_paid", t.e3);
  j.member("e4_due", t.e4);
  j.member("f1_employer_sdi", t.f1);
  j.member("sdi_withheld", t.sdi_withheld);
  j.member("f2_employee_sdi", t.f2);
  j.member("f3_sdi_previously_paid", t.f3);
  j.member("f4_due", t.f4);
  split("g1_state_tax", t.state_tax_active, t.state_tax_other, t.state_tax);
  j.member("g2_state_tax_previously_paid", t.g2);
  j.member("g3_due", t.g3);
  j.member("h_pay_this_amount", t.h);
  // Listing rows keep the order of t.listing. With no rows the key still appears, with an empty
  // array.
  j.key("wage_listing").begin_array();
  for (const auto& r : t.listing) {
    j.begin_object();
    j.member("employee", r.employee);
    j.member("ssn", btrt::trim_right(r.ssn));
    j.member("name", r.name);
    j.member("wages", r.wages);
    j.member("taxable_wages", r.taxable);
    j.member("exempt_wages", r.exempt);
    // Weeks are given as a whole number, halves rounded away from zero: 12.5 becomes 13.
    j.member("weeks", std::round(r.weeks));
    j.end_object();
  }
  // Closes the array, then the outer object, in the reverse of the order they were opened;
  // finish() comes last.
  j.end_array();
  j.end_object();
  j.finish();
}

}  // namespace

// The null slot is the one for figures built as a whole JSON object; this report has only the form
// that writes its text piece by piece.
ReportKind state_return_report_kind() {
  return ReportKind{"state", "the state return", option_quarter | option_state, "", pages,
                    nullptr, figures_text};
}

}  // namespace bt::pay
