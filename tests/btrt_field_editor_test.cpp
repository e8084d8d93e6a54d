// The field editor and the two screens built on it: the input line and the
// payroll-date entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "btrt/screen.h"
#include "btrt/virtual_terminal.h"
#include "screen_test_util.h"

namespace btrt {
namespace {

using test::line;
using test::RecordingTerminal;

// Runs the field editor, the input line and the payroll date entry on scripted keys, then checks
// the ending key, the value changed through its reference and what the screen showed. A script is
// queued before the call and must finish with a key that ends it; the script_done checks catch a
// call that returned too early. The date entry fixture builds on the editor's, and its date
// carries over from one run to the next within a test.
std::string times(std::string_view key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// The edited field starts at row 5, column 20; with the default width of 9 it covers columns 20 to
// 28.
struct FieldEditor : ::testing::Test {
  RecordingTerminal vt;
  Colours colours;
  Ui ui{vt, colours};

  int edit(std::string& value, std::string_view script, int width = 9,
           int mode = field_mode::text) {
    vt.type(script);
    int code = field_editor(ui, value, 5, 20, width, mode);
    EXPECT_TRUE(vt.script_done()) << script;
    return code;
  }
};

// Enter, Esc and Tab return their character codes, BackTab the negative of Tab. Arrows and page
// keys return negative codes, which keeps Up (-72) apart from a typed character, and the function
// keys listed return 200 plus their number.
TEST_F(FieldEditor, EndingKeysAndTheirCodes) {
  struct Case {
    std::string_view key;
    int code;
  } cases[] = {
      {"{Enter}", 13}, {"{Esc}", 27},   {"{Tab}", 9},    {"{BackTab}", -9},
      {"{Up}", -72},   {"{Down}", -80}, {"{PgUp}", -73}, {"{PgDn}", -81},
      {"{F1}", 201},   {"{F2}", 202},   {"{F3}", 203},   {"{F10}", 210},
  };
  for (const auto& c : cases) {
    std::string value = "40";
    // End comes first so that the 1 is added to "40"; typed as the first key it would replace the
    // value.
    EXPECT_EQ(edit(value, std::string("{End}1") + std::string(c.key)), c.code) << c.key;
    EXPECT_EQ(value, c.code == 27 ? "40" : "401") << c.key;  // Esc keeps the old value
  }
  std::string value = "40";
  EXPECT_EQ(edit(value, "{F5}{F9}{Enter}"), 13);  // other function keys do not end
}

// A character typed as the very first key clears the old value, but a move, Ins or Del before it
// keeps the value. For "aXYZc": insert goes on, Right passes the a, X and Y push "bc" along to
// fill all 5 places, insert goes off, and Z overwrites the b.
TEST_F(FieldEditor, EditingKeys) {
  struct Case {
    std::string initial;
    int width;
    std::string_view script;
    std::string result;
  } cases[] = {
      {"40", 9, "12{Enter}", "12"},  // the first key typed replaces the value
      {"40", 9, "{End}5{Enter}", "405"},
      {"abc", 5, "{Right}X{Enter}", "aXc"},  // overtype by default
      {"abc", 5, "{Right}{Ins}X{Enter}", "aXbc"},
      {"abc", 5, "{Ins}{Right}XY{Ins}Z{Enter}", "aXYZc"},  // insert then overtype again
      {"abcde", 5, "{Right}{Ins}X{Enter}", "abcde"},       // no room to insert
      {"abcde", 5, "{End}X{Enter}", "abcde"},              // typing past a full field
      {"abc", 3, "WXYZ{Enter}", "WXY"},
      {"abc", 5, "{Del}{Enter}", "bc"},
      {"abc", 5, "{Right}{Del}{Del}{Del}{Enter}", "a"},
      {"abc", 5, "{End}{Bksp}{Enter}", "ab"},
      {"abc", 5, "{Right}{Right}{Bksp}{Bksp}{Bksp}{Enter}", "c"},
      {"abc", 5, "{Right}{Left}Z{Enter}", "Zbc"},  // moved first: no replacing
      {"abc", 5, "{Home}{End}{Left}{Left}Z{Enter}", "aZc"},
      {"a c", 5, "{End}{Left}{Left}{Left}{Left}{Left}{Left}{Bksp}Q{Enter}", "Q c"},
      {"", 5, "{Right}{Right}x{Enter}", "  x"},
      {"abc", 5, "XYZ{Esc}", "abc"},
      {"abc  ", 5, "{Enter}", "abc"},  // returned without trailing blanks
  };
  for (const auto& c : cases) {
    std::string value = c.initial;
    edit(value, c.script, c.width);
    EXPECT_EQ(value, c.result) << c.initial << " " << c.script;
  }
}

TEST_F(FieldEditor, FieldShownReversedWhileEditingAndPlainAfter) {
  std::string value = "12.5";
  edit(value, "{Right}{Enter}");
  // The last recorded screen was taken as Enter was awaited, so the field was still open; the
  // checks on vt below see it after the return.
  const std::string& during = vt.seen.back();
  EXPECT_EQ(line(during, 5), std::string(19, ' ') + "12.5");
  EXPECT_EQ(vt.cursor_visible(), false);
  for (int c = 20; c < 29; ++c) EXPECT_EQ(vt.at(5, c).attr, ui.attr(colours.value_colour)) << c;
  // The value is padded with blanks to the full width of 9, so nothing of a longer text stays
  // behind.
  EXPECT_EQ(vt.row_text(5).substr(19, 9), "12.5     ");

  // While editing: the whole width in the input colours, cursor in the field.
  struct Probe : RecordingTerminal {
    std::vector<std::uint8_t> attrs;
    int col = 0;
    // Recorded screens are text without colours, so the probe samples them here. It does so before
    // taking the key, which means the last sample shows the effect of Right and not of Enter.
    int read_key() override {
      attrs.push_back(at(5, 28).attr);
      col = cursor_col();
      return RecordingTerminal::read_key();
    }
  } probe;
  Ui pui{probe, colours};
  probe.type("{Right}{Enter}");
  std::string v = "12.5";
  field_editor(pui, v, 5, 20, 9, field_mode::text);
  // Column 28 lies beyond the four characters of "12.5", so it proves that the empty part of the
  // field is coloured too.
  EXPECT_EQ(probe.attrs.back(), pui.input_attr());
  EXPECT_EQ(probe.col, 21);

  // ui was built earlier, yet must follow a later change to colours.
  colours.alt_colours = 1;
  EXPECT_EQ(ui.input_attr(), make_attr(colours.bright_colour, colours.alt_input_background));
}

TEST_F(FieldEditor, DateModeNormalisesAndRefusesInvalidDates) {
  std::string value = "01-15-1991";
  // Slashes, missing leading zeros and a two-digit year are accepted, and the value comes back as
  // MM-DD-YYYY; the next case has no separators at all.
  EXPECT_EQ(edit(value, "1/5/91{Enter}", 10, field_mode::date), 13);
  EXPECT_EQ(value, "01-05-1991");
  EXPECT_EQ(edit(value, "020191{Tab}", 10, field_mode::date), 9);
  EXPECT_EQ(value, "02-01-1991");

  vt.write(24, 1, "row 24 text", make_attr(7, 1));
  std::vector<Cell> before;
  // Whole cells are kept, so the comparison at the end covers attributes as well as characters.
  for (int c = 1; c <= 80; ++c) before.push_back(vt.at(24, c));
  vt.seen.clear();
  // One call reads both dates: the first Enter is refused and does not return, so a single 13
  // comes back.
  EXPECT_EQ(edit(value,
                 "13/45/91{Enter}"
                 "03-01-91{Enter}",
                 10, field_mode::date),
            13);
  EXPECT_EQ(value, "03-01-1991");
  // The message stands while the field is edited again, then row 24 is back.
  auto shown = std::find_if(vt.seen.begin(), vt.seen.end(), [](const std::string& s) {
    return line(s, 24).find("Invalid Date.") != std::string::npos;
  });
  ASSERT_NE(shown, vt.seen.end());
  // 11 characters and 8 blanks put the message at column 20, under the start of the field, with
  // the older text on its left untouched.
  EXPECT_EQ(line(*shown, 24), "row 24 text" + std::string(8, ' ') + "Invalid Date.");
  EXPECT_EQ(line(vt.seen.back(), 24), line(*shown, 24));  // up to the last key
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(vt.at(24, c), before[c - 1]) << c;
  // The refused text stays in the field for correcting.
  EXPECT_EQ(line(*shown, 5).substr(19), "13/45/91");

  value = "03-01-1991";
  // Esc leaves without judging the unfinished "99" and gives back the old date.
  EXPECT_EQ(edit(value, "99{Esc}", 10, field_mode::date), 27);
  EXPECT_EQ(value, "03-01-1991");
  EXPECT_EQ(edit(value, times("{Del}", 10) + "{Enter}", 10, field_mode::date), 13);
  EXPECT_EQ(value, "");  // an emptied date is the caller's to judge
}

TEST_F(FieldEditor, InputLine) {
  int key = 0;
  vt.type("123{Enter}");
  EXPECT_EQ(input_line(ui, 8, 1, "Record Number: ", 5, "A", &key), "123");
  EXPECT_EQ(key, 13);
  EXPECT_EQ(line(vt.snapshot(), 8), "Record Number: 123");
  EXPECT_EQ(vt.at(8, 1).attr, ui.attr(colours.text_colour));
  EXPECT_FALSE(vt.cursor_visible());

  vt.type("12{Esc}");
  // The empty result alone could also be an empty entry; the key code 27 tells that it was Esc.
  EXPECT_EQ(input_line(ui, 8, 1, "Record Number: ", 5, "A", &key), "");
  EXPECT_EQ(key, 27);
  // End before the 5 makes it follow the 4, since a first key would replace the value.
  vt.type("4{Up}{End}5{Tab}{Enter}");  // other ending keys keep the line open
  EXPECT_EQ(input_line(ui, 8, 1, "Record Number: ", 5, "A"), "45");
  // With a width of 5 the 6 and the 7 find no room and are dropped.
  vt.type("1234567{Enter}");
  EXPECT_EQ(input_line(ui, 8, 1, "Record Number: ", 5, "A"), "12345");
}

struct PayrollDateEntry : FieldEditor {
  std::string date = "01-15-1991";
  std::string run(std::string_view script) {
    vt.type(script);
    std::string answer = payroll_date_entry(ui, "C.1.0", "4.00j", date);
    EXPECT_TRUE(vt.script_done()) << script;
    return answer;
  }
};

// The date changes only on an accepted Enter. Esc and an emptied field both leave it alone but
// answer differently, "\x1b" and "", so the caller can tell them apart. February 30 is refused
// within the call, which then takes February 28.
TEST_F(PayrollDateEntry, Answers) {
  EXPECT_EQ(run("{Enter}"), "\r");
  EXPECT_EQ(date, "01-15-1991");
  EXPECT_EQ(run("2/1/91{Enter}"), "\r");
  EXPECT_EQ(date, "02-01-1991");
  EXPECT_EQ(run("0301{Up}{End}91{Enter}"), "\r");  // Up stays in the field
  EXPECT_EQ(date, "03-01-1991");
  EXPECT_EQ(run("04-01-1991{Esc}"), "\x1b");
  EXPECT_EQ(date, "03-01-1991");
  EXPECT_EQ(run(times("{Del}", 10) + "{Enter}"), "");
  EXPECT_EQ(date, "03-01-1991");
  EXPECT_EQ(run("02-30-1991{Enter}02-28-1991{Enter}"), "\r");
  EXPECT_EQ(date, "02-28-1991");
}

TEST_F(PayrollDateEntry, Screen) {
  // Text from an earlier screen must be gone by the first key wait, which is the screen
  // seen.front() holds.
  vt.write(20, 1, "left over", make_attr(7, 1));
  run("{Enter}");
  const std::string& s = vt.seen.front();
  EXPECT_EQ(line(s, 1).substr(68), "Screen C.1.0");
  EXPECT_NE(line(s, 12).find("Enter Payroll Date: 01-15-1991"), std::string::npos);
  EXPECT_EQ(line(s, 20), "");
  EXPECT_NE(line(s, 25).find("<Esc>ape"), std::string::npos);
}

}  // namespace
}  // namespace btrt
