// Menu tables: what fills the menu and which row an answer runs.
#include "shared/menu_table.h"

#include <gtest/gtest.h>

#include "btrt/util.h"
#include "page_kit.h"

namespace bt {
namespace {

// A row's number is also its index in the text table, and the title goes to entry 5. Entry 8 has
// no row and entry 14 held old text, so both must come out empty or a former menu would show
// through.
TEST(MenuTable, FillPutsTheTitleAndEachRowInItsEntryAndClearsTheRest) {
  test::ProgramHarness<> h;
  h.block.text_table[14] = "left over";
  const MenuTable m{"<<< T >>>", "X.0.0", 10, {{"<A>lpha", 'A', 7}, {"Gamma", 0, 9}}};
  m.fill(h.block.text_table);
  const auto& t = h.block.text_table;
  EXPECT_EQ(t[5], "<<< T >>>");
  EXPECT_EQ(t[7], "<A>lpha");
  EXPECT_EQ(t[8], "");
  EXPECT_EQ(t[9], "Gamma");
  EXPECT_EQ(t[14], "");
}

// The whole answer must match, so "AB" and "10" choose nothing. Letters match in either case.
// Gamma has 0 for its hot letter, and neither "G" nor an empty answer may reach a row through it.
TEST(MenuTable, AnAnswerChoosesByNumberOrHotLetter) {
  const MenuTable m{"T", "X.0.0", 9, {{"<A>lpha", 'A', 7}, {"<B>eta", 'B', 8}, {"Gamma", 0, 9}}};
  struct Case {
    const char* answer;
    int row;  // its number, 0 for none
  } cases[] = {{"7", 7}, {"8", 8},  {"9", 9}, {"A", 7},  {"b", 8},   {"G", 0},
               {"6", 0}, {"10", 0}, {"", 0},  {"AB", 0}, {"\x1b", 0}};
  for (const auto& c : cases) {
    const MenuRow* row = m.chosen(c.answer);
    EXPECT_EQ(row ? row->number : 0, c.row) << '"' << c.answer << '"';
  }
}

TEST(MenuTable, DispatchRunsTheRowOrSaysItIsNotInThisRelease) {
  // The one scripted key is for the notice; the other rows must not read the keyboard.
  test::ProgramHarness<> h("{Enter}");
  int ran = 0;
  const MenuTable m{
      "T",
      "X.0.0",
      9,
      {{"<R>un", 'R', 7, [&] { ++ran; }},
       {"<H>and over", 'H', 8, [] { return std::optional(Outcome::hand_over("BTRP")); }},
       {"<L>ater Report", 'L', 9}}};
  EXPECT_EQ(m.dispatch(h.ctx, "r"), std::nullopt);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(m.dispatch(h.ctx, "8"), Outcome::hand_over("BTRP"));
  // An answer that matches no row shows no notice: the single screen counted below belongs to "L".
  EXPECT_EQ(m.dispatch(h.ctx, "Q"), std::nullopt);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(m.dispatch(h.ctx, "L"), std::nullopt);
  // The notice waits for a key and is gone after it.
  ASSERT_EQ(h.term.seen.size(), 1u);
  // The notice is centred: 51 characters in 80 columns leave 14 blanks in front. The hot-letter
  // brackets are taken out of the row's name.
  EXPECT_EQ(btrt::trim_right(btrt::test::line(h.term.seen[0], 24)),
            std::string(14, ' ') + "Later Report - not in this release.  Press any key.");
  EXPECT_EQ(btrt::trim_right(h.term.row_text(24)), "");
}

}  // namespace
}  // namespace bt
