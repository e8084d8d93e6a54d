// The payroll-date entry screen that opens the compute and modify runs.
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

}  // namespace

std::string payroll_date_entry(Ui& ui, std::string_view screen_id, std::string_view version,
                               std::string& payroll_date) {
  ui.cls();
  screen_title(ui, ui.colours.text_colour, version, screen_id);
  box(ui, ui.colours.box_colour, 2, ui.colours.box_fill_colour, box_top, box_left, box_bottom,
      box_right);
  text_at(ui, prompt, prompt_row, prompt_col, ui.colours.text_colour);
  key_help_line(ui, date_keys);

  std::string value = payroll_date;
  int code = 0;
  // Only Enter accepts: the other movement keys have nowhere to go on a
  // one-field screen, so they leave the user in the field.
  do {
    code = field_editor(ui, value, prompt_row, field_col, field_width, field_mode::date);
  } while (code != key::enter && code != key::esc);
  ui.term.show_cursor(false);
  ui.normal_colours();

  if (code == key::esc) return "\x1b";
  if (value.empty()) return "";
  payroll_date = value;
  return "\r";
}

}  // namespace btrt
