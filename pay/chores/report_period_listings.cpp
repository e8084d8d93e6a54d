// The listings of one payroll date for pay report: the same paychecks and
// pages as BTRP prints, or the paychecks by name.
#include "pay/chores/report_period_listings.h"

#include "btrt/util.h"
#include "pay/chores/stored_text.h"
#include "reports/check_register.h"
#include "reports/employee_list.h"
#include "reports/period_detail_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;
using namespace bt::btrp;
using P = PayrollRecord;

double cents(double amount) {
  return btrt::round_cents(amount);
}

DateListing listing_of(Context& ctx, const ReportRequest& request) {
  const std::string date = request.date.empty() ? ctx.block.payroll_date : request.date;
  if (!btrt::valid_date(date))
    throw ChoreRefused("the listing needs a payroll date MM-DD-YYYY (--date)");
  return *paychecks_on(ctx.block, date);
}

ordered_json amounts_json(const DetailAmounts& a) {
  return {{"regular_hours", cents(a.regular_hours)},
          {"overtime_hours", cents(a.overtime_hours)},
          {"gross_pay", cents(a.gross)},
          {"federal_tax", cents(a.federal)},
          {"fica", cents(a.fica)},
          {"state_tax", cents(a.state)},
          {"local_tax", cents(a.local)},
          {"employee_ui", cents(a.employee_ui)},
          {"sdi", cents(a.sdi)},
          {"taxes", cents(a.taxes())},
          {"deductions", cents(a.deductions)},
          {"non_taxable_reimbursement", cents(a.non_taxable)},
          {"advance_eic", cents(a.eic)},
          {"net_pay_with_reimbursement", cents(a.net_pay)},
          {"fringe_benefits", cents(a.fringe)}};
}

ordered_json figures(Context& ctx, const ReportRequest& request) {
  const DateListing l = listing_of(ctx, request);
  ordered_json paychecks = ordered_json::array();
  for (const DatedPaycheck& p : l.paychecks) {
    ordered_json j = {
        {"employee", p.record.get(P::employee_record_number)},
        {"name", request.kind == "employees" ? p.list_name : p.name},
        {"social_security_number", btrt::trim_right(p.social_security_number)},
        {"state", btrt::trim_right(p.state)},
        {"check_number", static_cast<std::int64_t>(p.record.get(P::check_number))},
    };
    j.update(amounts_json(detail_amounts(p.record)));
    paychecks.push_back(j);
  }
  return {{"report", request.kind},
          {"company", shown_text(ctx.block.company_name)},
          {"report_date", ctx.block.today_date},
          {"payroll_date", l.date},
          {"paychecks", paychecks},
          {"totals", amounts_json(detail_totals(l))}};
}

void detail_pages(Context& ctx, const ReportRequest& request) {
  show_period_detail(ctx, listing_of(ctx, request), "1");
}
void list_pages(Context& ctx, const ReportRequest& request) {
  print_employee_list(ctx, listing_of(ctx, request));
}
void register_pages(Context& ctx, const ReportRequest& request) {
  show_check_register(ctx, listing_of(ctx, request), "1");
}

constexpr std::string_view date_meaning = "the payroll date (default: the company's payroll date)";

}  // namespace

ReportKind period_detail_report_kind() {
  return {"detail", "the pay period detail", option_date, date_meaning, detail_pages, figures};
}
ReportKind employee_list_report_kind() {
  return {"employees", "the list of employees by pay period", option_date, date_meaning, list_pages,
          figures};
}
ReportKind check_register_report_kind() {
  return {"register", "the check register", option_date, date_meaning, register_pages, figures};
}

}  // namespace bt::pay
