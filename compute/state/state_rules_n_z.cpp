// State rules, North Carolina to West Virginia, with Puerto Rico. Each
// answers the state tax per period before the additional state withholding;
// an amount per allowance is per state allowance (n).
#include <algorithm>

#include "compute/state/stages.h"

namespace bt::state {
namespace {

double per_allowance(const RuleCall& c, double amount) {
  return c.n * amount;
}

float north_carolina(RuleCall& c) {
  float sd = 3000;
  int line = 98;
  if (c.s == 'M') {
    sd = 2500;
    line = 96;
  } else if (c.s == 'H') {
    sd = 4400;
    line = 97;
  }
  return annual(c, evaluate(line, c.W - sd - per_allowance(c, 2000)));
}

float north_dakota(RuleCall& c) {
  return per_period(c.F * 0.14);
}

float nebraska(RuleCall& c) {
  return annual(c, evaluate(c.s == 'M' ? 74 : 75, c.W - per_allowance(c, 1290)));
}

float new_jersey(RuleCall& c) {
  int line = 103;
  if (c.s >= 'A' && c.s <= 'D') line = 99 + (c.s - 'A');
  return annual(c, evaluate(line, c.W - per_allowance(c, 1000)));
}

float new_mexico(RuleCall& c) {
  return annual(c, evaluate(c.s == 'M' ? 104 : 105, c.W - per_allowance(c, 2150)));
}

float new_york(RuleCall& c) {
  const float sd = c.s == 'M' ? 5500.0f : 5000.0f;
  const double w = c.W - sd - per_allowance(c, 1000);
  const float tax = annual(c, evaluate(106, w));
  // The city taxes start from the same amount the state table saw.
  new_york_local(c, w);
  return tax;
}

float ohio(RuleCall& c) {
  return annual(c, evaluate(110, c.W - per_allowance(c, 650)));
}

float oklahoma(RuleCall& c) {
  // Above 21120 a year the wages are taxed at a flat 7% instead of by table.
  double high = 0;
  double g = c.W;
  if (c.W > 21120) {
    high = (c.W - 21120) * 0.07;
    g = 21120;
  }
  const float sd = std::clamp(static_cast<float>(g * 0.15), 1000.0f, 2000.0f);
  const bool joint = c.s == 'M' || c.s == 'H';
  // An estimate of the federal tax, 15% of the wages past the allowances and
  // the federal standard deduction, is deducted too.
  double fb = g - per_allowance(c, 2050) - (joint ? 5450 : 3250);
  if (fb < 0) fb = 0;
  const double w = g - per_allowance(c, 1000) - sd - fb * 0.15;
  float T = evaluate(joint ? 111 : 112, w);
  if (c.s == 'O') T = static_cast<float>(T * 1.16);
  return per_period((T + high) / c.P);
}

float oregon(RuleCall& c) {
  const float fd = std::min(c.FA, 3000.0f);
  const int line = c.s == 'S' && c.n < 3 ? 108 : 109;
  return annual(c, evaluate(line, c.W - fd) - 90.0f * c.n);
}

float pennsylvania(RuleCall& c) {
  return per_period(c.W / c.P * 0.021);
}

float puerto_rico(RuleCall& c) {
  const float ex = c.n * 1300.0f;
  float sd = 1300;
  if (c.s == 'M' || c.s == 'H') sd = 3000;
  if (c.s == 'O') sd = 1500;
  return annual(c, evaluate(113, c.W - ex - sd));
}

float rhode_island(RuleCall& c) {
  return per_period(c.F * 0.2841);
}

float south_carolina(RuleCall& c) {
  float sd = static_cast<float>(c.W / 10);
  if (c.n == 1) sd = std::min(sd, 500.0f);
  if (c.n > 1) sd = std::min(sd, 1000.0f);
  float ex = c.n * 800.0f;
  if (c.n == 0) sd = ex = 0;
  return annual(c, evaluate(114, c.W - sd - ex));
}

float utah(RuleCall& c) {
  const double w = c.W - per_allowance(c, 1610) - c.FA / 2;
  return annual(c, evaluate(c.s == 'M' ? 115 : 116, w));
}

float virginia(RuleCall& c) {
  return annual(c, evaluate(117, c.W - 2500 - per_allowance(c, 800)));
}

float vermont(RuleCall& c) {
  return per_period(c.F * 0.28);
}

float wisconsin(RuleCall& c) {
  const bool married = c.s == 'M';
  const float low = married ? 5100.0f : 3900.0f;
  float T = evaluate(married ? 118 : 119, c.W);
  // Low wages without allowances pay the bottom rate from the first dollar.
  if (c.W <= low && c.n == 0) T = static_cast<float>(c.W * 0.0255);
  return annual(c, T - 20.0f * c.n);
}

float west_virginia(RuleCall& c) {
  return annual(c, evaluate(120, c.W - per_allowance(c, 2000)));
}

constexpr StateRule rules[] = {
    {"NC", "11/89", north_carolina},
    {"ND", "1/90", north_dakota},
    {"NE", "7/90", nebraska},
    {"NJ", "1/91", new_jersey},
    {"NM", "1/91", new_mexico},
    {"NY", "10/90", new_york},
    {"OH", "1/87", ohio},
    {"OK", "1/91", oklahoma},
    {"OR", "1/88", oregon},
    {"PA", "7/87", pennsylvania},
    {"PR", "1/88", puerto_rico},
    {"RI", "3/91", rhode_island},
    {"SC", "1/82", south_carolina},
    {"UT", "1/91", utah},
    {"VA", "11/89", virginia},
    {"VT", "5/90", vermont},
    {"WI", "5/88", wisconsin},
    {"WV", "7/87", west_virginia},
};

}  // namespace

std::span<const StateRule> rules_n_z() {
  return rules;
}

}  // namespace bt::state
