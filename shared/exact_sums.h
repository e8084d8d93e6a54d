// Whether sums made in runs side by side are the very doubles one pass
// front to back makes. A pass cut into runs (see period_pass_in_parts)
// adds each employee's paychecks in each run apart and the runs' sums
// together afterwards: the same values added in another grouping. Doubles
// added in another grouping round differently, unless no addition rounds
// at all; and none does when every value is a whole number of one small
// step and no sum, on the way or at the end, needs more than the 53 bits
// of a double to count those steps. The singles of a payroll record are
// such values: an amount in dollars and cents is a whole number of steps
// of 2^-30 or coarser, and a year's pay of one employee needs far fewer
// than 2^53 of them.
//
// A run notes what it adds: the singles (their bits), and for a value it
// makes from singles by adding and subtracting them, the singles it makes
// it from and its sign. Afterwards exact() says whether sums of those
// values, none of them past a largest total, are exact in every grouping;
// when it says no, the caller makes them again in one pass.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace bt {

class SumsExactness {
 public:
  using Bits4 = std::uint32_t __attribute__((vector_size(16)));

  // A single about to be added, NaN and infinity already cleared to 0.
  void note(std::uint32_t bits) {
    least_ = std::min(least_, (bits & 0x7fffffffu) - 1u);  // zero wraps to the most
    negative_ |= bits > 0x80000000u;                       // minus zero is no minus
  }
  void note(float single) { note(std::bit_cast<std::uint32_t>(single)); }
  // Four of them side by side.
  void note(Bits4 bits) {
    const Bits4 less = (bits & 0x7fffffffu) - 1u;
    least4_ = less < least4_ ? less : least4_;
    negative4_ |= reinterpret_cast<Bits4>(bits > 0x80000000u);
  }
  // A value made from noted singles by adding and subtracting them: its
  // steps are theirs; only its sign is noted here.
  void note_sign(double v) { negative_ |= v < 0; }

  void merge(const SumsExactness& o) {
    least_ = std::min({least_, o.least_, o.lowest4()});
    negative_ |=
        o.negative_ || o.negative4_[0] || o.negative4_[1] || o.negative4_[2] || o.negative4_[3];
  }

  // Every sum of the noted values, in any grouping, is exact when none is
  // negative and no total is past `largest` (the largest of the totals
  // made: with no negative value, no sum on the way is larger than its
  // total).
  bool exact(double largest) const {
    SumsExactness all;
    all.merge(*this);
    if (all.negative_) return false;
    if (all.least_ == 0xffffffffu) return true;  // nothing but zeros
    // The step of the smallest value noted, and so of every value.
    const int exponent = static_cast<int>((all.least_ + 1u) >> 23);
    const int step = std::max(exponent, 1) - 150;
    return std::fabs(largest) < std::ldexp(1.0, 53 + step);
  }

 private:
  std::uint32_t lowest4() const {
    return std::min({least4_[0], least4_[1], least4_[2], least4_[3]});
  }
  std::uint32_t least_ = 0xffffffffu;
  bool negative_ = false;
  Bits4 least4_ = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
  Bits4 negative4_ = {0, 0, 0, 0};
};

}  // namespace bt
