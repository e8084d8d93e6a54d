// The state return for pay report: the figures of BTQR's run, printed
// through its own pages or given by name.
#include "pay/chores/report_state.h"

#include <cmath>

#include "btrt/util.h"
#include "pay/chores/stored_text.h"
#include "quarterly/state_return.h"
#include "quarterly/state_return_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;
using namespace bt::btqr;

StateReturn figures_of(Context& ctx, const ReportRequest& request) {
  if (request.quarter < 1 || request.quarter > 4)
    throw ChoreRefused("the state return needs a quarter 1-4 (--quarter)");
  const std::string state =
      btrt::state_code_check(request.state.empty() ? ctx.block.company_state : request.state);
  if (state == "ER") throw ChoreRefused("the state return needs a state code such as NY (--state)");
  return *compute_state_return(ctx.block, request.quarter, state);
}

void pages(Context& ctx, const ReportRequest& request) {
  show_state_return(ctx, figures_of(ctx, request), "1");
}

ordered_json figures(Context& ctx, const ReportRequest& request) {
  const StateReturn t = figures_of(ctx, request);
  ordered_json rows = ordered_json::array();
  for (const auto& r : t.listing)
    rows.push_back({{"employee", r.employee},
                    {"ssn", btrt::trim_right(r.ssn)},
                    {"name", r.name},
                    {"wages", r.wages},
                    {"taxable_wages", r.taxable},
                    {"exempt_wages", r.exempt},
                    {"weeks", std::round(r.weeks)}});
  return {{"report", request.kind},
          {"company", shown_text(ctx.block.company_name)},
          {"state", t.state},
          {"quarter", t.quarter},
          {"b_state_wages",
           {{"active_state", t.wages_active}, {"other_states", t.wages_other}, {"total", t.wages}}},
          {"c_ui_taxable_wages", t.ui_taxable},
          {"c1_excess_or_exempt_wages", t.c1},
          {"d_sdi_taxable_wages", t.sdi_taxable},
          {"e_employer_ui_rate", t.e_rate},
          {"e_employer_ui", t.e},
          {"e1", t.e1},
          {"e1_is_training_tax", t.training_tax()},
          {"e2_ui_previously_paid", t.e2},
          {"e3_ett_previously_paid", t.e3},
          {"e4_due", t.e4},
          {"f1_employer_sdi", t.f1},
          {"sdi_withheld", t.sdi_withheld},
          {"f2_employee_sdi", t.f2},
          {"f3_sdi_previously_paid", t.f3},
          {"f4_due", t.f4},
          {"g1_state_tax",
           {{"active_state", t.state_tax_active},
            {"other_states", t.state_tax_other},
            {"total", t.state_tax}}},
          {"g2_state_tax_previously_paid", t.g2},
          {"g3_due", t.g3},
          {"h_pay_this_amount", t.h},
          {"wage_listing", rows}};
}

}  // namespace

ReportKind state_return_report_kind() {
  return ReportKind{"state", "the state return", option_quarter | option_state, "", pages, figures};
}

}  // namespace bt::pay
