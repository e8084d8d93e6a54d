// The check and stub layouts as whole pages: a paycheck with every optional
// entry and one with none, on plain paper and on the check form, compared
// with the expected printer text in tests/checks/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/amount_words.h"
#include "checks/check_layout.h"
#include "page_kit.h"

namespace bt::btck {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// A newline follows each line, the last one included, so an expected page has to end in a newline
// as well.
std::string page_text(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// All eight names are filled in, so each numbered deduction and extra pay amount of full_check has
// a label of its own.
SharedBlock names_block() {
  SharedBlock b;
  b.company_name = "Brisk Demo Manufacturing Co.";
  b.deduction_name1 = "Health Ins";
  b.deduction_name2 = "Union Dues";
  b.deduction_name3 = "Loan";
  b.deduction_name4 = "Savings";
  b.deduction_name5 = "Garnish.";
  b.deduction_name6 = "Other";
  b.extra_pay_name1 = "Bonus";
  b.extra_pay_name2 = "Commission";
  return b;
}

EmployeeRecord employee() {
  EmployeeRecord e = EmployeeRecord::blank();
  e.set(E::first_name, "Ann");
  e.set(E::middle_initial, "B");
  e.set(E::last_name, "Abbott");
  e.set(E::social_security_number, "123-45-6789");
  e.set(E::street_address, "12 Main Street");
  e.set(E::city, "Brooklyn");
  e.set(E::state_code, "NY");
  e.set(E::zip_code, "11201");
  return e;
}

// Every field of the stub in use.
CheckInput full_check() {
  // The figures agree with each other, so change them together. The earnings from regular pay to
  // other_earnings2 add up to the gross of 1077.97, without the non-taxable 20.00. The seven taxes
  // make 269.41. The six deductions (111), advances (18), cafeteria plan (25) and k401_plan (30)
  // make 184.00; fringe benefits and meals stay out. Net pay is 1077.97 - 269.41 - 184.00 + 8.00
  // of advance EIC = 632.56.
  PayrollRecord p = PayrollRecord::blank();
  auto set = [&](SingleField f, float v) { p.set(f, v); };
  set(P::regular_rate, 9.50f), set(P::regular_hours, 40), set(P::regular_pay, 380.00f);
  set(P::overtime_rate, 14.25f), set(P::overtime_hours, 2.5f), set(P::overtime_pay, 35.63f);
  set(P::piece_rate, 0.25f), set(P::pieces, 100), set(P::piece_pay, 25.00f);
  set(P::salary, 500.00f), set(P::tips, 12.34f);
  set(P::other_earnings1, 50.00f), set(P::other_earnings2, 75.00f);
  set(P::non_taxable_pay, 20.00f);
  set(P::gross_pay, 1077.97f);
  set(P::federal_tax, 120.00f), set(P::medicare_withheld, 15.63f);
  set(P::social_security_withheld, 66.83f), set(P::state_tax, 40.10f), set(P::local_tax, 25.05f);
  set(P::employee_sdi, 0.60f), set(P::employee_ui, 1.20f), set(P::advance_eic, 8.00f);
  set(P::deduction1, 10), set(P::deduction2, 20), set(P::deduction3, 30), set(P::deduction4, 40);
  set(P::deduction5, 5), set(P::deduction6, 6);
  set(P::advance_wages, 15), set(P::advance_tips, 3), set(P::cafeteria_plan, 25);
  set(P::k401_plan, 30), set(P::fringe_benefits, 12), set(P::meals_furnished, 9);
  set(P::total_taxes, 269.41f), set(P::total_deductions, 184.00f), set(P::net_pay, 632.56f);

  CheckInput in;
  in.payroll = p;
  in.employee = employee();
  in.full_name = "Ann B. Abbott";
  // Built from in.employee, so the employee has to be assigned first.
  in.city_line = city_line(in.employee);
  in.check_number = 1001;
  in.print_numbers = true;
  in.amount_words = amount_in_words(check_amount(p));
  in.payroll_date = "01-15-1991";
  in.period_ending_date = "01-12-1991";
  // Two paychecks like this one: gross 2 x 1077.97 = 2155.94. The third figure joins social
  // security and Medicare, 2 x (66.83 + 15.63) = 164.92, and the last joins SDI and UI, 2 x (0.60
  // + 1.20) = 3.60.
  in.ytd = {2155.94f, 240.00f, 164.92f, 80.20f, 50.10f, 3.60f};
  return in;
}

// Only what every paycheck has: regular pay and the four main taxes; no
// optional entry, no names, no check number yet, no period ending date.
CheckInput bare_check() {
  PayrollRecord p = PayrollRecord::blank();
  p.set(P::regular_rate, 9.50f), p.set(P::regular_hours, 40.0f), p.set(P::regular_pay, 380.00f);
  p.set(P::gross_pay, 380.00f), p.set(P::federal_tax, 40.00f);
  p.set(P::social_security_withheld, 23.56f), p.set(P::medicare_withheld, 5.51f);
  p.set(P::state_tax, 12.00f), p.set(P::total_taxes, 81.07f), p.set(P::net_pay, 298.93f);
  // Amounts below a cent count as none.
  p.set(P::local_tax, 0.004f), p.set(P::fringe_benefits, 0.009f);

  CheckInput in;
  in.payroll = p;
  in.employee = employee();
  in.full_name = "Ann B. Abbott";
  in.city_line = city_line(in.employee);
  in.check_number = 0;
  in.amount_words = amount_in_words(check_amount(p));
  in.payroll_date = "01-15-1991";
  // The year to date equals this single paycheck; 29.07 is 23.56 + 5.51. The local tax of 0.004 is
  // left out here, as it is from total_taxes.
  in.ytd = {380.00f, 40.00f, 29.07f, 12.00f, 0, 0};
  return in;
}

// Unused names are two blanks, the form in which a run leaves a name that sorts before "A".
SharedBlock blank_names_block() {
  SharedBlock b;
  b.company_name = "Brisk Demo Manufacturing Co.";
  for (std::string* n :
       {&b.deduction_name1, &b.deduction_name2, &b.deduction_name3, &b.deduction_name4,
        &b.deduction_name5, &b.deduction_name6, &b.extra_pay_name1, &b.extra_pay_name2})
    *n = "  ";
  return b;
}

TEST(CheckLayout, PagesWithEveryEntryAndWithNone) {
  struct Case {
    const char* file;
    bool check_form;
    CheckInput in;
    SharedBlock block;
  };
  for (const Case& c : std::vector<Case>{
           {"plain_full.txt", false, full_check(), names_block()},
           {"plain_bare.txt", false, bare_check(), blank_names_block()},
           {"check_full.txt", true, full_check(), names_block()},
           {"check_bare.txt", true, bare_check(), blank_names_block()},
       }) {
    const auto lines = c.check_form ? check_form(c.in, c.block) : plain_paper_stub(c.in, c.block);
    // The line count depends on the form alone, never on how many entries are filled in. A wrong
    // count doesn't end the case, so the page comparison below still runs.
    EXPECT_EQ(lines.size(), c.check_form ? 42u : 33u) << c.file;
    test::expect_page(page_text(lines), "checks", c.file);
  }
}

TEST(CheckLayout, TheStubBodyIsTheSameBlockOnBothForms) {
  const CheckInput in = full_check();
  const SharedBlock b = names_block();
  const auto body = stub_body(in, b);
  // A shorter body would let the loop below pass while comparing less.
  ASSERT_EQ(body.size(), 15u);
  const auto plain = plain_paper_stub(in, b);
  const auto form = check_form(in, b);
  for (std::size_t i = 0; i < body.size(); ++i) {
    EXPECT_EQ(plain[4 + i], body[i]) << "plain line " << 5 + i;
    EXPECT_EQ(form[21 + 4 + i], body[i]) << "stub line " << 5 + i;
  }
}

TEST(CheckLayout, NumbersOffOrVoidAmountsKeepTheLineCounts) {
  CheckInput in = full_check();
  in.print_numbers = false;
  const SharedBlock b = names_block();
  auto plain = plain_paper_stub(in, b);
  auto form = check_form(in, b);
  ASSERT_EQ(plain.size(), 33u);
  ASSERT_EQ(form.size(), 42u);
  // The number's line turns empty instead of being dropped; otherwise everything below it would
  // move up on the preprinted form.
  EXPECT_EQ(plain[3], "");
  EXPECT_EQ(form[4], "");

  // Over the form's limit: the void marker in words, the figure as it is.
  in.payroll.set(P::net_pay, 123456.78f);
  // With non-taxable pay at zero, the figure expected below is the net pay itself.
  in.payroll.set(P::non_taxable_pay, 0.0f);
  // The words are an input of their own and don't follow the payroll record, so they are made
  // again after the amount changes.
  in.amount_words = amount_in_words(check_amount(in.payroll));
  form = check_form(in, b);
  ASSERT_EQ(form.size(), 42u);
  EXPECT_EQ(form[7], "     *****VOID*****VOID*****VOID*****");
  // The date, given with dashes, prints with slashes on the check.
  EXPECT_EQ(form[9].substr(49), "01/15/1991   **$123456.78");
}

TEST(CheckLayout, LongNamesStayInTheirColumns) {
  CheckInput in = full_check();
  in.full_name = "Bartholomew Q. Featherstonehaugh-Wentworth";
  SharedBlock b = names_block();
  b.company_name = "The Exceptionally Long Company Name, Inc.";
  const auto plain = plain_paper_stub(in, b);
  // The company column is 34 wide: 33 characters of the name and a blank that keeps it off the
  // next column.
  EXPECT_EQ(plain[2].substr(0, 34), "The Exceptionally Long Company Na ");
  // The employee column holds 32 characters and a blank, which puts the social security number at
  // 34 + 33 = 67.
  EXPECT_EQ(plain[2].substr(34, 33), "Bartholomew Q. Featherstonehaugh ");
  EXPECT_EQ(plain[2].substr(67), "123-45-6789");
  const auto form = check_form(in, b);
  // The form's stub has its number at column 49, and the long name must not push it to the right.
  EXPECT_EQ(form[21 + 2].substr(49), "123-45-6789");
}

}  // namespace
}  // namespace bt::btck
