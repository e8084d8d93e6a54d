// Fuzz target: the format-pattern engine. The input gives a pattern and a
// line of values: numbers from any 64 bits (NaN, infinities, subnormals and
// the largest doubles included) and texts. A value of the wrong kind for its
// field is refused with std::invalid_argument, as documented; anything else
// that escapes is a fault. A parsed pattern must give the same line every
// time it is used, and the same line as the one-shot form.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/format_pattern.h"

namespace {

constexpr double special_numbers[] = {0.0,
                                      -0.0,
                                      0.005,
                                      -0.005,
                                      2.675,
                                      999.995,
                                      1234567.891,
                                      -99999.5,
                                      1e15,
                                      4503599627370496.0,
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};

double number_of(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return in.PickValueInArray(special_numbers);
    case 1:
      return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    default:
      return static_cast<double>(in.ConsumeIntegralInRange<std::int64_t>(-1000000, 1000000)) / 100;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string pattern = in.ConsumeRandomLengthString(512);
  std::vector<bt::PatternValue> values;
  while (in.remaining_bytes() > 0 && values.size() < 64) {
    if (in.ConsumeBool())
      values.emplace_back(number_of(in));
    else
      values.emplace_back(in.ConsumeRandomLengthString(64));
  }

  const bt::FormatPattern parsed(pattern);
  std::string line;
  try {
    line = parsed(values);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (parsed(values) != line) std::abort();
  if (bt::format_using(pattern, values) != line) std::abort();
  if (parsed.field_count() == 0 && line != pattern) std::abort();
  return 0;
}
