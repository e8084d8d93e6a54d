// The Form 941 pages and the quarter prompt in front of them.
#include "quarterly/form941_page.h"

#include <string>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btqr {
namespace {

const FormatPattern amount_pattern("##########.##");
const FormatPattern base_pattern(" (########.## X ##.##%):");
// One month's column of the liability record. The nine characters of the period name and two such
// as "-A" fill the 11-character label; with the amount and the spaces the pattern is 26 wide, the
// distance between the "Date" and "Tax" headings at 21, 47 and 73. A line's three pairs of label
// and amount go through it in turn.
const FormatPattern period_pattern("\\         \\ $#######.##   ");
const FormatPattern month_totals_pattern(
    "\\        \\:$$#######.##            $$#########.##          $$###########.##");
const FormatPattern quarter_total_pattern(
    "Total for the Quarter                                      $$###########.##");

constexpr int amount_col = 64;

std::string year_text() {
  return " quarter 1991";
}

// Page 1: the return's lines.
class TotalsPage : public Report {
 public:
  explicit TotalsPage(const Form941& f) : f_(f) {}

  void start() override { done_ = false; }

  // The title is written here on paper only; LiabilityPage writes its title within its record, so
  // that one shows on the screen too.
  void header(ReportRun& run) override {
    if (!run.printing()) return;
    run.line("    FORM 941 Quarterly Return Totals for " + std::string(quarter_name(f_.quarter)) +
             year_text());
    run.line();
  }

  // The whole page is one record: the first call writes the lines and answers true, the next finds
  // done_ set and answers false. start() clears done_; without that, a second showing of the same
  // page object would have no lines.
  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    const std::string q(quarter_name(f_.quarter));
    run.line(text_at(10, "All Line Numbers refer to IRS FORM 941. " + q + " quarter"));
    run.line();
    const std::pair<const char*, double> totals[] = {
        {"Total WAGES this quarter:", f_.wages},
        {"Total TIPS this quarter:", f_.tips},
        {"Total Cafeteria Plan this quarter:", f_.cafeteria_plan},
        {"Total 401(K) Plan this quarter:", f_.k401_plan},
        {"Total Fringe Benefits this quarter:", f_.fringe_benefits},
        {"Total FICA WITHHELD this quarter:", f_.fica_withheld},
    };
    for (const auto& [label, value] : totals)
      run.line(LineBuilder().at(13, label).at(amount_col, amount_pattern(value)).text());
    run.line();
    // The amount goes to amount_col whatever the label's length, so the numbered lines stay in the
    // column of the totals above them.
    auto line = [&](std::string label, double value) {
      run.line(LineBuilder().add(label).at(amount_col, amount_pattern(value)).text());
    };
    // The base here is the quarter's taxable amount, not the yearly wage limit. With rates of
    // 0.062 for employee and employer the percent is (0.062 + 0.062) * 100 = 12.4, so a base of
    // 10000.00 stands beside a tax of 1240.00.
    auto with_base = [&](const char* label, double base, double percent, double value) {
      line(label + base_pattern(base, percent), value);
    };
    line("(Line 2)    Total WAGES/TIPS subject to withholding:", f_.line2);
    line("(Line 3)    Total TAXES WITHHELD this quarter :", f_.line3);
    with_base("(Line 6)    Taxable FICA Wages-        ", f_.ss_wages, f_.ss_rate_percent(),
              f_.line6);
    with_base("(Line 7a)   Taxable Tips Reported      ", f_.ss_tips, f_.ss_rate_percent(),
              f_.line7a);
    with_base("(Line 7b)   Taxable Hosp. Ins. Wages:  ", f_.medicare_wages, f_.hi_rate_percent(),
              f_.line7b);
    line("(Line 8)    Total SS Taxes:", f_.line8);
    line("(Line 9)    Adjustments to SS Taxes:  (Fractions only)", f_.line9);
    line("(Line 10)   Adjusted Total SS Taxes:", f_.line10);
    line("(Line 14)   Total TAXES:", f_.line14);
    line("(Line 15)   Advance Earned Income Credit Payments:", f_.line15);
    line("(Line 16)   Net Taxes:", f_.line16);
    line("(Line 17)   Total Deposits for quarter:", f_.line17);
    line("(Line 18)   Undeposited taxes due:", f_.line18);
    line("(Line 19)   Overpayment:", f_.line19);
    return true;
  }

  // On paper the liability page follows on the same sheet.
  void totals(ReportRun& run) override {
    if (run.printing())
      for (int i = 0; i < 4; ++i) run.line();
  }

 private:
  // A reference, not a copy: the figures must outlive the page. In show_form941 they belong to the
  // caller and the page is a local.
  const Form941& f_;
  bool done_ = false;
};

// Page 2: the record of federal tax liability and the monthly totals.
class LiabilityPage : public Report {
 public:
  explicit LiabilityPage(const Form941& f) : f_(f) {}

  void start() override { done_ = false; }

  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    run.line("    FORM 941 Quarterly Return for " + std::string(quarter_name(f_.quarter)) +
             year_text());
    run.line();
    run.line(
        LineBuilder().at(7, "First Month").at(33, "Second Month").at(60, "Third Month").text());
    run.line(
        LineBuilder().add("Date").at(21, "Tax   Date").at(47, "Tax   Date").at(73, "Tax").text());
    run.line();
    for (std::size_t p = 0; p < 8; ++p) {
      // p counts from 0 as the index into liability, while period_name counts from 1.
      const std::string name(period_name(static_cast<int>(p) + 1));
      const auto letter = [&](char first) { return std::string("-") + char(first + p); };
      run.line(period_pattern(name + letter('A'), f_.liability[0][p], name + letter('I'),
                              f_.liability[1][p], name + letter('Q'), f_.liability[2][p]));
    }
    run.line();
    run.line("Totals:");
    const struct {
      const char* label;
      const std::array<double, 3>& months;
      double quarter;
    } rows[] = {{"Fed. Tax", f_.month_federal, f_.line16},
                {"State Tax", f_.month_state, f_.state_tax},
                {"Local Tax", f_.month_local, f_.local_tax}};
    for (const auto& row : rows) {
      run.line(month_totals_pattern(row.label, row.months[0], row.months[1], row.months[2]));
      run.line(quarter_total_pattern(row.quarter));
    }
    return true;
  }

 private:
  const Form941& f_;
  bool done_ = false;
};

constexpr std::string_view prompt_help =
    " <Number> to Continue                                                  <Esc>ape ";

}  // namespace

ReportEnd show_form941(Context& ctx, const Form941& f, std::string_view destination) {
  TotalsPage totals(f);
  LiabilityPage liability(f);
  ReportStyle first = report_styles::btqr("Screen F.1.1");
  // Neither part is paged, and the first ends without a form feed, so on paper the second part
  // goes on below the blank lines that TotalsPage::totals leaves.
  first.paged = false;
  first.final_form_feed = false;
  ReportStyle second = report_styles::btqr("Screen F.1.2");
  second.paged = false;
  second.printer_header = false;
  // The last key line comes after a printout too, to print again or leave;
  // a printout asked for without the screen asks nothing.
  if (destination.empty()) second.key_line_after_printout = KeyLineAfterPrintout::always;
  const JobPart parts[] = {{totals, first}, {liability, second, 0}};
  ReportRun run(ctx, first);
  return run.run(parts, destination);
}

// Three things end the run before a page is shown: Esc at the prompt, a number below 1, and Esc
// while the paychecks are being totaled.
void run_form941(Context& ctx) {
  auto& ui = ctx.ui;
  const auto& b = ctx.block;
  const auto& c = b.colours;
  ui.cls();
  btrt::key_help_line(ui, prompt_help);
  const int first = default_quarter(b.today_date);
  int quarter = 0;
  // quarter stays 0 until a usable number is typed: 3 ends the loop, 0 leaves the run, and 7 falls
  // through both tests and brings the prompt back with the first offer in it again.
  while (quarter == 0) {
    std::string value = std::to_string(first);
    btrt::text_at(ui, "Quarter (1-4):", 14, 32, c.prompt_colour);
    if (btrt::field_editor(ui, value, 14, 47, 1, btrt::field_mode::text) == btrt::key::esc) return;
    const double typed = btrt::text_value(value);
    if (typed < 1) return;
    if (typed <= 4) quarter = static_cast<int>(typed);
  }
  btrt::text_at(ui, "Totaling " + std::string(quarter_name(quarter)) + " Quarter Returns", 15, 32,
                c.prompt_colour);
  // Handed to the passes as their stop question. No key, or a key other than Esc, answers false
  // and the totaling goes on.
  const auto escape = [&ui] {
    auto k = ui.term.poll_key();
    return k && *k == btrt::key::esc;
  };
  const auto figures = compute_form941(files_of(b), quarter, rates_of(b), escape);
  if (!figures) return;
  show_form941(ctx, *figures);
}

}  // namespace bt::btqr
