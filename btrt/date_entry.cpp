// The payroll-date entry screen that opens the compute and modify runs.
#include <charconv>
#include <string>

#include "btrt/keys.h"
#include "btrt/screen.h"

namespace btrt {
namespace {

constexpr std::string_view date_keys =
    " Edit: <Lt><Rt><Home><End><Ins><Del>       Accept: <ENTER>            <Esc>ape ";
constexpr std::string_view prompt = "Enter Payroll Date:";
constexpr int box_top = 10, box_left = 23, box_bottom = 14, box_right = 58;
constexpr int prompt_row = 12, prompt_col = 26, field_col = 46, field_width = 10;

// The year of a date the field editor has checked (MM-DD-YYYY); 0 if none.
int year_of(const std::string& date) {
  int year = 0;
  if (date.size() == 10) std::from_chars(date.data() + 6, date.data() + 10, year);
  return year;
}

}  // namespace

std::string payroll_date_entry(Ui& ui, std::string_view screen_id, std::string_view version,
                               std::string& payroll_date, int tax_year,
                               std::string_view title, const std::function<void()>& drawn) {
  ui.cls();
  screen_title(ui, ui.colours.text_colour, version, screen_id);
  if (!title.empty()) text_at(ui, title, 5, 1, ui.colours.text_colour);
  box(ui, ui.colours.box_colour, 2, ui.colours.box_fill_colour, box_top, box_left, box_bottom,
      box_right);
  text_at(ui, prompt, prompt_row, prompt_col, ui.colours.text_colour);
  key_help_line(ui, date_keys);
  if (drawn) drawn();

  std::string value = payroll_date;
  int code = 0;
  bool warned = false;
  // Only Enter accepts: the other movement keys have nowhere to go on a
  // one-field screen, so they leave the user in the field.
  for (;;) {
    code = field_editor(ui, value, prompt_row, field_col, field_width, field_mode::date);
    if (warned) key_help_line(ui, date_keys);
    if (code == key::esc) break;
    if (code != key::enter) continue;
    // A date outside the year of the tax tables (a new company left on the
    // computer's clock) is computed with the wrong year's tables: say so
    // once, and take the date when Enter is pressed again.
    if (tax_year != 0 && !warned && !value.empty() && year_of(value) != tax_year) {
      warned = true;
      std::string warning = " The tax tables are for " + std::to_string(tax_year) + ", not " +
                            std::to_string(year_of(value)) +
                            ".  <ENTER> again uses this date anyway.";
      warning.resize(screen_cols, ' ');
      text_at(ui, warning, screen_rows, 1, ui.colours.alert_colour);
      continue;
    }
    break;
  }
  ui.term.show_cursor(false);
  ui.normal_colours();

  if (code == key::esc) return "\x1b";
  if (value.empty()) return "";
  payroll_date = value;
  return "\r";
}

}  // namespace btrt
