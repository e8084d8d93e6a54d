// The utility routines: date forms, names and texts, money rounding, number
// texts and the file search and delete services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/file.h"
#include "btrt/util.h"

namespace btrt {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// One row of a table test. Both fields are std::string, so a row written with the s suffix keeps
// its zero bytes: "\0\0\0\0\0\0"s is six bytes long, where the plain literal would arrive as an
// empty text.
struct TextCase {
  std::string in;
  std::string want;
};

// Runs a table through one text function. Fn is a template parameter, so whatever can be called
// with a std::string and compared with one will do.
template <typename Fn>
void check_texts(Fn fn, const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    // The trace lives for one pass of the loop, so a failure names its own input. EXPECT rather
    // than ASSERT lets the rows after a failing one still run.
    SCOPED_TRACE("input \"" + c.in + "\"");
    EXPECT_EQ(fn(c.in), c.want);
  }
}

// ---- dates

TEST(Dates, DateTextTurnsDashesIntoSlashes) {
  // Just the shape of the text counts here, not the calendar: month 13 gets its slashes too. Outer
  // blanks go, and a text of another shape, such as "1-15-1991" with its one-digit month, comes
  // back as it is.
  check_texts(date_text, {
                             {"01-15-1991", "01/15/1991"},
                             {" 12-31-1991  ", "12/31/1991"},
                             {"13-15-1991", "13/15/1991"},  // a deleted record still shows its date
                             {"1-15-1991", "1-15-1991"},
                             {"01/15/1991", "01/15/1991"},
                             {"Jan 15", "Jan 15"},
                             {"          ", ""},
                             {"", ""},
                         });
}

// The answer has six digits in every row. The century is dropped, so 12-31-2000 gives 001231, and
// "000000" stands for a text that is no MM-DD-YYYY date or no day of the calendar.
TEST(Dates, DateToYymmdd) {
  check_texts(date_to_yymmdd, {
                                  {"01-15-1991", "910115"},
                                  {"12-31-2000", "001231"},
                                  {"02-29-1992", "920229"},
                                  {"02-29-1991", "000000"},
                                  {"13-01-1991", "000000"},
                                  {"13-13-91", "000000"},
                                  {"01/15/1991", "000000"},
                                  {"          ", "000000"},
                                  {"", "000000"},
                              });
}

TEST(Dates, YymmddDateText) {
  // Eight blanks are as long as "01/15/91", so a refused date takes the same room as a good one.
  // The text "000000", which date_to_yymmdd gives for no date, ends up here as well.
  const std::string blank(8, ' ');
  check_texts(yymmdd_date_text, {
                                    {"910115", "01/15/91"},
                                    {"920229", "02/29/92"},
                                    {"001231", "12/31/00"},
                                    {"910229", blank},
                                    {"911301", blank},
                                    {"910100", blank},
                                    {"000000", blank},
                                    {"      ", blank},
                                    {"", blank},
                                    {"91011", blank},
                                    {"9101AB", blank},
                                    {"\0\0\0\0\0\0"s, blank},
                                });
}

// A text that is no date is handed back instead of being replaced by blanks or zeros, though
// without its trailing blanks: "02-30-1991 " loses its last character.
TEST(Dates, LongDateText) {
  check_texts(long_date_text, {
                                  {"01-15-1991", "January 15, 1991"},
                                  {"12-01-1991", "December 1, 1991"},
                                  {"02-29-1992", "February 29, 1992"},
                                  {"09-30-1991", "September 30, 1991"},
                                  {"13-13-91", "13-13-91"},
                                  {"02-30-1991 ", "02-30-1991"},
                                  {"", ""},
                              });
}

// Accepted are parts split by slashes or dashes, and bare runs of six or eight digits read as
// month, day, year. A two-digit year means 19xx, so 91 becomes 1991; the last two rows are near
// the ends of the accepted years, 1900 to 2099.
TEST(Dates, NormaliseDateAcceptsTheTypedForms) {
  check_texts(normalise_date, {
                                  {"1/5/91", "01-05-1991"},
                                  {"1-5-1991", "01-05-1991"},
                                  {"01-05-1991", "01-05-1991"},
                                  {"010591", "01-05-1991"},
                                  {"01051991", "01-05-1991"},
                                  {"  1/5/91  ", "01-05-1991"},
                                  {"12/31/2099", "12-31-2099"},
                                  {"01-01-1900", "01-01-1900"},
                              });
}

// Refusal is the empty text. The first two rows are leap days that must pass; the others break a
// rule on the calendar, the year range, the number of parts or the digits in a part. A blank
// inside, as in "1 /5/91", is refused although outer blanks are allowed.
TEST(Dates, NormaliseDateRefusesWhatIsNoCalendarDay) {
  check_texts(normalise_date, {
                                  {"02/29/1992", "02-29-1992"},
                                  {"02-29-2000", "02-29-2000"},  // divisible by 400
                                  {"02/29/1991", ""},
                                  {"2/29/00", ""},  // 1900 was no leap year
                                  {"13-01-1991", ""},
                                  {"13-13-91", ""},
                                  {"00-10-1991", ""},
                                  {"01-00-1991", ""},
                                  {"04-31-1991", ""},
                                  {"01-01-2100", ""},
                                  {"12-31-1899", ""},
                                  {"", ""},
                                  {"        ", ""},
                                  {"1/5", ""},
                                  {"1/5/991", ""},
                                  {"123/5/91", ""},
                                  {"1/5/91/2", ""},
                                  {"0105911", ""},
                                  {"ab/cd/91", ""},
                                  {"1 /5/91", ""},
                                  {"-1/5/91", ""},
                              });
}

// Stricter than normalise_date: the text must already be in the stored form. "1-5-1991" and
// "010591" can be normalised, yet they are not valid as they stand.
TEST(Dates, ValidDate) {
  struct Case {
    std::string date;
    bool valid;
  };
  for (const auto& c : std::vector<Case>{{"02-29-1992", true},
                                         {"12-31-1991", true},
                                         {"02-29-1991", false},
                                         {"13-01-1991", false},
                                         {"1-5-1991", false},
                                         {"01/15/1991", false},
                                         {"010591", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(valid_date(c.date), c.valid);
  }
}

// ---- names and texts

TEST(Texts, FullName) {
  // The names are views so that sv literals can carry zero bytes, which count as padding like
  // blanks. A view into a literal stays valid for the whole run. The initial gets one period, even
  // when typed as "Q.", and is dropped when there is no first name: "", "Q", "Public" gives
  // "Public".
  struct Case {
    std::string_view first, initial, last;
    std::string want;
  };
  for (const auto& c : std::vector<Case>{
           {"John", "Q", "Public", "John Q. Public"},
           {"John", " ", "Public", "John Public"},
           {"John", "", "Public", "John Public"},
           {"John      ", "Q ", "Public    ", "John Q. Public"},
           {"John\0\0"sv, "Q\0"sv, "Public\0 \0"sv, "John Q. Public"},
           {"John", "Q.", "Public", "John Q. Public"},
           {"", "Q", "Public", "Public"},
           {"   ", " ", "Public  ", "Public"},
           {"John", "Q", "  ", "John Q."},
           {"   ", " ", "   ", ""},
       }) {
    SCOPED_TRACE(std::string(c.want));
    EXPECT_EQ(full_name(c.first, c.initial, c.last), c.want);
  }
}

// Blanks are put in front only, half of what the width leaves over, rounded down: (80 - 3) / 2 =
// 38 and (130 - 5) / 2 = 62. Trailing blanks do not count towards the length, and a text wider
// than the line comes back uncut.
TEST(Texts, CentreText) {
  struct Case {
    std::string text;
    int width;
    std::string want;
  };
  for (const auto& c : std::vector<Case>{
           {"ABC", 80, std::string(38, ' ') + "ABC"},    // odd length: the spare blank is dropped
           {"ABCD", 80, std::string(38, ' ') + "ABCD"},  // even length
           {"ABCDE", 130, std::string(62, ' ') + "ABCDE"},
           {"ABC     ", 80, std::string(38, ' ') + "ABC"},
           {"", 80, std::string(40, ' ')},
           {std::string(80, 'X'), 80, std::string(80, 'X')},
           {std::string(81, 'X'), 80, std::string(81, 'X')},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(centre_text(c.text, c.width), c.want);
  }
}

// Zero bytes at the end are trimmed like blanks, while those inside are kept: "a\0b\0 " has length
// 3. Leading blanks count, so " a b " has length 4.
TEST(Texts, TrimmedLengthAndTrimRight) {
  struct Case {
    std::string text;
    int length;
  };
  for (const auto& c : std::vector<Case>{
           {"abc  ", 3}, {"abc\0\0"s, 3}, {"a\0b\0 "s, 3}, {" a b ", 4}, {"   ", 0}, {"", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trimmed_length(c.text), c.length);
    // The wanted text is cut from the input with the wanted length, which holds both functions to
    // the same end of the text.
    EXPECT_EQ(trim_right(c.text), c.text.substr(0, static_cast<std::size_t>(c.length)));
  }
}

// The answer is the 1-based place of the first match at or after start, or 0 for none. The start
// itself is included: from 2, the comma at 2 is found. A start of 0 works like 1, and one past the
// end finds nothing.
TEST(Texts, Cut) {
  struct Case {
    std::string text;
    int start;
    // Unsigned, so that 0xC9 is the same byte as in the text; where plain char is signed, the text
    // holds it as a negative number and a careless comparison would miss it.
    unsigned char ch;
    int want;
  };
  for (const auto& c : std::vector<Case>{{"A,B,C", 1, ',', 2},
                                         {"A,B,C", 2, ',', 2},
                                         {"A,B,C", 3, ',', 4},
                                         {"A,B,C", 5, ',', 0},
                                         {"A,B,C", 99, ',', 0},
                                         {"A,B,C", 0, ',', 2},
                                         {"ABC", 1, ',', 0},
                                         {"", 1, 'x', 0},
                                         {"x\xC9y", 1, 0xC9, 2},
                                         {"ab\0c"s, 1, 0, 3}}) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.start));
    EXPECT_EQ(cut(c.text, c.start, c.ch), c.want);
  }
}

TEST(Texts, UpperCaseTouchesOnlyAsciiLetters) {
  // The byte \x82 is outside ASCII and must come through unchanged.
  check_texts(upper_case, {
                              {"abc Xyz 123-z", "ABC XYZ 123-Z"},
                              {"caf\x82", "CAF\x82"},
                              {"", ""},
                          });
}

// The number must match exactly. There is no nearest choice: 360 is not taken for 365 but falls
// back to "Weekly", as zero and negative numbers do.
TEST(Texts, PayFrequencyText) {
  struct Case {
    int periods;
    std::string want;
  };
  for (const auto& c : std::vector<Case>{{52, "Weekly"},
                                         {26, "Bi-Weekly"},
                                         {24, "Semi-Monthly"},
                                         {12, "Monthly"},
                                         {4, "Quarterly"},
                                         {2, "Semi-Annually"},
                                         {1, "Annually"},
                                         {365, "Daily"},
                                         {360, "Weekly"},
                                         {0, "Weekly"},
                                         {-26, "Weekly"}}) {
    SCOPED_TRACE(c.periods);
    EXPECT_EQ(pay_frequency_text(c.periods), c.want);
  }
}

// "ER" is the answer for a code not in the list. Blanks around the code and a zero byte after it
// are dropped before the look-up, but a blank inside is not: "C A" is refused. DC, PR, VI and GU
// are accepted besides the states, AS is not.
TEST(Texts, StateCodeCheck) {
  check_texts(state_code_check, {
                                    {"ca", "CA"},
                                    {" ny ", "NY"},
                                    {"Wy", "WY"},
                                    {"AK", "AK"},
                                    {"DC", "DC"},
                                    {"pr", "PR"},
                                    {"VI", "VI"},
                                    {"GU", "GU"},
                                    {"MA\0"s, "MA"},
                                    {"AS", "ER"},
                                    {"XX", "ER"},
                                    {"C", "ER"},
                                    {"CAL", "ER"},
                                    {"C A", "ER"},
                                    {"", "ER"},
                                    {"  ", "ER"},
                                });
}

// ---- money

struct AmountCase {
  // A single literal such as 2.675f widens to double without change, so it arrives as about
  // 2.67499995 and not as the double 2.675. That is how the rows feed singles to a function that
  // takes doubles.
  double amount;
  double want;
  const char* label;
};

// Shared by round_cents and round_dollars, which have the same signature.
void check_rounding(double (*fn)(double), const std::vector<AmountCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    double got = fn(c.amount);
    // An exact comparison: the result must be the very double that the wanted literal gives, not
    // merely one close to it.
    EXPECT_EQ(got, c.want);
    // -0.0 == 0.0 is true, so the comparison above cannot see a negative zero; the sign bit has to
    // be asked for. Inputs such as -0.004 could produce one.
    EXPECT_FALSE(std::signbit(got) && got == 0) << "negative zero";
  }
}

TEST(Money, RoundCentsTakesTheValueAsItPrints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go away from zero, and no fixed leeway around the half explains all rows. 12.344999 is
  // 0.0001 cents under the half and must go down, while 1234.565f is held as about 1234.56494,
  // some 0.006 cents under, and must go up because its shortest text is 1234.565. Values that are
  // not finite give 0.
  check_rounding(round_cents,
                 {
                     {2.675f, 2.68, "2.675 single"},
                     {-2.675f, -2.68, "-2.675 single"},
                     {2.665, 2.67, "2.665 double"},
                     {1.005, 1.01, "1.005 double"},
                     {-1.005, -1.01, "-1.005 double"},
                     {0.125, 0.13, "0.125"},
                     {-0.005, -0.01, "-0.005"},
                     {12.344999, 12.34, "just under the half"},
                     {40.0 * static_cast<double>(12.345f), 493.80, "hours times single rate"},
                     {40.0f * 12.345f, 493.80, "single product"},
                     {double{1.125f} + double{1.55f}, 2.68, "double sum of singles"},
                     {double{26.702f} + double{33.663f}, 60.37, "sum that is itself a single"},
                     {0.095f, 0.10, "small single half"},
                     {1234.565f, 1234.57, "single half past the tolerance"},
                     {1e6 + 0.004, 1000000.00, "million and a fraction"},
                     {1234567.125, 1234567.13, "large half"},
                     {0.29, 0.29, "already whole cents"},
                     {19.99f, 19.99, "single whole cents"},
                     {0.0, 0.0, "zero"},
                     {-0.004, 0.0, "small negative"},
                     {-0.0, 0.0, "negative zero"},
                     {1e20, 1e20, "beyond cents"},
                     {nan, 0.0, "NaN"},
                     {inf, 0.0, "infinity"},
                     {-inf, 0.0, "minus infinity"},
                 });
}

// A single is the amount its shortest text says: rounded to cents, that
// text gives the cents, here worked out from the text's digits.
TEST(Money, RoundCentsOfSinglesIsTheRoundingOfTheirText) {
  // The fixed seed makes a failure repeat with the same standard library; the amounts a
  // distribution draws may differ between libraries.
  std::mt19937 rng(1991);
  // Singles from 8192 to 16384 are 1/1024 apart, about 0.00098. Above 16384 the step doubles, so
  // the limit must stay below that.
  std::uniform_real_distribution<float> amounts(0.0f, 16000.0f);  // a step under a tenth of a cent
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    float f = amounts(rng);
    // A quarter of the draws is moved to whole cents and another to tenths of a cent; the other
    // half stays as drawn.
    if (i % 4 == 1) f = static_cast<float>(std::round(f * 100) / 100.0);  // whole cents
    if (i % 4 == 2) f = static_cast<float>(std::round(f * 1000) / 1000.0);  // and tenths
    char text[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same single. It
    // adds no zero byte, so the string must end at res.ptr.
    auto res = std::to_chars(text, text + sizeof text, f, std::chars_format::fixed);
    const std::string t(text, res.ptr);
    const auto point = t.find('.');
    const std::string fraction = point == std::string::npos ? "" : t.substr(point + 1);
    // A whole number is written without a point. Then point is npos, and substr takes the whole
    // text as the dollars.
    long long cents = std::stoll(t.substr(0, point)) * 100;
    // Missing digits count as zero: "12.5" gives 1200 + 50 + 0 = 1250 cents.
    cents += fraction.size() > 0 ? (fraction[0] - '0') * 10 : 0;
    cents += fraction.size() > 1 ? fraction[1] - '0' : 0;
    // What follows the second decimal is a fraction of a cent: "12.3456" gives 1234 cents and a
    // rest of 0.56.
    const double rest = fraction.size() > 2 ? std::stod("0." + fraction.substr(2)) : 0;
    // Close to the half the rounding leans up on purpose (sums of singles),
    // and a large single's text can sit on the other side of the half than
    // its value: both are left to the cases above.
    const double units = static_cast<double>(f) * 100;
    // The same fraction taken from the value instead of the text. The product is exact, as a
    // single's 24 bits times 100 fit in a double.
    const double frac = units - std::floor(units);
    // Both fractions are in cents, so the margin is 0.002 cents on either side of the half. The
    // last condition drops amounts whose text and value disagree about the direction.
    if (std::fabs(rest - 0.5) <= 2e-3 || std::fabs(frac - 0.5) <= 2e-3 ||
        (rest > 0.5) != (frac > 0.5))
      continue;
    // Exact halves were skipped above, so a strict comparison is enough.
    if (rest > 0.5) ++cents;
    SCOPED_TRACE(t);
    // ASSERT ends the test at the first wrong amount; with 200000 draws, one fault could otherwise
    // report thousands of times.
    ASSERT_EQ(round_cents(f), static_cast<double>(cents) / 100);
    // Rounding must mirror for negative amounts. This comparison does not tell -0.0 from 0.0;
    // check_rounding covers the sign of zero.
    ASSERT_EQ(round_cents(-f), cents == 0 ? 0.0 : -static_cast<double>(cents) / 100);
    ++checked;
  }
  // Skipped draws would let the loop pass without checking much, so at least three quarters of
  // them must have reached the comparisons.
  EXPECT_GT(checked, 150000);
}

// Same rules at the dollar: halves go away from zero and -0.4 gives a plain zero. The single next
// below 2.5 counts as the half and gives 3, while 2.49 stays at 2.
TEST(Money, RoundDollars) {
  check_rounding(round_dollars, {
                                    {2.5, 3.0, "2.5"},
                                    {-2.5, -3.0, "-2.5"},
                                    {2.49, 2.0, "2.49"},
                                    {0.5, 1.0, "0.5"},
                                    {-0.4, 0.0, "-0.4"},
                                    {2.4999998f, 3.0, "single just under the half"},
                                    {1e6 + 0.5, 1000001.0, "million and a half"},
                                    {1234.56f, 1235.0, "single"},
                                    {std::numeric_limits<double>::quiet_NaN(), 0.0, "NaN"},
                                });
}

// ---- number texts

TEST(NumberTexts, ValueDisplayAndNumberText) {
  // The two texts differ in the place for the sign: number_text puts a blank before a number that
  // is not negative, and value_display_text leaves it out. With a minus they are the same.
  struct Case {
    double value;
    std::string display;
    std::string number;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c : std::vector<Case>{
           {40, "40", " 40"},
           {12.5, "12.5", " 12.5"},
           {53, "53", " 53"},
           {1003, "1003", " 1003"},
           {-2, "-2", "-2"},
           {0.3, "0.3", " 0.3"},  // shown as the single it is stored as
           {2.675f, "2.675", " 2.675"},
           {-0.25, "-0.25", "-0.25"},
           {0, "0", " 0"},
           {-0.0, "0", " 0"},
           {1e7, "10000000", " 10000000"},
           {16777217, "16777216", " 16777216"},  // the nearest single, all digits, no exponent
           {nan, "0", " 0"},
           {std::numeric_limits<double>::infinity(), "0", " 0"},
           {-1e39, "0", " 0"},  // too large for a single
       }) {
    SCOPED_TRACE(c.display);
    // Both functions go through single precision, so a value that is no finite single, such as
    // -1e39, shows as zero.
    EXPECT_EQ(value_display_text(c.value), c.display);
    EXPECT_EQ(number_text(c.value), c.number);
  }
}

// Blanks are skipped wherever they stand, even between digits, and reading stops at the first
// character that cannot continue the number. "1.2.3" stops at the second point, "1e3" at the
// letter since exponents are not read, and "1\0 9" at the zero byte, giving 1 and not 19.
TEST(NumberTexts, TextValueReadsTheClassicWay) {
  struct Case {
    std::string text;
    double want;
  };
  for (const auto& c : std::vector<Case>{{"12.5", 12.5},
                                         {"  -3", -3},
                                         {"+4", 4},
                                         {"1 2", 12},
                                         {" 1 2 . 5 ", 12.5},
                                         {"- 5", -5},
                                         {".5", 0.5},
                                         {"00012", 12},
                                         {"1.2.3", 1.2},
                                         {"12abc", 12},
                                         {"1e3", 1},
                                         {"1\0 9"s, 1},
                                         {"07", 7},
                                         {"abc", 0},
                                         {"$5", 0},
                                         {".", 0},
                                         {"-", 0},
                                         {"", 0},
                                         {"   ", 0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_value(c.text), c.want);
  }
  // The table's comparison would accept a negative zero, so its sign is checked apart.
  EXPECT_FALSE(std::signbit(text_value("-0")));
  // Too many digits for a double overflow to infinity instead of giving 0, and the tiny fraction
  // on the next line underflows to zero.
  EXPECT_EQ(text_value(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(text_value("0." + std::string(400, '0') + "1"), 0.0);
}

// ---- file services

class FileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("bt_util_test_" + std::to_string(::getpid()));
    // Clears what an earlier run that did not reach TearDown may have left under the same process
    // id.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "folder");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // test body starts.
    std::ofstream(dir_ / "PAYROLL.DAT") << "x";
  }
  void TearDown() override {
    // The hook outlives the test that sets it. Clearing it here keeps later tests from failing
    // with it when a test ends before its own reset.
    set_fault_hook(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// 0 means found and 1 not found. Trailing blanks are no part of the name, and a folder counts as
// not found although the path exists.
TEST_F(FileServices, SearchFindsOnlyRegularFiles) {
  EXPECT_EQ(file_search(path("PAYROLL.DAT")), 0);
  EXPECT_EQ(file_search(path("PAYROLL.DAT") + '\0'), 0);  // the name ends at the zero byte
  EXPECT_EQ(file_search(path("PAYROLL.DAT") + "   "), 0);
  EXPECT_EQ(file_search(path("MISSING.DAT")), 1);
  EXPECT_EQ(file_search(path("folder")), 1);
  EXPECT_EQ(file_search(""), 1);
}

TEST_F(FileServices, SearchIsRelativeToTheCurrentDirectory) {
  // The current directory belongs to the whole process, so it must be put back. Both answers are
  // stored first and checked after the return, and TearDown then removes a folder that is no
  // longer the current one.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  int found = file_search("PAYROLL.DAT");
  int missing = file_search("MISSING.DAT");
  std::filesystem::current_path(before);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(missing, 1);
}

TEST_F(FileServices, DeleteAnswersWhetherItWorked) {
  EXPECT_EQ(file_delete(path("PAYROLL.DAT") + '\0'), 0);
  EXPECT_FALSE(std::filesystem::exists(path("PAYROLL.DAT")));
  // The file is already gone, so a second delete reports failure.
  EXPECT_EQ(file_delete(path("PAYROLL.DAT")), 1);
  // The folder is empty, and the standard remove would delete it; file_delete must refuse, and the
  // next line checks that it is still there.
  EXPECT_EQ(file_delete(path("folder")), 1);
  EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
  EXPECT_EQ(file_delete(""), 1);
}

TEST_F(FileServices, DeleteRefusedKeepsTheFile) {
  // The hook answers with the error number an operation is to fail with, or 0 to let it go ahead.
  // Just the remove is refused here, and file_delete must turn that into 1.
  set_fault_hook([](FileOp op, const std::string&) { return op == FileOp::remove ? EACCES : 0; });
  EXPECT_EQ(file_delete(path("PAYROLL.DAT")), 1);
  set_fault_hook(nullptr);
  EXPECT_TRUE(std::filesystem::exists(path("PAYROLL.DAT")));
}

}  // namespace
}  // namespace btrt
