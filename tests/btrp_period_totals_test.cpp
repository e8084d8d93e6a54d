// The period totals figures, the deposit requirements, the taxes to be
// deposited and the deposit summary, against hand-worked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reports/deposit_rules.h"
#include "reports/period_totals.h"
#include "shared/employee_record.h"
#include "shared/tax_figures.h"
#include "test_util.h"

namespace bt::btrp {
namespace {

using P = PayrollRecord;

PeriodRates rates_1991() {
  PeriodRates r;
  r.ss_wage_base = 53400;
  r.hi_wage_base = 125000;
  r.ss_employer_rate = 0.062f;
  r.hi_employer_rate = 0.0145f;
  r.ui_rate = 2.7f;
  r.ui_wage_base = 7000;
  r.sdi_employer_rate = 0.5f;
  r.sdi_employer_wage_base = 10000;
  return r;
}

// A paycheck of FICA-taxable pay `gross` with its employee's share withheld.
P paycheck(int employee, const char* date, float gross) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::gross_pay, gross);
  r.set(P::regular_pay, gross);
  r.set(P::regular_hours, 40.0f);
  r.set(P::federal_tax, 0.10f * gross);
  r.set(P::net_pay, 0.8f * gross);
  return r;
}

std::vector<EmployeeTaxFlags> flags(std::initializer_list<EmployeeTaxFlags> list) {
  std::vector<EmployeeTaxFlags> v(1);
  v.insert(v.end(), list);
  return v;
}

PeriodFigures figures(const std::string& date, std::vector<EmployeeTaxFlags> employees,
                      const std::vector<P>& paychecks, const PeriodRates& rates = rates_1991(),
                      const DepositTables& deposits = {}) {
  PeriodTotalsBuilder b(date, std::move(employees), rates);
  for (const P& r : paychecks) b.add(r);
  return b.finish(deposits);
}

// A year of twelve monthly checks of 5,000 for one employee.
std::vector<P> monthly_5000() {
  std::vector<P> v;
  for (int m = 1; m <= 12; ++m) {
    const std::string date = (m < 10 ? "0" : "") + std::to_string(m) + "-28-1991";
    v.push_back(paycheck(1, date.c_str(), 5000));
  }
  return v;
}

TEST(PeriodTotals, TotalsOfThePeriodAndThroughTheDate) {
  std::vector<P> checks = {paycheck(1, "01-04-1991", 400), paycheck(2, "01-04-1991", 600),
                           paycheck(1, "01-11-1991", 500), paycheck(2, "01-18-1991", 700)};
  checks[2].set(P::state_tax, 12.5f);
  checks[2].set(P::deduction3, 7.0f);
  checks[2].set(P::advance_wages, 20.0f);
  checks[2].set(P::non_taxable_pay, 30.0f);
  const PeriodFigures f = figures("01-11-1991", flags({{}, {}}), checks);
  EXPECT_EQ(f.period.paychecks, 1);
  EXPECT_DOUBLE_EQ(f.period.total_pay, 500);
  EXPECT_DOUBLE_EQ(f.period.state_tax, 12.5);
  EXPECT_DOUBLE_EQ(f.period.total_deductions(), 27);
  // 50 income tax + 7.65% of 500 employer share.
  EXPECT_NEAR(f.period.federal_liability, 50 + 31 + 7.25, 1e-9);
  // Through the date: the 01-18 check is left out.
  EXPECT_NEAR(f.through.federal_liability, 40 + 60 + 50 + 0.0765 * 1500, 1e-9);
  EXPECT_DOUBLE_EQ(f.through.regular_hours, 120);
  EXPECT_EQ(f.through.as_of, "01-11-1991");
  EXPECT_DOUBLE_EQ(f.quarters.federal[1], f.through.federal_liability);
  const DepositRequirements d = deposit_requirements(f, rates_1991());
  EXPECT_DOUBLE_EQ(d.net_taxable_pay, 400);
  EXPECT_DOUBLE_EQ(d.employer_ui, 13.5);  // 2.7% of 500
  EXPECT_DOUBLE_EQ(d.futa, 4);            // 0.8% of 500
  EXPECT_DOUBLE_EQ(d.employer_sdi, 2.5);  // 0.5% of 500
  EXPECT_DOUBLE_EQ(d.deductions, 7);
  EXPECT_NEAR(d.required(), 400 + 30 + 88.25 + 12.5 + 2.5 + 13.5 + 4 + 7, 1e-9);
}

// Check dates in no order, one changing at every paycheck: each paycheck
// still goes by its own date (its quarter, whether it is of the payroll
// date or later), as much as in runs of one date.
TEST(PeriodTotals, PaychecksOfInterleavedDates) {
  const std::vector<P> checks = {paycheck(1, "03-29-1991", 100), paycheck(2, "12-27-1991", 900),
                                 paycheck(1, "04-05-1991", 200), paycheck(2, "03-29-1991", 300),
                                 paycheck(1, "04-05-1991", 400), paycheck(2, "13-01-1991", 50),
                                 paycheck(2, "04-05-1991", 500)};
  for (const char* date : {"04-05-1991", "06-28-1991"}) {
    SCOPED_TRACE(date);
    const PeriodFigures f = figures(date, flags({{}, {}}), checks);
    EXPECT_EQ(f.period.paychecks, std::string(date) == "04-05-1991" ? 3 : 0);
    EXPECT_EQ(f.through.as_of, "04-05-1991");
    EXPECT_DOUBLE_EQ(f.through.regular_hours, 200);  // not the 12-27 check
    EXPECT_DOUBLE_EQ(f.quarters.hours[1], 80);
    EXPECT_DOUBLE_EQ(f.quarters.hours[2], 120);
    // Month 13 is in no quarter.
    EXPECT_DOUBLE_EQ(f.quarters.hours[0], 0);
  }
}

// The split takes the pay before the check, so an employee paid 5,000 a
// month carries an employer social security share until November and the
// same January check has the same liability whenever the report is run.
TEST(PeriodTotals, EmployerShareFollowsThePayBeforeTheCheck) {
  const auto year = monthly_5000();
  const PeriodFigures january = figures("01-28-1991", flags({{}}), year);
  const PeriodFigures december = figures("12-28-1991", flags({{}}), year);
  EXPECT_NEAR(january.period.federal_liability, 500 + 5000 * 0.0765, 1e-6);
  EXPECT_DOUBLE_EQ(december.quarters.federal[1], 3 * january.period.federal_liability);
  // November: 3,400 under the social security base; December: Medicare only.
  const PeriodFigures november = figures("11-28-1991", flags({{}}), year);
  EXPECT_NEAR(november.period.federal_liability, 500 + 3400 * 0.062 + 5000 * 0.0145, 1e-6);
  EXPECT_NEAR(december.period.federal_liability, 500 + 5000 * 0.0145, 1e-6);
}

TEST(PeriodTotals, AdvanceEicLowersTheLiability) {
  P r = paycheck(1, "01-04-1991", 1000);
  r.set(P::advance_eic, 25.0f);
  const PeriodFigures f = figures("01-04-1991", flags({{}}), {r});
  EXPECT_NEAR(f.period.federal_liability, 100 + 76.5 - 25, 1e-9);
  EXPECT_DOUBLE_EQ(f.period.eic, 25);
}

TEST(PeriodTotals, UnemploymentCodesAndTheFicaExemptFlag) {
  // 1 plain, 2 code "2" (FUTA only), 3 code "1" (UI and SDI only), 4 code
  // "3" (none), 5 FICA-exempt (no employer share, but UI, SDI and FUTA).
  const auto employees =
      flags({{false, '0'}, {false, '2'}, {false, '1'}, {false, '3'}, {true, '0'}});
  std::vector<P> checks;
  for (int e = 1; e <= 5; ++e) checks.push_back(paycheck(e, "02-01-1991", 1000));
  const PeriodFigures f = figures("02-01-1991", employees, checks);
  EXPECT_DOUBLE_EQ(f.period.ui_taxable, 3000);    // 1, 3, 5
  EXPECT_DOUBLE_EQ(f.period.sdi_taxable, 3000);   // 1, 3, 5
  EXPECT_DOUBLE_EQ(f.period.futa_taxable, 3000);  // 1, 2, 5
  EXPECT_DOUBLE_EQ(f.through.ui_gross, 3000);     // 1, 3, 5
  EXPECT_NEAR(f.period.federal_liability, 500 + 4 * 76.5, 1e-9);
  EXPECT_DOUBLE_EQ(f.quarters.ui[1], 3 * 27.0);
  EXPECT_DOUBLE_EQ(f.quarters.futa_wages[1], 3000);
}

TEST(PeriodTotals, WageBasesAcrossQuarters) {
  // 4,000 a quarter: UI (7,000) and FUTA reached in the second quarter,
  // the SDI base (10,000) in the third.
  std::vector<P> checks = {paycheck(1, "03-01-1991", 4000), paycheck(1, "06-01-1991", 4000),
                           paycheck(1, "09-01-1991", 4000), paycheck(1, "12-01-1991", 4000)};
  const PeriodFigures f = figures("09-01-1991", flags({{}}), checks);
  EXPECT_EQ(f.quarters.futa_wages, (std::array<double, 5>{0, 4000, 3000, 0, 0}));
  EXPECT_EQ(f.quarters.ui, (std::array<double, 5>{0, 108, 81, 0, 0}));
  EXPECT_EQ(f.quarters.sdi, (std::array<double, 5>{0, 20, 20, 10, 0}));
  EXPECT_DOUBLE_EQ(f.period.ui_taxable, 0);
  EXPECT_DOUBLE_EQ(f.period.sdi_taxable, 2000);
  EXPECT_DOUBLE_EQ(f.through.sdi_taxable, 10000);
}

TEST(PeriodTotals, WashingtonSdiIsPerHour) {
  PeriodRates wa = rates_1991();
  wa.sdi_per_hour = true;
  wa.sdi_employer_rate = 0.0125f;  // per hour worked
  std::vector<P> checks = {paycheck(1, "01-04-1991", 1000), paycheck(1, "04-05-1991", 1000)};
  checks[0].set(P::employee_sdi, 3.0f);
  checks[1].set(P::overtime_hours, 10.0f);
  const PeriodFigures f = figures("04-05-1991", flags({{}}), checks, wa);
  // Quarter 1: 3.00 withheld + 40 hours x 0.0125; quarter 2: 50 hours.
  EXPECT_DOUBLE_EQ(f.quarters.sdi[1], 3.5);
  EXPECT_DOUBLE_EQ(f.quarters.sdi[2], 0.63);
  EXPECT_DOUBLE_EQ(deposit_requirements(f, wa).employer_sdi, 0.63);
  EXPECT_DOUBLE_EQ(employer_sdi_through(f, wa), 1.13);
}

TEST(PeriodTotals, NetPayUnderOneDollarOwesNoUiOrFuta) {
  for (float net : {0.99f, 1.00f}) {
    P r = paycheck(1, "01-04-1991", 100);
    r.set(P::net_pay, net);
    const DepositRequirements d =
        deposit_requirements(figures("01-04-1991", flags({{}}), {r}), rates_1991());
    EXPECT_DOUBLE_EQ(d.employer_ui, net < 1 ? 0 : 2.7) << net;
    EXPECT_DOUBLE_EQ(d.futa, net < 1 ? 0 : 0.8) << net;
    EXPECT_DOUBLE_EQ(d.employer_sdi, 0.5) << net;
  }
}

// Over a generated company the quarters' federal liabilities add up to the
// through-date total, and each employee's wages subject to social security
// to min(base, pay) (Medicare likewise) when his checks are split in order.
TEST(PeriodTotals, InvariantsOverAGeneratedCompany) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> pay(100, 3500);
  const int employees = 60;
  std::vector<P> checks;
  for (int week = 1; week <= 52; ++week) {
    const int month = std::min(12, (week - 1) * 12 / 52 + 1);
    const int day = (week * 7) % 28 + 1;
    char date[11];
    std::snprintf(date, sizeof date, "%02d-%02d-1991", month, day);
    for (int e = 1; e <= employees; ++e)
      checks.push_back(paycheck(e, date, pay(gen) * (e % 3 == 0 ? 3.0f : 1.0f)));
  }
  std::vector<EmployeeTaxFlags> flags_of(employees + 1);
  const PeriodFigures f = figures("12-31-1991", flags_of, checks);
  const auto& q = f.quarters.federal;
  EXPECT_NEAR(q[1] + q[2] + q[3] + q[4], f.through.federal_liability, 1e-6);

  std::vector<double> before(employees + 1), ss(employees + 1), hi(employees + 1);
  for (const P& r : checks) {
    const int e = r.get(P::employee_record_number);
    const double a = tax::fica_taxable_pay(r);
    const tax::FicaWages w = tax::fica_split(before[e], a, 53400, 125000);
    ss[e] += w.social_security;
    hi[e] += w.medicare;
    before[e] += a;
  }
  double income_tax = 0, employer_share = 0;
  for (const P& r : checks) income_tax += r.get(P::federal_tax);
  for (int e = 1; e <= employees; ++e) {
    EXPECT_NEAR(ss[e], std::min(53400.0, before[e]), 1e-6) << e;
    EXPECT_NEAR(hi[e], std::min(125000.0, before[e]), 1e-6) << e;
    employer_share +=
        0.062f * std::min(53400.0, before[e]) + 0.0145f * std::min(125000.0, before[e]);
  }
  // The run's liabilities carry exactly that employer share, give or take
  // the rounding of each paycheck to cents.
  EXPECT_NEAR(f.through.federal_liability, income_tax + employer_share,
              0.005 * static_cast<double>(checks.size()));
}

// A company's employee, payroll and deposit files in dir.
SharedBlock files_in(const test::TempDir& dir) {
  SharedBlock b;
  b.employee_file_name = dir.file("EMPLOYEE.DAT");
  b.payroll_file_name = dir.file("PAYROLL.DAT");
  b.deposit_file_name = dir.file("DEPOSIT.DAT");
  return b;
}

// The files: a paycheck of an employee number past the employee file's
// count is counted like one of no employee instead of ending the report.
TEST(PeriodTotals, PaychecksOfNoEmployeeAreCountedNotFatal) {
  test::TempDir dir;
  SharedBlock b = files_in(dir);
  {
    auto e = EmployeeFile::open(b.employee_file_name);
    EmployeeRecord r = EmployeeRecord::blank();
    r.set(EmployeeRecord::unemployment_code, "0");
    e.append(r);
    auto p = PayrollFile::open(b.payroll_file_name);
    p.append(paycheck(1, "01-04-1991", 1000));
    p.append(paycheck(7, "01-04-1991", 200));
    p.append(paycheck(0, "01-04-1991", 300));
    P deleted = paycheck(1, "01-04-1991", 5000);
    deleted.mark_deleted(P::deleted_on_screen);
    p.append(deleted);
    auto d = DepositFile::open(b.deposit_file_name);
    DepositRecord dep = DepositRecord::blank();
    dep.set(DepositRecord::amount, 40.0f);
    dep.set(DepositRecord::kind_digit, "4");
    dep.set(DepositRecord::quarter_digit, "1");
    d.append(dep);
  }
  const auto f = compute_period_figures(b, "01-04-1991");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->period.paychecks, 3);
  EXPECT_DOUBLE_EQ(f->period.total_pay, 1500);
  // Only employee 1 is measured against the bases.
  EXPECT_DOUBLE_EQ(f->period.futa_taxable, 1000);
  EXPECT_DOUBLE_EQ(f->deposits.kind_totals[deposit_kind::state], 40);
  EXPECT_DOUBLE_EQ(f->deposits.by_quarter[deposit_kind::state][1], 40);
  // Esc between pieces ends the run without figures.
  EXPECT_FALSE(compute_period_figures(b, "01-04-1991", [] { return true; }));
}

// Every figure of the period totals, in one list.
std::vector<double> every_figure(const PeriodFigures& f) {
  const PeriodAmounts& p = f.period;
  std::vector<double> v = {double(p.paychecks),
                           p.salary_wages,
                           p.overtime_wages,
                           p.piece_wages,
                           p.regular_hours,
                           p.overtime_hours,
                           p.tips,
                           p.earnings1,
                           p.earnings2,
                           p.total_pay,
                           p.fringe,
                           p.eic,
                           p.federal_tax,
                           p.fica,
                           p.state_tax,
                           p.local_tax,
                           p.sdi,
                           p.employee_ui,
                           p.taxes_withheld,
                           p.federal_liability,
                           p.advance_wages,
                           p.cafeteria_plan,
                           p.k401_plan,
                           p.non_taxable,
                           p.net_pay,
                           p.ui_taxable,
                           p.sdi_taxable,
                           p.futa_taxable};
  v.insert(v.end(), p.deductions.begin(), p.deductions.end());
  const ThroughAmounts& t = f.through;
  v.insert(v.end(), {t.federal_liability, t.state_tax, t.local_tax, t.employee_sdi, t.regular_hours,
                     t.overtime_hours, t.pieces, t.ui_gross, t.sdi_taxable});
  const QuarterAmounts& q = f.quarters;
  for (const auto* a : {&q.federal, &q.state, &q.local, &q.sdi, &q.ui, &q.futa_wages, &q.hours})
    v.insert(v.end(), a->begin(), a->end());
  return v;
}

// A payroll file large enough to be read and prepared ahead on helpers
// gives the figures of the pass on one processor to the bit: employees who
// pass one wage base or both in the year, FICA-exempt ones, voided (less
// than nothing) paychecks, amounts that are not numbers, paychecks of no
// employee and deleted ones, through dates early, late and between.
TEST(PeriodTotals, ALargeFileReadAheadGivesTheOnePasssFigures) {
  test::TempDir dir;
  SharedBlock b = files_in(dir);
  b.ss_wage_base = 53400;
  b.hi_wage_base = 125000;
  b.ss_employer_rate = 0.062f;
  b.hi_employer_rate = 0.0145f;
  b.ui_rate = 2.7f;
  b.ui_wage_base = 7000;
  b.sdi_employer_rate = 0.5f;
  b.sdi_employer_wage_base = 10000;
  const int employees = 700;
  const auto date_of = [](int week) {
    char date[24];  // room for any two numbers; a week makes ten characters
    std::snprintf(date, sizeof date, "%02d-%02d-1991", std::min(12, (week - 1) * 12 / 52 + 1),
                  (week * 7) % 28 + 1);
    return std::string(date);
  };
  {
    auto e = EmployeeFile::open(b.employee_file_name);
    for (int n = 1; n <= employees; ++n) {
      EmployeeRecord r = EmployeeRecord::blank();
      r.set(EmployeeRecord::fica_exemption, n % 11 == 0 ? "1" : "0");
      r.set(EmployeeRecord::unemployment_code, std::string(1, static_cast<char>('0' + n % 4)));
      e.append(r);
    }
    auto p = PayrollFile::open(b.payroll_file_name);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> pay(80, 1500);
    std::vector<P> week;
    for (int w = 1; w <= 52; ++w) {
      const std::string d = date_of(w);
      const char* date = d.c_str();
      week.clear();
      for (int n = 1; n <= employees; ++n) {
        // Every tenth is paid past the social security base by the autumn,
        // every thirtieth past the Medicare base too.
        const float scale = n % 30 == 0 ? 2000.0f : n % 10 == 0 ? 900.0f : 1.0f;
        P r = paycheck(n, date, scale == 1.0f ? pay(gen) : scale + 0.37f * static_cast<float>(n));
        r.set(P::social_security_withheld, 0.062f * r.get(P::gross_pay));
        r.set(P::medicare_withheld, 0.0145f * r.get(P::gross_pay));
        r.set(P::state_tax, 0.031f * r.get(P::gross_pay));
        r.set(P::overtime_hours, static_cast<float>(n % 5));
        if (n % 97 == 0) r.set(P::gross_pay, -r.get(P::gross_pay));  // a void
        if (n % 89 == 0) r.set(P::federal_tax, std::numeric_limits<float>::quiet_NaN());
        if (n % 83 == 0) r.set(P::advance_eic, 4.25f);
        week.push_back(r);
      }
      week.push_back(paycheck(0, date, 123.45f));
      week.push_back(paycheck(employees + 5, date, 67.89f));
      P deleted = paycheck(3, date, 5000);
      deleted.mark_deleted(P::deleted_on_screen);
      week.push_back(deleted);
      for (const P& r : week) p.append(r);
    }
  }
  for (const std::string& date :
       {date_of(3), date_of(30), date_of(52), std::string("12-31-1991")}) {
    const auto ahead = compute_period_figures(b, date);
    const auto one = test::on_one_processor([&] { return compute_period_figures(b, date); });
    ASSERT_TRUE(ahead && one);
    EXPECT_EQ(one->period.paychecks, date == "12-31-1991" ? 0 : employees + 2) << date;
    EXPECT_EQ(every_figure(*ahead), every_figure(*one)) << date;
    EXPECT_EQ(ahead->through.as_of, one->through.as_of);
  }
  // The year's liability is each paycheck's, figured from the pay before
  // it, added in file order.
  double liability = 0;
  std::vector<double> before(employees + 1);
  auto file = PayrollFile::open(b.payroll_file_name, btrt::File::Mode::read_only);
  file.scan(1, file.count(), [&](std::int64_t, const P& r) {
    if (r.month() == 13) return true;
    const int e = r.get(P::employee_record_number);
    // Paychecks of no employee are measured together, as one employee's.
    const int k = e >= 1 && e <= employees ? e : 0;
    const double pay = tax::fica_taxable_pay(r);
    const tax::FicaWages w = tax::fica_split(before[k], pay, 53400, 125000, k && k % 11 == 0);
    before[k] += pay;
    liability += tax::federal_liability(r, w, {0.062, 0.0145});
    return true;
  });
  EXPECT_EQ(compute_period_figures(b, "12-31-1991")->through.federal_liability, liability);
}

// --- the taxes to be deposited ---

PeriodFigures owing(double federal, const char* as_of, double futa_wages = 0) {
  PeriodFigures f;
  f.through.federal_liability = federal;
  f.through.as_of = as_of;
  f.quarters.futa_wages[1] = futa_wages;
  return f;
}

TEST(TaxesToDeposit, FederalRule) {
  struct Case {
    double owed;
    const char* as_of;
    const char* message;
    const char* next_line;
  };
  const char* later = "  Check this report next pay period for possible earlier deposits";
  const Case cases[] = {
      {499.99, "03-08-1991", "  - A deposit is not due at this time", ""},
      {500.00, "03-08-1991", "  - A deposit is due by April 15th", later},
      {3000.00, "03-08-1991", "  - A deposit is due by April 15th", later},
      {3000.01, "03-08-1991", "  - Your deposit must be made within",
       "three banking days after March 11"},
      {4000, "03-01-1991", "  - Your deposit must be made within",
       "three banking days after March 3"},
      {4000, "03-04-1991", "  - Your deposit must be made within",
       "three banking days after March 7"},
      {4000, "03-16-1991", "  - Your deposit must be made within",
       "three banking days after March 19"},
      {4000, "03-20-1991", "  - Your deposit must be made within",
       "three banking days after March 22"},
      {4000, "03-25-1991", "  - Your deposit must be made within",
       "three banking days after March 25"},
      {4000, "03-26-1991", "  - Your deposit must be made within",
       "three banking days after March 26"},
      {4000, "01-31-1991", "  - Your deposit must be made within",
       "three banking days after January 31"},
      {1200, "12-20-1991", "  - A deposit is due by January 15th", later},
  };
  for (const auto& c : cases) {
    const TaxToDeposit t = taxes_to_deposit(owing(c.owed, c.as_of), rates_1991()).federal;
    EXPECT_DOUBLE_EQ(t.amount, c.owed);
    EXPECT_EQ(t.message, c.message) << c.owed << " " << c.as_of;
    EXPECT_EQ(t.next_line, c.next_line) << c.owed << " " << c.as_of;
  }
  // Deposits made count against it.
  PeriodFigures f = owing(3500, "05-02-1991");
  f.deposits.kind_totals[deposit_kind::federal] = 1000;
  const TaxToDeposit t = taxes_to_deposit(f, rates_1991()).federal;
  EXPECT_DOUBLE_EQ(t.amount, 2500);
  EXPECT_EQ(t.message, "  - A deposit is due by June 15th");
}

TEST(TaxesToDeposit, FutaRule) {
  struct Case {
    double wages;
    const char* as_of;
    const char* message;
  };
  // 12,499 x 0.008 = 99.99; 12,500 x 0.008 = 100.
  const Case cases[] = {
      {12499, "02-01-1991", "  - A deposit is not due at this time"},
      {12500, "02-01-1991", "  - to be deposited by the end of April"},
      {12500, "06-01-1991", "  - to be deposited by the end of July"},
      {12500, "09-30-1991", "  - to be deposited by the end of October"},
      {12500, "10-04-1991", "  Make your FUTA payment with Form 940"},
      {12499, "12-27-1991", "  - A deposit is not due at this time"},
  };
  for (const auto& c : cases) {
    const TaxToDeposit t = taxes_to_deposit(owing(0, c.as_of, c.wages), rates_1991()).futa;
    EXPECT_EQ(t.message, c.message) << c.wages << " " << c.as_of;
  }
}

TEST(TaxesToDeposit, StateLocalUiAndSdiLines) {
  PeriodFigures f = owing(0, "04-05-1991");
  f.through.state_tax = 300;
  f.through.local_tax = 0.004;
  f.through.employee_sdi = 12;
  f.through.sdi_taxable = 4000;
  f.quarters.ui = {0, 150, 45.5, 0, 0};
  f.deposits.kind_totals[deposit_kind::state] = 300;
  f.deposits.kind_totals[deposit_kind::ui] = 100;
  f.deposits.kind_totals[deposit_kind::sdi] = 5;
  const TaxesToDeposit t = taxes_to_deposit(f, rates_1991());
  EXPECT_FALSE(t.state.shown);  // all deposited
  EXPECT_FALSE(t.local.shown);  // under a cent withheld
  // The UI liability of the summary less the UI deposits.
  EXPECT_TRUE(t.ui.shown);
  EXPECT_DOUBLE_EQ(t.ui.amount, 95.5);
  // 0.5% of 4,000 employer SDI - 5 deposited + 12 withheld.
  EXPECT_TRUE(t.sdi.shown);
  EXPECT_DOUBLE_EQ(t.sdi.amount, 27);
  EXPECT_EQ(t.ui.message, "  - check for frequency of deposits");
}

TEST(DepositSummary, RowsByQuarter) {
  PeriodFigures f;
  f.quarters.federal = {0, 100, 200, 0, 0};
  f.through.federal_liability = 300;
  f.quarters.futa_wages = {0, 7000, 3000, 0, 0};
  f.quarters.sdi = {0, 1, 2, 3, 4};
  f.deposits.by_quarter[deposit_kind::federal] = {0, 90, 0, 0, 0};
  f.deposits.kind_totals[deposit_kind::federal] = 90;
  const auto rows = deposit_summary(f);
  EXPECT_EQ(rows[0].label, "Fed. Tax Liability");
  EXPECT_EQ(rows[0].quarters, (std::array<double, 4>{100, 200, 0, 0}));
  EXPECT_DOUBLE_EQ(rows[0].total, 300);
  EXPECT_DOUBLE_EQ(rows[1].total, 90);
  EXPECT_EQ(rows[2].quarters, (std::array<double, 4>{56, 24, 0, 0}));
  EXPECT_DOUBLE_EQ(rows[2].total, 80);
  EXPECT_DOUBLE_EQ(rows[8].total, 10);
  EXPECT_EQ(rows[11].label, "UI Deposits");
}

}  // namespace
}  // namespace bt::btrp
