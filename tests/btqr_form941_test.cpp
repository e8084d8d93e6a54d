// Form 941: the split of a quarter's paychecks against the wage bases, the
// return lines of a small company worked by hand, the invariant over
// generated companies, the liability against the per-paycheck figures, and
// the pages and the run in BTQR.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "btrt/util.h"
#include "page_kit.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "quarterly/btqr.h"
#include "quarterly/form941.h"
#include "quarterly/form941_page.h"
#include "reports/period_totals.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/tax_figures.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

constexpr double ss_base = 53400;
constexpr double hi_base = 125000;

// ---- the split -------------------------------------------------------------

struct Pay {
  double wages, tips;
};

struct SplitCase {
  const char* what;
  double before;  // wages and tips of the earlier quarters
  std::vector<Pay> checks;
  std::vector<tax::QuarterFicaWages> want;
};

// The quarter's paychecks through the split, in order.
std::vector<tax::QuarterFicaWages> split_all(double before, const std::vector<Pay>& checks) {
  tax::QuarterFica st;
  st.before = before;
  for (const auto& c : checks) {
    st.quarter_wages += c.wages;
    st.quarter_tips += c.tips;
  }
  std::vector<tax::QuarterFicaWages> got;
  for (const auto& c : checks)
    got.push_back(tax::quarter_fica_split(st, c.wages, c.tips, ss_base, hi_base));
  return got;
}

TEST(Form941Split, SequencesOfPaychecks) {
  const SplitCase cases[] = {
      {"under both bases", 10000, {{1000, 100}, {1000, 0}}, {{1000, 100, 1100}, {1000, 0, 1000}}},
      {"earlier quarters past the social security base",
       60000,
       {{5000, 0}, {5000, 200}},
       {{0, 0, 5000}, {0, 0, 5200}}},
      {"earlier quarters past the Medicare base", 130000, {{5000, 300}}, {{0, 0, 0}}},
      {"the quarter's wages alone cross the base over several checks",
       40000,
       {{5000, 0}, {5000, 0}, {5000, 0}, {5000, 0}},
       {{5000, 0, 5000}, {5000, 0, 5000}, {3400, 0, 5000}, {0, 0, 5000}}},
      {"wages alone pass the base: what is left under it is taxed as wages",
       50000,
       {{5000, 500}},
       {{3400, 0, 5500}}},
      // 50,000 then 80,000: 53,400 of social security wages, not 103,400.
      {"the Medicare base passed within the quarter",
       0,
       {{50000, 0}, {80000, 0}, {10000, 0}},
       {{50000, 0, 50000}, {3400, 0, 75000}, {0, 0, 0}}},
      // Three checks with 2,000 of tips each and 2,400 left under the base
      // after the quarter's wages: 2,400 of taxable tips, not 6,000.
      {"tips take what the wages leave, once",
       0,
       {{17000, 2000}, {17000, 2000}, {17000, 2000}},
       {{17000, 2000, 19000}, {17000, 400, 19000}, {17000, 0, 19000}}},
      {"tips, then the Medicare base passed",
       0,
       {{10000, 60000}, {10000, 60000}},
       {{10000, 33400, 70000}, {10000, 0, 55000}}},
      {"tips alone carry past the Medicare base", 50000, {{1000, 80000}}, {{3400, 0, 75000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = split_all(c.before, c.checks);
    ASSERT_EQ(got.size(), c.want.size());
    double ss = 0, hi = 0, pay = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].social_security, c.want[i].social_security) << "check " << i + 1;
      EXPECT_DOUBLE_EQ(got[i].tips, c.want[i].tips) << "check " << i + 1;
      EXPECT_DOUBLE_EQ(got[i].medicare, c.want[i].medicare) << "check " << i + 1;
      ss += got[i].social_security + got[i].tips;
      hi += got[i].medicare;
      pay += c.checks[i].wages + c.checks[i].tips;
    }
    // Over the year so far each base is filled exactly as far as the pay reaches.
    EXPECT_DOUBLE_EQ(
        ss, std::max(0.0, std::min(ss_base, c.before + pay) - std::min(ss_base, c.before)));
    EXPECT_DOUBLE_EQ(
        hi, std::max(0.0, std::min(hi_base, c.before + pay) - std::min(hi_base, c.before)));
  }
}

// ---- a small company ----------------------------------------------------------

struct Check {
  int employee;
  const char* date;
  double gross;
  double tips = 0, federal = 0, ss = 0, medicare = 0, state = 0, local = 0, eic = 0, cafeteria = 0,
         k401 = 0, fringe = 0;
};

P paycheck(const Check& c) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(c.employee));
  r.set(P::check_date, c.date);
  auto f = [](double v) { return static_cast<float>(v); };
  r.set(P::gross_pay, f(c.gross));
  r.set(P::tips, f(c.tips));
  r.set(P::federal_tax, f(c.federal));
  r.set(P::social_security_withheld, f(c.ss));
  r.set(P::medicare_withheld, f(c.medicare));
  r.set(P::state_tax, f(c.state));
  r.set(P::local_tax, f(c.local));
  r.set(P::advance_eic, f(c.eic));
  r.set(P::cafeteria_plan, f(c.cafeteria));
  r.set(P::k401_plan, f(c.k401));
  r.set(P::fringe_benefits, f(c.fringe));
  r.set(P::net_pay, f(c.gross - c.federal - c.ss - c.medicare - c.state - c.local + c.eic));
  return r;
}

struct Deposit {
  double amount;
  const char* kind;
  const char* quarter;
};

// A company folder: employees 1..n (those in exempt FICA-exempt), the
// paychecks in this order and the deposits.
void write_company(const SharedBlock& b, int employees, const std::set<int>& exempt,
                   const std::vector<Check>& checks, const std::vector<Deposit>& deposits) {
  EmployeeFile ef = EmployeeFile::open(b.employee_file_name);
  for (int n = 1; n <= employees; ++n) {
    E e = E::blank();
    e.set(E::last_name, "Employee" + std::to_string(n));
    e.set(E::fica_exemption, exempt.count(n) ? "1" : "0");
    ef.write(n, e);
  }
  PayrollFile pf = PayrollFile::open(b.payroll_file_name);
  for (const auto& c : checks) pf.append(paycheck(c));
  DepositFile df = DepositFile::open(b.deposit_file_name);
  for (const auto& d : deposits) {
    DepositRecord r = DepositRecord::blank();
    r.set(DepositRecord::amount, static_cast<float>(d.amount));
    r.set(DepositRecord::kind_digit, d.kind);
    r.set(DepositRecord::quarter_digit, d.quarter);
    df.append(r);
  }
}

struct Harness : test::ProgramHarness<> {
  explicit Harness(std::string_view keys = "") : ProgramHarness(keys) {
    block.start_token = token_menu_system;
    block.return_kind = "Fed";
    block.company_name = "Small Test Company";
    block.today_date = "04-10-1991";
    block.employee_file_name = dir.file("EMPLOYEE.DAT");
    block.payroll_file_name = dir.file("PAYROLL.DAT");
    block.deposit_file_name = dir.file("DEPOSIT.DAT");
  }
  Form941 figures(int quarter) {
    auto f = compute_form941(files_of(block), quarter, rates_of(block));
    EXPECT_TRUE(f.has_value());
    return f.value_or(Form941{});
  }
};

// Employee 1 plain, 2 exempt, 3 with tips; records the return leaves out.
const std::vector<Check> small_company = {
    {.employee = 1,
     .date = "01-04-1991",
     .gross = 1000,
     .federal = 120,
     .ss = 62,
     .medicare = 14.5,
     .state = 40,
     .local = 10},
    {.employee = 0, .date = "01-11-1991", .gross = 777, .federal = 77},  // of no employee
    {.employee = 1, .date = "13-13-1991", .gross = 555, .federal = 55},  // deleted
    {.employee = 1,
     .date = "02-20-1991",
     .gross = 1000,
     .federal = 120,
     .ss = 62,
     .medicare = 14.5,
     .state = 40,
     .local = 10,
     .eic = 25,
     .cafeteria = 50,
     .k401 = 30,
     .fringe = 20},
    {.employee = 2, .date = "03-08-1991", .gross = 2000, .federal = 300, .state = 80},
    {.employee = 9, .date = "03-09-1991", .gross = 888, .federal = 88},  // above the employee count
    {.employee = 3,
     .date = "03-29-1991",
     .gross = 500,
     .tips = 100,
     .federal = 50,
     .ss = 37.2,
     .medicare = 8.7,
     .state = 20},
    {.employee = 1,
     .date = "03-32-1991",
     .gross = 100,
     .federal = 10,
     .ss = 6.2,
     .medicare = 1.45,
     .state = 4},  // no period
    {.employee = 1,
     .date = "04-05-1991",
     .gross = 3000,
     .federal = 400,
     .ss = 186,
     .medicare = 43.5},  // 2nd quarter
};

const std::vector<Deposit> small_deposits = {
    {500, "1", "1"}, {999, "1", "2"}, {77, "2", "1"}, {250.5, "1", "1"}, {40, "3", "1"}};

TEST(Form941Figures, SmallCompanyWorkedByHand) {
  Harness h;
  write_company(h.block, 3, {2}, small_company, small_deposits);
  const Form941 f = h.figures(1);
  // Employee 1's second check: FICA wages 1,000 - 50 + 20 = 970; its
  // liability 196.50 + 60.14 + 14.065 - 25 = 245.705, rounded up.
  EXPECT_DOUBLE_EQ(f.wages, 4500);
  EXPECT_DOUBLE_EQ(f.tips, 100);
  EXPECT_DOUBLE_EQ(f.cafeteria_plan, 50);
  EXPECT_DOUBLE_EQ(f.k401_plan, 30);
  EXPECT_DOUBLE_EQ(f.fringe_benefits, 20);
  EXPECT_NEAR(f.fica_withheld, 206.55, 1e-4);
  EXPECT_DOUBLE_EQ(f.ss_wages, 2470);  // exempt employee 2 adds nothing
  EXPECT_DOUBLE_EQ(f.ss_tips, 100);
  EXPECT_DOUBLE_EQ(f.medicare_wages, 2570);
  const std::vector<std::pair<double, double>> lines = {
      {f.line2, 4540},     {f.line3, 600},    {f.line6, 306.28},  {f.line7a, 12.40},
      {f.line7b, 74.53},   {f.line8, 393.21}, {f.line9, 9.95},    {f.line10, 403.16},
      {f.line14, 1003.16}, {f.line15, 25},    {f.line16, 978.16}, {f.line17, 750.50},
      {f.line18, 227.66},  {f.line19, 0}};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_NEAR(lines[i].first, lines[i].second, 1e-6) << "line entry " << i;

  // The liability record: 01-04 in period B, 02-20 in N, 03-08 in S, 03-29 in
  // X; the check dated the 32nd counts in March but in no period.
  EXPECT_NEAR(f.liability[0][1], 273.00, 1e-6);
  EXPECT_NEAR(f.liability[1][5], 245.71, 1e-6);
  EXPECT_NEAR(f.liability[2][2], 300.00, 1e-6);
  EXPECT_NEAR(f.liability[2][7], 134.15, 1e-6);
  double in_periods = 0;
  for (const auto& month : f.liability)
    for (double v : month) in_periods += v;
  EXPECT_NEAR(in_periods, 978.16 - 25.30, 1e-6);
  EXPECT_NEAR(f.month_federal[0], 273.00, 1e-6);
  EXPECT_NEAR(f.month_federal[1], 245.71, 1e-6);
  EXPECT_NEAR(f.month_federal[2], 459.45, 1e-6);
  EXPECT_NEAR(f.state_tax, 184, 1e-6);
  EXPECT_NEAR(f.month_state[2], 104, 1e-6);
  EXPECT_NEAR(f.local_tax, 20, 1e-6);
}

TEST(Form941Figures, DepositsOfTheQuarterAndKindOneOnly) {
  Harness h;
  write_company(h.block, 3, {2}, small_company, small_deposits);
  const Form941 q2 = h.figures(2);
  EXPECT_DOUBLE_EQ(q2.line17, 999);
  // 3,000 of wages in the 2nd quarter: 400 + 186 + 43.50 + 186 + 43.50.
  EXPECT_NEAR(q2.line16, 859, 1e-6);
  EXPECT_NEAR(q2.line19, 140, 1e-6);  // overpaid
  EXPECT_DOUBLE_EQ(q2.line18, 0);
  const Form941 q3 = h.figures(3);
  EXPECT_DOUBLE_EQ(q3.line17, 0);
  EXPECT_DOUBLE_EQ(q3.line16, 0);
}

TEST(Form941Figures, MissingFilesHoldNothingAndEscStops) {
  Harness h;
  const Form941 f = h.figures(1);
  EXPECT_DOUBLE_EQ(f.line2, 0);
  EXPECT_DOUBLE_EQ(f.line16, 0);
  write_company(h.block, 3, {2}, small_company, small_deposits);
  EXPECT_FALSE(compute_form941(files_of(h.block), 1, rates_of(h.block), [] { return true; }));
}

TEST(Form941Figures, AOneDigitMonthCountsInItsMonthAndPeriod) {
  // Read as February like its quarter, so it is on the return (its wages,
  // its liability) and not only in the employee's pay before the quarter.
  Form941Passes passes(1, {false}, rates_of(SharedBlock{}));
  const P r = paycheck({.employee = 1, .date = "2-14-1991", .gross = 1000, .federal = 100});
  passes.first_pass(r, 1);
  const auto c = passes.second_pass(r);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->month, 2);
  EXPECT_EQ(c->period, 4);  // 12th/15th
  const Form941 f = passes.finish(0);
  EXPECT_DOUBLE_EQ(f.wages, 1000);
  EXPECT_NEAR(f.liability[1][3], 176.50, 1e-9);  // 100 + 62.00 + 14.50
  EXPECT_NEAR(f.line16, 176.50, 1e-9);
}

TEST(Form941Figures, LinesRoundAsTheDecimalRatesDo) {
  // 137,715.00 x 2.9% = 3,993.735: 3,993.74, although the single 0.0145
  // doubled is a little under 0.029.
  Form941Passes passes(1, {false, false}, rates_of(SharedBlock{}));
  for (const P& r : {paycheck({.employee = 1, .date = "03-15-1991", .gross = 100000}),
                     paycheck({.employee = 2, .date = "03-15-1991", .gross = 37715})}) {
    passes.first_pass(r);
    passes.second_pass(r);
  }
  const Form941 f = passes.finish(0);
  EXPECT_DOUBLE_EQ(f.medicare_wages, 137715);
  EXPECT_NEAR(f.line7b, 3993.74, 1e-9);
  EXPECT_DOUBLE_EQ(f.ss_wages, 53400 + 37715);
  EXPECT_NEAR(f.line6, 11298.26, 1e-9);  // 91,115 x 12.4% = 11,298.26
}

// ---- generated companies --------------------------------------------------------

struct Generated {
  std::vector<bool> exempt;
  std::vector<P> records;  // file order
};

// Employees from part-timers to high earners past both bases, some with
// tips, some exempt; weekly checks in date order with a few out of order.
Generated generate(unsigned seed, int employees) {
  std::mt19937 rng(seed);
  Generated g;
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> weekly(static_cast<std::size_t>(employees)), tip_share(weekly.size());
  for (int e = 0; e < employees; ++e) {
    g.exempt.push_back(unit(rng) < 0.1);
    const double u = unit(rng);
    weekly[e] = u < 0.5   ? 200 + 800 * unit(rng)
                : u < 0.8 ? 1000 + 1500 * unit(rng)
                          : 2500 + 4000 * unit(rng);
    tip_share[e] = unit(rng) < 0.3 ? 0.5 * unit(rng) : 0;
  }
  for (int week = 0; week < 52; ++week) {
    const int day_of_year = 4 + 7 * week;
    static constexpr int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = day_of_year;
    while (d > days_in[m]) d -= days_in[m++];
    char date[32];
    std::snprintf(date, sizeof date, "%02d-%02d-1991", m + 1, d);
    for (int e = 1; e <= employees; ++e) {
      if (unit(rng) < 0.05) continue;  // a week without pay
      const double gross = btrt::round_cents(weekly[e - 1] * (0.7 + 0.6 * unit(rng)));
      Check c{e, date, gross};
      c.tips = btrt::round_cents(gross * tip_share[e - 1]);
      c.federal = btrt::round_cents(gross * 0.15);
      c.ss = btrt::round_cents(gross * 0.062);
      c.medicare = btrt::round_cents(gross * 0.0145);
      c.state = btrt::round_cents(gross * 0.04);
      if (unit(rng) < 0.1) c.cafeteria = 25;
      if (unit(rng) < 0.05) c.fringe = 40;
      if (unit(rng) < 0.05) c.eic = 10;
      g.records.push_back(paycheck(c));
    }
  }
  // Some paychecks entered late, out of date order within their quarter.
  for (std::size_t i = 0; i + 40 < g.records.size(); i += 997)
    std::swap(g.records[i], g.records[i + 40]);
  return g;
}

Form941Rates standard_rates() {
  return rates_of(SharedBlock{});
}

TEST(Form941Figures, InvariantOverGeneratedCompanies) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const Generated g = generate(seed, 60);
    const auto rates = standard_rates();
    for (int n = 1; n <= 4; ++n) {
      std::vector<double> ss(g.exempt.size()), hi(g.exempt.size()), pay(g.exempt.size());
      for (int q = 1; q <= n; ++q) {
        Form941Passes passes(q, g.exempt, rates);
        for (const auto& r : g.records) passes.first_pass(r);
        for (const auto& r : g.records)
          if (auto c = passes.second_pass(r)) {
            ss[c->employee - 1] += c->taxable.social_security + c->taxable.tips;
            hi[c->employee - 1] += c->taxable.medicare;
            pay[c->employee - 1] += tax::fica_taxable_pay(r);
          }
      }
      for (std::size_t e = 0; e < g.exempt.size(); ++e) {
        SCOPED_TRACE("quarters 1.." + std::to_string(n) + ", employee " + std::to_string(e + 1));
        EXPECT_LE(ss[e], rates.ss_base + 1e-6);
        EXPECT_LE(hi[e], rates.hi_base + 1e-6);
        const double ss_want = g.exempt[e] ? 0 : std::min(rates.ss_base, pay[e]);
        const double hi_want = g.exempt[e] ? 0 : std::min(rates.hi_base, pay[e]);
        EXPECT_NEAR(ss[e], ss_want, 1e-6);
        EXPECT_NEAR(hi[e], hi_want, 1e-6);
      }
    }
  }
}

// The quarter's federal liability as the per-paycheck figures give it: each
// paycheck split against the employee's pay of the paychecks before it.
double liability_by_paycheck(const Generated& g, int quarter) {
  const auto rates = standard_rates();
  std::vector<double> before(g.exempt.size());
  double total = 0;
  for (const auto& r : g.records) {
    const int e = r.get(P::employee_record_number);
    const int q = tax::quarter_of(r);
    if (e < 1 || e > static_cast<int>(g.exempt.size()) || q == 0 || q > quarter) continue;
    const double pay = tax::fica_taxable_pay(r);
    const auto w =
        tax::fica_split(before[e - 1], pay, rates.ss_base, rates.hi_base, g.exempt[e - 1]);
    before[e - 1] += pay;
    if (q == quarter) total += tax::federal_liability(r, w, {rates.ss_employer, rates.hi_employer});
  }
  return total;
}

TEST(Form941Figures, Line16EqualsThePaychecksLiability) {
  // In date order every paycheck's liability is the same, also where the
  // quarter's tips pass the base and lines 6 and 7a count its wages first.
  Generated g = generate(7, 80);
  std::stable_sort(g.records.begin(), g.records.end(), [](const P& a, const P& b) {
    return a.view(P::check_date) < b.view(P::check_date);
  });
  // Such a paycheck is in the company: a tip shared out otherwise than it
  // was paid.
  Generated with_tips = g;
  with_tips.records.push_back(
      paycheck({.employee = 1, .date = "12-27-1991", .gross = 70000, .tips = 60000}));
  with_tips.records.push_back(paycheck({.employee = 1, .date = "12-30-1991", .gross = 30000}));
  with_tips.exempt[0] = false;
  int tips_moved = 0;
  for (int q = 1; q <= 4; ++q) {
    Form941Passes passes(q, with_tips.exempt, standard_rates());
    for (const auto& r : with_tips.records) passes.first_pass(r);
    std::vector<double> before(with_tips.exempt.size());
    for (const auto& r : with_tips.records) {
      const int e = r.get(P::employee_record_number);
      const double pay = tax::fica_taxable_pay(r);
      const auto owed = tax::fica_split(before[e - 1], pay, ss_base, hi_base);
      if (tax::quarter_of(r) <= q) before[e - 1] += pay;
      if (auto c = passes.second_pass(r);
          c && !with_tips.exempt[e - 1] &&
          c->taxable.social_security + c->taxable.tips != owed.social_security)
        ++tips_moved;
    }
    EXPECT_NEAR(passes.finish(0).line16, liability_by_paycheck(with_tips, q), 1e-6)
        << "quarter " << q;
  }
  EXPECT_GT(tips_moved, 0);
}

// The deposit summary's "Fed. Tax Liability" of each quarter, through the
// year's end, for the paychecks in the files.
std::array<double, 5> deposit_summary_liabilities(const SharedBlock& b) {
  const auto f = btrp::compute_period_figures(b, "12-31-1991");
  EXPECT_TRUE(f.has_value());
  return f ? f->quarters.federal : std::array<double, 5>{};
}

TEST(Form941Figures, Line16IsTheDepositSummarysLiabilityOfTheQuarter) {
  // The small company (less its paychecks of no employee, which the return
  // leaves out and the deposit summary counts), and a generated one in date
  // order.
  Harness small;
  std::vector<Check> of_employees;
  for (const auto& c : small_company)
    if (c.employee >= 1 && c.employee <= 3) of_employees.push_back(c);
  write_company(small.block, 3, {2}, of_employees, small_deposits);
  Harness generated;
  Generated g = generate(11, 50);
  std::stable_sort(g.records.begin(), g.records.end(), [](const P& a, const P& b) {
    return a.view(P::check_date) < b.view(P::check_date);
  });
  std::set<int> exempt;
  for (std::size_t e = 0; e < g.exempt.size(); ++e)
    if (g.exempt[e]) exempt.insert(static_cast<int>(e) + 1);
  write_company(generated.block, static_cast<int>(g.exempt.size()), exempt, {}, {});
  {
    PayrollFile pf = PayrollFile::open(generated.block.payroll_file_name);
    for (const auto& r : g.records) pf.append(r);
  }
  // 20,010.00 x 7.65% = 1,530.765: 1,530.77 in both, as the decimal rates
  // give it (the singles are a little under them).
  Harness big;
  write_company(big.block, 1, {}, {{.employee = 1, .date = "02-01-1991", .gross = 20010}}, {});
  EXPECT_NEAR(big.figures(1).line16, 1530.77, 1e-9);
  for (Harness* h : {&small, &generated, &big}) {
    const auto summary = deposit_summary_liabilities(h->block);
    for (int q = 1; q <= 4; ++q)
      EXPECT_NEAR(h->figures(q).line16, summary[static_cast<std::size_t>(q)], 1e-6)
          << (h == &small ? "small"
              : h == &big ? "big check"
                          : "generated")
          << " company, quarter " << q;
  }
}

}  // namespace
}  // namespace bt::btqr
