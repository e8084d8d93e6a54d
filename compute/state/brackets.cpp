// The bracket evaluator: the annual tax of an amount by a loaded table,
// shared by the federal stage and the state rules.
#include "compute/state/withholding.h"

namespace bt::state {

float evaluate(const BracketTable& t, double w) {
  if (w < 0) return 0;
  const auto& b = t.bound;
  const auto& r = t.rate;
  // The tax up to each bound is summed in single precision, as the tables'
  // figures have always been.
  float acc = 0;
  for (std::size_t i = 1; i <= 19; ++i) {
    const float below = acc;
    acc = acc + (b[i] - b[i - 1]) * r[i - 1];
    if (b[i] <= w && w < b[i + 1]) return static_cast<float>(acc + (w - b[i]) * r[i]);
    if (b[i] > 9990000) {
      // The sentinel pair carries rate 0 and no bracket follows it, which
      // would withhold nothing at all from a very large amount: the last
      // real bracket runs on instead.
      if (w >= b[i]) return static_cast<float>(below + (w - b[i - 1]) * r[i - 1]);
      return 0;
    }
  }
  return 0;
}

}  // namespace bt::state
