// The period totals screen and its printout with the payroll account
// deposit requirements, and the menu choice that runs it with the two
// deposit screens after it.
#include "reports/period_totals_page.h"

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "reports/deposit_pages.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

// The backslashes count toward the width of the label field, so it takes 23 characters, just what
// "Form 941 Fed. Tax Liab." needs. With the 13 of the number an amount is 36 wide, as are the
// heading bars, so the left column ends at 36, well short of right_col. Widening this pattern
// means checking both columns and the bars.
const FormatPattern amount_pattern("\\                     \\#########,.##");
const FormatPattern hours_pattern("\\             \\  #####.#");
const FormatPattern requirement_pattern("\\                  \\ $$#########,.##");
const FormatPattern required_pattern("Required Payroll Deposit      = $$########,.##");

constexpr int right_col = 44;

// A piece of a screen row: its text from a column, in a colour.
struct Piece {
  // Counted from 1. Pieces of a row must stand in rising column order, since write() only moves to
  // the right.
  int col = 1;
  std::string text;
  // Zero is a colour of its own, so the mark for "none given" has to be negative; write() tests
  // for below zero.
  int colour = -1;  // -1: the report colour
};
using Row = std::vector<Piece>;

// Lays out the whole report in a single record() call. left_column() and right_column() build rows
// of pieces without writing anything, record() joins or stacks them depending on the destination,
// and write() turns each row into coloured text.
class PeriodTotalsPage : public Report {
 public:
  PeriodTotalsPage(const PeriodFigures& f, const PeriodRates& rates, const SharedBlock& b)
      : f_(f), rates_(rates), b_(b) {}

  // Without this reset a second run of the same page object would get nothing from record().
  void start() override { done_ = false; }

  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    const std::vector<Row> left = left_column();
    const std::vector<std::pair<int, Row>> right = right_column(run.printing());
    // On paper the columns are stacked: the left one, a blank line, then the right one moved to
    // the margin. The screen row numbers are ignored there, so the gaps at rows 19 and 21 close
    // up. The deposit requirements follow on paper only.
    if (run.printing()) {
      for (const Row& row : left) write(run, row);
      run.line();
      for (const auto& [screen_row, row] : right) write(run, row, 1 - right_col);
      requirements(run);
    } else {
      // The left column has 21 to 23 rows, but the right one reaches row 24, so the count is
      // raised to 24 and the missing left rows start out empty.
      const std::size_t rows = std::max<std::size_t>(left.size(), 24);
      for (std::size_t r = 1; r <= rows; ++r) {
        Row row = r <= left.size() ? left[r - 1] : Row{};
        // Right pieces go in after the left ones of the same row, which keeps the columns rising
        // as write() needs.
        for (const auto& [screen_row, pieces] : right)
          if (static_cast<std::size_t>(screen_row) == r)
            row.insert(row.end(), pieces.begin(), pieces.end());
        write(run, row);
      }
    }
    return false;
  }

 private:
  // Swaps the two colours for the heading bars: the screen background's low four bits become the
  // foreground, the report colour's low three bits the background. Background 1 and report colour
  // 7 give 1 + 16 * 7 = 113. The mask drops the brightness bit, so report colour 15 gives 113 too.
  int reverse() const {
    const auto& c = b_.colours;
    return (c.screen_background & 0x0F) + 16 * (c.report_colour & 0x07);
  }
  int bright() const { return b_.colours.bright_colour; }

  static Piece amount(const std::string& label, double value, int col = 1) {
    return {col, amount_pattern(label, value)};
  }

  std::vector<Row> left_column() const {
    const PeriodAmounts& p = f_.period;
    const ThroughAmounts& t = f_.through;
    std::vector<Row> rows;
    rows.push_back({{1, "<<< Period Totals >>>", bright()},
                    {26, "Payroll Date: " + btrt::long_date_text(f_.date)}});
    rows.push_back({});
    rows.push_back({{1, " Wages Paid                         ", reverse()},
                    {right_col, "Employees Working: " + format_using("###", {p.paychecks})}});
    rows.push_back({amount("Salary/Wages", p.salary_wages),
                    {right_col, hours_pattern("Reg. Hrs.", p.regular_hours)}});
    rows.push_back({amount("Overtime Wages", p.overtime_wages),
                    {right_col, hours_pattern("OT Hours", p.overtime_hours)}});
    rows.push_back({amount("Piece Rate Wages", p.piece_wages),
                    {right_col, hours_pattern("# Pieces", t.pieces)}});
    rows.push_back({amount("Tips", p.tips)});
    rows.push_back({amount(b_.extra_pay_name1, p.earnings1)});
    rows.push_back({amount(b_.extra_pay_name2, p.earnings2)});
    rows.push_back({amount("Total Pay", p.total_pay)});
    // Fringe and EIC take a row only when they reach a cent, and each pushes the rows below it
    // down by one. With both, the column is 23 rows long and still fits the 24 of the screen.
    if (p.fringe >= 0.01) rows.push_back({amount("Fringe", p.fringe)});
    if (p.eic >= 0.01) rows.push_back({amount("EIC", p.eic)});
    rows.push_back({});
    rows.push_back({{1, " Taxes Withheld                     ", reverse()}});
    rows.push_back({amount("Fed. Tax", p.federal_tax)});
    rows.push_back({amount("FICA", p.fica)});
    rows.push_back({amount("State Tax", p.state_tax)});
    rows.push_back({amount("Local Tax", p.local_tax)});
    rows.push_back({amount("SDI", p.sdi)});
    // Unlike Fringe and EIC, a missing employee UI leaves an empty row, so the total below keeps
    // its place.
    rows.push_back(p.employee_ui >= 0.01 ? Row{amount("Employee's UI", p.employee_ui)} : Row{});
    rows.push_back({amount("Total Taxes W/H", p.taxes_withheld)});
    rows.push_back({});
    Piece liability = amount("Form 941 Fed. Tax Liab.", p.federal_liability);
    liability.colour = bright();
    rows.push_back({liability});
    return rows;
  }

  // The deductions column by its screen row.
  std::vector<std::pair<int, Row>> right_column(bool printing) const {
    const PeriodAmounts& p = f_.period;
    std::vector<std::pair<int, Row>> rows;
    rows.push_back({8, {{right_col, " Deductions                         ", reverse()}}});
    // The order must match the deductions array: name i labels deductions[i] on screen row 9 + i,
    // which fills rows 9 to 14 between the heading on 8 and Advance Wages on 15.
    const std::string* names[] = {&b_.deduction_name1, &b_.deduction_name2, &b_.deduction_name3,
                                  &b_.deduction_name4, &b_.deduction_name5, &b_.deduction_name6};
    for (int i = 0; i < 6; ++i)
      rows.push_back(
          {9 + i, {amount(*names[i], p.deductions[static_cast<std::size_t>(i)], right_col)}});
    rows.push_back({15, {amount("Advance Wages", p.advance_wages, right_col)}});
    rows.push_back({16, {amount("Cafeteria Plan", p.cafeteria_plan, right_col)}});
    rows.push_back({17, {amount("401(K) Plan", p.k401_plan, right_col)}});
    rows.push_back({18, {amount("Total Deductions", p.total_deductions(), right_col)}});
    rows.push_back({20, {amount("Non-Taxable Reimb.", p.non_taxable, right_col)}});
    // The net pay figure is held without the reimbursements, so they are added for display: 900.00
    // net and 50.00 reimbursed show as 950.00.
    Piece net = amount("Net Pay", p.net_pay + p.non_taxable, right_col);
    net.colour = bright();
    rows.push_back({22, {net}});
    if (!printing) rows.push_back({24, {{right_col, "Deposit Requirements on Printout"}}});
    return rows;
  }

  void requirements(ReportRun& run) const {
    const DepositRequirements d = deposit_requirements(f_, rates_);
    run.line();
    run.line(" Payroll Account Deposit Requirements");
    run.line();
    // Lists the eleven fields of DepositRequirements in their declared order; a field added there
    // needs a line here to appear on the printout.
    const std::pair<const char*, double> lines[] = {{"Net Taxable Pay", d.net_taxable_pay},
                                                    {"Non-Taxable Reimb.", d.non_taxable},
                                                    {"Fed Tax Liability", d.federal_liability},
                                                    {"State Tax", d.state_tax},
                                                    {"Local Tax", d.local_tax},
                                                    {"Employer's SDI", d.employer_sdi},
                                                    {"Employee's SDI", d.employee_sdi},
                                                    {"Employer's UI", d.employer_ui},
                                                    {"Employee's UI", d.employee_ui},
                                                    {"FUTA", d.futa},
                                                    {"Deductions", d.deductions}};
    for (const auto& [label, value] : lines) run.line(requirement_pattern(label, value));
    run.line();
    run.line(required_pattern(d.required()));
  }

  // One row, its pieces at their columns moved by shift.
  void write(ReportRun& run, const Row& row, int shift = 0) const {
    // Characters written so far. In the title row the first piece is 21 long and the next starts
    // at column 26, so 25 - 21 = 4 blanks go between. A piece that overruns the next one's column
    // pushes it right without a gap instead of being overwritten.
    int column = 0;
    for (const Piece& piece : row) {
      const int col = std::max(1, piece.col + shift);
      if (col - 1 > column) {
        // The filler is written in the report colour, or a heading bar's background would run on
        // into the gap.
        run.colour(b_.colours.report_colour);
        run.write(std::string(static_cast<std::size_t>(col - 1 - column), ' '));
        column = col - 1;
      }
      run.colour(piece.colour < 0 ? b_.colours.report_colour : piece.colour);
      run.write(piece.text);
      column += static_cast<int>(piece.text.size());
    }
    run.colour(b_.colours.report_colour);
    run.line();
  }

  // References only: the figures, rates and block must outlive the page, so callers declare them
  // ahead of it and keep them until the run ends.
  const PeriodFigures& f_;
  const PeriodRates& rates_;
  const SharedBlock& b_;
  bool done_ = false;
};

ReportStyle totals_style() {
  ReportStyle s = report_styles::btrp(key_lines::next_page, "Screen P.2.1");
  s.paged = false;
  s.header_blank_before = 2;
  s.header_blank_after = 1;
  s.header_date = HeaderDate::long_date;
  s.page_number = false;
  return s;
}

}  // namespace

ReportEnd show_period_totals(Context& ctx, const PeriodFigures& f, std::string_view destination) {
  const PeriodRates rates = PeriodRates::of(ctx.block);
  PeriodTotalsPage page(f, rates, ctx.block);
  return ReportRun(ctx, totals_style()).run(page, destination);
}

void print_period_totals(Context& ctx, const PeriodFigures& f) {
  const PeriodRates rates = PeriodRates::of(ctx.block);
  PeriodTotalsPage totals(f, rates, ctx.block);
  auto taxes = taxes_to_deposit_page(f, ctx.block);
  auto summary = deposit_summary_page(f, ctx.block);
  // Changed on a local copy, so only the last part of this job loses its key line after printing.
  ReportStyle last = deposit_summary_style();
  last.key_line_after_printout = KeyLineAfterPrintout::never;
  // The parts refer to the page objects, which therefore have to stay alive until run() returns.
  // Their order here is the order of the pages.
  const JobPart parts[] = {
      {totals, totals_style(), -1}, {*taxes, taxes_to_deposit_style(), -1}, {*summary, last, -1}};
  ReportRun(ctx, totals_style()).run(std::span<const JobPart>(parts), "1");
}

void totals_by_pay_period(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  // A copy, so the entry works on this date and the block's payroll date is left alone. Any answer
  // but Enter leaves before a file is read.
  std::string date = b.payroll_date;
  const std::string answer =
      btrt::payroll_date_entry(ui, "P.2.0", b.version, date, 0, "Pay Period Totals");
  if (answer != "\r") return;

  btrt::text_at(ui, "Computing...", 5, 33, b.colours.text_colour);
  // Shows the message before the long pass over the payroll file begins.
  ui.term.present();
  // Asked between pieces of the payroll file. No key waiting counts as "go on", and so does a key
  // other than Esc.
  auto escape = [&ui] {
    auto k = ui.term.poll_key();
    return k && *k == btrt::key::esc;
  };
  auto reading = [&] { btrt::text_at(ui, "Reading Data...", 12, 32, b.colours.text_colour); };
  const std::optional<PeriodFigures> figures = compute_period_figures(b, date, escape, reading);
  if (!figures) return;

  // The figures are computed once and reused, so going back from the deposit screens shows the
  // totals again without rereading the files. Esc leaves from the totals only if they were not
  // printed; after a printout the deposit screens follow whatever the key.
  for (;;) {
    const ReportEnd totals = show_period_totals(ctx, *figures);
    if (!totals.printed && totals.key == "\x1b") return;
    if (!show_deposit_screens(ctx, *figures).went_back) return;
  }
}

}  // namespace bt::btrp
