// The state stage: one hand-checked case for each of the 42 rules, the
// filing-status branches, and the edge cases of the allowance limits, the
// residence option, the credits and the per-state thresholds.
#include <gtest/gtest.h>

#include "compute/state/withholding.h"

namespace bt::state {
namespace {

// Monthly pay of 2000 (W = 24000), single federal with one allowance:
// F = (3052.50 + 250 x .28) / 12 = 260.2083 and FA = 3122.50.
struct Case {
  const char* code;
  const char* s;
  double expected;  // state tax per period
  const char* date = "";
  std::int16_t n = 2;
  double W = 24000;
  std::int16_t P = 12;
  std::int16_t a = 1;
};

WithholdingResult run(const Case& c, float additional_state = 0) {
  WithholdingInput in;
  in.annual_wages = c.W;
  in.pay_periods = c.P;
  in.marital_status = "S";
  in.federal_allowances = c.a;
  in.state_allowances = c.n;
  in.state_code = c.code;
  in.filing_status = c.s;
  in.additional_state = additional_state;
  return compute_withholding(in);
}

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    WithholdingResult r = run(c);
    EXPECT_NEAR(r.state_tax, c.expected, 2e-4)
        << c.code << " s=" << c.s << " n=" << c.n << " W=" << c.W;
    if (*c.date) {
      EXPECT_EQ(r.date_text, c.date) << c.code;
    }
  }
}

TEST(StateRules, OneCasePerRule) {
  expect_cases({
      // sd 2000; w = 24000 - 300 - 2000 - 3122.5 - 1500 = 17077.5; 110 + 14077.5 x .05
      {"AL", "S", 813.875 / 12, "1/90"},
      // sd 1000, cr 23.5; w 23000: 30 + 75 + 105 + 270 + 480
      {"AR", "S", (960 - 23.5) / 12, "1/86"},
      {"AZ", "S", 260.208333 * 0.20, "1/91"},
      // ex 1000; w = 20831: 42.13 + 115.44 + 230.88 + 304.44; cr 58
      {"CA", "S", (692.89 - 58) / 12, "1/91"},
      {"CO", "S", (19900 - 1200) * 0.05 / 12, "1/90"},
      // w 21460: 480 + 800 + 1460 x .095
      {"DC", "S", 1418.7 / 12, "12/89"},
      // w 20200: 96 + 250 + 600 + 13.2
      {"DE", "S", 959.2 / 12, "1/88"},
      // w 18700: 170 + 13700 x .06
      {"GA", "S", 992.0 / 12, "1/90"},
      // w 21920: 30 + 40 + 60 + 145 + 16420 x .08
      {"HI", "S", 1588.6 / 12, "1/91"},
      // t = (2000 - 260.2083) x 12 = 20877.5; w = t - 3030; cr 40
      {"IA", "S", (4.064 + 8.128 + 54.864 + 279.4 + 441.96 + 2607.5 * 0.0775 - 40) / 12, "1/89"},
      // w 20000: 20 + 40 + 45 + 55 + 65 + 187.5 + 897
      {"ID", "S", 1309.5 / 12, "5/89"},
      {"IL", "S", 22000.0 / 12 * 0.03, "7/89"},
      {"IN", "S", 22000.0 / 12 * 0.034, "6/89"},
      {"KS", "S", 17000 * 0.045 / 12, "7/89"},
      // w 23350: 60 + 30 + 40 + 150 + 921; less 40
      {"KY", "S", (1201.0 - 40) / 12, "1/91"},
      // e = 5500 / 12; (2000 - e) x .02 + (2000 - 5000 / 12 - e) x .01
      {"LA", "S", (2000 - 5500.0 / 12) * 0.02 + 11.25, "7/84"},
      {"MA", "S", (24000 - 3200) * 0.0625 / 12, "1/91"},
      // sd 3600 capped at 2000; w = 24000 - 2000 - 1200 x a = 20800: 90 + 17800 x .05
      {"MD", "S", 980.0 / 12, "1/90"},
      // w 19900: 81 + 182.25 + 567 + 212.5
      {"ME", "S", 1042.75 / 12, "1/91"},
      {"MI", "S", 19800.0 / 12 * 0.046, "1/90"},
      // w 19700: 816.6 + 387.2
      {"MN", "S", 1203.8 / 12, "1/91"},
      // ex 1600; w = 24000 - 3250 - 3122.5 - 1600 = 16027.5: 315 + 7027.5 x .06
      {"MO", "S", 736.65 / 12, "1/90"},
      // w 19700: 150 + 200 + 485
      {"MS", "S", 835.0 / 12, "1/83"},
      // w 21200: 171.34 + 352.44 + 402.6
      {"MT", "S", 926.38 / 12, "1/91"},
      // w 17000: 765 + 297.5
      {"NC", "S", 1062.5 / 12, "11/89"},
      {"ND", "S", 260.208333 * 0.14, "1/90"},
      // w 21420: 42.66 + 490.05 + 225.362
      {"NE", "S", 758.072 / 12, "7/90"},
      // w 22000: 440 + 56
      {"NJ", "S", 496.0 / 12, "1/91"},
      // w 19700: 93.6 + 156 + 234 + 165.3
      {"NM", "S", 648.9 / 12, "1/91"},
      // w 17000: 220 + 125 + 180 + 140 + 315
      {"NY", "S", 980.0 / 12, "10/90"},
      // w 22700: 40.4 + 80.75 + 161.5 + 201.9 + 130.815
      {"OH", "S", 615.365 / 12, "1/87"},
      // high 201.6; fb 13770; w = 21120 - 2000 - 2000 - 2065.5: 552.5 + 2554.5 x .09
      {"OK", "S", (782.405 + 201.6) / 12, "1/91"},
      // fd 3000; w 21000: 399.7 + 1278; less 180
      {"OR", "S", 1497.7 / 12, "1/88"},
      {"PA", "S", 2000 * 0.021, "7/87"},
      // w 20100: 180 + 1650 + 1775
      {"PR", "S", 3605.0 / 12, "1/88"},
      {"RI", "S", 260.208333 * 0.2841, "3/91"},
      // sd 1000, ex 1600; w 21400: 400 + 798
      {"SC", "S", 1198.0 / 12, "1/82"},
      // w = 24000 - 3220 - 1561.25: 165.375 + 14218.75 x .072
      {"UT", "S", 1189.125 / 12, "1/91"},
      // w 19900: 60 + 60 + 600 + 166.75
      {"VA", "S", 886.75 / 12, "11/89"},
      {"VT", "S", 260.208333 * 0.28, "5/90"},
      // w 24000: 176.4 + 191.1468 + 491.2919 + 490.5331; less 40
      {"WI", "S", (1349.3718 - 40) / 12, "5/88"},
      // w 20000: 10000 x .03 + 10000 x .04
      {"WV", "S", 700.0 / 12, "7/87"},
  });
}

TEST(StateRules, FilingStatusBranches) {
  expect_cases({
      {"AL", "M", 51.15625},  // sd 4000; w = 24000 - 0 - 4000 - 3122.5 - 3000, line 64
      {"AL", "O", 75.322917},
      {"AR", "M", (960 - 35.0) / 12},
      {"AZ", "A", 26.020833},
      {"AZ", "C", 65.052083},
      {"AZ", "D", 75.460417},
      {"CA", "H", 19.245833},
      {"CA", "M", 19.246667},
      {"CO", "M", 68.75},
      {"DC", "H", 123.225},
      {"DE", "M", 78.333333},
      {"DE", "O", 82.683333},
      {"GA", "A", 77.666667},
      {"GA", "B", 86.666667},
      {"GA", "C", 68.333333},
      {"GA", "E", 71.833333},
      {"HI", "M", 118.633333},
      {"ID", "M", 81.75},
      {"KS", "M", 45.625},
      {"LA", "H", 42.083333},
      {"LA", "M", 25.0},
      {"LA", "X", 2000 * 0.03},  // no exemption: 3% of W / P
      {"ME", "M", 45.625},
      {"ME", "O", 83.354167},
      {"MN", "M", 80.75},
      {"MO", "M", 60.0125},
      {"MS", "M", 65.0},
      {"MS", "H", 72.083333},
      {"NC", "M", 93.229167},
      {"NC", "H", 78.0},
      {"NE", "M", 57.002125},
      {"NJ", "A", 41.333333},
      {"NJ", "B", 41.333333},
      {"NJ", "C", 42.166667},
      {"NJ", "D", 43.0},
      {"NM", "M", 41.933333},
      {"NY", "M", 78.385417},
      {"OK", "M", 58.488333},
      {"OK", "O", 92.432483},
      {"OR", "M", 104.15},
      {"OR", "S", (709.8 + 720 - 270) / 12, "", 3},  // three allowances: line 109
      {"PR", "M", 265.0},
      {"PR", "O", 296.25},
      {"UT", "M", 76.575},
      {"WI", "M", 106.91406},
  });
}

TEST(StateRules, AllowanceCountBranches) {
  expect_cases({
      {"AL", "M", 598.875 / 12, "", 3},
      {"AR", "M", (990 - 17.5) / 12, "", 1},  // sd at most 500 for one allowance
      {"AR", "S", 1020.0 / 12, "", 0},        // none: no deduction, no credit; w 24000
      {"CA", "M", (389.58 - 58) / 12, "", 1},
      {"IA", "S", 94.166437, "", 0},
      {"IA", "S", 77.958104, "", 3},
      {"LA", "S", 55.833333, "", 0},
      {"LA", "H", 44.583333, "", 0},
      {"LA", "M", 23.333333, "", 3},
      {"MO", "M", 696.15 / 12, "", 3},
      {"SC", "S", 1289.0 / 12, "", 1},
      {"SC", "S", 1380.0 / 12, "", 0},
  });
}

TEST(StateRules, CodesWithoutARuleWithholdOnlyTheAdditional) {
  for (const char* code : {"TX", "FL", "WA", "CT", "", "  ", "ny", "N"}) {
    WithholdingInput in;
    in.annual_wages = 24000;
    in.pay_periods = 12;
    in.state_code = code;
    in.additional_state = 4.5f;
    in.date_text = "kept";
    WithholdingResult r = compute_withholding(in);
    EXPECT_EQ(r.state_tax, 4.5f) << "[" << code << "]";
    EXPECT_EQ(r.date_text, "kept") << "[" << code << "]";
  }
}

TEST(StateRules, ThirtyAllowancesStopEveryStateButThree) {
  for (const char* code : {"AL", "NY", "IL", "AZ", "CA", "WI"}) {
    WithholdingResult r = run(Case{code, "S", 0, "", 30, 100000}, 3);
    EXPECT_EQ(r.state_tax, 3.0f) << code;
    EXPECT_EQ(r.date_text, "") << code;  // the rule never ran
    EXPECT_GT(run(Case{code, "S", 0, "", 29, 100000}, 3).state_tax, 3.0f) << code;
  }
  // North Carolina and Maryland take any number; Mississippi counts 23.
  expect_cases({{"NC", "S", 0, "11/89", 30}, {"MD", "S", 980.0 / 12, "1/90", 40}});
  for (std::int16_t n : {23, 24, 30, 400}) {
    WithholdingResult r = run(Case{"MS", "S", 0, "", n, 60000});
    EXPECT_NEAR(r.state_tax, (150 + 200 + (60000 - 23000 - 2300 - 10000) * 0.05) / 12, 1e-3) << n;
    EXPECT_EQ(r.state_allowances, 23) << n;
  }
  EXPECT_EQ(run(Case{"MS", "S", 0, "", 5}).state_allowances, 5);
  EXPECT_EQ(run(Case{"AL", "S", 0, "", 40}).state_allowances, 40);
}

TEST(StateRules, TheResidenceOptionTakesTheEmployeesState) {
  WithholdingInput in;
  in.annual_wages = 24000;
  in.pay_periods = 12;
  in.state_code = "TX";
  in.residence_state = "PA";
  in.state_option = "5";
  WithholdingResult r = compute_withholding(in);
  EXPECT_NEAR(r.state_tax, 42.0, 1e-4);
  EXPECT_EQ(r.date_text, "7/87");
  EXPECT_EQ(r.state_code, "PA");
  in.state_option = "4";
  EXPECT_EQ(compute_withholding(in).state_tax, 0);
  in.state_option = "5";
  in.info_only = 1;  // the menu asks about the company's own state
  EXPECT_EQ(compute_withholding(in).date_text, "");
}

TEST(StateRules, CreditsLargerThanTheTableTaxLeaveOnlyTheAdditional) {
  for (Case c : std::vector<Case>{{"AR", "S", 0, "", 3, 3000},  // T 27, cr 29.5
                                  {"CA", "S", 0, "", 2, 8000, 12, 2},
                                  {"IA", "S", 0, "", 5, 3000},
                                  {"KY", "S", 0, "", 10, 5000},
                                  {"OR", "S", 0, "", 5, 5000},
                                  {"WI", "S", 0, "", 3, 5000}}) {
    EXPECT_EQ(run(c, 2.5f).state_tax, 2.5f) << c.code;
  }
}

TEST(StateRules, Thresholds) {
  expect_cases({
      // California: below the low-income limits nothing is withheld.
      {"CA", "S", 0, "", 0, 6739.99, 1, 0},
      {"CA", "S", 42.13 + 358 * 0.02, "", 0, 6740, 1, 0},  // line 68 on 6740 - 2169 = 4571
      {"CA", "H", 0, "", 0, 13499, 1, 0},
      {"CA", "M", 0, "", 1, 6739, 1, 0},
      {"CA", "M", 0, "", 2, 13499, 1, 0},
      // Hawaii: no tax when the allowances use up the wages.
      {"HI", "S", 0, "", 5, 5200, 1},
      // Massachusetts.
      {"MA", "S", 0, "", 1, 7999, 1},
      {"MA", "S", 7999 * 0.0625, "", 0, 7999, 1},
      {"MA", "S", (8000 - 2200) * 0.0625, "", 1, 8000, 1},
      // Oklahoma, annual: high 621.60, w = 15747 on line 112.
      {"OK", "S", 844.73 + 621.60, "", 1, 30000, 1},
      // Wisconsin: the bottom rate from the first dollar up to 3900.
      {"WI", "S", 3900 * 0.0255, "", 0, 3900, 1},
      {"WI", "S", 0.01 * 0.049, "", 0, 3900.01, 1},
      {"WI", "M", 5100 * 0.0255, "", 0, 5100, 1},
      // Maryland's deduction is never below 1500.
      {"MD", "S", (20 + 30 + 40 + (8000 - 1500 - 1200 - 3000) * 0.05) / 12, "", 0, 8000},
  });
}

TEST(StateRules, NegativeTaxesBecomeZeroBeforeTheAdditional) {
  for (const char* code : {"IL", "MI", "IN", "AL", "NY"}) {
    Case c{code, "S", 0, "", 25, 1200};
    EXPECT_EQ(run(c, 1.25f).state_tax, 1.25f) << code;
  }
}

TEST(StateRules, TheCallsOwnFormWritesBackWhatTheCallWrites) {
  double W = 24000;
  float federal = -1, state = -1, add_fed = 0, add_state = 1, local = 0;
  std::string date, code = "MS", residence = "MS", city, marital = "S", filing = "S";
  std::int16_t a = 1, n = 30, info = 0;
  withholding(W, federal, state, add_fed, add_state, local, date, code, residence, city, marital,
              filing, a, n, info, 12, "", "");
  EXPECT_NEAR(federal, 260.208333, 1e-4);
  EXPECT_EQ(state, 1.0f);  // 23 allowances leave nothing taxed, plus the additional
  EXPECT_EQ(n, 23);
  EXPECT_EQ(date, "1/83");
  // Info-only: only the date changes.
  federal = state = local = -1;
  date.clear();
  code = "WI";
  n = 30;
  info = 1;
  withholding(W, federal, state, add_fed, add_state, local, date, code, residence, city, marital,
              filing, a, n, info, 12, "5", "");
  EXPECT_EQ(date, "5/88");
  EXPECT_EQ(federal, -1);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(local, -1);
  EXPECT_EQ(code, "WI");
  EXPECT_EQ(n, 30);
}

}  // namespace
}  // namespace bt::state
