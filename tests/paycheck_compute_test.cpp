// The tax computation of one paycheck and its year-to-date limits, case by
// case: each case starts from one plain weekly paycheck of 500.00 in a state
// without income tax (no federal table tax, no SDI or UI) and changes what
// it is about.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "btrt/util.h"
#include "compute/paycheck.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// Holds the inputs of one compute_paycheck call as plain members, so a case can change any of them
// before computed() runs. The constructor fills in the baseline, and every expectation in the
// tables below depends on it: changing a value here shifts many cases at once.
struct Paycheck {
  SharedBlock b;
  EmployeeRecord e = EmployeeRecord::blank();
  PayrollRecord r = PayrollRecord::blank();
  YearToDate ytd;
  // The 401(K) percentage is applied in this mode; the modify mode keeps the amount already in the
  // record.
  int mode = entry_mode::process;
  // Handed to the computation on its own. Cases that change the frequency change this member and
  // leave the 52 stored in the record.
  std::int16_t periods = 52;

  Paycheck() {
    b.company_state = "TX";
    // Never read: the computation takes the frequency it is handed, and
    // every case here would come out annual if it read the block's.
    b.pay_periods = 1;
    e.set(E::status, "1");
    e.set(E::state_code, "TX");
    // With 31 allowances the federal table tax is zero at 500.00 a week. Cases that are about
    // federal tax lower this to 2.
    e.set(E::federal_allowances, std::int16_t{31});
    e.set(E::state_allowances, std::int16_t{0});
    e.set(E::federal_marital_status, "S");
    e.set(E::fica_exemption, "0");
    e.set(E::unemployment_code, "0");
    e.set(E::advance_eic, "0");
    r.set(P::employee_record_number, std::int16_t{1});
    r.set(P::check_date, "01-15-1991");
    r.set(P::state_code, "TX");
    r.set(P::gross_pay, 500.0f);
    r.set(P::pay_periods, std::int16_t{52});
  }
  // Works on a copy because compute_paycheck writes its results into the record it is given. The
  // arranged input in r stays as the case left it.
  PayrollRecord computed() {
    PayrollRecord out = r;
    compute_paycheck(out, e, b, ytd, mode, periods);
    return out;
  }
};

// The value is a float, like the record's figures, so both sides of the exact comparison carry the
// same rounding. Writing an expectation as a double would bring in a mismatch.
struct Expect {
  SingleField field;
  float value;
};
// The arrange function receives a baseline paycheck and changes what the case is about. Fields not
// listed in expect go unchecked.
struct Case {
  const char* name;
  std::function<void(Paycheck&)> arrange;
  std::vector<Expect> expect;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Built anew for each case, so nothing one case sets can reach the next.
    Paycheck p;
    c.arrange(p);
    const PayrollRecord out = p.computed();
    // A field carries no name to print, so a failure is located by the case name, the position in
    // its list counted from 1, and the field's offset.
    for (std::size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_EQ(out.get(c.expect[i].field), c.expect[i].value)
          << c.name << ", expectation " << i + 1 << " (offset " << c.expect[i].field.offset << ")";
  }
}

constexpr SingleField ss = P::social_security_withheld;
constexpr SingleField medicare = P::medicare_withheld;

// The rates are 6.2% up to 53,400 of yearly wages and 1.45% up to 125,000. With 53,000 already
// paid, 400 of this check's 1,000 is still taxable for social security: 24.80. With 124,500
// already paid, 500 is left for Medicare: 7.25.
TEST(PaycheckLimits, SocialSecurityAndMedicareInTheirOrder) {
  auto prior = [](double fica_wages) {
    return [=](Paycheck& p) {
      p.r.set(P::gross_pay, 1000.0f);
      p.ytd.fica_wages = fica_wages;
      p.ytd.gross = fica_wages;
    };
  };
  run_cases({
      {"below both bases", prior(0), {{ss, 62.00f}, {medicare, 14.50f}}},
      {"crossing the social security base", prior(53000), {{ss, 24.80f}, {medicare, 14.50f}}},
      {"prior exactly at the base", prior(53400), {{ss, 0.0f}, {medicare, 14.50f}}},
      {"prior above the social security base", prior(60000), {{ss, 0.0f}, {medicare, 14.50f}}},
      {"crossing the Medicare base", prior(124500), {{ss, 0.0f}, {medicare, 7.25f}}},
      {"prior above the Medicare base", prior(126000), {{ss, 0.0f}, {medicare, 0.0f}}},
      {"exempt from social security and Medicare",
       [](Paycheck& p) { p.e.set(E::fica_exemption, "1"); },
       {{ss, 0.0f}, {medicare, 0.0f}}},
      {"exempt even where a limit recomputes them",
       [](Paycheck& p) {
         // 53,000 + 500 passes the social security base, so the limit works the tax out again.
         // Without the exemption that would give 400 x 6.2% = 24.80; the exemption has to hold on
         // that path too.
         p.e.set(E::fica_exemption, "1");
         p.ytd.fica_wages = 53000;
       },
       {{ss, 0.0f}, {medicare, 0.0f}}},
      {"FICA wages are gross - cafeteria + fringe",
       [](Paycheck& p) {
         // 500 - 100 + 50 = 450, so 27.90 for social security. Medicare is 6.525, and the half
         // cent goes up to 6.53.
         p.r.set(P::cafeteria_plan, 100.0f);
         p.r.set(P::fringe_benefits, 50.0f);
       },
       {{ss, 27.90f}, {medicare, 6.53f}}},
      // One check that crosses the Medicare base from below the social
      // security base takes the whole base's social security when the check
      // alone is larger than the base.
      {"one check crossing both bases",
       [](Paycheck& p) {
         // For Medicare, 125,000 - 50,000 = 75,000 is still under the base, and 1.45% of that is
         // 1,087.50.
         p.r.set(P::gross_pay, 80000.0f);
         p.ytd.fica_wages = 50000;
       },
       {{ss, 3310.80f}, {medicare, 1087.50f}}},
  });
}

constexpr SingleField sdi = P::employee_sdi;
constexpr SingleField ui = P::employee_ui;

TEST(PaycheckLimits, SdiAndUiWageBases) {
  // The rate is a percentage, so 1.0 means 1% and a full check yields 5.00. With 9,800 paid
  // before, the check reaches 10,300, which is 300 over the base; the remaining 200 is taxed,
  // giving 2.00. A base of 1 or 0 switches the limit off.
  auto sdi_at = [](float base, double prior_gross) {
    return [=](Paycheck& p) {
      p.b.sdi_employee_rate = 1.0f;
      p.b.sdi_wage_base = base;
      p.ytd.gross = prior_gross;
    };
  };
  run_cases({
      {"under the SDI base", sdi_at(10000, 0), {{sdi, 5.00f}}},
      {"crossing the SDI base", sdi_at(10000, 9800), {{sdi, 2.00f}}},
      {"prior exactly at the SDI base", sdi_at(10000, 10000), {{sdi, 0.0f}}},
      {"prior above the SDI base", sdi_at(10000, 12000), {{sdi, 0.0f}}},
      {"SDI base 1: no limit, the check's SDI stays", sdi_at(1, 12000), {{sdi, 5.00f}}},
      {"SDI base 0: no limit", sdi_at(0, 12000), {{sdi, 5.00f}}},
      {"the base counts gross less cafeteria, the wages add meals",
       [](Paycheck& p) {
         p.b.sdi_employee_rate = 1.0f;
         p.b.sdi_wage_base = 10000;
         p.ytd.gross = 10000;
         p.ytd.cafeteria = 300;
         p.r.set(P::cafeteria_plan, 100.0f);
         p.r.set(P::meals_furnished, 40.0f);
       },
       // Y = 10500 - 400 = 10100; wages 500 - 100 + 40 = 440; taxed 340
       {{sdi, 3.40f}}},
      {"New York: SDI at most the annual maximum / P, no base limit",
       [](Paycheck& p) {
         // For New York the wage base field holds a yearly maximum of tax, not of wages. 0.5% of
         // 500 would be 2.50, but 31.20 / 52 caps it at 0.60. The 90,000 of prior gross shows that
         // no wage limit applies.
         p.r.set(P::state_code, "NY");
         p.b.sdi_employee_rate = 0.5f;
         p.b.sdi_wage_base = 31.20f;
         p.ytd.gross = 90000;
       },
       {{sdi, 0.60f}}},
      {"Washington: SDI per hour worked",
       [](Paycheck& p) {
         // Here the rate is dollars per hour rather than a percentage: 45 hours x 0.05 = 2.25,
         // overtime included. This case sets the company's state, while the New York one sets the
         // state on the payroll record.
         p.b.company_state = "WA";
         p.b.sdi_employee_rate = 0.05f;
         p.r.set(P::regular_hours, 40.0f);
         p.r.set(P::overtime_hours, 5.0f);
       },
       {{sdi, 2.25f}}},
      {"exempt from state UI and SDI",
       [&](Paycheck& p) {
         // Reuses the under-the-base arrangement, which alone gives 5.00 of SDI, then adds a UI
         // setup that would also be charged. Both zeros therefore come from the exemption code.
         sdi_at(10000, 0)(p);
         p.b.state_rate2 = 1.0f;
         p.b.ui_employee_wage_base = 7000;
         p.e.set(E::unemployment_code, "3");
       },
       {{sdi, 0.0f}, {ui, 0.0f}}},
      {"UI under its base",
       [](Paycheck& p) {
         p.b.state_rate2 = 1.0f;
         p.b.ui_employee_wage_base = 7000;
         // Meals count as UI wages: 1% of 500 + 40 is 5.40.
         p.r.set(P::meals_furnished, 40.0f);
       },
       {{ui, 5.40f}}},
      {"UI crossing its base",
       [](Paycheck& p) {
         p.b.state_rate2 = 1.0f;
         p.b.ui_employee_wage_base = 7000;
         // 6,800 + 500 is 300 over the base of 7,000, which leaves 200 to tax.
         p.ytd.gross = 6800;
       },
       {{ui, 2.00f}}},
      {"UI base 1 or less: no UI at all",
       [](Paycheck& p) {
         p.b.state_rate2 = 1.0f;
         // The same value means opposite things in the two bases: 1 lifts the limit for SDI but
         // turns UI off altogether.
         p.b.ui_employee_wage_base = 1;
       },
       {{ui, 0.0f}}},
      {"Illinois: no employee UI",
       [](Paycheck& p) {
         p.r.set(P::state_code, "IL");
         p.b.state_rate2 = 1.0f;
         p.b.ui_employee_wage_base = 7000;
       },
       {{ui, 0.0f}}},
  });
}

// The figure is 0.14 for each eight hours worked, with the count of eights rounded to a whole
// number and halves going to the even one. So 44 hours is 5.5, taken as 6, or 0.84, while 36 hours
// is 4.5, taken as 4, or 0.56. Zero hours gives the same 0.70 as a 40-hour week.
TEST(PaycheckTaxes, OregonSdiByHours) {
  // The wage base 1 leaves the Oregon figure as the tax computation gives it.
  auto oregon = [](float hours) {
    return [=](Paycheck& p) {
      p.r.set(P::state_code, "OR");
      p.b.sdi_wage_base = 1;
      p.r.set(P::regular_hours, hours);
    };
  };
  run_cases({
      {"0 hours", oregon(0), {{sdi, 0.70f}}},
      {"40 hours", oregon(40), {{sdi, 0.70f}}},
      {"44 hours: 5.5 rounds to 6", oregon(44), {{sdi, 0.84f}}},
      {"36 hours: 4.5 rounds to 4", oregon(36), {{sdi, 0.56f}}},
      {"4 hours: 0.5 rounds to 0", oregon(4), {{sdi, 0.0f}}},
      {"12 hours: 1.5 rounds to 2", oregon(12), {{sdi, 0.28f}}},
  });
}

// New Jersey counts a week when taxable pay is above 99.00, and exactly 99.00 does not count. For
// two weeks, more than 198.00 counts both and more than 99.00 up to 198.00 counts one. Other
// states take the weeks from the frequency alone, as 52 / 4 = 13 for a quarter.
TEST(PaycheckTaxes, WeeksWorked) {
  constexpr SingleField weeks = P::weeks_worked;
  // The baseline has no cafeteria or 401(K) amounts, so the gross set here is also the taxable pay
  // that the threshold looks at.
  auto at = [](const char* state, std::int16_t periods, float taxable) {
    return [=](Paycheck& p) {
      p.r.set(P::state_code, state);
      p.periods = periods;
      p.r.set(P::gross_pay, taxable);
    };
  };
  run_cases({
      {"New Jersey weekly at 99.00", at("NJ", 52, 99.00f), {{weeks, 0.0f}}},
      {"New Jersey weekly at 99.01", at("NJ", 52, 99.01f), {{weeks, 1.0f}}},
      {"weekly elsewhere at 99.00", at("TX", 52, 99.00f), {{weeks, 1.0f}}},
      {"New Jersey bi-weekly at 99.00", at("NJ", 26, 99.00f), {{weeks, 0.0f}}},
      {"New Jersey bi-weekly at 198.00", at("NJ", 26, 198.00f), {{weeks, 1.0f}}},
      {"New Jersey bi-weekly at 198.01", at("NJ", 26, 198.01f), {{weeks, 2.0f}}},
      {"New Jersey semi-monthly at 150", at("NJ", 24, 150.0f), {{weeks, 1.0f}}},
      {"New Jersey semi-monthly at 500", at("NJ", 24, 500.0f), {{weeks, 2.17f}}},
      {"New Jersey monthly at 50", at("NJ", 12, 50.0f), {{weeks, 4.33f}}},
      {"quarterly", at("TX", 4, 500.0f), {{weeks, 13.0f}}},
      {"semi-annually", at("TX", 2, 500.0f), {{weeks, 26.0f}}},
      {"annually", at("TX", 1, 500.0f), {{weeks, 52.0f}}},
      {"daily counts 1", at("TX", 365, 500.0f), {{weeks, 1.0f}}},
      {"New Jersey taxable pay is after cafeteria and 401(K)",
       [&](Paycheck& p) {
         // 120 - 15 - 6 lands exactly on 99.00, which does not count as a week. If either amount
         // were left in, the result would be 1.
         at("NJ", 52, 120.0f)(p);
         p.r.set(P::cafeteria_plan, 15.0f);
         p.r.set(P::k401_plan, 6.0f);
       },
       {{weeks, 0.0f}}},
  });
}

// The credit is 16.7% of gross in the first band, so 100.00 earns 16.70. It then stays flat at
// 22.92, shrinks, and is gone by 500.00. In the net pay case it is added after the taxes: 100 -
// 6.20 - 1.45 + 16.70 = 109.05.
TEST(PaycheckTaxes, AdvanceEarnedIncomeCredit) {
  constexpr SingleField eic = P::advance_eic;
  auto weekly = [](float gross) {
    return [=](Paycheck& p) {
      // This is the employee's certificate, a separate field from the credit amount in the payroll
      // record that the cases read. The baseline "0" means there is none.
      p.e.set(E::advance_eic, "1");
      p.r.set(P::gross_pay, gross);
    };
  };
  run_cases({
      {"gross 100", weekly(100), {{eic, 16.70f}}},
      {"gross 137.25: A = 7137, last of the first band", weekly(137.25f), {{eic, 22.92f}}},
      {"gross 200: the flat credit", weekly(200), {{eic, 22.92f}}},
      {"gross 300: the phase-out", weekly(300), {{eic, 14.56f}}},
      {"gross 500: no credit", weekly(500), {{eic, 0.0f}}},
      {"no certificate", [](Paycheck& p) { p.r.set(P::gross_pay, 100.0f); }, {{eic, 0.0f}}},
      {"the credit is added to net pay", weekly(100), {{P::net_pay, 109.05f}}},
  });
}

TEST(PaycheckTaxes, DeductionsAnd401K) {
  run_cases({
      {"401(K) as a percent of gross in a new paycheck",
       [](Paycheck& p) {
         // Option "1" makes the employee's figure a percentage: 3% of 415.63 is 12.4689, stored as
         // 12.47.
         p.b.k401_option = "1";
         p.e.set(E::k401_plan, 3.0f);
         p.r.set(P::gross_pay, 415.63f);
       },
       {{P::k401_plan, 12.47f}}},
      {"401(K) percent left alone when modifying",
       [](Paycheck& p) {
         p.b.k401_option = "1";
         // Recomputing would give 3% of 500.00 = 15.00. The 20.00 surviving shows that an amount
         // already in the record is kept in this mode.
         p.mode = entry_mode::modify;
         p.e.set(E::k401_plan, 3.0f);
         p.r.set(P::k401_plan, 20.0f);
       },
       {{P::k401_plan, 20.0f}}},
      {"401(K) as an amount",
       [](Paycheck& p) {
         // Without the percentage option the employee's 3.0 is ignored and the record's own 25.00
         // stands.
         p.e.set(E::k401_plan, 3.0f);
         p.r.set(P::k401_plan, 25.0f);
       },
       {{P::k401_plan, 25.0f}}},
      {"percentage and fixed deductions",
       [](Paycheck& p) {
         // Type "1" multiplies gross by the employee's figure as a fraction, 500 x 0.0525 = 26.25,
         // unlike the 401(K) figure, where 3.0 means 3%. The other deductions are fixed amounts
         // and keep their fractions of a cent; rounding comes at the total, 26.25 + 12.345 + 7 =
         // 45.595, giving 45.60.
         p.b.deduction_type1 = "1";
         p.b.deduction_type3 = "2";
         p.e.set(E::deduction1, 0.0525f);
         p.e.set(E::deduction2, 12.345f);
         p.e.set(E::deduction3, 7.0f);
         p.r.set(P::deduction4, 9.0f);  // no employee figure: becomes 0
       },
       {{P::deduction1, 26.25f},
        {P::deduction2, 12.345f},
        {P::deduction3, 7.0f},
        {P::deduction4, 0.0f},
        {P::total_deductions, 45.60f}}},
      {"tips copy", [](Paycheck& p) { p.r.set(P::tips, 31.5f); }, {{P::tips_copy, 31.5f}}},
  });
}

TEST(PaycheckTaxes, RoundingOptionAndLocalTaxes) {
  // Single, two allowances, weekly 500.00: 59.24 federal tax (3080.50 / 52).
  auto federal = [](const char* option) {
    // Options 1 and 3 round federal tax to whole dollars, 2 and 3 do so for state tax, and a blank
    // leaves both in cents. Each tax is tried with all four values, so a mix-up between 1 and 2
    // shows.
    return [=](Paycheck& p) {
      p.e.set(E::federal_allowances, std::int16_t{2});
      p.b.rounding_option = option;
    };
  };
  // Pennsylvania, 2.1% of 500.00: 10.50 state tax.
  auto pennsylvania = [](const char* option) {
    return [=](Paycheck& p) {
      p.b.company_state = "PA";
      p.e.set(E::state_code, "PA");
      p.b.rounding_option = option;
    };
  };
  // Maryland, no federal allowances: w = 26000 - 2000 = 24000, table 1140 a
  // year, 21.923 a week; the county adds its percent of that.
  auto maryland = [](float county_rate, const char* option = "") {
    // The county rate is a percentage of the state tax, not of pay. At 2.5, 21.923 + 0.548 =
    // 22.47; at 50 with dollar rounding, 32.885 becomes 33. The sum is stored as state tax, so the
    // local field stays 0.
    return [=](Paycheck& p) {
      p.b.company_state = "MD";
      p.e.set(E::state_code, "MD");
      p.e.set(E::federal_allowances, std::int16_t{0});
      p.e.set(E::local_tax_rate, county_rate);
      p.b.rounding_option = option;
    };
  };
  constexpr SingleField fed = P::federal_tax;
  constexpr SingleField st = P::state_tax;
  constexpr SingleField local = P::local_tax;
  run_cases({
      {"federal in cents", federal(""), {{fed, 59.24f}}},
      {"federal in dollars (1)", federal("1"), {{fed, 59.0f}}},
      {"federal in dollars (3)", federal("3"), {{fed, 59.0f}}},
      {"federal in cents (2)", federal("2"), {{fed, 59.24f}}},
      {"state in cents", pennsylvania(""), {{st, 10.50f}}},
      {"state in dollars (2): half a dollar goes up", pennsylvania("2"), {{st, 11.0f}}},
      {"state in dollars (3)", pennsylvania("3"), {{st, 11.0f}}},
      {"state in cents (1)", pennsylvania("1"), {{st, 10.50f}}},
      {"Maryland without county tax", maryland(0), {{st, 21.92f}, {local, 0.0f}}},
      {"Maryland county tax goes into the state tax",
       maryland(2.5f),
       {{st, 22.47f}, {local, 0.0f}}},
      {"Maryland county tax before the dollar rounding",
       maryland(50, "2"),
       {{st, 33.0f}, {local, 0.0f}}},
      {"local rate of gross elsewhere",
       [](Paycheck& p) { p.e.set(E::local_tax_rate, 1.5f); },
       {{local, 7.50f}}},
      {"Indiana county tax from the withholding computation",
       [](Paycheck& p) {
         // Unlike Maryland, Indiana keeps the county part in the local field: 1% of 500 is 5.00,
         // apart from the 17.00 of state tax.
         p.b.company_state = "IN";
         p.e.set(E::state_code, "IN");
         p.e.set(E::local_tax_rate, 1.0f);
       },
       {{st, 17.00f}, {local, 5.00f}}},
      {"Indiana resident taxed by another state: no local tax",
       [](Paycheck& p) {
         // The company stays in Texas, so the general rule would charge 1% of gross, 5.00. Living
         // in Indiana while another state taxes the pay suppresses it.
         p.e.set(E::state_code, "IN");
         p.e.set(E::local_tax_rate, 1.0f);
       },
       {{local, 0.0f}}},
      {"New York resident taxed by another state: no local tax",
       [](Paycheck& p) {
         p.e.set(E::state_code, "NY");
         p.e.set(E::city, "BROOKLYN");
         p.e.set(E::local_tax_rate, 1.0f);
       },
       {{local, 0.0f}}},
      {"state of residence option",
       [](Paycheck& p) {
         // The company state is still Texas. With this option the employee's own state decides,
         // and Pennsylvania's 2.1% of 500 gives 10.50.
         p.b.state_option = "5";
         p.e.set(E::state_code, "PA");
       },
       {{st, 10.50f}}},
      {"additional state withholding where no rule applies",
       [](Paycheck& p) { p.e.set(E::additional_state, 4.0f); },
       {{st, 4.0f}}},
  });
}

// No table tax and no FICA, so every tax comes from the case itself.
void plain(Paycheck& p, float gross) {
  // Relies on the baseline's 31 allowances for the missing federal tax. Net then equals gross less
  // whatever the case adds, which keeps the figures below easy to follow.
  p.e.set(E::fica_exemption, "1");
  p.r.set(P::gross_pay, gross);
}

// A net below zero is repaired in two passes. Deductions are dropped whole from 6 down to 1,
// stopping as soon as net is no longer negative. If that is not enough, taxes are zeroed in order,
// SDI before state before federal, and the one that lifts net above zero takes the surplus back,
// so net ends at exactly 0.
TEST(PaycheckNegativeNet, DeductionsThenTaxes) {
  constexpr SingleField net = P::net_pay;
  run_cases({
      {"net exactly 0 is left as it is",
       [](Paycheck& p) {
         plain(p, 100);
         p.r.set(P::deduction5, 60.0f);
         p.r.set(P::deduction6, 40.0f);
       },
       {{P::deduction5, 60.0f}, {P::deduction6, 40.0f}, {net, 0.0f}}},
      {"deduction 6 goes whole, net stays positive",
       [](Paycheck& p) {
         // 100 - 110 is 10 short, yet deduction 6 is removed entirely instead of being cut to 70,
         // so net rises to 70.00.
         plain(p, 100);
         p.r.set(P::deduction5, 30.0f);
         p.r.set(P::deduction6, 80.0f);
       },
       {{P::deduction6, 0.0f}, {P::deduction5, 30.0f}, {net, 70.0f}, {P::total_deductions, 30.0f}}},
      {"deductions go from 6 down to 1 until net is not negative",
       [](Paycheck& p) {
         plain(p, 100);
         // Deductions 1 and 2 are set on the employee because the computation overwrites the
         // record's first four from there; 5 and 6 are read from the record itself. Net starts at
         // -20, is -10 without deduction 6, and reaches 80 without deduction 2, so deduction 1
         // survives.
         p.e.set(E::deduction1, 20.0f);
         p.e.set(E::deduction2, 90.0f);
         p.r.set(P::deduction6, 10.0f);
       },
       {{P::deduction6, 0.0f}, {P::deduction2, 0.0f}, {P::deduction1, 20.0f}, {net, 80.0f}}},
      {"no deductions: zeroing SDI leaves 5.00, SDI takes it",
       [](Paycheck& p) {
         plain(p, 100);
         // Taxes are 95 + 10 = 105 and net is -5. Dropping SDI brings net to 5.00, which SDI then
         // takes back.
         p.e.set(E::additional_federal, 95.0f);
         p.b.sdi_employee_rate = 10;
       },
       {{sdi, 5.0f}, {P::federal_tax, 95.0f}, {net, 0.0f}, {P::total_taxes, 100.0f}}},
      {"taxes in their order until one tips net over",
       [](Paycheck& p) {
         plain(p, 100);
         // Net starts at -35. Removing SDI gives -25 and removing state tax gives -20, so both
         // stay at 0. Removing the federal 120 gives +100, and federal tax is set to that.
         p.e.set(E::additional_federal, 120.0f);
         p.e.set(E::additional_state, 5.0f);
         p.b.sdi_employee_rate = 10;
       },
       {{sdi, 0.0f}, {P::state_tax, 0.0f}, {P::federal_tax, 100.0f}, {net, 0.0f}}},
      {"cafeteria and 401(K) are never reduced",
       [](Paycheck& p) {
         plain(p, 100);
         // 100 - 70 - 50 - 10 is -30. Dropping deduction 5 recovers 10, there are no taxes to cut,
         // and net is left at -20.
         p.r.set(P::cafeteria_plan, 70.0f);
         p.r.set(P::k401_plan, 50.0f);
         p.r.set(P::deduction5, 10.0f);
       },
       {{P::deduction5, 0.0f}, {P::cafeteria_plan, 70.0f}, {net, -20.0f}}},
      {"negative net option 1 keeps everything",
       [](Paycheck& p) {
         plain(p, 100);
         // This option skips the repair entirely, so a negative net can reach the stored record.
         p.b.negative_net_option = "1";
         p.r.set(P::deduction6, 130.0f);
       },
       {{P::deduction6, 130.0f}, {net, -30.0f}}},
  });
}

TEST(PaycheckTotals, TaxesDeductionsAndNet) {
  Paycheck p;
  p.e.set(E::federal_allowances, std::int16_t{2});
  p.r.set(P::cafeteria_plan, 10.0f);
  p.r.set(P::k401_plan, 12.47f);
  p.r.set(P::advance_wages, 20.0f);
  p.r.set(P::advance_tips, 5.0f);
  p.r.set(P::deduction5, 1.11f);
  p.r.set(P::non_taxable_pay, 50.0f);
  const PayrollRecord out = p.computed();
  // Federal tax is read back from the result, so this test checks the adding up and not the tax
  // table. The baseline leaves the other taxes at zero, which is why these three make the whole
  // total.
  const float taxes = out.get(P::federal_tax) + out.get(ss) + out.get(medicare);
  EXPECT_EQ(out.get(ss), 30.38f);       // 490 x 6.2%
  EXPECT_EQ(out.get(medicare), 7.11f);  // 490 x 1.45% = 7.105
  EXPECT_EQ(out.get(P::total_taxes), static_cast<float>(btrt::round_cents(taxes)));
  // 10.00 + 12.47 + 20.00 + 5.00 + 1.11: cafeteria, 401(K) and both advances count as deductions
  // along with the numbered ones. The 401(K) amount does not lower the 490 of social security
  // wages above.
  EXPECT_EQ(out.get(P::total_deductions), 48.58f);
  EXPECT_EQ(out.get(P::net_pay),
            static_cast<float>(btrt::round_cents(500.0 - 48.58f - out.get(P::total_taxes))));
}

// Each product is rounded to cents before it is added. The rounded items sum to 530.38, whereas
// adding 35.625 and 0.999 unrounded would give 530.374 and a gross of 530.37.
TEST(PaycheckGross, PayItemsAsTheEntryScreenStoresThem) {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::regular_hours, 40.0f);
  r.set(P::regular_rate, 9.5f);
  r.set(P::overtime_hours, 2.5f);
  r.set(P::overtime_rate, 14.25f);
  r.set(P::pieces, 3.0f);
  r.set(P::piece_rate, 0.333f);
  r.set(P::salary, 100.0f);
  r.set(P::tips, 10.0f);
  r.set(P::other_earnings1, 1.5f);
  r.set(P::other_earnings2, 2.25f);
  r.set(P::non_taxable_pay, 50.0f);  // paid, but not gross pay
  compute_gross(r);
  EXPECT_EQ(r.get(P::regular_pay), 380.0f);
  EXPECT_EQ(r.get(P::overtime_pay), 35.63f);  // 35.625
  EXPECT_EQ(r.get(P::piece_pay), 1.0f);       // 0.999
  EXPECT_EQ(r.get(P::gross_pay), 530.38f);
}

}  // namespace
}  // namespace bt::btcp
