// Form 941 and the state return of a payroll file large enough to be looked
// at in runs side by side: every figure is the one of a pass front to back
// (the same company figured again on one processor), for quarters whose
// paychecks lie at the start, in the middle and at the end of the file,
// with late paychecks out of date order, records of no employee and deleted
// records, and with a paycheck of a negative amount; Esc ends the runs with
// no return.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "btrt/util.h"
#include "quarterly/form941.h"
#include "quarterly/state_return.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"
#include "shared/shared_block.h"
#include "test_util.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

constexpr int employees = 1400;
constexpr int weeks = 50;

// Check date of week w (0..weeks-1): Fridays from January 4th, 1991.
std::string date_of_week(int w) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = 4 + 7 * w, month = 0;
  while (day > days[month]) day -= days[month++];
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-1991", month + 1, day);
  return text;
}

// An amount in cents, as the paychecks hold them.
float cents(std::mt19937& rng, int low, int high) {
  return static_cast<float>(std::uniform_int_distribution<int>(low * 100, high * 100)(rng)) / 100;
}

// The company's files: the paychecks of every week in employee order, then
// a late paycheck of the first quarter and one of the third. Every tenth
// employee earns enough to pass the wage bases within the year; every
// seventh is FICA-exempt; every fifth has tips; every sixth works in
// another state. negative: one paycheck of the second quarter reversed.
SharedBlock write_company(const std::string& dir, bool negative) {
  SharedBlock b;
  b.employee_file_name = dir + "/EMPLOYEE.DAT";
  b.payroll_file_name = dir + "/PAYROLL.DAT";
  b.deposit_file_name = dir + "/DEPOSIT.DAT";
  b.company_state = "NY";
  b.ui_wage_base = 7000;
  b.sdi_wage_base = 9000;
  b.sdi_employer_wage_base = 8000;
  b.ui_rate = 2.7f;
  b.state_rate2 = 4.1f;
  b.sdi_employer_rate = 0.5f;
  b.sdi_employee_rate = 1.0f;

  std::vector<E> staff;
  for (int e = 1; e <= employees; ++e) {
    E r = E::blank();
    r.set(E::last_name, "Worker" + std::to_string(e));
    r.set(E::first_name, "Pat");
    r.set(E::social_security_number, "123-45-" + std::to_string(1000 + e % 9000));
    r.set(E::fica_exemption, e % 7 == 0 ? "1" : "0");
    r.set(E::unemployment_code, e % 11 == 0 ? "2" : "1");
    staff.push_back(r);
  }
  EmployeeFile ef = EmployeeFile::open(b.employee_file_name);
  ef.write_run(1, staff);

  std::mt19937 rng(1991);
  const auto paycheck = [&](int e, int w) {
    P r = P::blank();
    r.set(P::employee_record_number, static_cast<std::int16_t>(e));
    r.set(P::check_date, date_of_week(w));
    r.set(P::state_code, e % 6 == 0 ? "NJ" : "NY");
    const float gross = e % 10 == 0 ? cents(rng, 1800, 3200) : cents(rng, 150, 900);
    r.set(P::gross_pay, gross);
    if (e % 5 == 0) r.set(P::tips, cents(rng, 0, 120));
    r.set(P::fringe_benefits, cents(rng, 0, 15));
    r.set(P::cafeteria_plan, cents(rng, 0, 20));
    r.set(P::meals_furnished, cents(rng, 0, 9));
    r.set(P::k401_plan, cents(rng, 0, 30));
    r.set(P::federal_tax, gross / 8);
    r.set(P::social_security_withheld, cents(rng, 10, 60));
    r.set(P::medicare_withheld, cents(rng, 2, 14));
    r.set(P::state_tax, cents(rng, 5, 40));
    r.set(P::local_tax, cents(rng, 0, 5));
    r.set(P::employee_sdi, cents(rng, 0, 3));
    r.set(P::employee_ui, cents(rng, 0, 2));
    r.set(P::advance_eic, e % 13 == 0 ? cents(rng, 0, 10) : 0.0f);
    r.set(P::regular_hours, 40.0f);
    r.set(P::overtime_hours, static_cast<float>(e % 4) * 1.5f);
    r.set(P::weeks_worked, 1.0f);
    return r;
  };
  std::vector<P> checks;
  checks.reserve(employees * weeks + 2);
  for (int w = 0; w < weeks; ++w)
    for (int e = 1; e <= employees; ++e) checks.push_back(paycheck(e, w));
  checks.push_back(paycheck(10, 3));
  checks.push_back(paycheck(20, 30));
  // Of no employee, and deleted: left out of both returns.
  checks[5].set(P::employee_record_number, 9999);
  checks[40'000].mark_deleted("13-01-1991");
  if (negative) checks[20'000].set(P::gross_pay, -812.37f);
  PayrollFile pf = PayrollFile::open(b.payroll_file_name);
  pf.write_run(1, checks);
  return b;
}

std::vector<double> numbers(const Form941& f) {
  std::vector<double> v = {
      f.wages,         f.tips,     f.cafeteria_plan, f.k401_plan,      f.fringe_benefits,
      f.fica_withheld, f.ss_wages, f.ss_tips,        f.medicare_wages, f.state_tax,
      f.local_tax,     f.line2,    f.line3,          f.line6,          f.line7a,
      f.line7b,        f.line8,    f.line9,          f.line10,         f.line14,
      f.line15,        f.line16,   f.line17,         f.line18,         f.line19};
  for (std::size_t m = 0; m < 3; ++m) {
    v.insert(v.end(), f.liability[m].begin(), f.liability[m].end());
    v.insert(v.end(), {f.month_federal[m], f.month_state[m], f.month_local[m]});
  }
  return v;
}

std::vector<double> numbers(const StateReturn& t) {
  std::vector<double> v = {t.gross,
                           t.wages,
                           t.wages_active,
                           t.wages_other,
                           t.sdi_withheld,
                           t.hours,
                           t.state_tax,
                           t.state_tax_active,
                           t.state_tax_other,
                           t.ui_withheld,
                           t.ui_taxable,
                           t.sdi_taxable,
                           t.sdi_employer_taxable,
                           t.c1,
                           t.e_rate,
                           t.e,
                           t.e1_rate,
                           t.e1,
                           t.e2,
                           t.e3,
                           t.e4,
                           t.f1,
                           t.f2,
                           t.f3,
                           t.f4,
                           t.g2,
                           t.g3,
                           t.h};
  for (const auto& row : t.listing)
    v.insert(v.end(),
             {static_cast<double>(row.employee), row.wages, row.taxable, row.exempt, row.weeks});
  return v;
}

class LargeFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (btrt::helper_threads(1) == 0) GTEST_SKIP() << "one processor: the file is one run";
    ASSERT_GT(pass_parts(employees * weeks), 1u);
    block = write_company(tmp.path(), GetParam());
  }
  bt::test::TempDir tmp;
  SharedBlock block;
};

TEST_P(LargeFileTest, Form941InRunsIsThatOfOnePass) {
  for (int quarter = 1; quarter <= 4; ++quarter) {
    SCOPED_TRACE(quarter);
    const auto spread = compute_form941(files_of(block), quarter, rates_of(block));
    const auto alone = bt::test::on_one_processor([&] {
      EXPECT_EQ(pass_parts(employees * weeks), 1u);
      return compute_form941(files_of(block), quarter, rates_of(block));
    });
    ASSERT_TRUE(spread && alone);
    EXPECT_GT(spread->line2, 0);
    EXPECT_EQ(numbers(*spread), numbers(*alone));
  }
  // Esc ends the runs, and there is no return.
  EXPECT_FALSE(compute_form941(files_of(block), 2, rates_of(block), [] { return true; }));
}

TEST_P(LargeFileTest, StateReturnInRunsIsThatOfOnePass) {
  for (const char* option : {"", "5"}) {
    block.state_option = option;
    for (int quarter = 1; quarter <= 4; ++quarter) {
      SCOPED_TRACE(std::string("state option '") + option + "', quarter " +
                   std::to_string(quarter));
      const auto spread = compute_state_return(block, quarter, "NY");
      const auto alone = bt::test::on_one_processor([&] {
        EXPECT_EQ(pass_parts(employees * weeks), 1u);
        return compute_state_return(block, quarter, "NY");
      });
      ASSERT_TRUE(spread && alone);
      EXPECT_GT(spread->wages, 0);
      EXPECT_EQ(numbers(*spread), numbers(*alone));
      ASSERT_EQ(spread->listing.size(), alone->listing.size());
      for (std::size_t i = 0; i < spread->listing.size(); ++i) {
        EXPECT_EQ(spread->listing[i].name, alone->listing[i].name);
        EXPECT_EQ(spread->listing[i].ssn, alone->listing[i].ssn);
      }
    }
  }
  EXPECT_FALSE(compute_state_return(block, 2, "NY", [] { return true; }));
}

INSTANTIATE_TEST_SUITE_P(Amounts, LargeFileTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "AReversedPaycheck" : "Plain";
                         });

}  // namespace
}  // namespace bt::btqr
