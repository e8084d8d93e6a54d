// The listings of one payroll date for pay report: the same paychecks and
// pages as BTRP prints, or the paychecks by name.
#include "pay/chores/report_period_listings.h"

#include "btrt/util.h"
#include "pay/chores/json_text.h"
#include "pay/chores/stored_text.h"
#include "reports/check_register.h"
#include "reports/employee_list.h"
#include "reports/period_detail_page.h"
#include "shared/tax_figures.h"

namespace bt::pay {
namespace {

using namespace bt::btrp;
using P = PayrollRecord;

// The library's rounding, by the quick reading the tax figures use.
double cents(double amount) {
  return tax::round_cents(amount);
}

// Gives the date for the pages and the figures alike, so every listing in this group accepts and
// refuses the same dates.
std::string date_of(Context& ctx, const ReportRequest& request) {
  const std::string date = request.date.empty() ? ctx.block.payroll_date : request.date;
  // The check comes after the fallback, so it covers the company's stored date as well as one
  // given with --date.
  if (!btrt::valid_date(date))
    throw ChoreRefused("the listing needs a payroll date MM-DD-YYYY (--date)");
  return date;
}

// Serves each paycheck and the closing totals, which keeps their keys the same. Rounding happens
// only here, on the way out.
void amounts_text(JsonText& j, const DetailAmounts& a) {
  j.member("regular_hours", cents(a.regular_hours));
  j.member("overtime_hours", cents(a.overtime_hours));
  j.member("gross_pay", cents(a.gross));
  j.member("federal_tax", cents(a.federal));
  j.member("fica", cents(a.fica));
  j.member("state_tax", cents(a.state));
  j.member("local_tax", cents(a.local));
  j.member("employee_ui", cents(a.employee_ui));
  j.member("sdi", cents(a.sdi));
  j.member("taxes", cents(a.taxes()));
  j.member("deductions", cents(a.deductions));
  j.member("non_taxable_reimbursement", cents(a.non_taxable));
  j.member("advance_eic", cents(a.eic));
  j.member("net_pay_with_reimbursement", cents(a.net_pay));
  j.member("fringe_benefits", cents(a.fringe));
}

// The paychecks by name, written a paycheck at a time.
void figures_text(Context& ctx, const ReportRequest& request,
                  const std::function<void(std::string_view)>& write) {
  // The date is checked before the writer is made, so a refused date leaves no partial text
  // behind.
  DateListing l(ctx.block, date_of(ctx, request));
  JsonText j(write);
  j.begin_object();
  j.member("report", request.kind);
  j.member("company", shown_text(ctx.block.company_name));
  j.member("report_date", ctx.block.today_date);
  j.member("payroll_date", l.date());
  j.key("paychecks").begin_array();
  // This must match the name given in employee_list_report_kind. If that name changed alone, the
  // list of employees would quietly fall back to the other form of the name.
  const bool by_list_name = request.kind == "employees";
  DetailAmounts totals;
  // A null pointer ends the listing. With no paychecks the array is empty and the totals are
  // written as they started.
  while (const DatedPaycheck* next = l.next()) {
    const DatedPaycheck& p = *next;
    const DetailAmounts a = detail_amounts(*p.record);
    // Adds the amounts before rounding. Two amounts of 10.004 would each show as 10.00, but their
    // total of 20.008 as 20.01.
    totals += a;
    j.begin_object();
    j.member("employee", p.record->get(P::employee_record_number));
    j.member("name", by_list_name ? p.list_name : p.name);
    j.member("social_security_number", btrt::trim_right(p.social_security_number));
    j.member("state", btrt::trim_right(p.state));
    j.member("check_number", static_cast<std::int64_t>(p.record->get(P::check_number)));
    amounts_text(j, a);
    j.end_object();
  }
  j.end_array();
  j.key("totals").begin_object();
  amounts_text(j, totals);
  j.end_object();
  j.end_object();
  j.finish();
}

// The three page routines open the same kind of listing as the figures do, with the same date
// check, and differ only in the printing routine they pass it to.
void detail_pages(Context& ctx, const ReportRequest& request) {
  DateListing l(ctx.block, date_of(ctx, request));
  show_period_detail(ctx, l, "1", detail_paychecks_a_batch);
}
void list_pages(Context& ctx, const ReportRequest& request) {
  DateListing l(ctx.block, date_of(ctx, request));
  print_employee_list(ctx, l);
}
void register_pages(Context& ctx, const ReportRequest& request) {
  DateListing l(ctx.block, date_of(ctx, request));
  show_check_register(ctx, l, "1");
}

// Shared by the three kinds. The view points at a literal, which lasts as long as the program, so
// it may be kept.
constexpr std::string_view date_meaning = "the payroll date (default: the company's payroll date)";

}  // namespace

// The null slot is for a routine that returns a whole JSON value. These kinds fill the next slot
// instead, with one that writes its text as it goes.
ReportKind period_detail_report_kind() {
  return {"detail",    "the pay period detail", option_date, date_meaning, detail_pages, nullptr,
          figures_text};
}
ReportKind employee_list_report_kind() {
  return {"employees", "the list of employees by pay period",
          option_date, date_meaning,
          list_pages,  nullptr,
          figures_text};
}
ReportKind check_register_report_kind() {
  return {"register", "the check register", option_date, date_meaning, register_pages,
          nullptr,    figures_text};
}

}  // namespace bt::pay
