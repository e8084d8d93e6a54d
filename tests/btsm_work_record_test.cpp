// The employee work record: its pages on the demo company, the quarter
// subtotals for paychecks of every order, the employee without paychecks,
// the inactive one, Esc, and the run over all employees.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "demo_pay_days.h"
#include "page_kit.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"
#include "summary/work_record.h"
#include "summary/work_record_page.h"

namespace bt::btsm {
namespace {

using test::count_of;
using test::DemoPayDays;
using P = PayrollRecord;

TEST(WorkRecordPages, DemoCompany) {
  // Employee 1 from the pick list, then every employee, then Esc.
  DemoPayDays h("{Down}{Enter}{Up}{Enter}{Esc}");
  employee_work_record(h.ctx);
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  test::expect_page(h.job(0), "btsm", "work_record_one.txt");
  const std::string& all = h.job(1);
  EXPECT_EQ(count_of(all, "Payroll Detail by Employee"), 10u);
  EXPECT_EQ(count_of(all, "\f"), 10u);
  // Every active employee's paychecks from the one pass of the run are the
  // same as from a run for that employee alone.
  const auto records = work_records(h.block, 0);
  for (const EmployeeWork& w : records) {
    const auto one = work_records(h.block, w.employee);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].lines.size(), w.lines.size());
    EXPECT_DOUBLE_EQ(one[0].year.gross, w.year.gross);
  }
}

// One employee's paychecks in the months given, in file order.
struct Months : DemoPayDays {
  explicit Months(std::initializer_list<int> months) : DemoPayDays("") {
    std::ofstream(block.payroll_file_name, std::ios::binary | std::ios::trunc).close();
    auto payroll = PayrollFile::open(block.payroll_file_name);
    for (int m : months) {
      P r = P::blank();
      r.set(P::employee_record_number, std::int16_t{1});
      char date[11];
      std::snprintf(date, sizeof date, "%02d-15-1991", m);
      r.set(P::check_date, date);
      r.set(P::gross_pay, static_cast<float>(m * 100));
      r.set(P::net_pay, static_cast<float>(m * 80));
      payroll.append(r);
    }
    payroll.close();
  }
};

TEST(WorkRecordFigures, QuarterSubtotals) {
  struct Case {
    std::initializer_list<int> months;
    std::vector<std::pair<std::string, double>> subtotals;  // label, gross
  };
  const Case cases[] = {
      // A jump from the first quarter to the third: the subtotal is the first's.
      {{1, 3, 7}, {{"1st Q", 400}, {"3rd Q", 700}}},
      // A year with the second quarter missing.
      {{2, 8, 11}, {{"1st Q", 200}, {"3rd Q", 800}, {"4th Q", 1100}}},
      {{12}, {{"4th Q", 1200}}},
      {{4, 5, 6}, {{"2nd Q", 1500}}},
      // Out of date order: no subtotal where the quarter goes back.
      {{7, 2, 3}, {{"1st Q", 1200}}},
      // A deleted record adds nothing.
      {{13, 5}, {{"2nd Q", 500}}},
  };
  for (const Case& c : cases) {
    Months h(c.months);
    const auto w = work_records(h.block, 1);
    ASSERT_EQ(w.size(), 1u);
    std::vector<std::pair<std::string, double>> got;
    for (const WorkLine& l : w[0].lines)
      if (l.kind == WorkLine::Kind::subtotal) got.push_back({l.label, l.amounts.gross});
    EXPECT_EQ(got, c.subtotals) << *c.months.begin();
  }
}

TEST(WorkRecordPages, NoPaychecksAndInactive) {
  Months h({});
  print_work_records(h.ctx, work_records(h.block, 1));
  EXPECT_NE(h.job().find("There are no payroll records for this employee."), std::string::npos);
  EXPECT_EQ(h.job().find("Totals"), std::string::npos);

  // Employee 1 made inactive: choosing him prints nothing.
  DemoPayDays d("{Down}{Enter}{Esc}");
  auto employees = EmployeeFile::open(d.block.employee_file_name);
  EmployeeRecord e = employees.read(1);
  e.set(EmployeeRecord::status, "0");
  employees.write(1, e);
  employees.close();
  EXPECT_TRUE(work_records(d.block, 1).empty());
}

// Esc during the first employee: he ends with the terminated text; the later
// employees are printed whole, each ending with it instead of totals.
TEST(WorkRecordPages, EscIsRememberedForTheRun) {
  DemoPayDays h("");
  int asked = 0;
  print_work_records(h.ctx, work_records(h.block, 0), [&asked] { return ++asked == 2; });
  const std::string& job = h.job();
  EXPECT_EQ(count_of(job, "Report terminated by user."), 10u);
  EXPECT_EQ(job.find("Totals"), std::string::npos);
  // The first employee's first paycheck only, both of every other one's.
  EXPECT_EQ(count_of(job, "01-08"), 10u);
  EXPECT_EQ(count_of(job, "01-15"), 9u);
}

}  // namespace
}  // namespace bt::btsm
