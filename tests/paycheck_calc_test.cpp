// pay calc with "kind": "paycheck": one line in, the computed payroll record
// out, and the lines it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pay/calc.h"

namespace bt::pay {
namespace {

using json = nlohmann::ordered_json;

// A married weekly employee living in Brooklyn, working for a company in
// Texas, on his second paycheck of the year.
const char* const second_paycheck =
    R"({"kind": "paycheck", "entry_mode": 1,)"
    R"( "shared_block": {"company_state": "TX", "k401_option": "1", "sdi_employee_rate": 0.5,)"
    R"( "sdi_wage_base": 800, "state_rate2": 1, "ui_employee_wage_base": 7000},)"
    R"( "employee_record": {"state_code": "NY", "city": "BROOKLYN", "federal_marital_status": "M",)"
    R"( "federal_withholding_allowances": 2, "state_withholding_allowances": 2,)"
    R"( "additional_federal_withholding": 5, "additional_state_withholding": 2.5,)"
    R"( "401k_plan": 3, "deduction_1": 1.5, "deduction_2": 2, "deduction_4": 4, "local_tax_rate": 0.6},)"
    R"( "payroll_record": {"regular_hours": 40, "regular_rate": 9.5, "overtime_hours": 2.5,)"
    R"( "overtime_rate": 14.25, "cafeteria_plan": 10, "state_code": "TX"},)"
    R"( "year_to_date": {"fica_wages": 415.63, "gross_pay": 415.63, "cafeteria_plan": 0,)"
    R"( "fica_withheld": 30.79}})";

TEST(PaycheckCalc, ComputesTheWholeRecord) {
  const CalcAnswer a = calc_line(second_paycheck, 1);
  // A refused line also puts its message in a.json, so streaming it shows the reason. The test has
  // to stop here, because the lookups below need a computed record.
  ASSERT_TRUE(a.ok) << a.json;
  const json j = json::parse(a.json);
  struct Want {
    const char* field;
    double value;
  };
  // The comparison is exact and in double, so the JSON must carry the short decimal 35.63; a float
  // widened to double would not equal it. The SDI figure shows the wage base at work: 415.63 +
  // 415.63 - 10 = 821.26 is 21.26 over the base of 800, so 405.63 - 21.26 = 384.37 is taxed at
  // 0.5%, giving 1.92.
  for (Want w : std::vector<Want>{{"regular_pay", 380},
                                  {"overtime_pay", 35.63},
                                  {"gross_pay", 415.63},
                                  {"401k_plan", 12.47},
                                  {"social_security_withheld", 25.15},
                                  {"medicare_withheld", 5.88},
                                  {"federal_income_tax_withheld", 41.33},
                                  {"state_income_tax_withheld", 2.5},
                                  {"local_income_tax_withheld", 0},
                                  {"employee_sdi", 1.92},
                                  {"employee_unemployment_insurance", 4.06},
                                  {"deduction_1", 1.5},
                                  {"deduction_4", 4},
                                  {"weeks_worked", 1},
                                  {"total_taxes", 80.84},
                                  {"total_deductions", 29.97},
                                  {"net_pay", 304.82}})
    EXPECT_EQ(j.at(w.field).get<double>(), w.value) << w.field;
  // The state comes from the payroll record, not from the employee's NY address. That is also why
  // the state tax above is just the additional 2.50 and the local tax is 0 despite a rate of 0.6.
  EXPECT_EQ(j.at("state_code"), "TX");
  // The input names no pay frequency, so 52 is the default.
  EXPECT_EQ(j.at("pay_periods_per_year"), 52);

  // Every field of the record with a figure, in record order.
  std::vector<std::string> keys;
  // This walk gives record order because ordered_json keeps keys as they were inserted. The plain
  // json type sorts them by name, and the comparison below would fail.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // clang-format off
  const std::vector<std::string> order{
      "regular_hours", "overtime_hours", "pieces", "regular_rate", "overtime_rate", "piece_rate",
      "salary", "tips", "other_earnings_1", "other_earnings_2", "non_taxable_pay",
      "medicare_withheld", "tips_copy", "federal_income_tax_withheld",
      "state_income_tax_withheld", "social_security_withheld", "employee_sdi",
      "local_income_tax_withheld", "employee_unemployment_insurance",
      "advance_earned_income_credit", "deduction_1", "deduction_2", "deduction_3", "deduction_4",
      "deduction_5", "deduction_6", "advance_wages_paid", "advance_tips_paid", "cafeteria_plan",
      "401k_plan", "fringe_benefits", "weeks_worked", "meals_furnished", "state_code",
      "gross_pay", "regular_pay", "overtime_pay", "piece_pay", "total_taxes",
      "total_deductions", "net_pay", "pay_periods_per_year"};
  // clang-format on
  EXPECT_EQ(keys, order);
}

// The net pins the fields not checked by name: 500.00 - 31.00 - 7.25 = 461.75 leaves no room for
// another tax or deduction. The 31 allowances are what keep federal tax at zero.
TEST(PaycheckCalc, LeftOutFieldsTakeTheirDefaults) {
  // Weekly 500.00, 1991 social security and Medicare, nothing else.
  const CalcAnswer a = calc_line(
      R"({"kind":"paycheck","entry_mode":3,"employee_record":{"federal_withholding_allowances":31},)"
      R"("payroll_record":{"salary":500}})",
      1);
  ASSERT_TRUE(a.ok) << a.json;
  const json j = json::parse(a.json);
  EXPECT_EQ(j.at("social_security_withheld").get<double>(), 31);
  EXPECT_EQ(j.at("medicare_withheld").get<double>(), 7.25);
  EXPECT_EQ(j.at("net_pay").get<double>(), 461.75);
  // A text field that was left out comes back as blanks at its full width of two, not as an empty
  // string.
  EXPECT_EQ(j.at("state_code"), "  ");
}

// Each case breaks one rule: a missing or out-of-range mode, a misspelled field, a wrong type,
// text that is too long, a fraction where a whole number belongs. Nested fields are reported with
// their block's name in front.
TEST(PaycheckCalc, RefusedLines) {
  struct Case {
    // The opening prefix leaves the JSON object open, so every case must supply its own closing
    // braces.
    std::string line;
    // Matched against the answer's raw JSON text, where quotes inside a string are escaped. The
    // backslashes in the raw literals are therefore part of the expected text.
    std::string error;
  };
  const std::string k = R"({"kind":"paycheck",)";
  for (const Case& c : std::vector<Case>{
           {k + R"("payroll_record":{}})", R"(field \"entry_mode\" is missing)"},
           {k + R"("entry_mode":4})", R"(field \"entry_mode\" must be 1, 2 or 3)"},
           {k + R"("entry_mode":1,"payroll_record":{"regualr_hours":40}})",
            R"(field \"payroll_record.regualr_hours\" is not a field of payroll_record)"},
           {k + R"("entry_mode":1,"payroll_record":{"tips":"12"}})",
            R"(field \"payroll_record.tips\" must be a number)"},
           {k + R"("entry_mode":1,"payroll_record":{"state_code":"NYC"}})",
            R"(field \"payroll_record.state_code\" is longer than 2 characters)"},
           {k + R"("entry_mode":1,"employee_record":[1]})",
            R"(field \"employee_record\" must be an object)"},
           {k + R"("entry_mode":1,"employee_record":{"federal_withholding_allowances":1.5}})",
            R"(field \"employee_record.federal_withholding_allowances\" must be a whole number)"},
           {k + R"("entry_mode":1,"shared_block":{"pay_periods":0}})",
            R"(field \"shared_block.pay_periods\" must be at least 1)"},
           {k + R"("entry_mode":1,"year_to_date":{"gross":1}})",
            R"(field \"year_to_date.gross\" is not a field of year_to_date)"},
       }) {
    // The 7 is the line number the message must repeat. It differs from the 1 used above, so a
    // fixed number would be noticed.
    const CalcAnswer a = calc_line(c.line, 7);
    EXPECT_FALSE(a.ok) << c.line;
    EXPECT_NE(a.json.find("line 7: " + c.error), std::string::npos) << a.json;
  }
}

}  // namespace
}  // namespace bt::pay
