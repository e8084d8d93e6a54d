// Drawing primitives: the title row, frames, texts, attribute paints, the
// key-help line and one-line notices.
#include <algorithm>
#include <string>

#include "btrt/screen.h"

namespace btrt {
namespace {

// Draws screen parts straight into the terminal's cells: a colour number becomes an attribute
// through ui.attr, and the terminal's put, write and set_attr do the rest. Nothing remembers what
// a cell held before, so the order of calls decides what stays visible. Only notice waits for a
// key; the other routines return once they have drawn.
constexpr std::string_view package_title = "BRISKTALLY Payroll ";

struct FrameChars {
  unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr FrameChars single_frame{218, 196, 191, 179, 192, 217};
constexpr FrameChars double_frame{201, 205, 187, 186, 200, 188};

void clear_row(Ui& ui, int row, std::uint8_t attr) {
  for (int c = 1; c <= screen_cols; ++c) ui.term.put(row, c, ' ', attr);
}

}  // namespace

void screen_title(Ui& ui, int colour, std::string_view version, std::string_view screen_id) {
  clear_row(ui, 1, ui.current_attr());
  std::uint8_t a = ui.attr(colour);
  ui.term.write(1, 2, std::string(package_title) + std::string(version), a);
  std::string id(screen_id);
  // An id of "12" becomes "Screen 12", nine characters, so it starts eight columns before the last
  // one and ends on it.
  if (!id.starts_with("Screen")) id = "Screen " + id;
  int col = std::max(1, screen_cols - static_cast<int>(id.size()) + 1);
  ui.term.write(1, col, id, a);
}

void box(Ui& ui, int frame_colour, int style, int inside_colour, int top, int left, int bottom,
         int right) {
  // Corners may come in either order; the loops below would draw nothing with them reversed.
  if (bottom < top) std::swap(top, bottom);
  if (right < left) std::swap(left, right);
  const FrameChars& f = style == 2 ? double_frame : single_frame;
  std::uint8_t fa = ui.attr(frame_colour);
  std::uint8_t ia = ui.attr(inside_colour);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      bool edge_row = r == top || r == bottom;
      bool edge_col = c == left || c == right;
      if (!edge_row && !edge_col) {
        ui.term.put(r, c, ' ', ia);
        continue;
      }
      // Corners are tested before edge_row, since a corner also lies on an edge row and would
      // otherwise get the horizontal character.
      unsigned char ch = f.vertical;
      if (r == top && c == left)
        ch = f.top_left;
      else if (r == top && c == right)
        ch = f.top_right;
      else if (r == bottom && c == left)
        ch = f.bottom_left;
      else if (r == bottom && c == right)
        ch = f.bottom_right;
      else if (edge_row)
        ch = f.horizontal;
      ui.term.put(r, c, ch, fa);
    }
  }
}

void text_at(Ui& ui, std::string_view text, int row, int col, int colour) {
  ui.term.write(row, col, text, ui.attr(colour));
}

// Changes attributes only and leaves the characters. The mask drops the top bit, so 0x9E is set as
// 0x1E.
void row_paint(Ui& ui, int row, int col, int attr, int count) {
  for (int i = 0; i < count; ++i)
    ui.term.set_attr(row, col + i, static_cast<std::uint8_t>(attr & 0x7F));
}

void text_table_lines(Ui& ui, const TextTable& table, int first, int last, int col, int colour) {
  // An entry's index is also its screen row, so trimming the range to the table skips rows without
  // moving the others.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(table.size()) - 1);
  for (int entry = first; entry <= last; ++entry) text_at(ui, table[entry], entry, col, colour);
}

void key_help_line(Ui& ui, std::string_view text) {
  std::uint8_t a = ui.attr(ui.colours.text_colour);
  clear_row(ui, screen_rows, a);
  ui.term.write(screen_rows, 1, text, a);
}

void notice(Ui& ui, std::string_view text) {
  constexpr int row = screen_rows - 1;
  clear_row(ui, row, ui.current_attr());
  const int len = static_cast<int>(text.size());
  // On 80 columns a 20-character text starts at (80 - 20) / 2 + 1 = 31; one wider than the screen
  // starts at column 1.
  text_at(ui, text, row, std::max(1, (screen_cols - len) / 2 + 1), ui.colours.notice_colour);
  ui.term.read_key();
  clear_row(ui, row, ui.current_attr());
}

}  // namespace btrt
