// How long ago a personnel date was, in the whole years, months and days the
// dated lists print. Months are counted as 28, 30 or 31 days after the month
// of the earlier date (leap years are not counted), and a date after today
// gives all zeros.
//
// The records keep two-digit years. Each one is read as the latest year with
// those two digits that is not after today's year, and never one before 1900
// (the oldest year the records' two digits ever meant), so that a date up to
// 100 years back keeps its natural century also once today is past 1999;
// with today in 1900-1999 every year is simply 19YY.
#pragma once

#include <string_view>

namespace bt::btmg {

struct Elapsed {
  int years = 0;
  int months = 0;
  int days = 0;
  bool zero() const { return years == 0 && months == 0 && days == 0; }
  bool operator==(const Elapsed&) const = default;
};

// A date with its full year, as the difference takes it.
struct Today {
  int year = 1900;
  int month = 0;
  int day = 0;
};

// Today's date from its "MM-DD-YYYY" text; a text that is not a date counts
// as the date 000000 of 1900, before which nothing lies.
Today today_of(std::string_view today_date);

// The full year of a two-digit year, seen from today's year.
int full_year(int two_digit_year, int today_year);

// From a YYMMDD text to today. Each pair of characters is taken for its
// numeric value, so a blank or garbled pair counts as 0.
Elapsed date_difference(std::string_view yymmdd, Today today);

}  // namespace bt::btmg
