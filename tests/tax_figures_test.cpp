// The per-paycheck employer tax figures: FICA-taxable pay, the split against
// the two wage bases, the federal liability, quarters and eighth-monthly
// periods.
#include "shared/tax_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "btrt/util.h"

namespace bt::tax {
namespace {

using P = PayrollRecord;

constexpr double ss_base = 53400;
constexpr double hi_base = 125000;

TEST(TaxFigures, FicaTaxablePayIsGrossLessCafeteriaPlusFringe) {
  P r = P::blank();
  r.set(P::gross_pay, 1000.0f);
  r.set(P::cafeteria_plan, 50.0f);
  r.set(P::fringe_benefits, 20.5f);
  EXPECT_DOUBLE_EQ(fica_taxable_pay(r), 970.5);
}

TEST(TaxFigures, WageUnderBase) {
  struct Case {
    double before, after, base, want;
  };
  const Case cases[] = {
      {0, 500, 7000, 500},      // under the base
      {6800, 7300, 7000, 200},  // crosses it: the part under it
      {7000, 7500, 7000, 0},    // starts at the base
      {7200, 7700, 7000, 0},    // past it
      {6500, 7000, 7000, 500},  // ends on it
      {0, 9000, 7000, 7000},    // one amount over the whole base
      {1000, 800, 7000, -200},  // a correction under the base takes wages back
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(wage_under_base(c.before, c.after, c.base), c.want)
        << c.before << " to " << c.after << " under " << c.base;
}

TEST(TaxFigures, FicaSplitAgainstBothBases) {
  struct Case {
    const char* what;
    double before, pay;
    bool exempt;
    FicaWages want;
  };
  const Case cases[] = {
      {"under both bases", 12000, 1000, false, {1000, 1000}},
      {"carried past the social security base", 53000, 1000, false, {400, 1000}},
      {"ends on the social security base", 52400, 1000, false, {1000, 1000}},
      {"starts on the social security base", 53400, 1000, false, {0, 1000}},
      {"past social security, under Medicare", 60000, 1000, false, {0, 1000}},
      {"carried past the Medicare base", 124500, 1000, false, {0, 500}},
      {"past both", 130000, 1000, false, {0, 0}},
      {"one check over both bases", 0, 130000, false, {53400, 125000}},
      {"FICA-exempt", 1000, 1000, true, {0, 0}},
      {"a negative check is not negative wages", 1000, -200, false, {0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fica_split(c.before, c.pay, ss_base, hi_base, c.exempt), c.want) << c.what;
}

// The same check gets the same split whatever was paid after it: twelve
// monthly checks of 5,000 each carry a social security share until the
// base is reached in November.
TEST(TaxFigures, FicaSplitDependsOnlyOnPayBeforeTheCheck) {
  double before = 0;
  std::vector<double> ss;
  for (int month = 1; month <= 12; ++month) {
    ss.push_back(fica_split(before, 5000, ss_base, hi_base).social_security);
    before += 5000;
  }
  const std::vector<double> want{5000, 5000, 5000, 5000, 5000, 5000,
                                 5000, 5000, 5000, 5000, 3400, 0};
  EXPECT_EQ(ss, want);
}

// Over a generated year, every employee's wages subject to social security
// add up to min(base, the year's pay), and those subject to Medicare
// likewise.
TEST(TaxFigures, SplitOverAYearAddsUpToTheBases) {
  std::mt19937 gen(1991);
  std::uniform_real_distribution<float> weekly(50, 4000);
  for (int employee = 0; employee < 200; ++employee) {
    const float scale = employee % 4 == 0 ? 1.0f : employee % 4 == 1 ? 0.3f : 2.0f;
    double before = 0, ss = 0, hi = 0;
    for (int week = 0; week < 52; ++week) {
      const double pay = static_cast<double>(weekly(gen) * scale);
      const FicaWages w = fica_split(before, pay, ss_base, hi_base);
      ss += w.social_security;
      hi += w.medicare;
      before += pay;
    }
    EXPECT_NEAR(ss, std::min(ss_base, before), 1e-6) << employee;
    EXPECT_NEAR(hi, std::min(hi_base, before), 1e-6) << employee;
  }
}

TEST(TaxFigures, FederalLiabilityLessAdvanceEic) {
  P r = P::blank();
  r.set(P::federal_tax, 100.0f);
  r.set(P::social_security_withheld, 62.0f);
  r.set(P::medicare_withheld, 14.5f);
  const EmployerRates rates{0.062f, 0.0145f};
  EXPECT_DOUBLE_EQ(federal_liability(r, {1000, 1000}, rates), 253.0);
  r.set(P::advance_eic, 20.0f);
  EXPECT_DOUBLE_EQ(federal_liability(r, {1000, 1000}, rates), 233.0);
  // Past the social security base only the Medicare share is added; the
  // result is rounded to cents (14.5 x 0.0145 x 100 = 21.025).
  EXPECT_DOUBLE_EQ(federal_liability(r, {0, 1450}, rates), 100 + 62 + 14.5 + 21.03 - 20);
  // An exact half cent in decimal rounds up, though its sum in binary
  // falls a hair below: 42.69 + 21.70 + 5.08 + 21.70 + 5.075 = 96.245.
  P half = P::blank();
  half.set(P::federal_tax, 42.69f);
  half.set(P::social_security_withheld, 21.70f);
  half.set(P::medicare_withheld, 5.08f);
  EXPECT_DOUBLE_EQ(federal_liability(half, {350, 350}, rates), 96.25);
}

TEST(TaxFigures, QuarterOfMonth) {
  const int want[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0};
  for (int m = 0; m <= 13; ++m) EXPECT_EQ(quarter_of_month(m), want[m]) << m;
  EXPECT_EQ(quarter_of_month(-1), 0);
  P r = P::blank();
  r.set(P::check_date, "08-15-1991");
  EXPECT_EQ(quarter_of(r), 3);
  r.set(P::check_date, "13-13-1991");
  EXPECT_EQ(quarter_of(r), 0);
}

TEST(TaxFigures, EighthMonthlyPeriods) {
  // Day 0 to 32: the period, then the last day the deposit rule names.
  const int period[] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5,
                        5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 0};
  const int end[] = {0,  3,  3,  3,  7,  7,  7,  7,  11, 11, 11, 11, 15, 15, 15, 15, 19,
                     19, 19, 19, 22, 22, 22, 25, 25, 25, 26, 27, 28, 29, 30, 31, 0};
  for (int day = 0; day <= 32; ++day) {
    EXPECT_EQ(eighth_monthly_period(day), period[day]) << day;
    EXPECT_EQ(eighth_monthly_period_end(day), end[day]) << day;
  }
  EXPECT_EQ(eighth_monthly_period(-3), 0);
}

TEST(TaxFigures, MonthAndDayOfADate) {
  EXPECT_EQ(month_of_date("12-26-1991"), 12);
  EXPECT_EQ(day_of_date("12-26-1991"), 26);
  EXPECT_EQ(month_of_date("01-05-1991"), 1);
  EXPECT_EQ(day_of_date("01-05-1991"), 5);
  EXPECT_EQ(month_of_date(""), 0);
  EXPECT_EQ(day_of_date("xx-yy"), 0);
}

}  // namespace
}  // namespace bt::tax

namespace bt::tax {
namespace {

// The quick rounding gives the library's answer for every kind of amount:
// sums and products of singles, typed decimals, half cents and singles.
TEST(TaxFigures, RoundCentsIsTheLibrarysRounding) {
  std::mt19937 gen(41);
  std::uniform_real_distribution<float> amount(-5000, 50000);
  std::uniform_int_distribution<int> cents(-500000, 5000000);
  for (int i = 0; i < 200000; ++i) {
    const float a = amount(gen), b = amount(gen);
    const double c = cents(gen) / 100.0;
    for (double v :
         std::initializer_list<double>{static_cast<double>(a), static_cast<double>(a) + b,
                                       a * 0.062, static_cast<double>(a * 0.0145f), c, c + 0.005,
                                       c - 0.005, c * 0.027f, static_cast<double>(a) * b / 1e4})
      ASSERT_EQ(round_cents(v), btrt::round_cents(v)) << v;
  }
}

// Near a half cent the library's answers are kept by the amount: amounts
// that come back, and others that take their place in between, still get
// the library's own answer each time.
TEST(TaxFigures, RoundCentsKeepsTheLibrarysAnswerForAmountsThatComeBack) {
  std::vector<double> halves;
  for (int c = -3000; c < 3000; ++c) {
    const double v = c / 100.0 + 0.005;
    halves.insert(halves.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e9), -v,
                                 v * 0.062 / 0.062, static_cast<double>(static_cast<float>(v))});
  }
  std::mt19937 gen(7);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(halves.begin(), halves.end(), gen);
    for (double v : halves) ASSERT_EQ(round_cents(v), btrt::round_cents(v)) << v;
  }
}

}  // namespace
}  // namespace bt::tax
