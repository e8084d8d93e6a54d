// Fuzz target: the amount in words of a check. Any 64 bits are an amount.
// The words are read back into a number and must state exactly the whole
// cents of the amount; an amount the form cannot carry (not above 0 once
// rounded, or 100,000 dollars and more) must give the void marker.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "btrt/util.h"
#include "checks/amount_words.h"
#include "fuzz/fuzz_util.h"

namespace {

using bt::fuzz::require;

std::optional<long long> word_value(const std::string& w) {
  static const char* const words[] = {
      "ZERO",     "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",
      "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN",
      "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY"};
  static const char* const tens[] = {"THIRTY",  "FORTY",  "FIFTY", "SIXTY",
                                     "SEVENTY", "EIGHTY", "NINETY"};
  for (int i = 0; i <= 20; ++i)
    if (w == words[i]) return i;
  for (int i = 0; i < 7; ++i)
    if (w == tens[i]) return 30 + 10 * i;
  return std::nullopt;
}

// The whole cents the words state; aborts on a text that is no amount.
long long cents_of_words(const std::string& text) {
  std::istringstream in(text);
  std::string w;
  long long total = 0, group = 0, dollars = -1, cents = 0;
  while (in >> w) {
    if (w == "THOUSAND") {
      require(group >= 1 && group <= 99);
      total += group * 1000;
      group = 0;
    } else if (w == "HUNDRED") {
      require(group >= 1 && group <= 9);
      total += group * 100;
      group = 0;
    } else if (w == "DOLLARS" || w == "DOLLAR") {
      require(dollars < 0);
      dollars = total + group;
      require((w == "DOLLAR") == (dollars % 100 == 1));
      total = group = 0;
    } else if (w == "AND") {
      require(dollars >= 0 && (in >> cents) && cents >= 1 && cents <= 99);
      require((in >> w) && w == (cents == 1 ? "CENT" : "CENTS"));
      require(!(in >> w));
    } else {
      long long v = 0;
      for (std::size_t start = 0;;) {
        const std::size_t dash = w.find('-', start);
        const auto part = word_value(w.substr(start, dash - start));
        require(part.has_value());
        v += *part;
        if (dash == std::string::npos) break;
        start = dash + 1;
      }
      group += v;
    }
  }
  require(dollars >= 0);
  return dollars * 100 + cents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double amount = 0;
  if (size >= sizeof amount) {
    std::memcpy(&amount, data, sizeof amount);
  } else {
    // Short inputs are small amounts in cents, where most checks are.
    std::uint64_t c = 0;
    for (std::size_t i = 0; i < size; ++i) c = (c << 8) | data[i];
    amount = static_cast<double>(c) / 100;
  }

  const std::string text = bt::btck::amount_in_words(amount);
  const double rounded = btrt::round_cents(amount);
  const bool carried = rounded > 0 && std::round(rounded * 100) < 10'000'000;
  if (!carried) {
    require(text == bt::btck::void_marker);
    return 0;
  }
  for (char ch : text)
    require((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-');
  require(cents_of_words(text) == static_cast<long long>(std::round(rounded * 100)));
  return 0;
}
