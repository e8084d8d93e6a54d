// The menu routine: answers, bar movement and what it draws.
#include <gtest/gtest.h>

#include "btrt/screen.h"
#include "btrt/virtual_terminal.h"

namespace btrt {
namespace {

std::string trimmed_row(const Terminal& t, int row) {
  std::string s = t.row_text(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

struct MenuRoutine : ::testing::Test {
  VirtualTerminal vt;
  Colours colours;
  Ui ui{vt, colours};
  TextTable table{};

  void SetUp() override {
    table[5] = "<<<< COMPUTE PAYROLL >>>>";
    table[7] = "<P>rocess Payroll";
    table[8] = "<M>odify Payroll";
    table[9] = "<D>elete Payroll File";
  }
  std::string run(std::string_view script, int& start, int count = 9) {
    vt.type(script);
    std::string answer = menu(ui, table, count, "C.0.0", start, "4.00j");
    EXPECT_TRUE(vt.script_done()) << script;
    return answer;
  }
};

TEST_F(MenuRoutine, AnswersAndKeptPosition) {
  struct Case {
    std::string_view script;
    int start;
    std::string answer;
    int start_after;
  } cases[] = {
      {"{Enter}", 0, "7", 7},
      {"{Down}{Enter}", 0, "8", 8},
      {"{Up}{Enter}", 0, "9", 9},  // the bar wraps
      {"{Down}{Down}{Down}{Enter}", 0, "7", 7},
      {"{End}{Enter}", 0, "9", 9},
      {"{End}{Home}{Enter}", 0, "7", 7},
      {"{Enter}", 9, "9", 9},
      {"{Enter}", 12, "7", 7},  // not an item: first item
      {"m", 0, "M", 8},         // hot letter, upper-cased, bar follows it
      {"D", 7, "D", 9},
      {"%", 8, "%", 8},  // unknown keys answer themselves; the caller decides
      {"{Down}{Esc}", 0, "\x1b", 8},
      {"{F5}{Left}{Enter}", 0, "7", 7},  // keys without a meaning are ignored
  };
  for (const auto& c : cases) {
    int start = c.start;
    EXPECT_EQ(run(c.script, start), c.answer) << c.script;
    EXPECT_EQ(start, c.start_after) << c.script;
  }
}

TEST_F(MenuRoutine, EmptyEntriesAreSkippedAndNotDrawn) {
  table[8] = "";
  table[10] = "<X>tra";
  int start = 0;
  EXPECT_EQ(run("{Down}{Enter}", start, 10), "9");
  EXPECT_EQ(run("{Down}{Down}{Enter}", start, 10), "7");  // from 9: 10, then wrap to 7
  start = 8;
  EXPECT_EQ(run("{Enter}", start, 10), "7");
  EXPECT_EQ(trimmed_row(vt, 8), "");
  // Entries beyond the item count are not items.
  start = 0;
  EXPECT_EQ(run("{Up}{Enter}", start, 9), "9");
}

TEST_F(MenuRoutine, DrawsTitleItemsBarAndLinesWithoutClearing) {
  vt.write(13, 23, "o  Federal tables:    1/91", ui.attr(colours.text_colour));
  int start = 8;
  run("{Esc}", start);

  EXPECT_EQ(trimmed_row(vt, 13).substr(22), "o  Federal tables:    1/91");
  std::string title = vt.row_text(5);
  EXPECT_EQ(title.find("<<<< COMPUTE PAYROLL >>>>"), 27u);  // (80 - 25) / 2 columns in front

  // Items share one left column that centres the longest.
  const int left = (80 - 21) / 2 + 1;
  for (int row : {7, 8, 9})
    EXPECT_EQ(vt.row_text(row).find('<'), static_cast<std::size_t>(left - 1));
  EXPECT_EQ(vt.at(8, left + 4).attr, ui.input_attr());  // bar on the kept item
  EXPECT_EQ(vt.at(7, left + 4).attr, ui.attr(colours.text_colour));
  EXPECT_EQ(vt.at(9, left + 1).attr, ui.attr(colours.highlight_colour));  // hot letter "D"

  std::string top = trimmed_row(vt, 1);
  EXPECT_NE(top.find("BRISKTALLY Payroll 4.00j"), std::string::npos);
  EXPECT_EQ(top.substr(top.size() - 12), "Screen C.0.0");
  EXPECT_EQ(top.size(), 80u);
  std::string keys = trimmed_row(vt, 25);
  EXPECT_NE(keys.find("<ENTER>"), std::string::npos);
  EXPECT_EQ(keys.size(), 78u);  // 79 with its closing blank
  EXPECT_FALSE(vt.cursor_visible());
}

TEST_F(MenuRoutine, MenuWithoutItemsStillAnswersEscAndLetters) {
  table[7] = table[8] = table[9] = "";
  int start = 0;
  EXPECT_EQ(run("{Enter}{Down}q", start), "Q");
  EXPECT_EQ(run("{Esc}", start), "\x1b");
}

}  // namespace
}  // namespace btrt
