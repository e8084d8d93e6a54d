// Form 941 for pay report: the same figures and pages as BTQR's.
#include "pay/chores/report_941.h"

#include "btrt/util.h"
#include "pay/chores/stored_text.h"
#include "quarterly/form941.h"
#include "quarterly/form941_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;

// Works out the whole return afresh from the shared block's files and rates. Both the printed
// pages and the JSON start from this call, so a change to the quarter or the rates here reaches
// both. Only the JSON side rounds what it gets; the pages receive the form as computed.
btqr::Form941 figures_of(Context& ctx, const ReportRequest& request) {
  // A quarter of 0 in the request means none was given, and today's date then decides.
  const int quarter =
      request.quarter ? request.quarter : btqr::default_quarter(ctx.block.today_date);
  const auto f =
      btqr::compute_form941(btqr::files_of(ctx.block), quarter, btqr::rates_of(ctx.block));
  // Nothing stops the passes here, so they always come to the end.
  return f.value_or(btqr::Form941{});
}

double cents(double v) {
  return btrt::round_cents(v);
}

void pages(Context& ctx, const ReportRequest& request) {
  btqr::show_form941(ctx, figures_of(ctx, request), "1");
}

ordered_json figures(Context& ctx, const ReportRequest& request) {
  const btqr::Form941 f = figures_of(ctx, request);
  ordered_json lines;
  // The keys are text because "7a" and "7b" are not numbers, and ordered_json keeps them in the
  // order of this table.
  const std::pair<const char*, double> by_number[] = {
      {"2", f.line2},   {"3", f.line3},   {"6", f.line6},   {"7a", f.line7a}, {"7b", f.line7b},
      {"8", f.line8},   {"9", f.line9},   {"10", f.line10}, {"14", f.line14}, {"15", f.line15},
      {"16", f.line16}, {"17", f.line17}, {"18", f.line18}, {"19", f.line19}};
  for (const auto& [number, value] : by_number) lines[number] = cents(value);

  ordered_json months = ordered_json::array();
  for (std::size_t m = 0; m < 3; ++m) {
    ordered_json periods = ordered_json::array();
    for (std::size_t p = 0; p < 8; ++p)
      periods.push_back({{"letter", std::string(1, static_cast<char>('A' + 8 * m + p))},
                         {"days", btrt::trim_right(btqr::period_name(static_cast<int>(p) + 1))},
                         {"liability", cents(f.liability[m][p])}});
    // The month is its place in the quarter, 1 to 3, not the calendar month: in the second
    // quarter, 1 is April.
    months.push_back({{"month", m + 1},
                      {"periods", std::move(periods)},
                      {"federal_liability", cents(f.month_federal[m])},
                      {"state_tax", cents(f.month_state[m])},
                      {"local_tax", cents(f.month_local[m])}});
  }
  return ordered_json{{"report", request.kind},
                      {"company", shown_text(ctx.block.company_name)},
                      {"quarter", f.quarter},
                      {"year", 1991},
                      {"totals",
                       {{"wages", cents(f.wages)},
                        {"tips", cents(f.tips)},
                        {"cafeteria_plan", cents(f.cafeteria_plan)},
                        {"k401_plan", cents(f.k401_plan)},
                        {"fringe_benefits", cents(f.fringe_benefits)},
                        {"fica_withheld", cents(f.fica_withheld)}}},
                      {"taxable",
                       {{"social_security_wages", cents(f.ss_wages)},
                        {"social_security_tips", cents(f.ss_tips)},
                        {"medicare_wages", cents(f.medicare_wages)},
                        {"social_security_rate_percent", btrt::round_cents(f.ss_rate_percent())},
                        {"medicare_rate_percent", btrt::round_cents(f.hi_rate_percent())}}},
                      {"lines", std::move(lines)},
                      {"months", std::move(months)},
                      {"quarter_totals",
                       {{"federal_liability", cents(f.line16)},
                        {"state_tax", cents(f.state_tax)},
                        {"local_tax", cents(f.local_tax)}}}};
}

}  // namespace

ReportKind form941_report_kind() {
  return ReportKind{"941", "the Form 941 quarterly return", option_quarter, "", pages, figures};
}

}  // namespace bt::pay
