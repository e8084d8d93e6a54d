// The period totals for pay report: the figures of BTRP's run, printed
// through its own pages or given by name.
#include "pay/chores/report_period_totals.h"

#include "btrt/util.h"
#include "pay/chores/stored_text.h"
#include "reports/deposit_rules.h"
#include "reports/period_totals.h"
#include "reports/period_totals_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;
using namespace bt::btrp;

// Rounds the amounts for the JSON only; the printed pages receive the figures as computed. Both
// outputs begin with figures_of, which settles the date and makes one set of period figures. The
// small functions below each turn one section of that set into JSON, and the last of them puts the
// sections together. Rounding comes at the very end, after any adding up, so a sum is not built
// from rounded parts.
double cents(double amount) {
  return btrt::round_cents(amount);
}

// A date in the request wins over the company's payroll date. The result may still be invalid, so
// callers have to check it.
std::string payroll_date(const Context& ctx, const ReportRequest& request) {
  return request.date.empty() ? ctx.block.payroll_date : request.date;
}

// The date is checked before any figures are computed, whichever of the two sources it came from.
PeriodFigures figures_of(Context& ctx, const ReportRequest& request) {
  const std::string date = payroll_date(ctx, request);
  if (!btrt::valid_date(date))
    throw ChoreRefused("the period totals need a payroll date MM-DD-YYYY (--date)");
  return *compute_period_figures(ctx.block, date);
}

void pages(Context& ctx, const ReportRequest& request) {
  print_period_totals(ctx, figures_of(ctx, request));
}

ordered_json period_json(const PeriodAmounts& p) {
  // Deductions are told apart only by their place in the array, so a zero is written too; leaving
  // it out would shift the ones after it.
  ordered_json deductions = ordered_json::array();
  for (double d : p.deductions) deductions.push_back(cents(d));
  // Pay with reimbursement is added first and rounded after. With 100.004 and 50.004 it gives
  // 150.008, shown as 150.01, where the two rounded parts would add up to 150.00.
  return {{"paychecks", p.paychecks},
          {"salary_wages", cents(p.salary_wages)},
          {"overtime_wages", cents(p.overtime_wages)},
          {"piece_rate_wages", cents(p.piece_wages)},
          {"regular_hours", cents(p.regular_hours)},
          {"overtime_hours", cents(p.overtime_hours)},
          {"tips", cents(p.tips)},
          {"earnings1", cents(p.earnings1)},
          {"earnings2", cents(p.earnings2)},
          {"total_pay", cents(p.total_pay)},
          {"fringe", cents(p.fringe)},
          {"eic", cents(p.eic)},
          {"federal_tax", cents(p.federal_tax)},
          {"fica", cents(p.fica)},
          {"state_tax", cents(p.state_tax)},
          {"local_tax", cents(p.local_tax)},
          {"sdi", cents(p.sdi)},
          {"employee_ui", cents(p.employee_ui)},
          {"total_taxes_withheld", cents(p.taxes_withheld)},
          {"form_941_federal_liability", cents(p.federal_liability)},
          {"deductions", deductions},
          {"advance_wages", cents(p.advance_wages)},
          {"cafeteria_plan", cents(p.cafeteria_plan)},
          {"k401_plan", cents(p.k401_plan)},
          {"total_deductions", cents(p.total_deductions())},
          {"non_taxable_reimbursement", cents(p.non_taxable)},
          {"net_pay", cents(p.net_pay)},
          {"net_pay_with_reimbursement", cents(p.net_pay + p.non_taxable)},
          {"ui_taxable_wages", cents(p.ui_taxable)},
          {"sdi_taxable_wages", cents(p.sdi_taxable)},
          {"futa_taxable_wages", cents(p.futa_taxable)}};
}

// These amounts run up to the as_of date, which is written along with them so that they are not
// taken for the single period's. Hours and pieces are rounded to two places like the money.
ordered_json through_json(const ThroughAmounts& t) {
  return {{"as_of", t.as_of},
          {"federal_liability", cents(t.federal_liability)},
          {"state_tax", cents(t.state_tax)},
          {"local_tax", cents(t.local_tax)},
          {"employee_sdi", cents(t.employee_sdi)},
          {"regular_hours", cents(t.regular_hours)},
          {"overtime_hours", cents(t.overtime_hours)},
          {"pieces", cents(t.pieces)},
          {"ui_subject_gross_pay", cents(t.ui_gross)},
          {"sdi_taxable_wages", cents(t.sdi_taxable)}};
}

ordered_json quarters_json(const PeriodFigures& f) {
  // Worked out once for all four quarters, since the call takes the whole set of figures.
  const auto futa = futa_liabilities(f);
  const QuarterAmounts& q = f.quarters;
  ordered_json list = ordered_json::array();
  // The quarter arrays are indexed by the quarter's own number, 1 to 4, and element 0 is not read.
  // Counting from 0 here would write a quarter 0 and lose the fourth.
  for (std::size_t i = 1; i <= 4; ++i)
    list.push_back({{"quarter", i},
                    {"federal_liability", cents(q.federal[i])},
                    {"state_tax", cents(q.state[i])},
                    {"local_tax", cents(q.local[i])},
                    {"sdi_liability", cents(q.sdi[i])},
                    {"ui_liability", cents(q.ui[i])},
                    {"futa_taxable_wages", cents(q.futa_wages[i])},
                    {"futa_liability", cents(futa[i])}});
  return list;
}

// The employer's and the employee's shares of SDI and UI stay separate. The required deposit is
// asked of the structure itself, so its rule is not repeated here, and it is rounded on its own,
// not added up from the rounded entries above it.
ordered_json requirements_json(const DepositRequirements& d) {
  return {{"net_taxable_pay", cents(d.net_taxable_pay)},
          {"non_taxable_reimbursement", cents(d.non_taxable)},
          {"federal_tax_liability", cents(d.federal_liability)},
          {"state_tax", cents(d.state_tax)},
          {"local_tax", cents(d.local_tax)},
          {"employer_sdi", cents(d.employer_sdi)},
          {"employee_sdi", cents(d.employee_sdi)},
          {"employer_ui", cents(d.employer_ui)},
          {"employee_ui", cents(d.employee_ui)},
          {"futa", cents(d.futa)},
          {"deductions", cents(d.deductions)},
          {"required_payroll_deposit", cents(d.required())}};
}

// The amount and messages are written even when shown is false, so a reader of the JSON has to
// look at that flag first.
ordered_json tax_json(const TaxToDeposit& t) {
  return {{"shown", t.shown},
          {"amount", cents(t.amount)},
          {"message", btrt::trim_right(t.message)},
          {"next_line", btrt::trim_right(t.next_line)}};
}

ordered_json taxes_json(const TaxesToDeposit& t) {
  return {{"as_of", t.as_of},           {"federal", tax_json(t.federal)},
          {"futa", tax_json(t.futa)},   {"state", tax_json(t.state)},
          {"local", tax_json(t.local)}, {"ui", tax_json(t.ui)},
          {"sdi", tax_json(t.sdi)}};
}

// The rows keep the order deposit_summary gives them, and the quarters within a row are known by
// position. The total is rounded from the row's own figure, so nothing here forces it to equal the
// sum of the rounded quarters.
ordered_json summary_json(const PeriodFigures& f) {
  ordered_json rows = ordered_json::array();
  for (const SummaryRow& r : deposit_summary(f)) {
    ordered_json quarters = ordered_json::array();
    for (double q : r.quarters) quarters.push_back(cents(q));
    rows.push_back({{"label", r.label}, {"quarters", quarters}, {"total", cents(r.total)}});
  }
  return rows;
}

ordered_json figures(Context& ctx, const ReportRequest& request) {
  // One set of figures feeds all the sections, so they agree on the date and the paychecks. The
  // payroll date is written from this set because the request's may be empty.
  const PeriodFigures f = figures_of(ctx, request);
  // Read once and passed to both deposit sections, so the requirements and the taxes to be
  // deposited rest on the same rates.
  const PeriodRates rates = PeriodRates::of(ctx.block);
  return {{"report", request.kind},
          {"company", shown_text(ctx.block.company_name)},
          {"report_date", ctx.block.today_date},
          {"payroll_date", f.date},
          {"period", period_json(f.period)},
          {"through_date", through_json(f.through)},
          {"quarters", quarters_json(f)},
          {"deposit_requirements", requirements_json(deposit_requirements(f, rates))},
          {"taxes_to_be_deposited", taxes_json(taxes_to_deposit(f, rates))},
          {"deposit_summary", summary_json(f)}};
}

}  // namespace

// The date is the only option, and the text after it explains that option in the help. With no
// streaming writer given, the figures are built whole as one JSON value.
ReportKind period_totals_report_kind() {
  return ReportKind{"period-totals", "the period totals",
                    option_date,     "the payroll date (default: the company's payroll date)",
                    pages,           figures};
}

}  // namespace bt::pay
