// The "Computing Totals..." screen around the year-to-date pass.
#include "compute/computing_totals.h"

#include "btrt/screen.h"

namespace bt::btcp {

// Puts up the waiting screen, runs the pass for the block's payroll date, which must be set
// beforehand, and returns the pass's tables unchanged.
YearToDateTables computing_totals(btrt::Ui& ui, const SharedBlock& block,
                                  const std::string& payroll_path, int employee_count) {
  const int text = block.colours.text_colour;
  ui.cls();
  btrt::screen_title(ui, text, block.version, "C.1.1");
  btrt::text_at(ui, "Computing Totals...", 10, 30, text);
  if (quarterly_reports_due(block.payroll_date))
    btrt::text_at(ui, "Quarterly Reports are due this month", 12, 22, block.colours.notice_colour);
  // Presented before the pass starts, since nothing more is drawn until the pass returns.
  ui.term.present();
  YearToDateTables tables = year_to_date_pass(payroll_path, employee_count, block.payroll_date);
  btrt::text_at(ui, std::string(79, ' '), 10, 1, text);
  ui.term.present();
  return tables;
}

}  // namespace bt::btcp
