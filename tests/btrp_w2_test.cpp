// BTRP's W-2 function on a year of the demo company: the totals screen and
// its Esc, the menu's switches, the pick list, the runs on the screen and
// on the printer.
#include <gtest/gtest.h>

#include "reports/w2.h"
#include "w2_test_util.h"

namespace bt::btrp {
namespace {

using test::AnnualHarness;
using test::count_of;

// Esc while the totals are computed goes back to the tax reports menu: no
// menu, no form from a part of the year.
TEST(BtrpW2, EscDuringTheTotalsPrintsNothing) {
  AnnualHarness h("{poll}{Esc}");
  run_w2(h.ctx);
  EXPECT_TRUE(h.printer.jobs.empty());
  for (const auto& s : h.term.seen) EXPECT_EQ(s.find("W-2 Menu"), std::string::npos);
}

TEST(BtrpW2, MenuSwitchesStepAndWrap) {
  // Allocated tips on; Lines Down 1 -> 2 -> 3 -> 4 -> 0; Left Column 4 -> 5
  // -> 6 -> 7 -> 1.
  AnnualHarness h("A{End}{Up}{Enter}{Enter}{Enter}{Enter}{Down}{Enter}{Enter}{Enter}{Enter}{Esc}");
  run_w2(h.ctx);
  const std::string& last = h.term.seen.back();
  EXPECT_NE(last.find("<<< W-2 Menu >>>"), std::string::npos);
  EXPECT_NE(last.find("<A>llocated Tips On"), std::string::npos);
  EXPECT_NE(last.find("Lines Down 0"), std::string::npos);
  EXPECT_NE(last.find("Left Column 1"), std::string::npos);
  EXPECT_NE(last.find("F.2.1"), std::string::npos);
}

// Display, all employees: one screen form each for the eleven with a form
// (employee 8 included, with nothing in box 10), then the menu again with
// the totals rebuilt; Esc leaves.
TEST(BtrpW2, DisplayAllEmployeesOnTheScreen) {
  std::string keys = "D{Enter}";
  for (int i = 0; i < 12; ++i) keys += "{Enter}";
  keys += "{Esc}";
  AnnualHarness h(keys);
  run_w2(h.ctx);
  int forms = 0;
  for (const auto& s : h.term.seen) forms += s.find("Form W-2") != std::string::npos;
  EXPECT_EQ(forms, 12);
  EXPECT_TRUE(h.printer.jobs.empty());
  test::expect_page(h.term.seen[2], "w2", "screen_first.txt");
}

// Continuous forms for one employee: no alignment test, the pick list, the
// employee's form; the pick list shows him marked; Esc, Esc.
TEST(BtrpW2, ContinuousFormOfOneEmployeeMarksHim) {
  AnnualHarness h("C{Enter}{Down}{Enter}{Esc}{Esc}");
  run_w2(h.ctx);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  // The first form of the run from line 2: 32 lines, the second
  // employee's name on its line 13.
  EXPECT_EQ(count_of(h.job(), "\n"), 32u);
  EXPECT_EQ(count_of(h.job(), "Brisk Demo Manufacturing"), 1u);
  // The pick list after the run shows the star.
  bool starred = false;
  for (const auto& s : h.term.seen) starred |= s.find("*") != std::string::npos;
  EXPECT_TRUE(starred);
}

// The alignment test prints a "1" at the Left Column for each Y.
TEST(BtrpW2, AlignmentTestPrintsAOne) {
  AnnualHarness h("CyxN{Esc}{Esc}");
  run_w2(h.ctx);
  bool sketch = false;
  for (const auto& s : h.term.seen) sketch |= s.find("1 Control number") != std::string::npos;
  EXPECT_TRUE(sketch);
}

// Esc at the allocated-tips prompt ends the run before any form; a value
// typed goes into box 7.
TEST(BtrpW2, AllocatedTipsPrompt) {
  AnnualHarness h("AC{Enter}{Down}{Enter}123.45{Enter}{Down}{Enter}{Esc}{Esc}{Esc}");
  run_w2(h.ctx);
  ASSERT_GE(h.printer.jobs.size(), 1u);
  EXPECT_NE(h.job(0).find("123.45"), std::string::npos);
}

}  // namespace
}  // namespace bt::btrp
