// The entry screen: boxes and labels, the defaults, the field loop with its
// accepted answers, and the alignment test.
#include "checks/entry_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/report_channel.h"

namespace bt::btck {
namespace {

constexpr int value_col = 55;
constexpr int message_row = 24;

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

void draw_head_box(btrt::Ui& ui) {
  const auto& c = ui.colours;
  btrt::box(ui, c.box_colour, 1, c.box_fill_colour, 18, 15, 21, 66);
  btrt::text_at(ui, "Align print head just below the preforation on", 19, 18, c.text_colour);
  btrt::text_at(ui, "the top line of the check.                   ", 20, 18, c.text_colour);
}

// The screen's one-line messages: a refused value's reason, or why the
// last check number is not offered.
void say(btrt::Ui& ui, std::string_view text) {
  const auto& c = ui.colours;
  const auto blank = btrt::make_attr(c.screen_foreground, c.screen_background);
  for (int col = 1; col <= btrt::screen_cols; ++col) ui.term.put(message_row, col, ' ', blank);
  if (!text.empty())
    btrt::text_at(ui, text.substr(0, btrt::screen_cols), message_row, 1, c.alert_colour);
}

void draw(Context& ctx, const std::string& damaged) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  const auto& c = ui.colours;
  ui.cls();
  btrt::screen_title(ui, c.text_colour, b.version, "W.0.1");
  btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 6, 15, 17, 66);
  for (const Field& f : fields) btrt::text_at(ui, f.label, f.row, f.label_col, c.text_colour);
  draw_head_box(ui);

  auto& t = b.text_table;
  t[entry::payroll_date] = b.payroll_date;
  t[entry::period_ending_date] = b.payroll_date;
  // A damaged last check number is never the start of the numbers.
  t[entry::beginning_number] =
      damaged.empty() ? btrt::value_display_text(static_cast<double>(b.last_check_number) + 1) : "";
  t[entry::print_numbers] = "Y";
  t[entry::all_or_individual] = "A";
  t[entry::alignment_test] = "N";
  for (int i = 0; i <= last_field; ++i)
    btrt::text_at(ui, t[static_cast<std::size_t>(i + 1)], fields[i].row, value_col, c.value_colour);
  btrt::key_help_line(ui, key_help);
  say(ui, damaged);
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
  if (btrt::wait_key(ui) == "\x1b") {
    // The box goes, and the screen's own box is back as it was.
    const auto blank = btrt::make_attr(c.screen_foreground, c.screen_background);
    for (int r = 18; r <= 22; ++r)
      for (int col = 13; col <= 67; ++col) ui.term.put(r, col, ' ', blank);
    draw_head_box(ui);
    return;
  }
  draw_box();
  ReportChannel& channel = report_channel_of(ctx);
  btrt::start_printing(ui, 24, 1);
  // The mark opens the run's job: it prints with the checks, as their
  // first line.
  channel.line("X");
  alignment_printed = true;
  btrt::text_at(ui, "Alignment test printed", 19, 15, c.message_colour);
}

}  // namespace

std::string refused_beginning_number(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  const std::string_view digits = text.substr(i);
  const bool whole =
      digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (whole && btrt::text_value(digits) >= 1) return {};
  return "Check number: a whole number from 1 to 99999, or empty to keep stored numbers.";
}

EntryEnd entry_screen(Context& ctx, bool& alignment_printed, const std::string& damaged) {
  auto& ui = ctx.ui;
  auto& t = ctx.block.text_table;
  draw(ctx, damaged);
  const std::size_t number_entry = entry::beginning_number;
  // Why the Beginning Check Number cannot start the run ("" when it can).
  auto number_refused = [&]() -> std::string {
    const std::string& v = t[number_entry];
    if (v.find_first_not_of(' ') == std::string::npos && !damaged.empty()) return damaged;
    return refused_beginning_number(v);
  };
  int i = 0;
  int code = 0;
  for (;;) {
    const Field& f = fields[static_cast<std::size_t>(i)];
    std::string& value = t[static_cast<std::size_t>(i + 1)];
    const std::string previous = value;
    do {
      code = btrt::field_editor(ui, value, f.row, value_col, f.width, f.mode);
    } while (!ends_field(code));
    // Esc leaves the screen from any field, whatever it holds.
    if (code == btrt::key::esc) break;
    say(ui, "");
    if (!f.accepted.empty()) {
      value = btrt::upper_case(value);
      if (value.size() != 1 || f.accepted.find(value[0]) == std::string_view::npos) {
        value = previous;
        show_right_aligned(ui, f, value);
        continue;
      }
    }
    if (i + 1 == entry::beginning_number) {
      // A value wider than the field (the default after 99999) is not cut
      // to what the field shows.
      if (previous.size() > static_cast<std::size_t>(f.width) &&
          value == previous.substr(0, static_cast<std::size_t>(f.width)))
        value = previous;
      if (std::string why = refused_beginning_number(value); !why.empty()) {
        // The value stays as typed, for the user to correct.
        btrt::text_at(ui, value, f.row, value_col, ui.colours.value_colour);
        say(ui, why);
        continue;
      }
    }
    show_right_aligned(ui, f, value);
    if (i == entry::alignment_test - 1 && value == "Y") {
      alignment_test(ctx, alignment_printed);
      continue;
    }
    if (code == btrt::field_key::f10) {
      if (std::string why = number_refused(); !why.empty()) {
        i = entry::beginning_number - 1;
        btrt::text_at(ui, t[number_entry], fields[number_entry - 1].row, value_col,
                      ui.colours.value_colour);
        say(ui, why);
        continue;
      }
      break;
    }
    i = code == btrt::key::up ? (i == 0 ? last_field : i - 1) : (i == last_field ? 0 : i + 1);
  }
  ui.normal_colours();
  return code == btrt::key::esc ? EntryEnd::escape : EntryEnd::print;
}

}  // namespace bt::btck
