// The federal stage: the annualised percentage method with the married and
// single tables, plus the employee's additional withholding.
#include "compute/state/stages.h"

namespace bt::state {

float federal_stage(double annual_wages, std::int16_t pay_periods, std::int16_t allowances,
                    char marital_status, float additional) {
  float tax = 0;
  if (allowances <= allowance_limit) {
    const double w = annual_wages - allowances * static_cast<double>(allowance_value);
    const float T = evaluate(marital_status == 'M' ? 61 : 62, w);
    tax = T / pay_periods;
    if (tax < 0) tax = 0;
  }
  return tax + additional;
}

}  // namespace bt::state
