// Format patterns: number fields (grouping, floating dollar, asterisk fill,
// rounding, signs, zero, overflow), text fields, reuse of a pattern and the
// report and check patterns the programs are built from.
#include "shared/format_pattern.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "btrt/util.h"

namespace bt {
namespace {

// Values are used up in the order of the pattern's fields, going on into further rounds of the
// pattern when there are more values than fields. An empty list is allowed and gives the pattern
// up to its first field.
struct Case {
  std::string pattern;
  std::vector<PatternValue> values;
  // Compared as a whole line, so blanks at either end count as much as the digits.
  std::string want;
};

// Expects rather than asserts, so a bad row does not hide the rows after it. The trace names the
// pattern, because the rows of a table all fail at the same source line.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\"");
    EXPECT_EQ(format_using(c.pattern, c.values), c.want);
    // The parsed form gives the same line as the one-off call.
    EXPECT_EQ(FormatPattern(c.pattern)(std::span<const PatternValue>(c.values)), c.want);
  }
}

// The width of a field is its count of signs and point: ######.## is nine wide, so 500 becomes
// "500.00" with three blanks before it. A point with no signs after it is still printed, which
// gives "12.".
TEST(FormatPattern, NumberFieldsAlignRightWithTheirDecimals) {
  check({
      {"######.##", {500}, "   500.00"},
      {"######.##", {12.5f}, "    12.50"},
      {"###", {7}, "  7"},
      {"#####", {1043}, " 1043"},
      {"#####.#", {1234.56}, " 1234.6"},
      {"##.####", {1.2345}, " 1.2345"},
      {"##.", {12}, "12."},
      {"ab#cd", {5}, "ab5cd"},
  });
}

// The comma takes a position of its own and switches grouping on for the whole number.
// #########,.## is 13 wide, and 1,234,567.89 fills 12 of them, leaving one blank. In ##,.## the
// comma's position holds a digit, so 123.45 fits exactly.
TEST(FormatPattern, CommaBeforeThePointGroupsThousands) {
  check({
      {"#########,.##", {1234567.891}, " 1,234,567.89"},
      {"######,.##", {1234.5}, "  1,234.50"},
      {"######,.##", {999.99}, "    999.99"},
      {"##,.##", {123.45}, "123.45"},
      {"#,###.##", {1000000}, "%1,000,000.00"},
      // A comma that ends the run is text.
      {"###, ", {12}, " 12, "},
  });
}

// The pair of dollar signs adds two positions, one for the printed dollar and one for a digit:
// $$##.## is seven wide and just holds $999.99. A single dollar stays in its column, so a blank
// can stand between it and the number.
TEST(FormatPattern, FloatingDollarSitsBeforeTheFirstDigit) {
  check({
      {"$$##.##", {12.34}, " $12.34"},
      {"$$##.##", {999.99}, "$999.99"},
      {"$$#########,.##", {1234567.5}, "  $1,234,567.50"},
      {"$$.##", {0}, "$0.00"},
      // A single dollar sign is text.
      {"$##.####", {0.0123}, "$ 0.0123"},
  });
}

// **$ adds three positions and prints one dollar. **$######.## is 12 wide: $123.45 takes seven and
// five asterisks fill the rest, while $10000000.00 fills it with no asterisk left. One digit more
// makes 13 characters and brings the percent sign.
TEST(FormatPattern, AsteriskFillWithDollarCountsItsThreeCharacters) {
  check({
      {"**$######.##", {123.45}, "*****$123.45"},
      {"**$######.##", {0}, "*******$0.00"},
      {"**$######.##", {10000000}, "$10000000.00"},
      {"**$######.##", {100000000}, "%$100000000.00"},
      {"**##.##", {9999.99}, "9999.99"},
      {"**####", {12}, "****12"},
  });
}

// The minus sign uses up a position like a digit and stands before a floating dollar. ##.## is
// five wide, so -2.50 fits and -12.50, at six, overflows. Likewise -1,234.50 needs nine positions
// and #,###.## has eight.
TEST(FormatPattern, NegativeAmountsTakeAPositionForTheSign) {
  check({
      {"#####.##", {-12.5}, "  -12.50"},
      {"##.##", {-2.5}, "-2.50"},
      {"##.##", {-12.5}, "%-12.50"},
      {"$$####.##", {-12.5}, "  -$12.50"},
      {"$$##.##", {-99.99}, "-$99.99"},
      {"**$####.##", {-12.5}, "***-$12.50"},
      {"#,###.##", {-1234.5}, "%-1,234.50"},
      {"##,###.##", {-1234.5}, "-1,234.50"},
      {"####", {-7}, "  -7"},
  });
}

// The zero before the point is given up when its position is needed or does not exist: -0.5 in
// #.## has four positions and becomes "-.50", and .## has none before the point. The sign is
// decided after rounding, so -0.004 prints as plain 0.00.
TEST(FormatPattern, ZeroShowsALeadingZeroWhereThereIsRoom) {
  check({
      {"##.##", {0}, " 0.00"},
      {"#.##", {0.1}, "0.10"},
      {".##", {0}, ".00"},
      {".##", {0.5}, ".50"},
      {"#.##", {-0.5}, "-.50"},
      {"###", {0}, "  0"},
      // Rounded to nothing: no minus sign.
      {"##.##", {-0.004}, " 0.00"},
      {"####", {-0.4}, "   0"},
  });
}

// The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
// give 2.67. The expected 2.68 goes by the decimal amount that was meant, for singles too.
// 1.004999 must still round down, which limits how much slack the rounding may allow.
TEST(FormatPattern, HalfCentsRoundAwayFromZero) {
  check({
      {"####.##", {2.675}, "   2.68"},
      {"####.##", {2.675f}, "   2.68"},
      {"####.##", {-2.675}, "  -2.68"},
      {"####.##", {0.005}, "   0.01"},
      {"####.##", {0.1f + 0.2f}, "   0.30"},
      {"####.##", {1.004999}, "   1.00"},
      {"#####", {2.5}, "    3"},
      {"#####", {-2.5}, "   -3"},
      {"##.#", {0.25}, " 0.3"},
      {"##.####", {0.00005}, " 0.0001"},
      {"##.###", {1.0005}, " 1.001"},
  });
}

// Dollars and cents are written from whole numbers of units below 10^12
// dollars, and by the general conversion above: either way the digits are
// those of the rounded amount as std::to_chars writes it, on both sides of
// the bound, for doubles and singles of every size.
TEST(FormatPattern, DollarsAndCentsShowTheDigitsOfTheRoundedAmount) {
  // Both fields are 22 positions wide, the width the expected text is padded to; changing one
  // means changing the other.
  const FormatPattern cents_field("###################.##");
  const FormatPattern dollars_field("######################");
  // Builds the expected text without the pattern code, from an amount that is already rounded.
  const auto want = [](double shown, int decimals) {
    // The largest finite double has 309 digits before the point, so 400 characters hold any of
    // them with two decimals.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(shown), std::chars_format::fixed, decimals);
    // The digits come from the absolute value and the sign is added here. Negative zero is not
    // below 0, so it gets no minus, as the fields must also show it.
    std::string digits = (shown < 0 ? "-" : "") + std::string(buf, res.ptr);
    // The subtraction is unsigned, so text longer than 22 would wrap round to a huge count. The
    // longest here is -1e17 with cents: a sign, 18 digits and three characters for the decimals
    // make exactly 22.
    return std::string(22 - digits.size(), ' ') + digits;
  };
  // The values round 10^12 meet the bound from both sides: 999999999999.994 stays below it after
  // rounding to cents, while 999999999999.996 becomes 1000000000000.00.
  std::vector<double> amounts = {0,
                                 0.004,
                                 0.005,
                                 0.015,
                                 0.994999,
                                 1.005,
                                 2.675,
                                 99.995,
                                 123456789.125,
                                 4503599.627370495,
                                 999999999999.99,
                                 999999999999.994,
                                 999999999999.996,
                                 999999999999.5,
                                 1e12,
                                 1e12 + 0.5,
                                 1234567890123.45,
                                 9.87654321e15,
                                 1e17};
  // A fixed seed repeats the same draws on every run, so a failure can be reproduced.
  std::mt19937_64 rng(1991);
  for (int i = 0; i < 20000; ++i) {
    // The remainder is made a double before 2 is taken off, since an unsigned 0 - 2 would wrap.
    // The powers run from 10^-2 to 10^12, so with a factor below 10 the amounts reach nearly 10^13
    // and fall on both sides of the bound.
    const double scale = std::pow(10.0, static_cast<double>(rng() % 15) - 2);
    const double v = std::uniform_real_distribution<double>(0, 10)(rng) * scale;
    amounts.push_back(v);
    // The same amount after a trip through a single, whose error is far larger than a double's.
    amounts.push_back(static_cast<float>(v));
    // Puts the amount on a half cent, where a tiny error tips the rounding: 3.14159 gives 3.14 and
    // then 3.145.
    amounts.push_back(std::round(v * 100) / 100 + 0.005);
  }
  // Some 60,000 amounts are tried with both signs, so the checks assert and stop at the first
  // mismatch instead of flooding the log.
  for (double a : amounts)
    for (double v : {a, -a}) {
      SCOPED_TRACE(v);
      // The field is given the unrounded amount and must round it just as round_cents does.
      ASSERT_EQ(cents_field(v), want(btrt::round_cents(v), 2));
      ASSERT_EQ(dollars_field(v), want(btrt::round_dollars(v), 0));
    }
}

// Fit is judged on the rounded number: 99.995 becomes 100.00, six characters for a field of five.
// Nothing is cut, so text after the field moves right, as the blank after %123.40 does.
TEST(FormatPattern, TooWideANumberIsPrintedWholeAfterAPercentSign) {
  check({
      {"###.##", {12345.678}, "%12345.68"},
      {"#####", {123456}, "%123456"},
      {"##.##", {99.995}, "%100.00"},
      {"**$##.##", {1234.5}, "$1234.50"},
      {"**$##.##", {12345.5}, "%$12345.50"},
      {"\\  \\##.## ", {"Tax", 123.4}, "Tax %123.40 "},
  });
}

// The two backslashes count towards the width: with nine blanks between them the field is 11 wide
// and keeps "Fringe Bene". An adjacent pair is a field of two, and & takes the whole text at its
// own length.
TEST(FormatPattern, TextFieldsCutOrPadToTheirWidth) {
  check({
      {"  \\         \\######.##", {"Fringe Benefits", 146.25}, "  Fringe Bene   146.25"},
      {"  \\         \\######.##", {"Fed. Tax", 78}, "  Fed. Tax       78.00"},
      {"\\ \\", {"Fourth"}, "Fou"},
      {"\\\\", {"CA"}, "CA"},
      {"\\\\", {"C"}, "C "},
      {"\\\\", {""}, "  "},
      {"[&]", {"Fringe Benefits"}, "[Fringe Benefits]"},
      {"[&]", {""}, "[]"},
      // A backslash without its partner, or with other text between, is text.
      {"a\\b", {}, "a\\b"},
      {"\\x\\&", {"y"}, "\\x\\y"},
  });
}

// Text after the last field is printed before the next round begins, so a blank at the end of a
// pattern separates the rounds.
TEST(FormatPattern, MoreValuesThanFieldsStartThePatternAgain) {
  check({
      {"\\      \\#####.## ", {"Salary", 500, "Tips", 25.5}, "Salary    500.00 Tips       25.50 "},
      {"\\         \\ $#######.##   ",
       {"1-A", 100, "1-I", 200.5, "1-Q", 0},
       "1-A         $    100.00   1-I         $    200.50   1-Q         $      0.00   "},
      {"######.## ", {1, 2, 3}, "     1.00      2.00      3.00 "},
  });
}

// Text up to the unfilled field is still printed, which leaves the open bracket after the payroll
// date. A pattern without fields comes out whole.
TEST(FormatPattern, TheLineEndsBeforeTheFirstFieldWithoutAValue) {
  check({
      {"\\      \\#####.## ", {"Salary", 500, "Tips"}, "Salary    500.00 Tips    "},
      {"Payroll Date: & (& total)", {"January 15, 1991"}, "Payroll Date: January 15, 1991 ("},
      {"Total: ##.## end", {}, "Total: "},
      {"  heading only  ", {}, "  heading only  "},
  });
}

// The place counts through all rounds: "Bonus" is the second field of the second round, so it is
// value 4. Values for a pattern without fields are refused too, as no number of rounds would use
// them up.
TEST(FormatPattern, AValueOfTheWrongKindIsRefusedWithItsPlace) {
  struct Bad {
    std::string pattern;
    std::vector<PatternValue> values;
    std::string message;
  };
  for (const auto& b : std::vector<Bad>{
           {"\\      \\#####.## ",
            {"Salary", 500, "Tips", "Bonus"},
            "format pattern \"\\      \\#####.## \": value 4 is the text \"Bonus\" for a "
            "number field"},
           {"Date: &", {12}, "format pattern \"Date: &\": value 1 is a number for a text field"},
           {"no fields", {1}, "format pattern \"no fields\" has no field for its values"},
       }) {
    SCOPED_TRACE(b.pattern);
    try {
      format_using(b.pattern, b.values);
      // Reached only when the call returned normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
}

// One parsed pattern is called several times with different arguments, so a call must leave
// nothing behind for the next.
TEST(FormatPattern, ParsedPatternTakesValuesAsArguments) {
  const FormatPattern pay("\\           \\$$######.##  ");
  // The dollar signs belong to the number field and are not counted as a field of their own.
  EXPECT_EQ(pay.field_count(), 2u);
  EXPECT_EQ(pay.text(), "\\           \\$$######.##  ");
  const std::string name = "Overtime Pay";
  // Literals, a single, a std::string and an int are mixed in one call, and four values run the
  // two fields twice.
  EXPECT_EQ(pay("Regular Pay", 500.0f, name, 75),
            "Regular Pay      $500.00  Overtime Pay      $75.00  ");
  // The pattern starts with a field, so without values there is no text to print before it.
  EXPECT_EQ(pay(), "");
  EXPECT_EQ(FormatPattern("Report Date: & ")(std::string_view("01/15/1991")),
            "Report Date: 01/15/1991 ");
}

// The patterns the programs print with, as they stand, each with the line
// its values give.
TEST(FormatPattern, ProgramPatternsRenderTheirLayouts) {
  // Backslashes pair from the left, so where two text fields touch, the second closes one and the
  // third opens the next; "Period End:" fills its 11 positions and the date follows at once. A
  // percent sign after a field, as in ##.##%, is plain text and no sign of overflow.
  check({
      // Pay stub of the compute program.
      {"\\         \\\\                   \\\\             \\ ###.## \\            \\$$##.##",
       {"Period End:", "01/15/1991", "Regular Hours:", 40, "Hourly Rate:", 12.5},
       "Period End:01/15/1991           Regular Hours:   40.00 Hourly Rate:   $12.50"},
      {"\\            \\$$#####.##  ",
       {"Federal Tax", 61.2, "State Tax", 8.75},
       "Federal Tax       $61.20  State Tax          $8.75  "},
      {"Marital Status: &   Withholding Exemptions: ##  State: &  &",
       {"M", 2, "CA", "SDI"},
       "Marital Status: M   Withholding Exemptions:  2  State: CA  SDI"},
      {" ##.##       ##.##", {8.5, 42.75}, "  8.50       42.75"},
      // Check and stub.
      {"&   **$######.##", {"01/15/1991", 123.45}, "01/15/1991   *****$123.45"},
      {"########.## #######.## #####.## ######.## #####.## ####.##",
       {12000, 1500.5, 918, 400.25, 0, 120.6},
       "   12000.00    1500.50   918.00    400.25     0.00  120.60"},
      {"\\       \\###.## ####.## ######.## ",
       {"Reg. Hrs.", 12.5, 40, 500},
       "Reg. Hrs. 12.50   40.00    500.00 "},
      {"\\                \\ ###########.## ",
       {"GROSS PAY", 575},
       "GROSS PAY" + std::string(18, ' ') + "575.00 "},
      // Period reports.
      {"\\                     \\#########,.##",
       {"Salary/Wages", 123456.78},
       "Salary/Wages              123,456.78"},
      {"\\             \\  #####.#", {"Reg. Hrs.", 1234.56}, "Reg. Hrs.         1234.6"},
      {"\\                  \\ $$#########,.##",
       {"FUTA", 56},
       "FUTA                          $56.00"},
      {"Required Payroll Deposit      = $$########,.##",
       {12345.6},
       "Required Payroll Deposit      =     $12,345.60"},
      {"\\                     \\   ########,.##  #####",
       {"Doe, John", 1234.5, 1043},
       "Doe, John" + std::string(21, ' ') + "1,234.50   1043"},
      {"&   &", {"123-45-6789", "CA"}, "123-45-6789   CA"},
      {"\\                 \\   ######,.## ######,.##",
       {"Fed. Tax", 1234.5, 0},
       "Fed. Tax" + std::string(16, ' ') + "1,234.50       0.00"},
      // Annual forms.
      {" Meals:#####.##", {45}, " Meals:   45.00"},
      {"CASDI:#####.##", {0}, "CASDI:    0.00"},
      {"     ###########,.##", {1000, 2500000.5}, "            1,000.00        2,500,000.50"},
      {"Pt IV  1st Q-#######.##         #######.##",
       {7000, 56},
       "Pt IV  1st Q-   7000.00              56.00"},
      {"\\                  \\ \\         \\  ########,.##",
       {"Abbott, Ann", "123-45-6789", 15000},
       "Abbott, Ann          123-45-6789     15,000.00"},
      {"Total Exempt                    ##########,.##",
       {15000},
       "Total Exempt                         15,000.00"},
      // Quarterly returns.
      {" (########.## X ##.##%):", {1234.5, 15.3}, " (    1234.50 X 15.30%):"},
      {"\\        \\:$$#######.##            $$#########.##          $$###########.##",
       {"Fed. Tax", 1000, 2000, 3000},
       "Fed. Tax  :    $1000.00                  $2000.00                  $3000.00"},
      {"Total for the Quarter                                      $$###########.##",
       {6000},
       "Total for the Quarter                                              $6000.00"},
      {" B.  \\ \\ Quarter Wages: \\\\ - #####.##                 Total:",
       {"1st", "CA", 12345.67},
       " B.  1st Quarter Wages: CA - 12345.67                 Total:"},
      {" B.  \\ \\ Quarter Wages: \\\\ - #####.## Other: #####.## Total:",
       {"2nd", "NY", 900, 100},
       " B.  2nd Quarter Wages: NY -   900.00 Other:   100.00 Total:"},
      {" C.  Unemployment Ins. Taxable Wages (UI) to ####.##",
       {7000},
       " C.  Unemployment Ins. Taxable Wages (UI) to 7000.00"},
      {" D.  Disability Ins. Taxable Wages (SDI) to ######.##.",
       {31767},
       " D.  Disability Ins. Taxable Wages (SDI) to  31767.00."},
      {" E.  Employer's UI Contributions ##.##% times C",
       {3.4},
       " E.  Employer's UI Contributions  3.40% times C"},
      {" E1. Employment Training Tax (ETT) #.##% times C",
       {0.1},
       " E1. Employment Training Tax (ETT) 0.10% times C"},
      {" F1. Employer Contrib. (SDI) $##.#### X ####.## hrs",
       {0.0123, 520},
       " F1. Employer Contrib. (SDI) $ 0.0123 X  520.00 hrs"},
      {" F1. Employer Contributions (SDI) ##.####% times D",
       {1.2345},
       " F1. Employer Contributions (SDI)  1.2345% times D"},
      {" G1. State Tax W/H:  \\\\ - #####.##  Other: - #####.##",
       {"CA", 1234.5, 0},
       " G1. State Tax W/H:  CA -  1234.50  Other: -     0.00"},
      {"\\         \\  \\                   \\  #######.##   #######.##   #######.##     ##",
       {"123-45-6789", "Doe, John", 12000, 7000, 5000, 13},
       "123-45-6789  Doe, John                12000.00      7000.00      5000.00     13"},
      {"Totals this page.......            ########.##  ########.##  ########.##",
       {12000, 7000, 5000},
       "Totals this page.......               12000.00      7000.00      5000.00"},
      {"    \\         \\   \\                       \\   #######.##    ##",
       {"123-45-6789", "Doe, John", 12000, 13},
       "    123-45-6789   Doe, John" + std::string(21, ' ') + "12000.00    13"},
      // Summaries and the work record.
      {"     Wages  Overtime     Tips   \\      \\   \\      \\      Total",
       {"Bonus", "Commission"},
       "     Wages  Overtime     Tips   Bonus      Commissi      Total"},
      {"\\       \\ ", {"Union", "Medical Ins.", "Loan"}, "Union     Medical I Loan      "},
      {"    ##########.##", {40, 2.5}, "            40.00             2.50"},
      {"       ####.##                          ####.## ###.##",
       {12.5, 3, 4.25},
       "         12.50                             3.00   4.25"},
      {"\\                          \\  \\          \\      \\\\           ##",
       {"John Q. Public", "123-45-6789", "M", 2},
       "John Q. Public                123-45-6789       M             2"},
      // Personnel lists.
      {"\\                       \\\\        \\     ##      ##   ## &",
       {"Doe, John", "01/15/91", 10, 11, 3, "Anniversary"},
       "Doe, John                01/15/91       10      11    3 Anniversary"},
      {"\\                       \\     &",
       {"Doe, John", "College"},
       "Doe, John                     College"},
      {"\\                             \\  ",
       {"Ann B. Abbott"},
       "Ann B. Abbott                    "},
  });
}

}  // namespace
}  // namespace bt
