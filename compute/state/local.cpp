// The local stage: the New York City and Yonkers resident and nonresident
// taxes, and the Indiana county tax.
#include "compute/state/stages.h"

namespace bt::state {

std::string_view city_code(std::string_view city) {
  for (std::string_view borough : {"NEW YORK", "BROOKLYN", "QUEENS", "BRONX", "STATEN ISLAND"})
    if (city.starts_with(borough)) return "NY";
  if (city.starts_with("YONKERS")) return "Y";
  return {};
}

void new_york_local(RuleCall& c, double w) {
  float yearly = 0;
  if (!city_code(c.city).empty()) {
    // Yonkers residents are taxed by the city table too.
    yearly = evaluate(107, w);
  } else {
    std::string_view company = city_code(c.company_city);
    if (!company.empty()) {
      const double r = company == "NY" ? 0.0045 : 0.005;
      const double A = c.W;
      // The earnings tax exempts less of the wages the more they are.
      double exempt = 0;
      if (A < 10000)
        exempt = 3000;
      else if (A < 20000)
        exempt = 2000;
      else if (A < 30000)
        exempt = 1000;
      yearly = static_cast<float>((A - exempt) * r);
    }
  }
  if (yearly < 0) yearly = 0;
  c.local_ran = true;
  c.local_tax = yearly / c.P;
}

void indiana_county(RuleCall& c, double b) {
  c.local_ran = true;
  c.local_tax = c.local_rate > 0 ? static_cast<float>(b * c.local_rate / 100) : 0.0f;
}

}  // namespace bt::state
