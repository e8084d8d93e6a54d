// The paycheck stub as printed: a plain hourly paycheck and a salaried one
// with every optional pair, compared with the expected pages.
#include <gtest/gtest.h>

#include "btcp_test_util.h"
#include "compute/stub.h"

namespace bt::btcp::test {
namespace {

// The amounts are set by hand and add up: 40 x 9.50 = 380.00, 2.5 x 14.25 = 35.63 rounded, gross
// 415.63, less taxes of 48.00 + 25.77 + 6.03 = 79.80 and the 5.00 deduction, net 330.83. Change
// one and the totals must follow, as must the expected page.
PayrollRecord hourly() {
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, std::int16_t{1});
  r.set(P::check_date, "01-15-1991");
  r.set(P::regular_hours, 40.0f);
  r.set(P::overtime_hours, 2.5f);
  r.set(P::regular_rate, 9.5f);
  r.set(P::overtime_rate, 14.25f);
  r.set(P::regular_pay, 380.0f);
  r.set(P::overtime_pay, 35.63f);
  r.set(P::gross_pay, 415.63f);
  r.set(P::federal_tax, 48.0f);
  r.set(P::social_security_withheld, 25.77f);
  r.set(P::medicare_withheld, 6.03f);
  r.set(P::deduction1, 5.0f);
  r.set(P::total_taxes, 79.8f);
  r.set(P::total_deductions, 5.0f);
  r.set(P::net_pay, 330.83f);
  r.set(P::pay_periods, std::int16_t{52});
  return r;
}

TEST(BtcpStub, PlainHourlyPaycheck) {
  Company c;
  const EmployeeRecord e = employee("Ann", "B", "Abbott", 9.5f);
  expect_page(stub_text(hourly(), e, c.b), "stub_plain.txt");
  EXPECT_EQ(c.b.deduction_name6, std::string(10, ' '));  // the block's own name changed
  EXPECT_EQ(c.b.deduction_name1, "Union Dues");
}

TEST(BtcpStub, SalariedPaycheckWithEveryOptionalPair) {
  Company c;
  // A name of one blank is treated like an empty one: stub_text replaces it with ten blanks in the
  // block itself.
  c.b.deduction_name3 = " ";
  c.b.deduction_name5 = "  ";  // sorts after one blank: kept
  EmployeeRecord e = employee("Carl", "", "Zimmer", 0);
  e.set(E::employee_number, std::int16_t{12});
  e.set(E::annual_salary, 25999.5f);
  e.set(E::federal_marital_status, "M");
  e.set(E::federal_allowances, std::int16_t{3});
  PayrollRecord r = PayrollRecord::blank();
  r.set(P::employee_record_number, std::int16_t{2});
  r.set(P::check_date, "01-15-1991");
  r.set(P::salary, 499.99f);  // 52 x 499.99 = 25999.48: within a dollar of the year's salary
  r.set(P::tips, 40.0f);
  r.set(P::other_earnings1, 100.0f);
  r.set(P::other_earnings2, 60.0f);
  r.set(P::gross_pay, 699.99f);
  r.set(P::advance_eic, 16.7f);
  r.set(P::advance_wages, 50.0f);
  r.set(P::advance_tips, 5.0f);
  r.set(P::cafeteria_plan, 20.0f);
  r.set(P::k401_plan, 25.0f);
  r.set(P::fringe_benefits, 30.0f);
  r.set(P::non_taxable_pay, 12.5f);
  r.set(P::meals_furnished, 8.0f);
  r.set(P::federal_tax, 88.0f);
  r.set(P::state_tax, 0.0f);
  r.set(P::local_tax, 3.5f);
  r.set(P::employee_sdi, 1.25f);
  r.set(P::employee_ui, 0.75f);
  r.set(P::deduction6, 4.0f);
  r.set(P::total_taxes, 93.5f);
  r.set(P::total_deductions, 104.0f);
  // 699.99 gross - 93.50 taxes - 104.00 deductions + 16.70 advance EIC = 519.19. The 104.00 is 50
  // + 5 + 20 + 25 + 4, so fringe benefits, non-taxable pay and meals stay out of the net.
  r.set(P::net_pay, 519.19f);
  r.set(P::pay_periods, std::int16_t{0});  // below 1: taken as weekly
  expect_page(stub_text(r, e, c.b), "stub_full.txt");
  EXPECT_EQ(c.b.deduction_name3, std::string(10, ' '));
  EXPECT_EQ(c.b.deduction_name5, "  ");
}

TEST(BtcpStub, AnnualSalaryOfTheRecordUnlessWithinADollar) {
  struct Case {
    float salary;
    float annual;
    const char* shown;
  };
  // 52 x 499.99 = 25999.48. Against 25999.50 the gap is 0.02 and the employee's figure is shown;
  // against 26001.00 it is 1.52 and the product is shown. A salary of zero shows zero, not the
  // employee's 26000.
  for (auto k : std::vector<Case>{{499.99f, 25999.5f, "$25999.50"},
                                  {499.99f, 26001.0f, "$25999.48"},
                                  {0.0f, 26000.0f, "$0.00"}}) {
    Company c;
    EmployeeRecord e = employee("Carl", "", "Zimmer", 0);
    e.set(E::annual_salary, k.annual);
    // hourly() brings the 52 pay periods by which the salary is multiplied.
    PayrollRecord r = hourly();
    r.set(P::salary, k.salary);
    const std::string text = stub_text(r, e, c.b);
    const std::string shown = k.shown;
    // The amount is right-aligned in 11 places: $25999.50 takes nine, so two blanks go before it.
    EXPECT_NE(text.find("Annual Salary" + std::string(11 - shown.size(), ' ') + shown),
              std::string::npos)
        << k.shown << "\n"
        << text;
  }
}

}  // namespace
}  // namespace bt::btcp::test
