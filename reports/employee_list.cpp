// The list of employees paid on one payroll date.
#include "reports/employee_list.h"

#include "btrt/screen.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

// Name, gap and amount take 20, 4 and 11 columns, 35 in all: the width of the heading and of the
// dashes under it.
const FormatPattern line_pattern("\\                  \\    #######,.##");

class EmployeeList : public Report {
 public:
  EmployeeList(DateListing& l, const SharedBlock& b) : l_(l), b_(b) {}

  // The reading position lives in the listing, not in this report, so a second pass has to rewind
  // it or it would find no rows.
  void start() override { l_.rewind(); }

  void header(ReportRun& run) override {
    run.line(LineBuilder().add("Date: " + l_.date()).right_at(79, b_.company_name).text());
    run.line();
    run.line(text_at(25, "List Employees by Pay Period"));
    run.line();
    run.line(text_at(22, "Employee                  Gross Pay"));
    run.line(text_at(22, std::string(35, '-')));
  }

  bool record(ReportRun& run) override {
    const DatedPaycheck* next = l_.next();
    // On an empty listing the first call ends here, with the header but no row.
    if (!next) return false;
    const DatedPaycheck& p = *next;
    // A deleted employee, or a number that names nobody, keeps his pay on
    // the list under an empty name.
    run.line(text_at(22, line_pattern(p.list_name, p.record->get(PayrollRecord::gross_pay))));
    // Answering with more() lets the run know at the last row that nothing follows, without
    // another call.
    return l_.more();
  }

 private:
  DateListing& l_;
  const SharedBlock& b_;
};

ReportStyle list_style() {
  ReportStyle s = report_styles::btrp(key_lines::to_continue, "Screen P.4.2");
  s.printer_header = false;
  s.key_line_after_printout = KeyLineAfterPrintout::always;
  return s;
}

}  // namespace

ReportEnd show_employee_list(Context& ctx, DateListing& l, std::string_view destination) {
  EmployeeList report(l, ctx.block);
  return ReportRun(ctx, list_style()).run(report, destination);
}

void print_employee_list(Context& ctx, DateListing& l) {
  EmployeeList report(l, ctx.block);
  ReportStyle s = list_style();
  s.key_line_after_printout = KeyLineAfterPrintout::never;
  ReportRun(ctx, s).run(report, "1");
}

void list_employees_by_pay_period(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  // The entry works on a copy, so the payroll date in the block stays as it was.
  std::string date = b.payroll_date;
  // Any key but Enter leaves before a paycheck is read.
  if (btrt::payroll_date_entry(ui, "P.4.0", b.version, date, 0, "List Employees by Pay Period") !=
      "\r")
    return;
  btrt::screen_title(ui, b.colours.text_colour, b.version, "P.4.1");
  btrt::text_at(ui, "Reading Data...", 12, 32, b.colours.text_colour);
  // The message has to be on the screen before the listing is built, as that is where the wait
  // comes.
  ui.term.present();
  DateListing listing(b, date);
  show_employee_list(ctx, listing);
}

}  // namespace bt::btrp
