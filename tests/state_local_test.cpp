// The local stage: city codes, the New York City and Yonkers resident and
// nonresident taxes, and the Indiana county tax.
#include <gtest/gtest.h>

#include "compute/state/withholding.h"

namespace bt::state {
namespace {

TEST(StateLocal, CityCodesCompareTheLeadingCharactersExactly) {
  struct Case {
    const char* city;
    const char* code;
  };
  for (auto c : std::vector<Case>{{"NEW YORK", "NY"},
                                  {"NEW YORK CITY            ", "NY"},
                                  {"BROOKLYN HEIGHTS", "NY"},
                                  {"QUEENS", "NY"},
                                  {"BRONX", "NY"},
                                  {"STATEN ISLAND", "NY"},
                                  {"YONKERS", "Y"},
                                  {"YONKERSVILLE", "Y"},
                                  {"STATEN IS", ""},
                                  {"NEW YOR", ""},
                                  {"New York", ""},
                                  {" BROOKLYN", ""},
                                  {"ALBANY", ""},
                                  {"", ""}}) {
    EXPECT_EQ(city_code(c.city), c.code) << "[" << c.city << "]";
  }
}

WithholdingInput new_york(const char* city, double W = 24000, std::int16_t P = 12) {
  WithholdingInput in;
  in.annual_wages = W;
  in.pay_periods = P;
  in.marital_status = "S";
  in.filing_status = "S";
  in.federal_allowances = 1;
  in.state_allowances = 2;
  in.state_code = "NY";
  in.residence_state = "NY";
  in.city = city;
  return in;
}

// w = 24000 - 5000 - 2000 = 17000 on line 107: 160 + 19.6 + 207.9 + 79.
constexpr double resident_monthly = 466.5 / 12;

TEST(StateLocal, NewYorkCityAndYonkersResidentsUseTheCityTable) {
  for (const char* city : {"BROOKLYN                 ", "YONKERS", "NEW YORK CITY"}) {
    WithholdingInput in = new_york(city);
    in.company_city = "YONKERS";  // the resident tax, whatever the company
    WithholdingResult r = compute_withholding(in);
    EXPECT_NEAR(r.local_tax, resident_monthly, 1e-4) << city;
    EXPECT_NEAR(r.state_tax, 980.0 / 12, 1e-4) << city;  // the state tax is not disturbed
  }
  // The residence option brings the New York rule to a company elsewhere.
  WithholdingInput in = new_york("QUEENS");
  in.state_code = "TX";
  in.state_option = "5";
  EXPECT_NEAR(compute_withholding(in).local_tax, resident_monthly, 1e-4);
  in.state_option = "";
  EXPECT_EQ(compute_withholding(in).local_tax, 0);  // the call's state is not New York
}

TEST(StateLocal, NonresidentEarningsTaxByTheCompanyCity) {
  struct Case {
    const char* company;
    double W;
    double yearly;
  };
  for (auto c : std::vector<Case>{{"QUEENS", 9000, 27.00},
                                  {"QUEENS", 15000, 58.50},
                                  {"QUEENS", 25000, 108.00},
                                  {"QUEENS", 40000, 180.00},
                                  {"QUEENS", 10000, 36.00},   // a tier starts at its bound
                                  {"NEW YORK", 2000, 0},      // negative: nothing
                                  {"YONKERS", 15000, 65.00},  // Yonkers rate .005
                                  {"YONKERS", 30000, 150.00},
                                  {"ALBANY", 40000, 0},
                                  {"queens", 40000, 0}}) {
    WithholdingInput in = new_york("ALBANY", c.W, 1);
    in.company_city = c.company;
    EXPECT_NEAR(compute_withholding(in).local_tax, c.yearly, 1e-3) << c.company << " " << c.W;
  }
  WithholdingInput weekly = new_york("NEWARK", 40000, 52);
  weekly.company_city = "BRONX";
  EXPECT_NEAR(compute_withholding(weekly).local_tax, 180.0 / 52, 1e-5);
}

WithholdingInput indiana(float rate, std::int16_t n = 2) {
  WithholdingInput in;
  in.annual_wages = 24000;
  in.pay_periods = 12;
  in.state_code = "IN";
  in.residence_state = "IN";
  in.state_allowances = n;
  in.local_rate = rate;
  return in;
}

TEST(StateLocal, IndianaCountyTaxFromThePerPeriodBase) {
  // b = (24000 - 2000) / 12.
  WithholdingResult r = compute_withholding(indiana(1.5f));
  EXPECT_NEAR(r.local_tax, 22000.0 / 12 * 0.015, 1e-4);
  EXPECT_NEAR(r.state_tax, 22000.0 / 12 * 0.034, 1e-4);
  EXPECT_EQ(compute_withholding(indiana(0)).local_tax, 0);
  EXPECT_EQ(compute_withholding(indiana(-1)).local_tax, 0);
}

// Mended: the county rate comes in where the local tax goes out, so a call
// in which the county rule does not run would hand the rate back as dollars.
TEST(StateLocal, IndianaCallsWithoutTheCountyRuleReturnNoLocalTax) {
  WithholdingInput elsewhere = indiana(1.5f);
  elsewhere.state_code = "OH";  // lives in Indiana, works in Ohio
  EXPECT_EQ(compute_withholding(elsewhere).local_tax, 0);
  WithholdingInput many = indiana(1.5f, 30);  // the state stage stops at 30 allowances
  many.additional_state = 2;
  WithholdingResult r = compute_withholding(many);
  EXPECT_EQ(r.local_tax, 0);
  EXPECT_EQ(r.state_tax, 2.0f);

  // The same through the call's own form, where the parameter is shared.
  double W = 24000;
  float federal = 0, state = 0, add_fed = 0, add_state = 0, local = 1.5f;
  std::string date, code = "OH", residence = "IN", city, marital = "S", filing = "S";
  std::int16_t a = 0, n = 1, info = 0;
  withholding(W, federal, state, add_fed, add_state, local, date, code, residence, city, marital,
              filing, a, n, info, 12, "", "");
  EXPECT_EQ(local, 0);
  EXPECT_EQ(date, "1/87");
}

}  // namespace
}  // namespace bt::state
