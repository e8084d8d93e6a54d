// Drawing primitives, key waits, the key line and the report-channel hooks.
#include <gtest/gtest.h>

#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/virtual_terminal.h"
#include "screen_test_util.h"

namespace btrt {
namespace {

using test::line;
using test::RecordingTerminal;

// Checks the drawing calls by reading text and attributes back from a terminal held in memory, and
// the key calls by typing a script before the call that reads it. SetUp hangs counters on the two
// output hooks, so a test can tell which one ran and how often. googletest builds a new fixture
// for each test, but within one test the screen, the counters and the hooks carry over.
struct ScreenDraw : ::testing::Test {
  RecordingTerminal vt;
  Colours colours;
  Ui ui{vt, colours};
  int to_screen = 0, to_printer = 0;
  void SetUp() override {
    ui.output.to_screen = [this] { ++to_screen; };
    ui.output.to_printer = [this] { ++to_printer; };
  }
};

TEST_F(ScreenDraw, ScreenTitle) {
  // A row full of x shows whether the title overwrites the gap between its two texts as well as
  // the texts.
  vt.write(1, 1, std::string(80, 'x'), make_attr(4, 0));
  screen_title(ui, colours.text_colour, "4.00j", "C.0.0");
  std::string top = line(vt.snapshot(), 1);
  // 25 characters, 43 blanks and 12 characters make 80, so the screen number ends at the right
  // edge.
  EXPECT_EQ(top, " BRISKTALLY Payroll 4.00j" + std::string(43, ' ') + "Screen C.0.0");
  EXPECT_EQ(vt.at(1, 40).attr, ui.current_attr());
  EXPECT_EQ(vt.at(1, 80).attr, ui.attr(colours.text_colour));

  // An id that already starts with "Screen" must not get the word twice.
  screen_title(ui, colours.text_colour, "4.00j", "Screen P.2.1");
  EXPECT_EQ(line(vt.snapshot(), 1).substr(68), "Screen P.2.1");
}

TEST_F(ScreenDraw, BoxStylesAndInside) {
  vt.write(3, 3, "old text", make_attr(7, 0));
  box(ui, colours.box_colour, 1, colours.value_colour, 2, 2, 4, 12);
  // The numbers are top, left, bottom, right. 16 * 3 + 15 packs background 3 and foreground 15
  // into one inside colour.
  box(ui, colours.box_colour, 2, 16 * 3 + 15, 6, 2, 8, 5);
  std::string s = vt.snapshot();
  EXPECT_EQ(line(s, 2), " ┌─────────┐");
  EXPECT_EQ(line(s, 3), " │         │");
  EXPECT_EQ(line(s, 4), " └─────────┘");
  EXPECT_EQ(line(s, 6), " ╔══╗");
  EXPECT_EQ(line(s, 7), " ║  ║");
  EXPECT_EQ(line(s, 8), " ╚══╝");
  EXPECT_EQ(vt.at(2, 2).attr, make_attr(11, 1));
  EXPECT_EQ(vt.at(3, 5).attr, make_attr(15, 1));
  EXPECT_EQ(vt.at(7, 3).attr, make_attr(15, 3));  // inside colour with its own background
}

TEST_F(ScreenDraw, RowPaintChangesAttributesOnly) {
  text_at(ui, "shadow", 14, 17, colours.text_colour);
  row_paint(ui, 14, 17, shadow_attr, 3);
  EXPECT_EQ(vt.row_text(14).substr(16, 6), "shadow");
  // Three cells from column 17 end at 19, so 20 must keep the text's own colours.
  EXPECT_EQ(vt.at(14, 19).attr, make_attr(8, 0));
  EXPECT_EQ(vt.at(14, 20).attr, make_attr(14, 1));
  row_paint(ui, 14, 79, 24, 5);  // past the edge: dropped
  EXPECT_EQ(vt.at(14, 80).attr, make_attr(8, 1));
}

TEST_F(ScreenDraw, TextTableLines) {
  TextTable t{};
  t[13] = "o  Federal tables:    1/91";
  t[15] = "o  Payroll Frequency: Weekly";
  // A table index is a screen row: entries 13 and 15 land on those rows, and the empty entry 14
  // leaves its row blank.
  text_table_lines(ui, t, 13, 16, 23, colours.text_colour);
  std::string s = vt.snapshot();
  EXPECT_EQ(line(s, 13), std::string(22, ' ') + t[13]);
  EXPECT_EQ(line(s, 14), "");
  EXPECT_EQ(line(s, 15), std::string(22, ' ') + t[15]);
  EXPECT_EQ(vt.at(15, 23).attr, ui.attr(colours.text_colour));
}

TEST_F(ScreenDraw, WaitKeyTexts) {
  ui.soft_keys[2] = "S";
  vt.type("a{Enter}{Esc}{F10}{F2}{F3}{Down}{Tab}");
  std::vector<std::string> got;
  while (!vt.script_done()) got.push_back(wait_key(ui));
  // F2 gives its soft key text, while F3 has none and gives a zero byte plus a second byte. The
  // length 2 is needed because a plain literal would end at the zero.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "\r", "\x1b", ")", "S", std::string("\0=", 2),
                                           std::string("\0P", 2), "\t"}));
  EXPECT_EQ(key_text(ui, key::f1), std::string("\0;", 2));
}

TEST_F(ScreenDraw, KeyLineAnswersAndPrinterHook) {
  struct Case {
    std::string_view script;
    std::string answer;
    int printer_calls;
  } cases[] = {
      {"{Esc}", "\x1b", 0}, {"{F10}", "1", 1}, {"{F9}", "(", 1},
      {"{Enter}", "\r", 0}, {"x", "\r", 0},    {"{Down}", "\r", 0},
  };
  const std::string text =
      " <ENTER> to Continue                                                  <Esc>ape ";
  for (const auto& c : cases) {
    // The hooks only count up, so the count starts again for each case.
    to_printer = 0;
    vt.type(c.script);
    // F10 answers "1" here, not the ")" that wait_key gives, and key_line runs the printer hook
    // itself.
    EXPECT_EQ(key_line(ui, text), c.answer) << c.script;
    EXPECT_EQ(to_printer, c.printer_calls) << c.script;
    EXPECT_EQ(line(vt.seen.back(), 25), text.substr(0, 78));
  }
  ui.output = {};  // no channel installed: a print answer is still given
  vt.type("{F10}");
  EXPECT_EQ(key_line(ui, text), "1");
}

TEST_F(ScreenDraw, NoticeIsCentredOnRow24ThenCleared) {
  vt.type("q");
  notice(ui, "Nothing to print.");
  ASSERT_EQ(vt.seen.size(), 1u);
  // (80 - 17) / 2 gives 31 blanks. The recorded screen dates from the wait for the key, the
  // snapshot from after it.
  EXPECT_EQ(line(vt.seen[0], 24), std::string(31, ' ') + "Nothing to print.");
  EXPECT_EQ(line(vt.snapshot(), 24), "");
}

TEST_F(ScreenDraw, OutputPreparationAndStartPrinting) {
  output_preparation(ui, "");
  EXPECT_EQ(to_screen, 1);
  output_preparation(ui, "1");
  output_preparation(ui, "(");
  EXPECT_EQ(to_printer, 2);
  output_preparation(ui, "\x1b");
  start_printing(ui, 24, 1);
  EXPECT_EQ(to_screen, 1);
  // Two calls came from the answers "1" and "("; Esc and start_printing together add just one.
  EXPECT_EQ(to_printer, 3);
  ui.output = {};
  output_preparation(ui, "1");
  start_printing(ui, 24, 1);
}

}  // namespace
}  // namespace btrt
