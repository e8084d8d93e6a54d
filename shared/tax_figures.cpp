/*
 * Works out rates, rounded cents, deposit periods and date parts for the tax figures. The results
 * depend on the arguments alone; the one thing kept between calls is the rounding cache, which
 * each thread has for itself, so it needs no lock.
 */
#include "shared/tax_figures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

#include "btrt/util.h"
#include "shared/period_pass.h"

namespace bt::tax {

double decimal_rate(float rate) {
  char text[48];
  const auto end = std::to_chars(text, text + sizeof text, rate).ptr;
  double value = rate;
  std::from_chars(text, end, value);
  return value;
}

double round_cents_by_text(double amount) {
  // Direct-mapped by the amount's bits: the library's answer is a function
  // of the bits alone, so a kept answer is the one it gives.
  struct Kept {
    std::uint64_t bits = 0;
    double rounded = 0;
    // An empty slot's bits are 0, the same as those of the amount 0.0; this flag tells them apart.
    bool used = false;
  };
  constexpr std::size_t slots = 1024;
  thread_local std::array<Kept, slots> kept{};
  const auto bits = std::bit_cast<std::uint64_t>(amount);
  Kept& k = kept[(bits ^ (bits >> 29) ^ (bits >> 47)) % slots];
  if (!k.used || k.bits != bits) k = {bits, btrt::round_cents(amount), true};
  return k.rounded;
}

int eighth_monthly_period(int day) {
  if (day < 1 || day > 31) return 0;
  static constexpr int ends[] = {3, 7, 11, 15, 19, 22, 25};
  int period = 1;
  for (int end : ends) {
    if (day <= end) return period;
    ++period;
  }
  return 8;
}

int eighth_monthly_period_end(int day) {
  // The leading 0 answers for an invalid day, whose period is 0; day 24 is in period 7 and gives
  // 25.
  static constexpr int ends[] = {0, 3, 7, 11, 15, 19, 22, 25};
  const int period = eighth_monthly_period(day);
  return period == 8 ? day : ends[period];
}

namespace {

// Skips leading spaces and stops at the first other character; the bound on n keeps the int from
// overflowing.
int leading_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int n = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i) {
    n = n * 10 + (text[i] - '0');
    any = true;
  }
  return any ? n : 0;
}

}  // namespace

int month_of_date(std::string_view date) {
  return leading_number(date.substr(0, std::min<std::size_t>(date.size(), 2)));
}

int day_of_date(std::string_view date) {
  // The length test comes first because substr() throws when it starts past the end.
  return date.size() > 3 ? leading_number(date.substr(3, 2)) : 0;
}

}  // namespace bt::tax
