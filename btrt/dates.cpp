// Date routines: the 10-character payroll dates ("MM-DD-YYYY"), the six-digit
// personnel dates (YYMMDD) and their display forms.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "btrt/util.h"

namespace btrt {
namespace {

// Turns date texts into year, month and day, and back into the forms that screens and lists show.
// Payroll and personnel dates have separate readers; both strip padding, check the shape and then
// refuse days that are not on the calendar. Where a reader answers nothing, its caller falls back
// to blanks, zeros or the text as it stands. Typed input goes through normalise_date, which takes
// looser forms and yields the strict form the payroll reader needs. No state is kept between
// calls.
struct Ymd {
  int year;
  int month;
  int day;
};

// NUL bytes count as padding beside blanks, so a field of zero bytes trims to nothing and then
// fails the shape checks.
bool is_pad(char c) {
  return c == ' ' || c == '\0';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_pad(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_pad(s.back())) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
  // An empty part is not a number; this is what turns away a typed "-05-94", whose month is empty.
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// The caller must have checked the digits; at most four are passed, so the sum stays far inside an
// int.
int number_of(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool real_day(const Ymd& d) {
  static constexpr std::array<int, 12> month_days = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
  if (d.year < 1900 || d.year > 2099) return false;
  if (d.month < 1 || d.month > 12) return false;
  // The month was checked above, so the index is in range. February 2000 gets 28 + 1 = 29 days,
  // while 1900, not divisible by 400, keeps 28.
  int last = month_days[d.month - 1] + (d.month == 2 && leap_year(d.year) ? 1 : 0);
  return d.day >= 1 && d.day <= last;
}

// The shape "MM-DD-YYYY" alone, whether or not the day exists.
bool payroll_shape(std::string_view s) {
  return s.size() == 10 && all_digits(s.substr(0, 2)) && s[2] == '-' &&
         all_digits(s.substr(3, 2)) && s[5] == '-' && all_digits(s.substr(6, 4));
}

std::optional<Ymd> payroll_date(std::string_view text) {
  std::string_view s = trim(text);
  if (!payroll_shape(s)) return std::nullopt;
  Ymd d{number_of(s.substr(6, 4)), number_of(s.substr(0, 2)), number_of(s.substr(3, 2))};
  if (!real_day(d)) return std::nullopt;
  return d;
}

std::optional<Ymd> personnel_date(std::string_view text) {
  std::string_view s = trim(text);
  if (s.size() != 6 || !all_digits(s)) return std::nullopt;
  Ymd d{1900 + number_of(s.substr(0, 2)), number_of(s.substr(2, 2)), number_of(s.substr(4, 2))};
  if (!real_day(d)) return std::nullopt;
  return d;
}

std::string two_digits(int n) {
  char buf[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), '\0'};
  return buf;
}

// A typed year: two digits are this century's, four digits as they stand.
std::optional<int> typed_year(std::string_view s) {
  if (!all_digits(s)) return std::nullopt;
  if (s.size() == 2) return 1900 + number_of(s);
  if (s.size() == 4) return number_of(s);
  return std::nullopt;
}

}  // namespace

std::string date_text(std::string_view date) {
  std::string_view s = trim(date);
  std::string out(s);
  // Only the shape matters here: a record's date is shown as it is stored.
  if (payroll_shape(s)) out[2] = out[5] = '/';
  return out;
}

// Six zeros stand for no date: read back by personnel_date they give month 0, which is refused, so
// the display form is blank.
std::string date_to_yymmdd(std::string_view date) {
  auto d = payroll_date(date);
  if (!d) return "000000";
  return two_digits(d->year % 100) + two_digits(d->month) + two_digits(d->day);
}

std::string yymmdd_date_text(std::string_view yymmdd) {
  auto d = personnel_date(yymmdd);
  // Eight blanks keep the columns of a list in line when no date is entered.
  if (!d) return std::string(8, ' ');
  return two_digits(d->month) + "/" + two_digits(d->day) + "/" + two_digits(d->year % 100);
}

std::string long_date_text(std::string_view date) {
  static constexpr std::array<const char*, 12> month_names = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  auto d = payroll_date(date);
  if (!d) return std::string(trim(date));
  return std::string(month_names[d->month - 1]) + " " + std::to_string(d->day) + ", " +
         std::to_string(d->year);
}

std::string normalise_date(std::string_view typed) {
  std::string_view s = trim(typed);
  std::string_view month, day, year;
  std::size_t first = s.find_first_of("-/");
  if (first == std::string_view::npos) {
    // Digits alone: MMDDYY or MMDDYYYY.
    if (s.size() != 6 && s.size() != 8) return "";
    month = s.substr(0, 2);
    day = s.substr(2, 2);
    // "010594" splits into 01, 05 and 94 and comes out as "01-05-1994"; with eight digits the year
    // part has four.
    year = s.substr(4);
  } else {
    // "1/5/94" has separators at 1 and 3, giving 1, 5 and 94. A third separator would stay in the
    // year part and fail its digit test.
    std::size_t second = s.find_first_of("-/", first + 1);
    if (second == std::string_view::npos) return "";
    month = s.substr(0, first);
    day = s.substr(first + 1, second - first - 1);
    year = s.substr(second + 1);
    if (month.size() > 2 || day.size() > 2) return "";
  }
  if (!all_digits(month) || !all_digits(day)) return "";
  auto y = typed_year(year);
  if (!y) return "";
  Ymd d{*y, number_of(month), number_of(day)};
  if (!real_day(d)) return "";
  return two_digits(d.month) + "-" + two_digits(d.day) + "-" + std::to_string(d.year);
}

bool valid_date(std::string_view date) {
  return payroll_date(date).has_value();
}

}  // namespace btrt
