// The table store as loaded, the bracket evaluator and the federal stage.
#include <gtest/gtest.h>

#include <cmath>

#include "compute/state/withholding.h"

namespace bt::state {
namespace {

TEST(StateTableStore, LinesKeepTheirNumbersAndTexts) {
  EXPECT_EQ(table_text(61), " 0,0,3550,.15,37550,.28,85700,.31,9999999,0");
  EXPECT_EQ(table_text(85), " 0,0,3000,.045, 27500,.0595,9999999,0");
  EXPECT_EQ(table_text(121), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(table_text(60), "");
  EXPECT_EQ(table_text(122), "");
}

TEST(StateTableStore, EveryTableStartsAtZeroAscendsAndEndsWithTheSentinel) {
  for (int line = 61; line <= 120; ++line) {
    const BracketTable& t = table_line(line);
    EXPECT_EQ(t.bound[0], 0.0f);
    EXPECT_EQ(t.rate[0], 0.0f);
    EXPECT_EQ(t.bound[1], 0.0f) << line;
    std::size_t i = 2;
    while (i < 20 && t.bound[i] != sentinel_bound) {
      EXPECT_GT(t.bound[i], t.bound[i - 1]) << "line " << line << " pair " << i;
      ++i;
    }
    EXPECT_EQ(t.bound[i], sentinel_bound) << line;
    EXPECT_EQ(t.rate[i], 0.0f) << line;
  }
}

TEST(StateTableStore, ALoadRunsOnIntoTheFollowingLines) {
  // Line 69 holds six numbers; the other 34 slots take lines 70 and on.
  const BracketTable& t = table_line(69);
  EXPECT_EQ(t.bound[2], 1200.0f);
  EXPECT_EQ(t.rate[2], 0.05f);
  EXPECT_EQ(t.bound[3], sentinel_bound);
  EXPECT_EQ(t.bound[4], 0.0f);  // line 70: " 0,0,3400,.05,..."
  EXPECT_EQ(t.bound[5], 3400.0f);
  EXPECT_EQ(t.rate[5], 0.05f);
  EXPECT_EQ(t.bound[6], sentinel_bound);
  EXPECT_EQ(t.bound[8], 2000.0f);  // line 71 begins at B(7)
  EXPECT_EQ(t.rate[8], 0.032f);
  EXPECT_EQ(t.bound[20], sentinel_bound);  // line 72's last pair
  // Line 99 ends with one number too many, so line 100 starts on a rate.
  const BracketTable& nj = table_line(99);
  EXPECT_EQ(nj.bound[6], sentinel_bound);
  EXPECT_EQ(nj.bound[7], 0.0f);
  EXPECT_EQ(nj.rate[7], 0.0f);  // line 100's first number
  EXPECT_EQ(nj.bound[8], 0.022f);
  EXPECT_EQ(nj.rate[8], 20000.0f);
  // Line 120 runs into the filler; line 121 itself runs out and reads zeros.
  EXPECT_EQ(table_line(120).bound[7], 0.0f);
  EXPECT_EQ(table_line(120).rate[20], 0.0f);
  EXPECT_EQ(table_line(121).bound[20], 0.0f);
  EXPECT_EQ(table_line(85).bound[3], 27500.0f);  // a blank before a number is skipped
}

TEST(StateEvaluator, BracketsBoundsAndNegativeAmounts) {
  struct Case {
    int line;
    double w;
    float tax;
  };
  for (auto c : std::vector<Case>{
           {62, -0.01, 0},
           {62, 0, 0},
           {62, 1250, 0},  // a bound belongs to the bracket it starts
           {62, 1251, 0.15f},
           {62, 21600, 3052.5f},   // (21600 - 1250) x .15
           {62, 21700, 3080.5f},   // + 100 x .28
           {62, 50550, 11158.5f},  // + 28950 x .28
           {61, 3549.99, 0},
           {61, 40000, 5786.0f},         // 34000 x .15 + 2450 x .28
           {63, 100, 2.0f},              // first bracket taxed from 0 at R(1)
           {107, 8700, 179.6f},          // 8000 x .02 + 700 x .028
           {62, 9990000.5, 3092388.8f},  // the last bracket holds below the sentinel
       }) {
    EXPECT_NEAR(evaluate(c.line, c.w), c.tax, c.tax > 1e6 ? 0.5 : 1e-3) << c.line << " " << c.w;
  }
}

// Mended: at or above the sentinel bound the table would find no bracket and
// tax nothing at all; the top rate runs on instead.
TEST(StateEvaluator, AmountsAtOrAboveTheSentinelStayInTheTopBracket) {
  const double top = 11158.5;  // single table up to 50550
  for (double w : {9999998.0, 9999999.0, 10000000.0, 25000000.0})
    EXPECT_NEAR(evaluate(62, w), top + (w - 50550) * 0.31, 1.0) << w;
  EXPECT_GT(evaluate(62, 9999999.0), evaluate(62, 9999998.0));
  // A state table: line 94 tops out at 5% from 10000.
  EXPECT_NEAR(evaluate(94, 12e6), 150 + 200 + (12e6 - 10000) * 0.05, 2.0);
}

WithholdingInput federal_case(double pay, std::int16_t periods, const char* marital,
                              std::int16_t allowances, float additional = 0) {
  WithholdingInput in;
  in.annual_wages = pay * periods;
  in.pay_periods = periods;
  in.marital_status = marital;
  in.federal_allowances = allowances;
  in.additional_federal = additional;
  in.state_code = "TX";
  return in;
}

TEST(StateFederal, PercentageMethod) {
  struct Case {
    double pay;
    std::int16_t periods;
    const char* marital;
    std::int16_t allowances;
    float additional;
    double tax;
  };
  for (auto c : std::vector<Case>{
           {500, 52, "S", 2, 0, 3080.5 / 52},  // 59.24 a week
           {500, 52, " ", 2, 0, 3080.5 / 52},  // not "M": the single table
           {500, 52, "M", 2, 0, (26000 - 4300 - 3550) * 0.15 / 52},
           {300, 12, "M", 0, 15, 7.5 / 12 + 15},  // (3600 - 3550) x .15 a year
           {250, 12, "M", 0, 15, 15},             // below 3550: only the additional
           {100, 52, "S", 3, 5, 5},               // below 0 after allowances
           {1000, 26, "S", 30, 0, 0},             // 26000 - 30 x 2150 is below 0
           {5000, 26, "S", 30, 0, (3052.5 + 28950 * 0.28 + (130000 - 64500 - 50550) * 0.31) / 26},
           {5000, 26, "S", 31, 12.5f, 12.5},  // past the limit: the additional alone
           {1e6, 12, "M", 0, 0, (5100 + 48150 * 0.28 + (12e6 - 85700) * 0.31) / 12},  // mended
       }) {
    WithholdingResult r =
        compute_withholding(federal_case(c.pay, c.periods, c.marital, c.allowances, c.additional));
    EXPECT_NEAR(r.federal_tax, c.tax, c.tax > 1e5 ? 0.1 : 1e-4)
        << c.pay << " " << c.periods << " " << c.marital << " " << c.allowances;
  }
}

TEST(StateFederal, WeeklySingleWorkedExampleRoundsTo5924) {
  WithholdingResult r = compute_withholding(federal_case(500, 52, "S", 2));
  EXPECT_EQ(std::lround(r.federal_tax * 100), 5924);
}

TEST(StateFederal, InfoOnlySkipsEveryStage) {
  WithholdingInput in = federal_case(500, 52, "S", 2, 10);
  in.state_code = "NY";
  in.residence_state = "IN";
  in.state_option = "5";
  in.city = "BROOKLYN";
  in.additional_state = 7;
  in.local_rate = 1;
  in.state_allowances = 40;
  in.info_only = 1;
  WithholdingResult r = compute_withholding(in);
  EXPECT_EQ(r.date_text, "10/90");  // the call's own code, not the residence
  EXPECT_EQ(r.federal_tax, 0);
  EXPECT_EQ(r.state_tax, 0);
  EXPECT_EQ(r.local_tax, 0);
  EXPECT_EQ(r.state_allowances, 40);
  EXPECT_EQ(r.state_code, "NY");
}

}  // namespace
}  // namespace bt::state
