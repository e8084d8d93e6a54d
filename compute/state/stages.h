// Inside module STATE: the stages of the withholding computation, what a
// state rule reads and writes, and the rule tables codes are looked up in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "compute/state/withholding.h"

namespace bt::state {

struct RuleCall {
  double W = 0;                   // annual wages
  std::int16_t P = 1;             // pay periods per year
  float F = 0;                    // federal tax per period, with the additional withholding
  float FA = 0;                   // P x F
  char s = ' ';                   // state filing status
  std::int16_t n = 0;             // state allowances; a rule may limit them
  std::int16_t a = 0;             // federal allowances
  float local_rate = 0;           // the Indiana county rate handed in
  std::string_view city;          // employee's city
  std::string_view company_city;  // company's city

  // Set by a rule that computes a local tax.
  bool local_ran = false;
  float local_tax = 0;
};

// A rule answers the state tax per period before the additional withholding.
using RuleFn = float (*)(RuleCall&);

struct StateRule {
  std::string_view code;
  std::string_view date_text;
  RuleFn apply;
};

std::span<const StateRule> rules_a_m();
std::span<const StateRule> rules_n_z();

// The two finishes of a rule.
inline float per_period(double tax) {
  float t = static_cast<float>(tax);
  return t < 0 ? 0.0f : t;
}
inline float annual(const RuleCall& c, float T) {
  return per_period(T / c.P);
}

// Federal tax per period, with the additional withholding (which is also
// withheld when the allowances pass the limit and no table tax is taken).
float federal_stage(double annual_wages, std::int16_t pay_periods, std::int16_t allowances,
                    char marital_status, float additional);

// The local stage, run from inside the New York and Indiana rules.
void new_york_local(RuleCall& c, double w);
void indiana_county(RuleCall& c, double b);

}  // namespace bt::state
