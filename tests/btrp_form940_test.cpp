// Form 940: the lines worked by hand (the payments above the wage base, the
// exempt employees, the credit, the quarters), the invariants over generated
// companies, the pages from the tax reports menu, and pay report 940.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "chores_test_util.h"
#include "demo_pay_days.h"
#include "reports/form940.h"
#include "reports/form940_page.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::btrp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// One paycheck of a test company, holding just the amounts the form's wage lines depend on. The
// amounts after the gross default to zero and are given by position: 401(K), cafeteria plan,
// fringe benefits. The date is a borrowed pointer, so its text must outlive the Check.
struct Check {
  int employee;
  const char* date;
  double gross;
  double k401 = 0, cafeteria = 0, fringe = 0;
};

// Starts from a blank record, so what a case doesn't give stays blank. The amounts are narrowed to
// float here, as the record's fields hold them.
P paycheck(const Check& c) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(c.employee));
  r.set(P::check_date, c.date);
  r.set(P::gross_pay, static_cast<float>(c.gross));
  r.set(P::k401_plan, static_cast<float>(c.k401));
  r.set(P::cafeteria_plan, static_cast<float>(c.cafeteria));
  r.set(P::fringe_benefits, static_cast<float>(c.fringe));
  return r;
}

// Employees by their unemployment codes, named "Employee N", and their
// paychecks written to a payroll file in the order given.
Form940 figure(const std::vector<int>& codes, const std::vector<Check>& checks,
               double futa_deposited = 0, double contributions = 0, double rate = 2.7) {
  // An employee's number is its place in codes plus one: codes {1, 0} makes employee 1 exempt and
  // employee 2 subject.
  std::vector<Form940Employee> employees;
  for (std::size_t i = 0; i < codes.size(); ++i)
    employees.push_back(
        {codes[i], "Employee " + std::to_string(i + 1), "000-00-000" + std::to_string(i)});
  // The directory has to stay in scope until employee_totals has read the file below.
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  std::vector<std::uint8_t> bytes;
  // The file is the records' bytes end to end with nothing between them, so file order is the
  // order of checks. That order matters where a paycheck crosses the wage base.
  for (const Check& c : checks) {
    const P r = paycheck(c);
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  test::write_bytes(path, bytes);
  TotalsScope scope;
  scope.sums = SumsKept::futa;  // as the return's own pass
  const EmployeeTotals totals =
      employee_totals(path, static_cast<std::int64_t>(codes.size()), scope);
  return form940_of(employees, totals, futa_deposited, contributions, rate);
}

struct LinesCase {
  const char* what;
  std::vector<int> codes;
  std::vector<Check> checks;
  double line1, line2, line3, line5;
};

TEST(Form940Figures, PartOneLines) {
  const LinesCase cases[] = {
      {"9,000 of payments: 2,000 above the base, 7,000 taxable",
       {0},
       {{1, "02-15-1991", 4500}, {1, "05-15-1991", 4500}},
       9000,
       0,
       2000,
       7000},
      // The 401(K) is part of the payments on every line: 2,000 above the
      // base, not 1,000.
      {"9,000 of payments with 1,000 of 401(K)",
       {0},
       {{1, "02-15-1991", 4500, 500}, {1, "05-15-1991", 4500, 500}},
       9000,
       0,
       2000,
       7000},
      {"fringe added and cafeteria plan taken off",
       {2},
       {{1, "03-01-1991", 8000, 0, 600, 100}},
       7500,
       0,
       500,
       7000},
      {"code 1 earning 20,000: all of it exempt, nothing above the base",
       {1, 0},
       {{1, "01-31-1991", 20000}, {2, "01-31-1991", 3000}},
       23000,
       20000,
       0,
       3000},
      {"code 3 is exempt too", {3}, {{1, "07-01-1991", 100}}, 100, 100, 0, 0},
      {"a code the screen never writes counts as subject",
       {7},
       {{1, "07-01-1991", 9000}},
       9000,
       0,
       2000,
       7000},
      // Of no employee (numbers outside the file) and deleted: left out.
      {"employee numbers above the file's count and deleted paychecks",
       {0},
       {{1, "01-10-1991", 1000},
        {2, "01-10-1991", 5000},
        {0, "01-10-1991", 5000},
        {1, "13-01-1991", 5000}},
       1000,
       0,
       0,
       1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Form940 f = figure(c.codes, c.checks);
    EXPECT_DOUBLE_EQ(f.line1, c.line1);
    EXPECT_DOUBLE_EQ(f.line2, c.line2);
    EXPECT_DOUBLE_EQ(f.line3, c.line3);
    EXPECT_DOUBLE_EQ(f.line4, c.line2 + c.line3);
    EXPECT_DOUBLE_EQ(f.line5, c.line5);
  }
}

TEST(Form940Figures, ExemptEmployeesMakeTheSchedule) {
  const Form940 f = figure({1, 0, 3, 1}, {{1, "01-31-1991", 20000},
                                          {2, "01-31-1991", 500},
                                          {3, "02-01-1991", 250},
                                          {4, "02-01-1991", 0.005}});
  EXPECT_TRUE(f.exempt_seen);
  // Employee 4's payments are below a cent: not listed.
  ASSERT_EQ(f.schedule.size(), 2u);
  // The schedule carries employee numbers, not places in the list: subject employee 2 is skipped
  // and 3 follows 1.
  EXPECT_EQ(f.schedule[0].employee, 1);
  EXPECT_DOUBLE_EQ(f.schedule[0].payments, 20000);
  EXPECT_EQ(f.schedule[1].employee, 3);
  EXPECT_DOUBLE_EQ(f.schedule[1].payments, 250);
  EXPECT_FALSE(figure({0}, {{1, "01-31-1991", 100}}).exempt_seen);
}

TEST(Form940Figures, CreditAndBalances) {
  const std::vector<Check> base = {{1, "03-15-1991", 7000}};  // Line 5 = 7,000
  {
    SCOPED_TRACE("contributions above the maximum credit");
    // With 50 deposited, 1,000 contributed and a 2.7% rate: 7,000 x .008 = 56, less 50 leaves 6.
    // The gross tax is 7,000 x .062 = 434 and the maximum credit 7,000 x .054 = 378. The rate
    // gives 189, so the additional credit is 378 - 189 = 189, and with the contributions 1,189.
    // That is held to 378, leaving 434 - 378 = 56 for the year and 6 to pay.
    const Form940 f = figure({0}, base, 50, 1000, 2.7);
    EXPECT_DOUBLE_EQ(f.p2_line1, 56);
    EXPECT_DOUBLE_EQ(f.p2_line34, 6);
    EXPECT_DOUBLE_EQ(f.p3_line1, 434);
    EXPECT_DOUBLE_EQ(f.p3_line2, 378);
    EXPECT_DOUBLE_EQ(f.col6, 378);
    EXPECT_DOUBLE_EQ(f.col7, 189);
    EXPECT_DOUBLE_EQ(f.col8, 189);
    EXPECT_DOUBLE_EQ(f.col11, 1189);
    EXPECT_DOUBLE_EQ(f.p3_line3, 378);
    EXPECT_DOUBLE_EQ(f.p3_line4, 56);
    EXPECT_DOUBLE_EQ(f.p3_line67, 6);
  }
  {
    SCOPED_TRACE("experience rate above 5.4%");
    // At 6.2% column 7 is 434, more than the 378 of column 6, so column 8 stops at zero instead of
    // going to -56. The credit is then the 300 contributed: 434 - 300 = 134, with nothing
    // deposited against it.
    const Form940 f = figure({0}, base, 0, 300, 6.2);
    EXPECT_DOUBLE_EQ(f.col7, 434);
    EXPECT_DOUBLE_EQ(f.col8, 0);
    EXPECT_DOUBLE_EQ(f.col11, 300);
    EXPECT_DOUBLE_EQ(f.p3_line3, 300);
    EXPECT_DOUBLE_EQ(f.p3_line4, 134);
    EXPECT_DOUBLE_EQ(f.p3_line67, 134);
  }
  {
    SCOPED_TRACE("no contributions: the additional credit alone");
    // 378 - 224 = 154 is credited although nothing was contributed, and 434 - 154 = 280 remains.
    const Form940 f = figure({0}, base, 0, 0, 3.2);
    EXPECT_DOUBLE_EQ(f.col7, 224);
    EXPECT_DOUBLE_EQ(f.p3_line3, 154);
    EXPECT_DOUBLE_EQ(f.p3_line4, 280);
  }
}

TEST(Form940Figures, PartFourQuarters) {
  {
    SCOPED_TRACE("the fourth quarter absorbs the rounding of the first three");
    // 100.75 x .008 = .806 a quarter: .81 three times, the year's 403 x .008
    // = 3.22, so the fourth quarter shows .79.
    const Form940 f = figure({0}, {{1, "01-05-1991", 100.75},
                                   {1, "04-05-1991", 100.75},
                                   {1, "07-05-1991", 100.75},
                                   {1, "10-05-1991", 100.75}});
    EXPECT_DOUBLE_EQ(f.p2_line1, 3.22);
    for (std::size_t q = 0; q < 3; ++q) EXPECT_DOUBLE_EQ(f.quarter_part2[q], 0.81);
    EXPECT_DOUBLE_EQ(f.quarter_part2[3], 0.79);
    EXPECT_DOUBLE_EQ(f.quarter_part3[3], f.p3_line4 - 2.43);
  }
  {
    // Fringe benefits count, the cafeteria plan is taken off, and a check
    // crossing the base counts only the part under it: no negative quarter.
    SCOPED_TRACE("a paycheck crossing the base");
    // The first check counts 4,000 - 200 = 3,800, which leaves 3,200 under the base. The second is
    // worth 4,500, its 401(K) not taken off, but only 3,200 of it counts; the third comes after
    // the base is used up.
    const Form940 f = figure({0}, {{1, "02-01-1991", 4000, 0, 200, 0},
                                   {1, "05-01-1991", 4000, 300, 0, 500},
                                   {1, "11-01-1991", 4000}});
    EXPECT_DOUBLE_EQ(f.quarter_wages[0], 3800);
    EXPECT_DOUBLE_EQ(f.quarter_wages[1], 3200);
    EXPECT_DOUBLE_EQ(f.quarter_wages[2], 0);
    EXPECT_DOUBLE_EQ(f.quarter_wages[3], 0);
    EXPECT_DOUBLE_EQ(f.line5, 7000);
    // 3,800 x .008 = 30.40 and 3,200 x .008 = 25.60 make the 56, so the fourth quarter has no
    // rounding to absorb.
    EXPECT_DOUBLE_EQ(f.quarter_part2[0] + f.quarter_part2[1] + f.quarter_part2[3], 56);
    EXPECT_DOUBLE_EQ(f.quarter_part2[3], 0);
  }
}

TEST(Form940Figures, GeneratedCompanies) {
  // A fixed seed repeats the same companies from run to run, so a failing company number can be
  // looked into again.
  std::mt19937 gen(940);
  for (int company = 0; company < 50; ++company) {
    std::uniform_int_distribution<int> n_employees(1, 12), code(0, 3), month(1, 12), day(1, 28);
    std::uniform_real_distribution<double> gross(0, 3000), part(0, 150);
    std::vector<int> codes(static_cast<std::size_t>(n_employees(gen)));
    for (int& c : codes) c = code(gen);
    std::vector<Check> checks;
    std::vector<std::string> dates;
    // Each Check keeps a pointer into a string of this vector. Growing it would move the strings
    // and could leave earlier pointers dangling, so the reserve must cover as many dates as the
    // loop makes.
    dates.reserve(200);
    for (int i = 0; i < 200; ++i) {
      char date[11];
      std::snprintf(date, sizeof date, "%02d-%02d-1991", month(gen), day(gen));
      dates.emplace_back(date);
      // The range goes one past the last employee, so some paychecks belong to nobody and must
      // stay out of the totals.
      const int e = std::uniform_int_distribution<int>(1, static_cast<int>(codes.size()) + 1)(gen);
      checks.push_back({e, dates.back().c_str(), std::round(gross(gen) * 100) / 100,
                        std::round(part(gen)), std::round(part(gen)), std::round(part(gen))});
    }
    const Form940 f = figure(codes, checks, 0, 0, 2.7);
    SCOPED_TRACE(company);
    int subject = 0;
    for (int c : codes) subject += futa_subject(c) ? 1 : 0;
    // No subject employee can add more than the 7,000 base, and exempt ones add nothing.
    EXPECT_LE(f.line5, 7000.0 * subject + 0.005);
    EXPECT_NEAR(f.quarter_part2[0] + f.quarter_part2[1] + f.quarter_part2[2] + f.quarter_part2[3],
                f.p2_line1, 0.001);
    double wages = 0;
    for (double w : f.quarter_wages) wages += w;
    // Splitting the year into quarters must neither lose nor double any taxable wages.
    EXPECT_NEAR(wages, f.line5, 0.05);
  }
}

// ---- pages ----------------------------------------------------------------

// The demo company's two pay days with employee 2 exempt from FUTA.
struct DemoHarness : test::DemoPayDays {
  // The base class has set up the company's files by the time this body runs. The change is
  // written before a test computes the return, and gives the schedule its one row.
  explicit DemoHarness(std::string_view keys) : DemoPayDays(keys) {
    auto employees = EmployeeFile::open(block.employee_file_name);
    E e = employees.read(2);
    e.set(E::unemployment_code, "1");
    employees.write(2, e);
  }
};

void expect_page(const std::string& got, const std::string& name) {
  test::expect_page(got, "btrp", name);
}

TEST(Form940Pages, FormThenScheduleOnTheScreen) {
  // The first Enter goes from the form to the schedule, the second leaves it. Without F10 nothing
  // may reach the printer.
  DemoHarness h("{Enter}{Enter}");
  futa_annual_return(h.ctx);
  ASSERT_GE(h.term.seen.size(), 2u);
  expect_page(h.term.seen[0], "form940.txt");
  expect_page(h.term.seen[1], "form940_schedule.txt");
  EXPECT_TRUE(h.printer.jobs.empty());
}

TEST(Form940Pages, EscOnTheFormLeavesWithoutTheSchedule) {
  DemoHarness h("{Esc}");
  futa_annual_return(h.ctx);
  EXPECT_EQ(h.term.seen.size(), 1u);
}

TEST(Form940Pages, PrintedFormAndScheduleArePayReport940) {
  // F10 on the form, then Enter on to the schedule, F10 there; the key line
  // comes again after each printout, and the last Enter leaves.
  DemoHarness h("{F10}{Enter}{F10}{Enter}");
  futa_annual_return(h.ctx);
  // The whole script must be used up: a key line that failed to come back after a printout would
  // leave keys unread.
  EXPECT_TRUE(h.term.script_done());
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  expect_page(h.job(0), "form940_printout.txt");
  expect_page(h.job(1), "form940_schedule_printout.txt");
  EXPECT_EQ(test::count_of(h.job(0), "\f"), 1u);

  const std::string dir = h.dir.file("demo");
  const auto r = pay::test::run_pay({"report", "940", dir});
  ASSERT_EQ(r.status, pay::exit_ok) << r.err;
  // The command's text is both print jobs joined, form first, so the two ways to the report can't
  // drift apart unnoticed.
  EXPECT_EQ(r.out, h.job(0) + h.job(1));
  const auto j =
      nlohmann::json::parse(pay::test::run_pay({"report", "940", dir, "--format", "json"}).out);
  const auto f = compute_form940(h.block);
  ASSERT_TRUE(f);
  EXPECT_EQ(j.at("part1").at("line5_taxable_wages"), f->line5);
  EXPECT_EQ(j.at("exempt_payment_schedule").size(), 1u);
  EXPECT_EQ(j.at("exempt_payment_schedule")[0].at("employee"), 2);
}

}  // namespace
}  // namespace bt::btrp
