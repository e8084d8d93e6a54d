// Pick lists: the framed employee list with its marks, and the bar over a
// page of record lines that the caller has written.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <string>
#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"

namespace btrt {
namespace {

// An entry's text is one string: the name in the first 35 bytes, padded with blanks, then the
// record number. make_pick_entry() writes this layout and record() and name() read it back, so
// they must change together.
constexpr int name_width = 35;
constexpr int number_width = 4;
// The frame takes two of the 41 columns; the 39 inside hold the three of the mark, the 35 of the
// name and one blank.
constexpr int default_width = 41;
constexpr std::string_view all_text = "All Employees";
constexpr std::string_view empty_text = "No employees on file.";
constexpr std::string_view pick_keys =
    " Cursor: <Up><Dn><PgUp><PgDn><Home><End>  <A>-<Z>  Select: <ENTER>    <Esc>ape ";

std::string trimmed(std::string_view s) {
  auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// The list as shown: the "All Employees" line first when offered.
struct PickLines {
  // Only a reference, so the caller's list must outlive this.
  const std::vector<PickEntry>& list;
  bool offer_all;
  int size() const { return static_cast<int>(list.size()) + (offer_all ? 1 : 0); }
  const PickEntry* entry(int i) const {
    return offer_all ? (i == 0 ? nullptr : &list[i - 1]) : &list[i];
  }
  std::string line(int i) const {
    const PickEntry* e = entry(i);
    if (!e) return "   " + std::string(all_text);
    std::string mark = e->mark.empty() ? " " : e->mark.substr(0, 1);
    return " " + mark + " " + e->name();
  }
  int answer(int i) const {
    const PickEntry* e = entry(i);
    return e ? e->record() : all_employees;
  }
  // Next line after from (wrapping) whose name starts with c, or from.
  int jump(int from, char c) const {
    for (int step = 1; step <= size(); ++step) {
      int i = (from + step) % size();
      const PickEntry* e = entry(i);
      if (!e) continue;
      std::string n = trimmed(e->name());
      if (!n.empty() && std::toupper(static_cast<unsigned char>(n[0])) == c) return i;
    }
    return from;
  }
};

std::string fitted(std::string s, int width) {
  s.resize(std::max(0, width), ' ');
  return s;
}

}  // namespace

// Gives 0 when the text has no number part or when anything but digits stands in it.
int PickEntry::record() const {
  std::string digits = text.size() > name_width
                           ? trimmed(std::string_view(text).substr(name_width))
                           : "";
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string PickEntry::name() const {
  std::string n = text.substr(0, std::min<std::size_t>(text.size(), name_width));
  auto last = n.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : n.substr(0, last + 1);
}

PickEntry make_pick_entry(std::string_view name, int record_number) {
  // Four positions hold the number; a fifth is taken beyond 9999, since an
  // employee file may hold up to 32767 records.
  char number[8];
  // The clamp keeps the number to five digits at most, so the buffer is always large enough and
  // the result needs no error check.
  const auto end = std::to_chars(number, number + sizeof number,
                                 std::clamp(record_number, 0, 32767)).ptr;
  const auto digits = static_cast<std::size_t>(end - number);
  PickEntry e;
  e.text.reserve(name_width + std::max<std::size_t>(digits, number_width));
  e.text.assign(name.substr(0, name_width));
  e.text.resize(name_width, ' ');
  // Right-aligns short numbers: 12 becomes "  12", while 12345 goes in unpadded. The test matters
  // because the subtraction is unsigned and would wrap for five digits.
  if (digits < number_width) e.text.append(number_width - digits, ' ');
  e.text.append(number, digits);
  e.mark = " ";
  return e;
}

// Answers the record of the chosen line, all_employees for the first line when offered, or 0 on
// Esc or an empty list. choice is a line index, the offered line included, both in and out.
int employee_pick_list(Ui& ui, int top, int bottom, int col, int& choice,
                       const std::vector<PickEntry>& list, bool offer_all, int width) {
  if (width <= 0) width = default_width;
  // Leaves at least one row inside the frame, so page is never below 1.
  bottom = std::max(bottom, top + 2);
  const int right = std::min(screen_cols, col + width - 1);
  const int inner = right - col - 1;
  const int page = bottom - top - 1;
  box(ui, ui.colours.box_colour, 1, ui.colours.value_colour, top, col, bottom, right);
  key_help_line(ui, pick_keys);
  ui.term.show_cursor(false);

  const std::uint8_t normal = ui.attr(ui.colours.value_colour);
  // Tested before the lines are counted, so an empty list shows the notice even when all employees
  // are offered; the next key ends it.
  if (list.empty()) {
    ui.term.write(top + 1, col + 1, fitted(" " + std::string(empty_text), inner), normal);
    ui.term.read_key();
    choice = 0;
    return 0;
  }

  const PickLines lines{list, offer_all};
  const int count = lines.size();
  int pos = std::clamp(choice, 0, count - 1);
  int first = std::clamp(pos, 0, std::max(0, count - page));
  for (;;) {
    // Scrolls by the least that brings the bar into view.
    if (pos < first) first = pos;
    if (pos >= first + page) first = pos - page + 1;
    for (int r = 0; r < page; ++r) {
      int i = first + r;
      std::string text = i < count ? lines.line(i) : "";
      ui.term.write(top + 1 + r, col + 1, fitted(text, inner), i == pos ? ui.input_attr() : normal);
    }
    // Stored before each key is read, so the caller finds the bar's last line here after Esc too.
    choice = pos;

    int k = ui.term.read_key();
    switch (k) {
      case key::up:
        pos = std::max(0, pos - 1);
        break;
      case key::down:
        pos = std::min(count - 1, pos + 1);
        break;
      case key::pgup:
        pos = std::max(0, pos - page);
        break;
      case key::pgdn:
        pos = std::min(count - 1, pos + page);
        break;
      case key::home:
        pos = 0;
        break;
      case key::end:
        pos = count - 1;
        break;
      case key::esc:
        return 0;
      case key::enter:
        return lines.answer(pos);
      default:
        if (k > 32 && k < 127) pos = lines.jump(pos, static_cast<char>(std::toupper(k)));
        break;
    }
  }
}

std::string record_pick_list(Ui& ui, const RecordPick& pick) {
  const int last = std::max(pick.top, pick.last_row);
  int row = std::clamp(pick.start_row, pick.top, last);
  if (!pick.key_line.empty()) key_help_line(ui, pick.key_line);
  ui.term.show_cursor(false);

  // The bar changes attributes only; the row's own attributes come back
  // when it moves on.
  std::vector<std::uint8_t> saved(std::max(0, pick.bar_width));
  auto paint = [&](int r) {
    for (int i = 0; i < pick.bar_width; ++i) {
      saved[i] = ui.term.at(r, pick.bar_col + i).attr;
      ui.term.set_attr(r, pick.bar_col + i, ui.input_attr());
    }
  };
  auto unpaint = [&](int r) {
    for (int i = 0; i < pick.bar_width; ++i) ui.term.set_attr(r, pick.bar_col + i, saved[i]);
  };

  for (;;) {
    paint(row);
    int k = ui.term.read_key();
    // Done before the key is acted on, while row is still the painted one, so every return also
    // leaves the page without a bar.
    unpaint(row);
    switch (k) {
      case key::up:
        row = std::max(pick.top, row - 1);
        break;
      case key::down:
        row = std::min(last, row + 1);
        break;
      case key::home:
        row = pick.top;
        break;
      case key::end:
        row = last;
        break;
      case key::pgup:
        return "PgUp";
      case key::pgdn:
        return "PgDn";
      case key::esc:
        return "\x1b";
      case key::enter: {
        std::string text = ui.term.row_text(row);
        // number_col counts from 1 and the string from 0: column 5 is index 4. A blank field comes
        // back as an empty string.
        int from = std::clamp(pick.number_col, 1, screen_cols) - 1;
        return trimmed(std::string_view(text).substr(from, std::max(0, pick.number_width)));
      }
      default:
        break;
    }
  }
}

}  // namespace btrt
