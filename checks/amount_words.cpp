// Amount in words. The words are built from the amount in whole cents, held
// as an integer: a single-precision amount above 65,536 cannot hold one cent
// any more (its fraction comes out as 0.0078), and the words on a check must
// state exactly the cents its figure shows.
#include "checks/amount_words.h"

#include <array>
#include <cmath>

#include "btrt/util.h"

namespace bt::btck {
namespace {

// Entries 1-20 are the words for 1 to 20, entries 21-27 the tens 30 to 90.
constexpr std::array<std::string_view, 28> number_words{
    "",         "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",
    "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN",
    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY",
    "THIRTY",   "FORTY",   "FIFTY",   "SIXTY",     "SEVENTY",  "EIGHTY",   "NINETY"};

// The words of a group value from 1 to 99, each word followed by a blank.
void append_group(std::string& out, long long n) {
  if (n < 21) {
    out += number_words[static_cast<std::size_t>(n)];
    out += ' ';
    return;
  }
  out += number_words[static_cast<std::size_t>((n - 20) / 10 + 20)];
  const long long unit = n % 10;
  if (unit != 0) {
    out += '-';
    out += number_words[static_cast<std::size_t>(unit)];
  }
  out += ' ';
}

// One hundred thousand dollars, in cents: the first amount without room on
// the form.
constexpr double first_void_cents = 10'000'000;

}  // namespace

std::string amount_in_words(double amount) {
  const double rounded = btrt::round_cents(amount);  // 0 for a value that is no number
  if (!(rounded > 0)) return std::string(void_marker);
  const double cents_value = std::round(rounded * 100);
  if (cents_value >= first_void_cents) return std::string(void_marker);
  const auto cents = static_cast<long long>(cents_value);

  std::string text;
  const long long thousands = cents / 100'000;
  const long long hundreds = cents / 10'000 % 10;
  const long long dollars = cents / 100 % 100;
  const long long fraction = cents % 100;
  if (thousands > 0) {
    append_group(text, thousands);
    text += "THOUSAND ";
  }
  if (hundreds > 0) {
    append_group(text, hundreds);
    text += "HUNDRED ";
  }
  if (cents < 100) text += "ZERO ";
  if (dollars > 1) {
    append_group(text, dollars);
    text += "DOLLARS ";
  } else if (dollars == 1) {
    // Also 101.00 and 2,001.00: a last dollar group of one is singular.
    text += "ONE DOLLAR ";
  } else {
    text += "DOLLARS ";
  }
  if (fraction > 0) {
    text += "AND";
    text += btrt::number_text(static_cast<double>(fraction));
    text += " CENT";
    if (fraction != 1) text += 'S';
  }
  return text;
}

}  // namespace bt::btck
