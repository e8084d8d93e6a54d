// The pages of the taxes to be deposited and the tax deposit summary.
#include "reports/deposit_pages.h"

#include "btrt/util.h"
#include "reports/deposit_rules.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

const FormatPattern tax_pattern("\\                \\ $$#########,.##");
// The label takes 19 columns and each amount ten, with one space between amounts, so the amounts
// end in columns 32, 43, 54, 65 and 76. Those are the right edges of the headings page() writes
// from column 25, so a change of width here has to be made there too.
const FormatPattern row_pattern(
    "\\                 \\   ######,.## ######,.## ######,.## ######,.## ######,.##");

// A fixed page written once: the run asks for one "record".
class OnePage : public Report {
 public:
  // The block is kept by reference and must outlive the page.
  explicit OnePage(const SharedBlock& b) : b_(b) {}
  // Clearing the flag lets the same object write its page again, as when a page shown on the
  // screen is then printed.
  void start() override { done_ = false; }
  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    page(run);
    // False tells the run that no record follows; the done_ test covers a further call, which must
    // not write the page twice.
    return false;
  }

 protected:
  virtual void page(ReportRun& run) = 0;
  // The report colour comes back at the end, so what follows on the same open line is not bright.
  // The caller still has to end the line.
  void bright(ReportRun& run, std::string_view text) const {
    run.colour(b_.colours.bright_colour);
    run.write(text);
    run.colour(b_.colours.report_colour);
  }
  const SharedBlock& b_;

 private:
  bool done_ = false;
};

class TaxesToDepositPage : public OnePage {
 public:
  // The figures are worked out here and owned by the page, so f is not needed once the constructor
  // returns.
  TaxesToDepositPage(const PeriodFigures& f, const SharedBlock& b)
      : OnePage(b), taxes_(taxes_to_deposit(f, PeriodRates::of(b))) {}

  void header(ReportRun& run) override {
    if (!run.printing()) return;
    run.line();
    run.line();
    run.line("Report Date: " + btrt::long_date_text(b_.today_date) + " ");
    run.line();
    run.line();
  }

 private:
  void page(ReportRun& run) override {
    run.write(std::string(29, ' '));
    bright(run, "Taxes to be Deposited");
    run.line();
    run.line();
    run.write("As of " + btrt::long_date_text(taxes_.as_of) + " totals");
    bright(run, " not ");
    run.line("deposited with taxing authority:");
    run.line();
    tax_line(run, "Federal taxes:", taxes_.federal);
    tax_line(run, "FUTA taxes: ", taxes_.futa);
    tax_line(run, "State income tax:", taxes_.state);
    tax_line(run, "Local Tax", taxes_.local);
    tax_line(run, "State UI", taxes_.ui);
    tax_line(run, "Total SDI", taxes_.sdi);
  }

  static void tax_line(ReportRun& run, const char* label, const TaxToDeposit& t) {
    // A tax that is not shown leaves no blank line in its place.
    if (!t.shown) return;
    run.line(tax_pattern(label, t.amount) + t.message);
    // The column comes with the text: 39 for the end of the three-banking-days message, 1 for the
    // note on the next pay period, which brings its own leading spaces.
    if (!t.next_line.empty()) run.line(text_at(t.next_line_col, t.next_line));
  }

  TaxesToDeposit taxes_;
};

class DepositSummaryPage : public OnePage {
 public:
  DepositSummaryPage(const PeriodFigures& f, const SharedBlock& b)
      : OnePage(b), rows_(deposit_summary(f)) {}

  void header(ReportRun& run) override {
    if (!run.printing()) return;
    run.line();
    run.line();
    run.line();
  }

 private:
  void page(ReportRun& run) override {
    run.write(std::string(29, ' '));
    bright(run, "Tax Deposit Summary");
    run.line();
    run.line();
    run.line(text_at(25, "1st Qtr.   2nd Qtr.   3rd Qtr.   4th Qtr.      Total"));
    run.line();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const SummaryRow& r = rows_[i];
      run.line(row_pattern(r.label, r.quarters[0], r.quarters[1], r.quarters[2], r.quarters[3],
                           r.total));
      // Rows alternate between a liability and its deposits, so a blank line after rows 1, 3, 5
      // and so on keeps each pair together.
      if (i % 2 == 1) run.line();
    }
  }

  std::array<SummaryRow, 12> rows_;
};

}  // namespace

std::unique_ptr<Report> taxes_to_deposit_page(const PeriodFigures& f, const SharedBlock& b) {
  return std::make_unique<TaxesToDepositPage>(f, b);
}

std::unique_ptr<Report> deposit_summary_page(const PeriodFigures& f, const SharedBlock& b) {
  return std::make_unique<DepositSummaryPage>(f, b);
}

ReportStyle taxes_to_deposit_style() {
  ReportStyle s = report_styles::btrp(key_lines::to_continue, "Screen P.2.2");
  s.paged = false;
  s.printer_header = false;
  s.back_key = "P";
  // The summary is printed after it on the same sheet.
  s.final_form_feed = false;
  return s;
}

ReportStyle deposit_summary_style() {
  ReportStyle s = report_styles::btrp(key_lines::print_only, "Screen P.2.3");
  s.paged = false;
  s.printer_header = false;
  s.back_key = "P";
  s.key_line_after_printout = KeyLineAfterPrintout::always;
  return s;
}

// Both pages are built before the run starts, from the same figures, and stay owned here until it
// ends.
ReportEnd show_deposit_screens(Context& ctx, const PeriodFigures& f, std::string_view destination) {
  auto taxes = taxes_to_deposit_page(f, ctx.block);
  auto summary = deposit_summary_page(f, ctx.block);
  // A print request on either screen prints both, the taxes first.
  const JobPart parts[] = {{*taxes, taxes_to_deposit_style(), -1},
                           {*summary, deposit_summary_style(), 0}};
  ReportStyle first = taxes_to_deposit_style();
  return ReportRun(ctx, first).run(std::span<const JobPart>(parts), destination);
}

}  // namespace bt::btrp
