// State rules, Alabama to Montana. Each answers the state tax per period
// before the additional state withholding; an amount per allowance is per
// state allowance (n) unless the federal allowances (a) are named.
#include <algorithm>

#include "compute/state/stages.h"

namespace bt::state {
namespace {

double per_allowance(const RuleCall& c, double amount) {
  return c.n * amount;
}

float alabama(RuleCall& c) {
  float sd = static_cast<float>(c.W * 0.20);
  double w = 0;
  int line = 63;
  if (c.s == 'O') {
    sd = std::min(sd, 2000.0f);
    w = c.W - sd - c.FA;
  } else if (c.s == 'M') {
    sd = std::min(sd, 4000.0f);
    w = c.W - (c.n - 2) * 300.0 - sd - c.FA - 3000;
    line = 64;
  } else {
    sd = std::min(sd, 2000.0f);
    w = c.W - (c.n - 1) * 300.0 - sd - c.FA - 1500;
  }
  return annual(c, evaluate(line, w));
}

// The credit comes off the annual tax, not the wages, and a credit larger than the tax ends as 0
// in per_period. For M or H, 2 allowances give 35 and 3 give 6 x 3 + 35 = 53.
float arkansas(RuleCall& c) {
  float sd = static_cast<float>(c.W * 0.10);
  float cr = 0;
  if (c.s == 'M' || c.s == 'H') {
    if (c.n == 1) sd = std::min(sd, 500.0f);
    if (c.n > 1) sd = std::min(sd, 1000.0f);
    cr = c.n <= 2 ? c.n * 17.5f : 6.0f * c.n + 35;
  } else {
    if (c.n >= 1) sd = std::min(sd, 1000.0f);
    cr = (c.n - 1) * 6.0f + 17.5f;
  }
  // Without allowances the last branch would still leave a credit of (0 - 1) x 6 + 17.5 = 11.5, so
  // both amounts are cleared after the branches.
  if (c.n == 0) sd = cr = 0;
  return annual(c, evaluate(65, c.W - sd) - cr);
}

// Needs no table, since it takes a share of the federal tax per period. F includes the additional
// federal withholding, so that raises the state tax too.
float arizona(RuleCall& c) {
  double share = 0.20;
  if (c.s == 'A') share = 0.10;
  if (c.s == 'C') share = 0.25;
  if (c.s == 'D') share = 0.29;
  return per_period(c.F * share);
}

float california(RuleCall& c) {
  // Low wages leave before a table is read. Status M gets the higher limit only from 2 allowances:
  // at 10000 a year, M with 1 allowance goes on to the table while M with 2 pays nothing.
  const bool low = c.W < 6740;
  const bool lower_than_joint = c.W < 13500;
  if ((c.s == 'S' && low) || (c.s == 'H' && lower_than_joint) || (c.s == 'M' && c.n < 2 && low) ||
      (c.s == 'M' && c.n > 1 && lower_than_joint))
    return 0;
  // State allowances beyond the federal ones take 1000 each off the wages: n = 5 and a = 2 give
  // 3000. When n is not above a, nothing is taken off, and nothing is added either.
  const int d = c.n - c.a;  // estimated-deduction allowances
  const float ex = d >= 1 ? d * 1000.0f : 0.0f;
  double w = c.W - ex;
  int line = 68;
  if (c.s == 'H') {
    w -= 4339;
    line = 66;
  } else if (c.s == 'M') {
    w -= c.n <= 1 ? 2169 : 4339;
    line = 67;
  } else {
    w -= 2169;
  }
  // The credit counts the federal allowances; the state ones have already had their effect through
  // the deduction above.
  const float cr = c.a * 58.0f;
  return annual(c, evaluate(line, w) - cr);
}

float colorado(RuleCall& c) {
  return annual(c, evaluate(c.s == 'S' ? 69 : 70, c.W - per_allowance(c, 2050)));
}

float district_of_columbia(RuleCall& c) {
  return annual(c, evaluate(c.s == 'H' ? 73 : 72, c.W - per_allowance(c, 1270)));
}

float delaware(RuleCall& c) {
  const float sd = c.s == 'M' ? 1600.0f : c.s == 'O' ? 800.0f : 1300.0f;
  return annual(c, evaluate(71, c.W - sd - per_allowance(c, 1250)));
}

float georgia(RuleCall& c) {
  float sd = 2300;
  if (c.s == 'B' || c.s == 'D') sd = 1500;
  if (c.s == 'C') sd = 3000;
  int line = 78;
  if (c.s == 'C' || c.s == 'E') line = 76;
  if (c.s == 'A') line = 77;
  return annual(c, evaluate(line, c.W - sd - per_allowance(c, 1500)));
}

float hawaii(RuleCall& c) {
  const double w = c.W - per_allowance(c, 1040);
  if (w <= 0) return 0;
  return annual(c, evaluate(c.s == 'M' ? 79 : 80, w));
}

float iowa(RuleCall& c) {
  // Iowa taxes the wages less the federal tax.
  const double t = (c.W / c.P - c.F) * c.P;
  const float sd = c.n >= 2 ? 3030.0f : 1230.0f;
  float cr = 0;
  if (c.n == 1) cr = 20;
  if (c.n == 2) cr = 40;
  // Three allowances give 15 x 3 + 10 = 55, which is 15 more than the 40 for two.
  if (c.n >= 3) cr = 15.0f * c.n + 10;
  return annual(c, evaluate(81, t - sd) - cr);
}

float idaho(RuleCall& c) {
  return annual(c, evaluate(c.s == 'M' ? 83 : 82, c.W - per_allowance(c, 2000)));
}

float illinois(RuleCall& c) {
  return per_period((c.W - per_allowance(c, 1000)) / c.P * 0.03);
}

// State and county tax share one base per period. indiana_county leaves its result in the call,
// where compute_withholding picks it up once the rule has returned.
float indiana(RuleCall& c) {
  const double b = (c.W - per_allowance(c, 1000)) / c.P;
  const float tax = per_period(b * 0.034);
  indiana_county(c, b);
  return tax;
}

float kansas(RuleCall& c) {
  return annual(c, evaluate(c.s == 'M' ? 84 : 85, c.W - per_allowance(c, 2000)));
}

float kentucky(RuleCall& c) {
  return annual(c, evaluate(86, c.W - 650) - 20.0f * c.n);
}

float louisiana(RuleCall& c) {
  float ex = 0;
  float base = 0;
  if (c.s == 'S') {
    if (c.n == 1) ex = 4500;
    if (c.n > 1) ex = (c.n - 1) * 1000.0f + 4500;
    base = 5000;
  } else if (c.s == 'H') {
    ex = c.n <= 1 ? 4500.0f : (c.n - 1) * 1000.0f + 4500;
    base = 5000;
  } else if (c.s == 'M') {
    ex = c.n <= 2 ? 4500.0f * c.n : (c.n - 2) * 1000.0f + 9000;
    base = c.n <= 1 ? 5000.0f : 15000.0f;
  }
  const float e = ex / c.P;
  double extra = (c.W / c.P - base / c.P - e) * 0.01;
  // Below the base the second part would turn negative and eat into the 2% part, so it stops at 0
  // on its own.
  if (extra < 0) extra = 0;
  return per_period((c.W / c.P - e) * 0.02 + extra);
}

float massachusetts(RuleCall& c) {
  if (c.W < 8000 && c.n > 0) return 0;
  // Negative allowances have no exemption schedule and leave nothing taxed.
  double base = 0;
  if (c.n == 0) base = c.W;
  if (c.n == 1) base = c.W - 2200;
  if (c.n >= 2) base = c.W - (1000.0 * c.n + 1200);
  return annual(c, static_cast<float>(base * 0.0625));
}

float maryland(RuleCall& c) {
  // The 15% applies only between the two limits: 12000 a year gives 1800, while 8000 gives 1500
  // and 20000 gives 2000.
  const float sd = std::clamp(static_cast<float>(c.W * 0.15), 1500.0f, 2000.0f);
  return annual(c, evaluate(87, c.W - sd - 1200.0 * c.a));
}

float maine(RuleCall& c) {
  const int line = c.s == 'M' ? 88 : c.s == 'O' ? 89 : 90;
  return annual(c, evaluate(line, c.W - per_allowance(c, 2050)));
}

float michigan(RuleCall& c) {
  return per_period((c.W - per_allowance(c, 2100)) / c.P * 0.046);
}

float minnesota(RuleCall& c) {
  return annual(c, evaluate(c.s == 'M' ? 91 : 92, c.W - per_allowance(c, 2150)));
}

// The year's federal tax is deducted along with the exemption. M with one allowance keeps the 1200
// set first; M with 4 gets 2 x 400 + 2400 = 3200, and another status with 3 gets 2 x 400 + 1200 =
// 2000.
float missouri(RuleCall& c) {
  float ex = c.n == 1 ? 1200.0f : 0.0f;
  float sd = 3250;
  if (c.s == 'M') {
    sd = 2725;
    if (c.n == 2) ex = 2400;
    if (c.n > 2) ex = (c.n - 2) * 400.0f + 2400;
  } else if (c.n > 1) {
    ex = (c.n - 1) * 400.0f + 1200;
  }
  if (ex < 0) ex = 0;
  return annual(c, evaluate(93, c.W - sd - c.FA - ex));
}

float mississippi(RuleCall& c) {
  // The limit is written into the call itself, before per_allowance reads it, so
  // compute_withholding also hands the limited number back to its caller.
  if (c.n > 23) c.n = 23;
  const float sd = c.s == 'M' ? 3400.0f : c.s == 'H' ? 1700.0f : 2300.0f;
  return annual(c, evaluate(94, c.W - per_allowance(c, 1000) - sd));
}

float montana(RuleCall& c) {
  return annual(c, evaluate(95, c.W - per_allowance(c, 1400)));
}

// find_rule computes an index slot from the two letters without checking them, so each code here
// must be two upper-case letters. It keeps pointers to these entries, which therefore have to live
// as long as the program.
constexpr StateRule rules[] = {
    {"AL", "1/90", alabama},       {"AR", "1/86", arkansas},
    {"AZ", "1/91", arizona},       {"CA", "1/91", california},
    {"CO", "1/90", colorado},      {"DC", "12/89", district_of_columbia},
    {"DE", "1/88", delaware},      {"GA", "1/90", georgia},
    {"HI", "1/91", hawaii},        {"IA", "1/89", iowa},
    {"ID", "5/89", idaho},         {"IL", "7/89", illinois},
    {"IN", "6/89", indiana},       {"KS", "7/89", kansas},
    {"KY", "1/91", kentucky},      {"LA", "7/84", louisiana},
    {"MA", "1/91", massachusetts}, {"MD", "1/90", maryland},
    {"ME", "1/91", maine},         {"MI", "1/90", michigan},
    {"MN", "1/91", minnesota},     {"MO", "1/90", missouri},
    {"MS", "1/83", mississippi},   {"MT", "1/91", montana},
};

}  // namespace

std::span<const StateRule> rules_a_m() {
  return rules;
}

}  // namespace bt::state
