// Deleting the payroll file and deleting one payroll record.
#include "compute/payroll_delete.h"

#include <cmath>
#include <string>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/entry.h"
#include "shared/payroll_record.h"
#include "shared/year_archive.h"

namespace bt::btcp {
namespace {

// The company directory; a block without one (its files named whole) keeps
// the archive beside the payroll file.
std::string archive_home(const SharedBlock& b) {
  // Without a directory, data/pay.dat gives data, and a name with no slash gives the current
  // directory.
  if (!b.company_dir.empty()) return b.company_dir;
  const auto slash = b.payroll_file_name.rfind('/');
  return slash == std::string::npos ? "." : b.payroll_file_name.substr(0, slash);
}

}  // namespace

// The file goes only after the confirming key and after the archive step has returned without an
// exception. The deposit file is copied to the archive but not deleted.
void delete_payroll_file(Context& ctx) {
  auto& ui = ctx.ui;
  const auto& c = ctx.block.colours;
  ui.cls();
  btrt::screen_title(ui, c.text_colour, ctx.block.version, "C.3.0");
  btrt::text_at(ui, "<<<< Delete Payroll Data File >>>>", 5, 22, c.text_colour);
  btrt::text_at(ui, "To permanently delete your payroll data file", 7, 20, c.text_colour);
  btrt::text_at(ui, "for the active company, press", 8, 20, c.text_colour);
  btrt::text_at(ui, "<F10>", 8, 52, c.highlight_colour);
  btrt::text_at(ui, "otherwise, press any other key for the menu...", 9, 20, c.text_colour);
  ui.term.show_cursor(false);
  ctx.block.key = btrt::wait_key(ui);
  // The code ")" stands for F10 here; another key leaves before a file is touched.
  if (ctx.block.key != ")") return;
  // The year is kept before it goes: a copy of the payroll and deposit files
  // in the company's archive, or no deletion at all.
  const auto& b = ctx.block;
  // Stays empty when there is no payroll file to archive, which also holds back the closing
  // message about the archive.
  std::string kept;
  try {
    if (btrt::file_exists(b.payroll_file_name))
      kept = archive_year(archive_home(b), tax_tables_year,
                          {b.payroll_file_name, b.deposit_file_name});
  } catch (const std::exception& e) {
    // Returning from here is what keeps the payroll file when the archive fails.
    btrt::text_at(ui, "Not deleted: the year cannot be archived.", 12, 20, c.alert_colour);
    std::string why = e.what();
    // Cut to 76 characters, the reason runs from column 3 to column 78 at most.
    btrt::text_at(ui, why.substr(0, 76), 14, 3, c.alert_colour);
    ctx.block.key = btrt::wait_key(ui);
    return;
  }
  const std::string name = b.payroll_file_name + '\0';
  // A result of 0 means the file was deleted; anything else is reported as an error.
  const bool deleted = btrt::file_delete(name) == 0;
  btrt::text_at(ui, deleted ? "File Deleted..." : "Error in deleting file.", 12, 20,
                deleted ? c.text_colour : c.alert_colour);
  if (!kept.empty())
    btrt::text_at(ui, "The year is kept in archive/" + std::to_string(tax_tables_year) + ".", 14,
                  20, c.text_colour);
  ctx.block.key = btrt::wait_key(ui);
}

// The record is overwritten in place, not removed, so the records after it keep their numbers.
void delete_payroll_record(Context& ctx) {
  auto& ui = ctx.ui;
  const auto& c = ctx.block.colours;
  PayrollFile payroll = PayrollFile::open(ctx.block.payroll_file_name);
  ui.cls();
  btrt::text_at(ui, "This routine deletes a record.  Press ENTER for the menu.", 1, 1,
                c.text_colour);
  const std::string typed = btrt::input_line(ui, 8, 1, "Record Number: ", 5, "A");
  ui.term.show_cursor(false);
  const double value = btrt::text_value(typed);
  // The test is negated so that a NaN also returns to the menu. 0.5 is the least value that rounds
  // to record 1: 0.4 leaves, 2.5 means record 3.
  if (!(value >= 0.5)) return;
  const std::int64_t n = std::llround(value);
  const std::int64_t count = payroll.count();
  // Records count from 1, so a number equal to the count is the last record and is accepted.
  if (n > count) {
    btrt::notice(ui, "There is no record " + std::to_string(n) + ": the payroll file holds " +
                         std::to_string(count) + " records.  Press any key.");
    return;
  }
  PayrollRecord r = payroll.read(n);
  r.mark_deleted(PayrollRecord::deleted_from_menu);
  payroll.write(n, r);
  // Syncing comes after the write, so that it covers the deletion mark.
  payroll.sync();
}

}  // namespace bt::btcp
