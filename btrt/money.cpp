// Money and number texts: the one rounding rule for cents and whole dollars,
// the display text of a field value and the reading of a typed number.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "btrt/util.h"

namespace btrt {
namespace {

// The magnitude rounded to whole units of 10^-places from a decimal text
// ("2.675e+00"), half away from zero; none when the text has more than
// max_digits significant digits.
std::optional<double> round_decimal_text(std::string_view s, int places, int max_digits) {
  std::size_t e_at = s.find('e');
  std::uint64_t digits = 0;
  int count = 0;
  for (char c : s.substr(0, e_at)) {
    if (c == '.') continue;
    if (++count > max_digits) return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
  }
  int exponent = 0;
  std::string_view exp_text = s.substr(e_at + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  // magnitude * 10^places = digits * 10^shift
  int shift = exponent - (count - 1) + places;
  if (shift >= 0) {
    double whole = static_cast<double>(digits);
    for (int i = 0; i < shift; ++i) whole *= 10;
    return whole;
  }
  if (-shift > 18) return 0.0;  // a dozen digits are far below half a unit
  std::uint64_t unit = 1;
  for (int i = 0; i < -shift; ++i) unit *= 10;
  std::uint64_t whole = digits / unit;
  if (digits % unit >= unit - digits % unit) ++whole;
  return static_cast<double>(whole);
}

// A single prints as its shortest text, and that text is the amount meant.
double round_single(float magnitude, int places) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  return *round_decimal_text(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), places,
                             std::numeric_limits<int>::max());
}

// A double whose shortest text is short was typed or written as that decimal
// (12.344999 is not a half); the long texts are binary noise around a decimal.
constexpr int typed_digits = 12;

std::optional<double> round_typed_double(double magnitude, int places) {
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  return round_decimal_text(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), places,
                            typed_digits);
}

// Sums and products of singles taken in double sit a few single steps off
// the decimal they stand for, so near the half counts as the half.
double round_noisy(double units) {
  double floor_units = std::floor(units);
  double frac = units - floor_units;
  double tolerance = std::min(1e-3, std::max(1e-9, units * 2.4e-7));
  if (std::fabs(frac - 0.5) <= tolerance || frac > 0.5) return floor_units + 1;
  return floor_units;
}

double round_at(double amount, int places) {
  // Nothing (and -0, which would print as "-0") is 0, as every way below
  // answers: the empty boxes of a form are most of its figures.
  if (amount == 0 || !std::isfinite(amount)) return 0;
  const double scale = places == 2 ? 100.0 : 1.0;
  const double magnitude = std::fabs(amount);
  const double units = magnitude * scale;
  if (units >= 4503599627370496.0) return amount;  // 2^52: no fraction is left to round
  double whole;
  // A computed amount (not a single) whose fraction is well away from the
  // half rounds the same by its text as by its value: the quick way, for
  // the passes that round a figure of every paycheck.
  if (units < 1e12 && static_cast<double>(static_cast<float>(magnitude)) != magnitude) {
    const double floor_units = std::floor(units);
    const double frac = units - floor_units;
    if (std::fabs(frac - 0.5) > 1e-3) {
      whole = frac > 0.5 ? floor_units + 1 : floor_units;
      if (whole == 0) return 0;
      const double result = whole / scale;
      return amount < 0 ? -result : result;
    }
  }
  // A single well away from the half: its shortest text lies within half a
  // step of the single, and the tolerance of the noisy rounding is smaller
  // than the distance too, so every way below rounds it as its value does.
  if (units < 1e12 && magnitude <= std::numeric_limits<float>::max() &&
      static_cast<double>(static_cast<float>(magnitude)) == magnitude) {
    // The next single up: a finite non-negative single's bits plus one (the
    // largest goes to infinity, as stepping up does), without a call per figure.
    const auto next =
        std::bit_cast<float>(std::bit_cast<std::uint32_t>(static_cast<float>(magnitude)) + 1);
    const double step = (static_cast<double>(next) - magnitude) * scale;
    const double floor_units = std::floor(units);
    const double frac = units - floor_units;
    if (std::fabs(frac - 0.5) > std::max(1e-3, step)) {
      whole = frac > 0.5 ? floor_units + 1 : floor_units;
      if (whole == 0) return 0;
      const double result = whole / scale;
      return amount < 0 ? -result : result;
    }
  }
  if (auto typed = round_typed_double(magnitude, places)) {
    whole = *typed;
  } else {
    whole = round_noisy(units);
    // Past a few hundred dollars a single's own steps outgrow the tolerance;
    // a value that is a single then also rounds up when its text says half.
    if (magnitude <= std::numeric_limits<float>::max() &&
        static_cast<double>(static_cast<float>(magnitude)) == magnitude)
      whole = std::max(whole, round_single(static_cast<float>(magnitude), places));
  }
  if (whole == 0) return 0;  // never a negative zero, which would print as "-0"
  double result = whole / scale;
  return amount < 0 ? -result : result;
}

}  // namespace

double round_cents(double amount) {
  return round_at(amount, 2);
}
double round_dollars(double amount) {
  return round_at(amount, 0);
}

std::string value_display_text(double value) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return "0";
  const float single = static_cast<float>(value);
  if (single == 0) return "0";
  char buf[128];
  auto res = std::to_chars(buf, buf + sizeof buf, single, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string number_text(double value) {
  std::string text = value_display_text(value);
  if (text.front() != '-') text.insert(text.begin(), ' ');
  return text;
}

double text_value(std::string_view text) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string number;
  bool point = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;  // blanks inside a number are skipped, as typed numbers always were
    if (c >= '0' && c <= '9') {
      number += c;
      any_digit = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return 0;
  double value = 0;
  auto res = std::from_chars(number.data(), number.data() + number.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Without an exponent only a long run of integer digits can be too large.
    std::size_t lead = number.find_first_not_of('0');
    bool huge = lead != std::string::npos && number[lead] != '.';
    value = huge ? std::numeric_limits<double>::infinity() : 0;
  }
  if (value == 0) return 0;
  return negative ? -value : value;
}

}  // namespace btrt
