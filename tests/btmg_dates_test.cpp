// The date difference of the dated lists and the notes and highlighting
// they give, with today in 1991 and in 2026: the two-digit years of the
// records must keep their natural century on either side of 2000.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "management/date_difference.h"
#include "management/dated_entry.h"

namespace bt::btmg {
namespace {

TEST(BtmgDates, TodayFromTheBlocksDate) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  for (auto c : std::vector<Case>{{"01-15-1991", 1991, 1, 15},
                                  {"12-31-2026", 2026, 12, 31},
                                  {"", 1900, 0, 0},
                                  {"02-30-1991", 1900, 0, 0},
                                  {"1/15/91", 1900, 0, 0}}) {
    SCOPED_TRACE(c.text);
    Today t = today_of(c.text);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
  }
}

TEST(BtmgDates, TwoDigitYearsTakeTheCenturyOfTheLast100Years) {
  struct Case {
    int yy, today, year;
  };
  for (auto c : std::vector<Case>{// Today in 1900-1999: always 19YY, even for a later year.
                                  {90, 1991, 1990},
                                  {91, 1991, 1991},
                                  {95, 1991, 1995},
                                  {0, 1991, 1900},
                                  {99, 1900, 1999},
                                  {0, 1900, 1900},
                                  // Past 1999: the latest such year not after today's.
                                  {99, 2000, 1999},
                                  {0, 2000, 2000},
                                  {26, 2026, 2026},
                                  {27, 2026, 1927},
                                  {90, 2026, 1990},
                                  {1, 2100, 2001},
                                  // Not a two-digit year: today's century, as it stands.
                                  {-5, 1991, 1895},
                                  {150, 2026, 2150}}) {
    EXPECT_EQ(full_year(c.yy, c.today), c.year) << c.yy << " in " << c.today;
  }
}

TEST(BtmgDates, DifferenceInYearsMonthsAndDays) {
  struct Case {
    const char* date;
    const char* today;
    Elapsed want;
  };
  for (auto c :
       std::vector<Case>{// February counts 28 days; January's borrow crosses into the year before.
                         {"900220", "01-15-1991", {0, 10, 23}},
                         {"730116", "01-15-1991", {17, 11, 30}},
                         {"900215", "03-01-1991", {1, 0, 14}},
                         {"880215", "03-01-1991", {3, 0, 14}},  // 1988's leap day is not counted
                         // A day borrowed from a 30-day month and from a 31-day one.
                         {"900420", "05-10-1991", {1, 0, 20}},
                         {"900320", "04-10-1991", {1, 0, 21}},
                         // Days that would go below 0 are 0.
                         {"900231", "03-01-1991", {1, 0, 0}},
                         // Today itself and any later date: zeros.
                         {"910115", "01-15-1991", {0, 0, 0}},
                         {"910116", "01-15-1991", {0, 0, 0}},
                         {"950101", "01-15-1991", {0, 0, 0}},
                         // The same cases 35 years on.
                         {"250220", "01-15-2026", {0, 10, 23}},
                         {"080116", "01-15-2026", {17, 11, 30}},
                         {"250215", "03-01-2026", {1, 0, 14}},
                         {"250420", "05-10-2026", {1, 0, 20}},
                         {"260116", "01-15-2026", {0, 0, 0}},
                         {"261231", "01-15-2026", {0, 0, 0}},
                         // Across 2000: dates of the last century keep it.
                         {"900220", "01-15-2026", {35, 10, 23}},
                         {"300116", "01-15-2026", {95, 11, 30}},
                         {"991231", "01-15-2000", {0, 0, 15}},
                         {"000115", "01-15-2000", {0, 0, 0}},
                         // Blank pairs count as 0; no today date counts as 000000.
                         {"  0101", "01-15-1991", {91, 0, 14}},
                         {"900220", "", {0, 0, 0}}}) {
    SCOPED_TRACE(std::string(c.date) + " on " + c.today);
    Elapsed e = date_difference(c.date, today_of(c.today));
    EXPECT_EQ(e.years, c.want.years);
    EXPECT_EQ(e.months, c.want.months);
    EXPECT_EQ(e.days, c.want.days);
  }
}

TEST(BtmgDates, NotesAndHighlightingOfTheDatedLists) {
  using H = Highlight;
  const char* none = " ";
  struct Case {
    DatedList list;
    const char* date;
    const char* today;
    const char* note;
    H highlight;
    bool figures;
  };
  const auto B = DatedList::birthday, R = DatedList::raise, D = DatedList::hire_date;
  const char* y91 = "01-15-1991";
  const char* y26 = "01-15-2026";
  for (auto c : std::vector<Case>{
           {B, "730116", y91, "Birthday within 30 days", H::bright, true},
           {B, "600601", y91, none, H::none, true},
           {B, "900220", y91, "WARNING: Age under 16", H::bright, true},
           {B, "750116", y91, "WARNING: Age under 16", H::bright, true},   // replaces the 30 days
           {B, "950101", y91, "WARNING: Age under 16", H::bright, false},  // a later date
           {B, "      ", y91, "No date entered", H::none, false},
           {B, "000000", y91, "No date entered", H::none, false},
           {B, "250301", y91, "Possible retirement age", H::bright, true},
           {B, "260116", y91, "Birthday within 30 days", H::bright, true},  // 64 and 11 months
           {B, "080116", y26, "Birthday within 30 days", H::bright, true},
           {B, "100601", y26, "WARNING: Age under 16", H::bright, true},
           {B, "260301", y26, "WARNING: Age under 16", H::bright, false},
           {B, "      ", y26, "No date entered", H::none, false},
           {B, "600301", y26, "Possible retirement age", H::bright, true},
           {B, "610116", y26, "Birthday within 30 days", H::bright, true},
           {D, "860116", y91, "Anniversary this month", H::bright_on_background, true},
           {D, "810116", y91, "10 year Anniversary!!", H::bright_on_background, true},
           {D, "710116", y91, "20 year Anniversary!!", H::bright_on_background, true},
           {D, "610116", y91, "30 year Anniversary!!", H::bright_on_background, true},
           {D, "810115", y91, none, H::none, true},
           {D, "910115", y91, none, H::none, false},  // hired today
           {D, "      ", y91, "No date entered", H::none, false},
           {D, "160116", y26, "10 year Anniversary!!", H::bright_on_background, true},
           {D, "060116", y26, "20 year Anniversary!!", H::bright_on_background, true},
           {D, "960116", y26, "30 year Anniversary!!", H::bright_on_background, true},
           {D, "210116", y26, "Anniversary this month", H::bright_on_background, true},
           {R, "900116", y91, "Anniversary this month", H::bright, true},
           {R, "900301", y91, "Anniversary - 2 months", H::bright, true},
           {R, "900601", y91, none, H::none, true},
           {R, "000000", y91, "No date entered", H::none, false},
           {R, "250116", y26, "Anniversary this month", H::bright, true},
           {R, "991201", y26, none, H::none, true},
           {R, "250301", y26, "Anniversary - 2 months", H::bright, true}}) {
    SCOPED_TRACE(std::string(c.date) + " on " + c.today);
    DatedEntry e = dated_entry(c.list, c.date, today_of(c.today));
    EXPECT_EQ(e.note, c.note);
    EXPECT_EQ(e.highlight, c.highlight);
    EXPECT_EQ(e.figures(), c.figures);
  }
  // The date as shown, and none when it is not entered.
  EXPECT_EQ(dated_entry(B, "730116", today_of(y91)).date_text, "01/16/73");
  EXPECT_EQ(dated_entry(B, "950101", today_of(y91)).date_text, "01/01/95");
  EXPECT_EQ(dated_entry(B, "      ", today_of(y91)).date_text, "");
}

}  // namespace
}  // namespace bt::btmg
