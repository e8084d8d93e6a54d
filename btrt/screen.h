// The screen routines: menus, titles, boxes, texts, key waits, the field
// editor, input lines, pick lists, the payroll-date entry and the hooks that
// connect the report channel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/ui.h"

namespace btrt {

// Menu: title = text-table entry 5 (centred on row 5), items = entries 7 to
// item_count on the rows of the same numbers; empty entries are not items.
// Up/Down/Home/End move the bar, Enter answers the entry number as text
// ("7", "8", ...), a typed key answers itself upper-cased (so the hot letter
// shown in <> chooses its item), Esc answers "\x1b". start_item is the entry
// of the bar at start (0 = first item) and keeps the last position.
std::string menu(Ui& ui, const TextTable& table, int item_count, std::string_view screen_id,
                 int& start_item, std::string_view version);

// The hot letter of an item ("<P>rocess Payroll" -> 'P'), upper-cased; 0
// when the item shows none.
char hot_letter(std::string_view item);

// Row 1: the package name and version at the left, the screen identifier at
// the right ("Screen " is put in front of a bare identifier such as "C.0.0").
void screen_title(Ui& ui, int colour, std::string_view version, std::string_view screen_id);

// Frame (style 1 single line, 2 double line) in frame_colour, inside cleared
// in inside_colour.
void box(Ui& ui, int frame_colour, int style, int inside_colour, int top, int left, int bottom,
         int right);

void text_at(Ui& ui, std::string_view text, int row, int col, int colour);

// Changes the attribute of count cells from (row, col) without changing the
// characters (box shadows); attr is a whole attribute byte, foreground +
// 16 x background (so shadow_attr is dark grey on black, not on the current
// background as a Colours value below 16 would be).
constexpr int shadow_attr = 8;  // dark grey on black
void row_paint(Ui& ui, int row, int col, int attr, int count);

// Writes entries first..last on the rows of the same numbers from col.
void text_table_lines(Ui& ui, const TextTable& table, int first, int last, int col, int colour);

// Waits for a key. Returns its text: the character for a typed key, the text
// a program gave a function key (F10 ")" by default), "\r" for Enter, "\x1b"
// for Esc, and "\0" + scan code for other extended keys.
std::string wait_key(Ui& ui);
// Text form of a key code, as wait_key reports it.
std::string key_text(const Ui& ui, int code);

// Key line: shows text on row 25 and waits. Answers "\x1b" for Esc, "1" for
// F10 (print, pages separated by form feeds), "(" for F9 (print without form
// feeds) and "\r" for any other key. A print answer connects the report
// channel to the printer.
std::string key_line(Ui& ui, std::string_view text);
// The same, and a key among the upper-case letters given, typed in either
// case, answers as that letter ("P" to go back a screen).
std::string key_line(Ui& ui, std::string_view text, std::string_view letters);
// Shows text on row 25 without waiting.
void key_help_line(Ui& ui, std::string_view text);

// Field editor modes.
namespace field_mode {
constexpr int text = 0;   // any characters
constexpr int date = 80;  // month-day-year; the value returned is MM-DD-YYYY
}  // namespace field_mode

// Field editor return codes besides 13, 27, 9, -9, -72, -80, -73, -81.
namespace field_key {
constexpr int f1 = 201;
constexpr int f2 = 202;
constexpr int f3 = 203;
constexpr int f10 = 210;
}  // namespace field_key

// Edits value at (row, col) in a field of width characters (shown in the
// input colours). Left/Right/Home/End move, Ins toggles insert mode, Del and
// Backspace delete, typed characters overwrite (or insert). Ends on Enter,
// Esc, Tab, back-tab, Up, Down, PgUp, PgDn, F1, F2, F3, F10 and returns that
// key's code (function keys as 200 + number). Esc keeps the value as it was.
int field_editor(Ui& ui, std::string& value, int row, int col, int width, int mode);

// Input line: prompt at (row, col), then a field of length characters; kind
// "A" takes any characters. Returns the text typed (empty on Esc); key_out
// gets 13 or 27.
std::string input_line(Ui& ui, int row, int col, std::string_view prompt, int length,
                       std::string_view kind, int* key_out = nullptr);

// Employee pick list entry: name in characters 1-35, record number in 36-39.
struct PickEntry {
  std::string text;  // 39 characters
  std::string mark;  // one character shown before the name ("*" or " ")
  int record() const;
  std::string name() const;
};
PickEntry make_pick_entry(std::string_view name, int record_number);

constexpr int all_employees = 999;

// Shows the entries from row top to bottom at col, starting at entry choice
// (0-based), with their marks; Up/Down/PgUp/PgDn/Home/End move, a typed
// letter jumps to the next name starting with it, Enter chooses. With
// offer_all, the first line "All Employees" answers 999. Esc answers 0.
// choice keeps the position for the next call.
int employee_pick_list(Ui& ui, int top, int bottom, int col, int& choice,
                       const std::vector<PickEntry>& list, bool offer_all, int width);

// Record pick list: lines already written on rows top..bottom; the bar moves
// over rows top..last_row, Enter answers the number at the start of the
// chosen row's text (from number_col, number_width characters), PgUp answers
// "PgUp", PgDn "PgDn", Esc "\x1b". The key line is shown on row 25.
struct RecordPick {
  int top = 6;
  int bottom = 23;
  int last_row = 6;  // last row that holds a record
  int number_col = 3;
  int number_width = 5;
  int bar_col = 1;
  int bar_width = 79;
  int start_row = 6;
  std::string key_line;
};
std::string record_pick_list(Ui& ui, const RecordPick& pick);

// Payroll-date entry: a screen with the title and screen_id where the user
// edits payroll_date (MM-DD-YYYY). Answers "\r" with a valid date stored,
// "" when the field was emptied, "\x1b" for Esc. An invalid date shows
// "Invalid Date." and is edited again. With a tax_year, the first Enter on a
// date of another year shows a warning on the key-help row instead of
// accepting; Enter again accepts it.
// A title, when given, is shown at row 5, column 1; drawn, when given, adds
// the caller's own texts to the screen before the date is edited.
std::string payroll_date_entry(Ui& ui, std::string_view screen_id, std::string_view version,
                               std::string& payroll_date, int tax_year = 0,
                               std::string_view title = {},
                               const std::function<void()>& drawn = {});

// Connects the report channel: to the screen when destination is empty, to
// the printer when it is "1" or "(".
void output_preparation(Ui& ui, std::string_view destination);
// Connects the report channel to the printer (row and column of the message
// line the caller reserves, as called with 24, 1).
void start_printing(Ui& ui, int row, int col);

// One-line notice centred on row 24 in the notice colour, then a key.
void notice(Ui& ui, std::string_view text);

}  // namespace btrt
