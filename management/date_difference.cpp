// The date difference of the dated lists, with the century of each
// two-digit year taken from today.
#include "management/date_difference.h"

#include <string>

#include "btrt/util.h"

namespace bt::btmg {
namespace {

// Numeric value of two characters at at (missing characters count as none).
int pair_value(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return static_cast<int>(btrt::text_value(text.substr(at, 2)));
}

int month_length(int month) {
  if (month == 2) return 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

}  // namespace

Today today_of(std::string_view today_date) {
  const std::string yymmdd = btrt::date_to_yymmdd(today_date);
  if (yymmdd == "000000") return {};
  // A valid date ends in its four-digit year once its padding is gone.
  const std::string date = btrt::trim_right(today_date);
  return {static_cast<int>(btrt::text_value(std::string_view(date).substr(date.size() - 4))),
          pair_value(yymmdd, 2), pair_value(yymmdd, 4)};
}

int full_year(int two_digit_year, int today_year) {
  const int century = today_year - today_year % 100;
  // Not a two-digit year: left in today's century, as a plain subtraction
  // of the two-digit years would have it.
  if (two_digit_year < 0 || two_digit_year > 99) return century + two_digit_year;
  int year = century + two_digit_year;
  if (year > today_year) year -= 100;
  if (year < 1900) year += 100;
  return year;
}

Elapsed date_difference(std::string_view yymmdd, Today today) {
  const int a_year = full_year(pair_value(yymmdd, 0), today.year);
  const int a_month = pair_value(yymmdd, 2);
  const int a_day = pair_value(yymmdd, 4);
  int b_year = today.year;
  int b_month = today.month;
  const int b_day = today.day;

  Elapsed e;
  if (a_day <= b_day) {
    e.days = b_day - a_day;
  } else {
    e.days = b_day + month_length(a_month) - a_day;
    --b_month;
  }
  if (e.days < 0) e.days = 0;

  if (a_month < b_month) {
    e.months = b_month - a_month;
  } else if (a_month > b_month) {
    e.months = b_month - a_month + 12;
    --b_year;
  }

  e.years = b_year - a_year;
  if (e.years < 0) return {};
  return e;
}

}  // namespace bt::btmg
