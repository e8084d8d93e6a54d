#include "shared/tax_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "btrt/util.h"
#include "shared/period_pass.h"

namespace bt::tax {

FicaWages fica_split(double before, double pay, double ss_base, double hi_base, bool fica_exempt) {
  if (fica_exempt) return {};
  const double after = before + pay;
  return {std::max(0.0, wage_under_base(before, after, ss_base)),
          std::max(0.0, wage_under_base(before, after, hi_base))};
}

double decimal_rate(float rate) {
  char text[48];
  const auto end = std::to_chars(text, text + sizeof text, rate).ptr;
  double value = rate;
  std::from_chars(text, end, value);
  return value;
}

double round_cents(double amount) {
  // Far from a half cent every reading of the amount rounds the same way;
  // only near one does the library's decimal reading decide. An amount that
  // is a single is read from its own text there, so it goes to the library.
  const double units = amount * 100;
  if (std::fabs(units) < 1e9 && static_cast<double>(static_cast<float>(amount)) != amount) {
    const double down = std::floor(units);
    const double frac = units - down;
    if (std::fabs(frac - 0.5) > 0.01) {
      const double whole = frac > 0.5 ? down + 1 : down;
      return whole == 0 ? 0 : whole / 100;
    }
  }
  return btrt::round_cents(amount);
}

double federal_liability(const PayrollRecord& r, const FicaWages& w, const EmployerRates& rates) {
  const double withheld = static_cast<double>(single(r, PayrollRecord::federal_tax)) +
                          static_cast<double>(single(r, PayrollRecord::social_security_withheld)) +
                          static_cast<double>(single(r, PayrollRecord::medicare_withheld));
  return round_cents(withheld + rates.social_security * w.social_security +
                     rates.medicare * w.medicare -
                     static_cast<double>(single(r, PayrollRecord::advance_eic)));
}

int quarter_of(const PayrollRecord& r) {
  return quarter_of_month(Period::month_of(r));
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
  static constexpr int ends[] = {0, 3, 7, 11, 15, 19, 22, 25};
  const int period = eighth_monthly_period(day);
  return period == 8 ? day : ends[period];
}

namespace {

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
  return date.size() > 3 ? leading_number(date.substr(3, 2)) : 0;
}

}  // namespace bt::tax
