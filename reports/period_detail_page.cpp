// The pay period detail: one report that writes the summary line of a
// paycheck on the screen and its printed detail on paper, so a print
// request from the summary's key line starts the printed detail.
#include "reports/period_detail_page.h"

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

using P = PayrollRecord;

const FormatPattern summary_pattern(
    "\\                 \\######.## ######.##  ######.## ######.## ######.## ######.##");
const FormatPattern pay_pattern("\\                    \\###########.## ");
const FormatPattern hours_pattern("\\        \\####.## #####.## ######.## ");
const FormatPattern cell_pattern(" \\        \\######.## ");
const FormatPattern wide_pattern(
    "\\                \\#####.## ###.## ######.## #####.## #####.## #####.## #####.## "
    "#####.## ######.## #####.## ####.## ######.## #####");
const FormatPattern wide_second_pattern("&   &");
const FormatPattern wide_amount_pattern("#####.##");

constexpr int taxes_col = 38;
constexpr int deductions_col = 59;

std::string dashes(int n) {
  return std::string(static_cast<std::size_t>(n), '-');
}

class PeriodDetail : public Report {
 public:
  PeriodDetail(DateListing& l, const SharedBlock& b) : l_(l), b_(b) {}

  void start() override {
    l_.rewind();
    totals_ = {};
  }

  void header(ReportRun& run) override {
    if (!run.printing()) {
      run.line(btrt::centre_text("Payroll Detail by Pay Period", 80));
      run.line();
      run.line("                       Gross                           Non-                 Net");
      run.line("Employee               Wages     Taxes Deductions   Taxable       EIC       Pay");
      run.line(dashes(79));
      return;
    }
    const bool wide = run.wide();
    const int width = wide ? 130 : 80;
    if (wide) {
      run.line();
      run.line();
    }
    run.line();
    run.line(btrt::centre_text("Payroll Detail by Pay Period", width));
    run.line(btrt::centre_text(b_.company_name, width));
    run.line(btrt::centre_text("Payroll Date: " + l_.date(), width));
    // The library's centring routine centres its text in place and hands
    // back nothing more to print: the line under the date stays empty.
    run.line();
    run.line(LineBuilder()
                 .add("Report Date: " + b_.today_date)
                 .at(wide ? 118 : 70, "Page " + btrt::number_text(run.page()))
                 .text());
    if (wide) {
      run.line(text_at(20,
                       "*** Hours ****    Gross/  ******************* Taxes *****************     "
                       "Other     Non-               Net Check"));
      run.line(
          "Employee           Regular  OTime    Fringe  Federal     FICA    State    Local   "
          "UI/SDI   Deduct.  Taxable     EIC       Pay   No.");
      run.line(dashes(128));
      run.line();
    } else {
      run.line(dashes(78));
    }
  }

  bool record(ReportRun& run) override {
    const DatedPaycheck* next = l_.next();
    if (!next) return false;
    const DatedPaycheck& p = *next;
    const DetailAmounts a = detail_amounts(*p.record);
    totals_ += a;
    if (!run.printing())
      run.line(summary_pattern(p.name, a.gross, a.taxes(), a.deductions, a.non_taxable, a.eic,
                               a.net_pay));
    else if (run.wide())
      wide_lines(run, p.name, a, p.record->get(P::check_number), p.social_security_number, p.state);
    else
      block(run, p);
    return l_.more();
  }

  void totals(ReportRun& run) override {
    if (!run.printing() || !run.wide()) return;
    run.line();
    wide_lines(run, "Totals......", totals_, 0, "", "");
  }

 private:
  static void wide_lines(ReportRun& run, std::string_view name, const DetailAmounts& a,
                         double check_number, std::string_view ssn, std::string_view state) {
    run.line(wide_pattern(name, a.regular_hours, a.overtime_hours, a.gross, a.federal, a.fica,
                          a.state, a.local, a.employee_ui, a.deductions, a.non_taxable, a.eic,
                          a.net_pay, check_number));
    LineBuilder second;
    if (!ssn.empty() || !state.empty()) second.add(wide_second_pattern(ssn, state));
    second.at(36, wide_amount_pattern(a.fringe)).at(81, wide_amount_pattern(a.sdi));
    run.line(second.text());
    run.line();
  }

  // The 13 lines of one paycheck.
  void block(ReportRun& run, const DatedPaycheck& p) const {
    const PayrollRecord& r = *p.record;
    auto amount = [&](SingleField f) { return static_cast<double>(r.get(f)); };
    const double regular_rate = amount(P::regular_rate), regular_hours = amount(P::regular_hours);
    const double overtime_rate = amount(P::overtime_rate),
                 overtime_hours = amount(P::overtime_hours);
    const double taxes_withheld = amount(P::total_taxes), deductions = amount(P::total_deductions);
    struct Cell {
      std::string label;
      double value;
    };
    using Line = std::pair<std::string, std::vector<std::pair<int, Cell>>>;
    auto tax = [](std::string label, double v) { return std::pair{taxes_col, Cell{label, v}}; };
    auto ded = [](std::string label, double v) {
      return std::pair{deductions_col, Cell{label, v}};
    };
    const std::vector<Line> lines = {
        {"", {}},
        {"",
         {tax("Fed. Tax", amount(P::federal_tax)), ded(b_.deduction_name1, amount(P::deduction1))}},
        {hours_pattern("Reg. Hrs.", regular_rate, regular_hours, regular_rate * regular_hours),
         {tax("FICA", amount(P::social_security_withheld) + amount(P::medicare_withheld)),
          ded(b_.deduction_name2, amount(P::deduction2))}},
        {pay_pattern("Salary", amount(P::salary)),
         {tax("State Tax", amount(P::state_tax)), ded(b_.deduction_name3, amount(P::deduction3))}},
        {hours_pattern("OT Hours", overtime_rate, overtime_hours, overtime_rate * overtime_hours),
         {tax("Local Tax", amount(P::local_tax)), ded(b_.deduction_name4, amount(P::deduction4))}},
        {pay_pattern("Tips", amount(P::tips)),
         {tax("SDI", amount(P::employee_sdi)), ded(b_.deduction_name5, amount(P::deduction5))}},
        {pay_pattern(b_.extra_pay_name1, amount(P::other_earnings1)),
         {tax("UI Taxes", amount(P::employee_ui)), ded(b_.deduction_name6, amount(P::deduction6))}},
        {pay_pattern(b_.extra_pay_name2, amount(P::other_earnings2)),
         {ded("Cafeteria Plan", amount(P::cafeteria_plan))}},
        {pay_pattern("Total Pay", amount(P::gross_pay)),
         {ded("401(K) Plan", amount(P::k401_plan))}},
        {pay_pattern("Fringe Benefits", amount(P::fringe_benefits)),
         {ded("Advances", amount(P::advance_wages) + amount(P::advance_tips))}},
        {pay_pattern("Non-Taxable Reimb.", amount(P::non_taxable_pay)),
         {tax("Taxes W/H.", taxes_withheld), ded("Deductions", deductions)}},
        {"",
         {tax("TOTAL DED.", taxes_withheld + deductions),
          ded("Net Pay", amount(P::net_pay) + amount(P::non_taxable_pay))}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineBuilder l;
      if (i == 0) {
        l.add(p.name).at(39, "****** Taxes ******  *** Deductions ****");
      } else if (i == 1) {
        l.at(14, "Rate    Hours    Total  ");
      } else {
        l.add(lines[i].first);
      }
      for (const auto& [col, cell] : lines[i].second)
        l.at(col, cell_pattern(cell.label, cell.value));
      run.line(l.text());
    }
    run.line(dashes(78));
  }

  DateListing& l_;
  const SharedBlock& b_;
  DetailAmounts totals_;
};

ReportStyle detail_style() {
  ReportStyle s = report_styles::btrp(key_lines::next_page, "", true);
  s.printer_header = false;
  s.width = 132;
  s.normal_code_on_wide_printer = true;
  s.narrow_on_no_form_feeds = true;
  s.totals_after_stop = true;
  s.key_line_after_screen_stop = false;
  return s;
}

}  // namespace

ReportEnd show_period_detail(Context& ctx, DateListing& l, std::string_view destination) {
  PeriodDetail report(l, ctx.block);
  return ReportRun(ctx, detail_style()).run(report, destination);
}

void pay_period_detail(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  std::string date = b.payroll_date;
  const auto drawn = [&] {
    const auto colour = b.colours.text_colour;
    btrt::text_at(ui, "Period Detail Report", 5, 30, colour);
    btrt::box(ui, b.colours.box_colour, 1, b.colours.box_fill_colour, 16, 1, 18, 80);
    btrt::text_at(ui, "Printed reports contain information the screen report does not have.", 17, 3,
                  colour);
  };
  if (btrt::payroll_date_entry(ui, "P.3.0", b.version, date, 0, {}, drawn) != "\r") return;
  DateListing listing(b, date);
  show_period_detail(ctx, listing);
}

}  // namespace bt::btrp
