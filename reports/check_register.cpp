// The check register.
#include "reports/check_register.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

// Lists the paychecks of one payroll date, a row each, and closes with the sum of their net pay. A
// DateListing supplies the paychecks and ReportRun drives the report, which adds up the total as
// the rows are written. The listing's position and the total belong together, so start resets both
// before a run.
const FormatPattern line_pattern("\\                     \\   ########,.##  #####");

class CheckRegister : public Report {
 public:
  CheckRegister(DateListing& l, const SharedBlock& b) : l_(l), b_(b) {}

  void start() override {
    l_.rewind();
    paid_ = 0;
  }

  void header(ReportRun& run) override {
    // Company, dates and page number go out only with form feeds; otherwise the heading is just
    // the title and column names.
    if (run.form_feeds()) {
      run.line();
      run.line();
      run.line();
      run.line(btrt::centre_text(b_.company_name, 80));
      run.line(btrt::centre_text("Payroll Date: " + l_.date(), 80));
      // The centring routine hands back nothing more to print.
      run.line();
      run.line(LineBuilder()
                   .add("Report Date: " + b_.today_date)
                   .at(70, "Page " + btrt::number_text(run.page()))
                   .text());
    }
    run.line(text_at(33, "Check Register"));
    run.line();
    run.line("Employee                       Net Pay    Check No.");
    run.line(std::string(79, '-'));
  }

  bool record(ReportRun& run) override {
    const DatedPaycheck* next = l_.next();
    // A date without paychecks ends here, before any row is written.
    if (!next) return false;
    const DatedPaycheck& p = *next;
    const DetailAmounts a = detail_amounts(*p.record);
    paid_ += a.net_pay;
    run.line(line_pattern(p.name, a.net_pay, p.record->get(PayrollRecord::check_number)));
    // Answers whether another row follows, so the last row itself ends the listing: with two
    // paychecks the first call gives true and the second false.
    return l_.more();
  }

  // The total paid, net pay and reimbursement, with 0 for a check number.
  void totals(ReportRun& run) override { run.line(" " + line_pattern("Totals......", paid_, 0)); }

 private:
  DateListing& l_;
  const SharedBlock& b_;
  double paid_ = 0;
};

ReportStyle register_style() {
  ReportStyle s = report_styles::btrp(key_lines::next_page, "", true);
  s.printer_header = false;
  // The sum grows row by row, so a total written after an early stop covers just the rows reached
  // by then.
  s.totals_after_stop = true;
  return s;
}

}  // namespace

ReportEnd show_check_register(Context& ctx, DateListing& l, std::string_view destination) {
  CheckRegister report(l, ctx.block);
  return ReportRun(ctx, register_style()).run(report, destination);
}

void check_register(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  std::string date = b.payroll_date;
  const auto drawn = [&] {
    btrt::text_at(ui, "Check Register Report", 5, 30, b.colours.text_colour);
  };
  // Any answer but Enter leaves without a report. The entry works on a copy of the date, not on
  // the shared block's own.
  if (btrt::payroll_date_entry(ui, "P.6.0", b.version, date, 0, {}, drawn) != "\r") return;
  btrt::text_at(ui, "Reading Data...", 5, 1, b.colours.text_colour);
  // Brings the message to the screen before the listing is built.
  ui.term.present();
  DateListing listing(b, date);
  show_check_register(ctx, listing);
}

}  // namespace bt::btrp
