// The time calculator: worked periods on a 12-hour clock, and the
// calculator run from the hours fields of the entry screen.
#include <gtest/gtest.h>

#include "btcp_test_util.h"
#include "compute/time_calculator.h"

namespace bt::btcp::test {
namespace {

TEST(BtcpTimeCalculator, WorkedPeriods) {
  struct Case {
    int sh, sm, eh, em;
    float hours;
  };
  for (auto c : std::vector<Case>{{8, 30, 5, 15, 8.75f},  // the end lies after noon
                                  {9, 0, 9, 20, 0.33f},
                                  {8, 0, 12, 0, 4.0f},
                                  {1, 0, 5, 0, 4.0f},
                                  {12, 0, 1, 0, 1.0f},
                                  {7, 45, 7, 45, 0.0f},
                                  {10, 50, 11, 10, 0.33f}})
    EXPECT_FLOAT_EQ(worked_period(c.sh, c.sm, c.eh, c.em), c.hours)
        << c.sh << ":" << c.sm << "-" << c.eh << ":" << c.em;
}

struct OnTheScreen : Company {
  OnTheScreen() { employees({employee("Ann", "B", "Abbott", 9.5f)}); }
  float hours(SingleField f) { return paychecks().at(0).get(f); }
};

TEST(BtcpTimeCalculator, TwoPeriodsGiveTheRegularHours) {
  const std::string periods =
      "P{Enter}{Enter}{F3}8{Tab}00{Tab}12{Tab}00{Enter}1{Tab}00{Tab}5{Tab}00{Enter}";
  {
    OnTheScreen c;
    EXPECT_THROW(c.run(periods), btrt::ScriptExhausted);
    expect_page(c.term.snapshot(), "time_calculator.txt");
  }
  OnTheScreen c;
  EXPECT_THROW(c.run(periods + "{Esc}"), btrt::ScriptExhausted);
  // The cumulative hours went into the field and the record on the disk.
  EXPECT_EQ(c.hours(P::regular_hours), 8.0f);
  EXPECT_EQ(btrt::test::line(c.term.snapshot(), 5).substr(16, 12), "           8");
}

TEST(BtcpTimeCalculator, ResultIntoTheOvertimeFieldAndTheRecord) {
  OnTheScreen c;
  EXPECT_THROW(c.run("P{Enter}{Enter}{Down}{F3}8{Tab}30{Tab}5{Tab}15{Enter}{Esc}"),
               btrt::ScriptExhausted);
  EXPECT_EQ(c.hours(P::overtime_hours), 8.75f);
  EXPECT_EQ(btrt::test::line(c.term.snapshot(), 6).substr(16, 12), "        8.75");
  EXPECT_NE(c.term.last_with("Worked:   8.75        8.75"), "");
  EXPECT_EQ(c.term.cursor_row(), 6);  // still in the overtime field
}

// A refused hour or minute is edited again with what was typed still in the
// field, and the key-help row says why until the next entry.
TEST(BtcpTimeCalculator, HourAboveTwelveAndMinuteAboveFiftyNineAreEditedAgain) {
  struct Case {
    const char* keys;
    int row, col;
    const char* shown;
    const char* reason;  // "" when the value was taken
  };
  for (auto k : std::vector<Case>{{"13{Tab}", 12, 15, "13", "Invalid Hour (0 - 12)."},
                                  {"{Tab}60{Tab}", 12, 18, "60", "Invalid Minute (0 - 59)."},
                                  {"{Down}13{Enter}", 13, 15, "13", "Invalid Hour (0 - 12)."},
                                  {"{Down}-1{Up}", 13, 15, "-1", "Invalid Hour (0 - 12)."},
                                  {"13{Tab}12{Tab}", 12, 18, "00", ""},
                                  {"12{Tab}59{Tab}", 13, 15, "00", ""}}) {
    OnTheScreen c;
    EXPECT_THROW(c.run(std::string("P{Enter}{Enter}{F3}") + k.keys), btrt::ScriptExhausted);
    const std::string screen = c.term.snapshot();
    EXPECT_EQ(c.term.cursor_row(), k.row) << k.keys;
    EXPECT_EQ(c.term.cursor_col(), k.col) << k.keys;
    EXPECT_EQ(c.term.row_text(k.row).substr(k.col - 1, 2), k.shown) << k.keys;
    const std::string help = c.term.row_text(25);
    if (*k.reason)
      EXPECT_EQ(help.substr(1, std::string(k.reason).size()), k.reason) << k.keys;
    else
      EXPECT_EQ(help.substr(0, 6), " Move:") << k.keys << "\n" << screen;  // the row given back
  }
}

TEST(BtcpTimeCalculator, EscAtOnceGivesZeroHours) {
  OnTheScreen c;
  EXPECT_THROW(c.run("P{Enter}{Enter}40{F3}{Esc}"), btrt::ScriptExhausted);
  EXPECT_EQ(c.hours(P::regular_hours), 0.0f);
  EXPECT_EQ(btrt::test::line(c.term.snapshot(), 5).substr(16, 12), "           0");
}

}  // namespace
}  // namespace bt::btcp::test
