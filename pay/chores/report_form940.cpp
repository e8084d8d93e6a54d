// The Form 940 for pay report: the figures of BTRP's run, printed through
// its own pages or given by name.
#include "pay/chores/report_form940.h"

#include "btrt/util.h"
#include "pay/chores/stored_text.h"
#include "reports/form940.h"
#include "reports/form940_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;
using namespace bt::btrp;

// Both outputs take their figures from here, and the shared block is the only input: the report
// has no options, so nothing in the request can change the result. The pages hand the form to the
// printing routine whole, while the JSON side picks it apart by part and line.
Form940 figures_of(Context& ctx) {
  return *compute_form940(ctx.block);
}

void pages(Context& ctx, const ReportRequest&) {
  print_form940(ctx, figures_of(ctx));
}

// Amounts go out just as the form holds them, with no rounding at this step. The request is used
// only for the report's name.
ordered_json figures(Context& ctx, const ReportRequest& request) {
  const Form940 f = figures_of(ctx);
  ordered_json quarters = ordered_json::array();
  // The arrays count quarters from 0 and the output from 1, so quarter_wages[0] is given as
  // quarter 1.
  for (std::size_t q = 0; q < 4; ++q)
    quarters.push_back({{"quarter", q + 1},
                        {"futa_taxable_wages", f.quarter_wages[q]},
                        {"liability_part2", f.quarter_part2[q]},
                        {"liability_part3", f.quarter_part3[q]}});
  // Without exempt payments on the schedule this stays an empty array, and the key is still
  // written.
  ordered_json schedule = ordered_json::array();
  for (const auto& e : f.schedule)
    schedule.push_back({{"employee", e.employee},
                        {"name", btrt::trim_right(e.name)},
                        {"ssn", btrt::trim_right(e.ssn)},
                        {"exempt_payments", e.payments}});
  return {
      {"report", request.kind},
      {"company", shown_text(ctx.block.company_name)},
      {"payroll_date", ctx.block.payroll_date},
      {"part1",
       {{"line1_total_payments", f.line1},
        {"line2_exempt_payments", f.line2},
        {"line3_payments_above_base", f.line3},
        {"line4_total_exempt", f.line4},
        {"line5_taxable_wages", f.line5}}},
      {"part2",
       {{"line1_futa_tax", f.p2_line1},
        {"line2_futa_deposited", f.futa_deposited},
        {"line3_4_balance", f.p2_line34}}},
      {"part3",
       {{"line1_gross_futa_tax", f.p3_line1},
        {"line2_maximum_credit", f.p3_line2},
        {"line3_credit", f.p3_line3},
        {"line4_total_futa_tax", f.p3_line4},
        {"line5_futa_deposited", f.futa_deposited},
        {"line6_7_balance", f.p3_line67}}},
      {"part4", {{"quarters", quarters}, {"total_part2", f.p2_line1}, {"total_part3", f.p3_line4}}},
      {"part5",
       {{"col3_taxable_payroll", f.line5},
        {"col5_experience_rate", f.experience_rate},
        {"col6_contribution_at_5_4", f.col6},
        {"col7_contribution_at_experience", f.col7},
        {"col8_additional_credit", f.col8},
        {"col9_contributions_paid", f.col9},
        {"col11_tentative_credit", f.col11}}},
      {"exempt_payment_schedule", schedule}};
}

}  // namespace

ReportKind form940_report_kind() {
  return ReportKind{"940", "the Form 940", 0, "", pages, figures};
}

}  // namespace bt::pay
