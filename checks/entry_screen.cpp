// The entry screen: boxes and labels, the defaults, the field loop with its
// accepted answers, and the alignment test.
#include "checks/entry_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "btrt/keys.h"
#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/report_channel.h"

namespace bt::btck {
namespace {

constexpr int value_col = 55;

struct Field {
  std::string_view label;
  int row;
  int label_col;  // every label ends in column 53
  int width;
  int mode;
  std::string_view accepted;  // one-letter answers; empty: anything
};

constexpr std::array<Field, 6> fields{{
    {"Payroll Date:", 7, 41, 10, btrt::field_mode::date, ""},
    {"Period Ending Date:", 8, 35, 10, btrt::field_mode::date, ""},
    {"Beginning Check Number:", 10, 31, 5, btrt::field_mode::text, ""},
    {"Print Check Numbers (Y/N):", 12, 28, 1, btrt::field_mode::text, "YN"},
    {"Print All or Individual checks (A/I):", 14, 17, 1, btrt::field_mode::text, "AI"},
    {"Alignment Test (Y/N):", 16, 33, 1, btrt::field_mode::text, "YN"},
}};
constexpr int last_field = static_cast<int>(fields.size()) - 1;

constexpr std::string_view key_help =
    " Cursor: <Up><Dn><Home><End>             <F10> to print               <Esc>ape ";

// The codes that end editing a field; the others (Tab, F2, F3) edit it again.
bool ends_field(int code) {
  switch (code) {
    case btrt::key::enter:
    case btrt::key::esc:
    case btrt::field_key::f1:
    case btrt::field_key::f10:
    case btrt::key::up:
    case btrt::key::down:
    case btrt::key::pgup:
    case btrt::key::pgdn:
      return true;
    default:
      return false;
  }
}

void show_right_aligned(btrt::Ui& ui, const Field& f, const std::string& value) {
  std::string shown = value.substr(0, static_cast<std::size_t>(f.width));
  shown.insert(0, static_cast<std::size_t>(f.width) - shown.size(), ' ');
  btrt::text_at(ui, shown, f.row, value_col, ui.colours.value_colour);
}

void draw(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  const auto& c = ui.colours;
  ui.cls();
  btrt::screen_title(ui, c.text_colour, b.version, "W.0.1");
  btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 6, 15, 17, 66);
  for (const Field& f : fields) btrt::text_at(ui, f.label, f.row, f.label_col, c.text_colour);
  btrt::box(ui, c.box_colour, 1, c.box_fill_colour, 18, 15, 21, 66);
  btrt::text_at(ui, "Align print head just below the preforation on", 19, 18, c.text_colour);
  btrt::text_at(ui, "the top line of the check.                   ", 20, 18, c.text_colour);

  auto& t = b.text_table;
  t[entry::payroll_date] = b.payroll_date;
  t[entry::period_ending_date] = b.payroll_date;
  t[entry::beginning_number] =
      btrt::value_display_text(static_cast<double>(b.last_check_number) + 1);
  t[entry::print_numbers] = "Y";
  t[entry::all_or_individual] = "A";
  t[entry::alignment_test] = "N";
  for (int i = 0; i <= last_field; ++i)
    btrt::text_at(ui, t[static_cast<std::size_t>(i + 1)], fields[i].row, value_col, c.value_colour);
  btrt::key_help_line(ui, key_help);
}

// An "X" in the first print column shows where the first check will print.
void alignment_test(Context& ctx, bool& alignment_printed) {
  auto& ui = ctx.ui;
  const auto& c = ui.colours;
  auto draw_box = [&] { btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 18, 13, 22, 67); };
  draw_box();
  btrt::text_at(ui, "Align print head just below the preforation.  An X", 19, 15, c.message_colour);
  btrt::text_at(ui, "will be printed in the left print column at the top", 20, 15,
                c.message_colour);
  btrt::text_at(ui, "of the first check.  Press any key to continue.", 21, 15, c.message_colour);
  if (btrt::wait_key(ui) == "\x1b") return;
  draw_box();
  if (!ctx.report_channel)
    throw btrt::RunError(btrt::err::bad_file_number, "report channel: not set up");
  btrt::start_printing(ui, 24, 1);
  ctx.report_channel->line("X");
  // The mark goes out now, as a job of its own: the user looks at the paper
  // before going on.
  ctx.report_channel->close();
  alignment_printed = true;
  btrt::text_at(ui, "Alignment test printed", 19, 15, c.message_colour);
}

}  // namespace

EntryEnd entry_screen(Context& ctx, bool& alignment_printed) {
  auto& ui = ctx.ui;
  auto& t = ctx.block.text_table;
  draw(ctx);
  int i = 0;
  int code = 0;
  for (;;) {
    const Field& f = fields[static_cast<std::size_t>(i)];
    std::string& value = t[static_cast<std::size_t>(i + 1)];
    const std::string previous = value;
    do {
      code = btrt::field_editor(ui, value, f.row, value_col, f.width, f.mode);
    } while (!ends_field(code));
    if (!f.accepted.empty()) {
      value = btrt::upper_case(value);
      if (value.size() != 1 || f.accepted.find(value[0]) == std::string_view::npos) {
        value = previous;
        show_right_aligned(ui, f, value);
        continue;
      }
    }
    show_right_aligned(ui, f, value);
    if (i == entry::alignment_test - 1 && value == "Y") {
      alignment_test(ctx, alignment_printed);
      continue;
    }
    if (code == btrt::key::esc || code == btrt::field_key::f10) break;
    i = code == btrt::key::up ? (i == 0 ? last_field : i - 1) : (i == last_field ? 0 : i + 1);
  }
  ui.normal_colours();
  return code == btrt::key::esc ? EntryEnd::escape : EntryEnd::print;
}

}  // namespace bt::btck
