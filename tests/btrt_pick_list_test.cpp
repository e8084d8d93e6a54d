// The employee pick list and the record pick list.
#include <gtest/gtest.h>

#include <vector>

#include "btrt/screen.h"
#include "btrt/virtual_terminal.h"
#include "screen_test_util.h"

namespace btrt {
namespace {

using test::line;
using test::RecordingTerminal;

// Covers the entries of the employee pick list and the two list routines that move a bar over
// rows. The employee list draws itself from a vector and returns a record number, with 0 for Esc
// or an empty list, while the bar position goes in and out through choice. The record list gets no
// entries: it works on rows the caller has already written to the screen and answers with text.
// Names take 35 columns of an entry and the number is set right in 4, or 5 when it is large.
TEST(PickEntry, Layout) {
  PickEntry e = make_pick_entry("Adams, John Q", 12);
  EXPECT_EQ(e.text, "Adams, John Q" + std::string(22, ' ') + "  12");
  EXPECT_EQ(e.name(), "Adams, John Q");
  EXPECT_EQ(e.record(), 12);
  EXPECT_EQ(e.mark, " ");

  PickEntry long_name = make_pick_entry(std::string(40, 'N'), 1234);
  // The 40 letters are cut to 35, which with the 4 places of the number makes 39.
  EXPECT_EQ(long_name.text.size(), 39u);
  EXPECT_EQ(long_name.name(), std::string(35, 'N'));
  EXPECT_EQ(long_name.record(), 1234);

  // A fifth position past 9999; numbers outside the file's 1..32767 clamped.
  EXPECT_EQ(make_pick_entry("Zed", 32767).text, "Zed" + std::string(32, ' ') + "32767");
  EXPECT_EQ(make_pick_entry("Zed", 40000).text, "Zed" + std::string(32, ' ') + "32767");
  EXPECT_EQ(make_pick_entry("", -5).text, std::string(35, ' ') + "   0");

  EXPECT_EQ((PickEntry{"short", " "}.record()), 0);  // no number part
  // The number part is there but holds a letter, so the result is 0 and not the 1 behind it.
  EXPECT_EQ((PickEntry{std::string(35, 'x') + "  x1", " "}.record()), 0);
}

// Record numbers 3, 1, 7, 2 differ from the positions 0 to 3, so a routine that returned the
// position would fail. The small b of "baker" tests the search by letter.
struct EmployeePickList : ::testing::Test {
  RecordingTerminal vt;
  Colours colours;
  Ui ui{vt, colours};
  std::vector<PickEntry> list{make_pick_entry("Adams, John", 3), make_pick_entry("baker, Ann", 1),
                              make_pick_entry("Brown, Bob", 7), make_pick_entry("Carter, Cy", 2)};
  EmployeePickList() { list[1].mark = "*"; }

  int pick(std::string_view script, int& choice, bool offer_all = false, int top = 5,
           int bottom = 23) {
    vt.type(script);
    // 5 and 23 are the frame's own rows, which leaves rows 6 to 22 for entries.
    int answer = employee_pick_list(ui, top, bottom, 1, choice, list, offer_all, 0);
    EXPECT_TRUE(vt.script_done()) << script;
    return answer;
  }
};

// choice is a position counted from 0, and "All Employees" takes position 0 when offered, so Down
// then gives position 1 and record 3. For "bbb" the bar goes to baker at 1, Brown at 2, and round
// to baker again. A letter without a match leaves the bar where it is.
TEST_F(EmployeePickList, KeysAndAnswers) {
  struct Case {
    std::string_view script;
    bool offer_all;
    int answer;
    int choice_after;
  } cases[] = {
      {"{Enter}", false, 3, 0},
      {"{Down}{Enter}", false, 1, 1},
      {"{Up}{Enter}", false, 3, 0},  // stops at the top
      {"{End}{Down}{Enter}", false, 2, 3},
      {"{End}{Home}{Enter}", false, 3, 0},
      {"{PgDn}{Enter}", false, 2, 3},
      {"{End}{PgUp}{Enter}", false, 3, 0},
      {"b{Enter}", false, 1, 1},  // letters ignore case
      {"bB{Enter}", false, 7, 2},
      {"bbb{Enter}", false, 1, 1},  // wraps round to the first match
      {"c{Enter}", false, 2, 3},
      {"z{Enter}", false, 3, 0},
      {"{Down}{Esc}", false, 0, 1},
      {"{Enter}", true, all_employees, 0},
      {"{Down}{Enter}", true, 3, 1},
      {"a{Enter}", true, 3, 1},  // the "All Employees" line is no name
      {"{End}{Enter}", true, 2, 4},
  };
  for (const auto& c : cases) {
    // Reset for each case, because the call writes the final bar position back.
    int choice = 0;
    EXPECT_EQ(pick(c.script, choice, c.offer_all), c.answer) << c.script << " " << c.offer_all;
    EXPECT_EQ(choice, c.choice_after) << c.script << " " << c.offer_all;
  }
}

TEST_F(EmployeePickList, StartsAtTheKeptChoice) {
  // Position 2 is the third entry, Brown, whose record is 7.
  int choice = 2;
  EXPECT_EQ(pick("{Enter}", choice), 7);
  choice = 40;  // beyond the list: the last entry
  EXPECT_EQ(pick("{Enter}", choice), 2);
}

TEST_F(EmployeePickList, FrameMarksAndBar) {
  // With "All Employees" on row 6, position 1 is Adams on row 7.
  int choice = 1;
  pick("{Esc}", choice, true);
  std::string s = vt.seen.front();
  EXPECT_EQ(line(s, 5), "┌───────────────────────────────────────┐");
  EXPECT_EQ(line(s, 6), "│   All Employees                       │");
  EXPECT_EQ(line(s, 7), "│   Adams, John                         │");
  EXPECT_EQ(line(s, 8), "│ * baker, Ann                          │");
  // Five lines fill rows 6 to 10; the sides of the frame go on down to row 22.
  EXPECT_EQ(line(s, 11), "│                                       │");
  // The corner is one column on the screen but three bytes in UTF-8, hence the 3.
  EXPECT_EQ(line(s, 23).substr(0, 3), "└");
  EXPECT_EQ(vt.at(7, 2).attr, ui.input_attr());  // bar on position 1
  EXPECT_EQ(vt.at(7, 40).attr, ui.input_attr());
  EXPECT_EQ(vt.at(8, 5).attr, ui.attr(colours.value_colour));
  EXPECT_NE(line(s, 25).find("<ENTER>"), std::string::npos);
}

TEST_F(EmployeePickList, ScrollsAPageAtATime) {
  int choice = 0;
  // Rows 5-8: two lines inside the frame.
  EXPECT_EQ(pick("{Down}{Down}{Enter}", choice, false, 5, 8), 7);
  // The second Down reaches position 2, past the two visible lines, so the list moves up by one
  // and shows positions 1 and 2.
  std::string last = vt.seen.back();
  EXPECT_NE(line(last, 6).find("baker"), std::string::npos);
  EXPECT_NE(line(last, 7).find("Brown"), std::string::npos);
  EXPECT_EQ(line(last, 8).substr(0, 3), "└");
  // choice was left at 2 by the call before, so it is set back to 0 in the argument. Two PgDn then
  // reach the last entry, position 3, record 2.
  EXPECT_EQ(pick("{PgDn}{PgDn}{Enter}", choice = 0, false, 5, 8), 2);
}

// "All Employees" is not offered on an empty list, so Enter gives 0 either way, and a stale choice
// of 3 is set to 0.
TEST_F(EmployeePickList, EmptyList) {
  list.clear();
  for (bool all : {false, true}) {
    int choice = 3;
    EXPECT_EQ(pick("{Enter}", choice, all), 0);
    EXPECT_EQ(choice, 0);
    EXPECT_NE(line(vt.seen.back(), 6).find("No employees on file."), std::string::npos);
  }
}

struct RecordPickList : ::testing::Test {
  VirtualTerminal vt;
  Colours colours;
  Ui ui{vt, colours};
  RecordPick pick;
  void SetUp() override {
    // Numbers are set right in columns 3 to 7 and names start at column 9, as the answers are read
    // from these rows.
    vt.write(6, 3, "   12 Adams, John Q", make_attr(15, 1));
    vt.write(7, 3, "  105 Baker, Ann", make_attr(15, 1));
    vt.write(8, 3, "10021 Brown, Bob", make_attr(15, 1));
    vt.write(9, 8, "Last Item", make_attr(15, 1));
    // Row 9 holds text too, so this limit is what keeps the bar off it.
    pick.last_row = 8;
    pick.key_line =
        " Cursor: <Up> <Dn> <Home> <End> <PgDn>          Select: <ENTER>        <Esc>ape ";
  }
  std::string run(std::string_view script) {
    vt.type(script);
    std::string answer = record_pick_list(ui, pick);
    EXPECT_TRUE(vt.script_done()) << script;
    return answer;
  }
};

// The answer is the row's number without its leading blanks. PgDn and PgUp end the call at once
// and are answered by name, leaving the paging to the caller. A start row of 20 is pulled back to
// the last row, 8, while x and Tab do nothing.
TEST_F(RecordPickList, Answers) {
  struct Case {
    std::string_view script;
    int start_row;
    std::string answer;
  } cases[] = {
      {"{Enter}", 6, "12"},
      {"{Down}{Enter}", 6, "105"},
      {"{Down}{Down}{Down}{Down}{Enter}", 6, "10021"},  // not onto "Last Item"
      {"{Up}{Enter}", 6, "12"},
      {"{End}{Enter}", 6, "10021"},
      {"{Home}{Enter}", 8, "12"},
      {"{Enter}", 7, "105"},
      {"{Enter}", 20, "10021"},
      {"{PgDn}", 6, "PgDn"},
      {"{PgUp}", 7, "PgUp"},
      {"x{Tab}{Esc}", 6, "\x1b"},
  };
  for (const auto& c : cases) {
    pick.start_row = c.start_row;
    EXPECT_EQ(run(c.script), c.answer) << c.script;
  }
}

TEST_F(RecordPickList, KeyLineShownAndRowsLeftAsWritten) {
  struct Probe : VirtualTerminal {
    std::uint8_t bar = 0;
    std::string keys;
    int read_key() override {
      // Sampled before each key, so the last values are those at Esc, when Down has already put
      // the bar on row 7. Column 40 is past the end of the text, which shows that the bar is wider
      // than the name.
      bar = at(7, 40).attr;
      keys = row_text(25);
      return VirtualTerminal::read_key();
    }
  } probe;
  // The probe is a separate terminal without the fixture's rows, so it needs its own.
  for (int r = 6; r <= 8; ++r) probe.write(r, 3, "    1 Name", make_attr(15, 1));
  Ui pui{probe, colours};
  probe.type("{Down}{Esc}");
  record_pick_list(pui, pick);
  EXPECT_EQ(probe.bar, pui.input_attr());
  EXPECT_EQ(probe.keys.substr(0, pick.key_line.size()), pick.key_line);
  // After the call the bar must be gone: column 1 has the colours of an unwritten cell again, and
  // column 5 those the row was written with.
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(probe.at(r, 1).attr, make_attr(7, 0)) << r;
    EXPECT_EQ(probe.at(r, 5).attr, make_attr(15, 1)) << r;
  }
}

}  // namespace
}  // namespace btrt
