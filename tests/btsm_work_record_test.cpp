// The employee work record: its pages on the demo company, the quarter
// subtotals for paychecks of every order, the employee without paychecks,
// the inactive one, Esc, the run over all employees, the paychecks kept on
// the temporary file past the bound in memory, and the entry lines against
// their patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "btrt/run_error.h"
#include "demo_pay_days.h"
#include "page_kit.h"
#include "shared/employee_record.h"
#include "shared/format_pattern.h"
#include "shared/period_pass.h"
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
  WorkRecordPass one(h.block, 1);
  print_work_records(h.ctx, one);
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
  WorkRecordPass all(h.block, 0);
  print_work_records(h.ctx, all, [&asked] { return ++asked == 2; });
  const std::string& job = h.job();
  EXPECT_EQ(count_of(job, "Report terminated by user."), 10u);
  EXPECT_EQ(job.find("Totals"), std::string::npos);
  // The first employee's first paycheck only, both of every other one's.
  EXPECT_EQ(count_of(job, "01-08"), 10u);
  EXPECT_EQ(count_of(job, "01-15"), 9u);
}

// Three employees' paychecks of the months given, each month's in turn,
// then a record of no employee: enough of them that employee 1 needs more
// than one page, and a deleted record among them.
struct Interleaved : DemoPayDays {
  explicit Interleaved(std::initializer_list<int> months) : DemoPayDays("") {
    std::ofstream(block.payroll_file_name, std::ios::binary | std::ios::trunc).close();
    auto payroll = PayrollFile::open(block.payroll_file_name);
    int n = 0;
    for (int m : months)
      for (std::int16_t e = 1; e <= 3; ++e) {
        P r = P::blank();
        r.set(P::employee_record_number, e);
        char date[32];
        std::snprintf(date, sizeof date, "%02d-%02d-1991", m, 1 + n % 28);
        r.set(P::check_date, date);
        r.set(P::gross_pay, static_cast<float>(100 * e + n));
        r.set(P::net_pay, static_cast<float>(80 * e) + 0.005f * static_cast<float>(n));
        r.set(P::medicare_withheld, 1.45f * static_cast<float>(e));
        r.set(P::social_security_withheld, 6.2f * static_cast<float>(e));
        if (e == 2 && n % 7 == 3) r.mark_deleted(P::deleted_on_screen);
        if (e != 3 || n % 3 == 0) payroll.append(r);
        ++n;
      }
    P other = P::blank();
    other.set(P::check_date, "12-31-1991");
    payroll.append(other);
    payroll.close();
  }
};

// Past the bound in memory the paychecks go to the temporary file in runs;
// read back they make the same job as kept in memory, at every bound, with
// Esc at any point, and nothing of the file is left in the company folder.
TEST(WorkRecordPages, PaychecksOnTheTemporaryFileMakeTheSameJob) {
  Interleaved h({1, 2,  2, 3, 5, 4, 7, 6, 8, 1, 9,  10, 11, 12, 12, 12,
                 3, 11, 1, 4, 5, 6, 7, 8, 9, 9, 10, 10, 10, 11, 11, 12});
  const auto job = [&h](std::size_t bound, int stop_at) {
    h.printer.jobs.clear();
    WorkRecordPass pass(h.block, 0, bound);
    int asked = 0;
    print_work_records(h.ctx, pass, [&] { return ++asked == stop_at; });
    return h.job();
  };
  const std::string whole = job(WorkRecordPass::default_memory_paychecks, 0);
  ASSERT_GT(count_of(whole, "Payroll Detail by Employee"), 10u);  // employee 1 has pages
  for (std::size_t bound : {1, 2, 5, 31, 64}) {
    EXPECT_EQ(job(bound, 0), whole) << bound;
    for (int stop_at : {1, 17, 40})
      EXPECT_EQ(job(bound, stop_at), job(WorkRecordPass::default_memory_paychecks, stop_at))
          << bound << " " << stop_at;
  }
  const std::string folder = std::filesystem::path(h.block.payroll_file_name).parent_path();
  for (const auto& f : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(f.path().string().find(".work-"), std::string::npos) << f.path();
}

// A temporary file that cannot be written ends the report with the error,
// before anything is printed, and leaves no file behind.
TEST(WorkRecordPages, AFullDiskForTheTemporaryFileIsAnError) {
  Interleaved h({1, 2, 3, 4, 5, 6});
  btrt::set_fault_hook([](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::write && path.find(".work-") != std::string::npos ? ENOSPC : 0;
  });
  try {
    WorkRecordPass pass(h.block, 0, 2);
    ADD_FAILURE() << "no error";
  } catch (const btrt::RunError& e) {
    EXPECT_EQ(e.number(), btrt::err::disk_full);
  }
  btrt::set_fault_hook({});
  EXPECT_TRUE(h.printer.jobs.empty());
  const std::string folder = std::filesystem::path(h.block.payroll_file_name).parent_path();
  for (const auto& f : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(f.path().string().find(".work-"), std::string::npos) << f.path();
}

// The entry lines set in place are the lines their patterns give: halves
// of a cent, negative amounts, amounts at the edge of a field and past it,
// amounts that are no number, and labels short and long; each asked twice,
// the second time from what was remembered.
TEST(WorkRecordFigures, EntryLinesAreTheirPatterns) {
  const FormatPattern first(EntryLines::first_pattern), second(EntryLines::second_pattern);
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0,
                           0.004,
                           0.005,
                           2.675,
                           static_cast<float>(2.675),
                           1.005,
                           -0.004,
                           -0.005,
                           -1.5,
                           -999.99,
                           -9999.99,
                           999.99,
                           1000,
                           9999.99,
                           9999.995,
                           10000,
                           99999.99,
                           100000,
                           999999.99,
                           1e6,
                           1e13,
                           -1e13,
                           1e300,
                           inf,
                           std::nan(""),
                           static_cast<float>(1234.56),
                           static_cast<float>(0.1) * 3,
                           12.345 + 0.1,
                           0.015,
                           -0.015};
  EntryLines lines;
  for (int twice = 0; twice < 2; ++twice)
    for (double v : values)
      for (const std::string label : {"01-04", "1st Q", "Totals", "", "ab"}) {
        WorkAmounts a;
        a.gross = v;
        a.tips = -v;
        a.federal = v / 3;
        a.fica = v * 2;
        a.state = 1.25;
        a.ui = v;
        a.deductions = -v / 7;
        a.non_taxable = 0.5;
        a.net_pay = v;
        a.fringe = v;
        a.local = -v;
        a.sdi = v / 10;
        EXPECT_EQ(lines.first(label, a), first(label, a.gross, a.tips, a.federal, a.fica, a.state,
                                               a.ui, a.deductions, a.non_taxable, a.paid()))
            << v << " " << label;
        EXPECT_EQ(lines.second(a), second(a.fringe, a.local, a.sdi)) << v;
      }
}

// A payroll file large enough to be cut into runs, each run keeping its own
// paychecks and sending them to the temporary file past its share of the
// bound: read back, every employee's paychecks are those one pass keeps, in
// file order, with the file's records after his last as one pass sees them,
// read one employee after the other or a range of employees at a time.
TEST(WorkRecordFigures, RunsSideBySideKeepFileOrder) {
  constexpr int count = 70'000;
  ASSERT_GT(pass_parts(count), 1u);
  DemoPayDays h("");
  const auto employees = read_all_records<EmployeeRecord>(h.block.employee_file_name);
  const int staff = static_cast<int>(employees.size());
  {
    std::ofstream(h.block.payroll_file_name, std::ios::binary | std::ios::trunc).close();
    auto payroll = PayrollFile::open(h.block.payroll_file_name);
    for (int n = 1; n <= count; ++n) {
      P r = P::blank();
      // Employee 1's paychecks only in the first stretch of the file,
      // employee 2's only in the last; the others' everywhere.
      const int e = n < 2000 ? 1 : n > count - 2000 ? 2 : 3 + n % (staff - 2);
      r.set(P::employee_record_number, static_cast<std::int16_t>(e));
      char date[32];
      std::snprintf(date, sizeof date, "%02d-%02d-1991", 1 + n * 12 / (count + 1), 1 + n % 28);
      r.set(P::check_date, date);
      r.set(P::gross_pay, static_cast<float>(n));
      if (n % 997 == 0) r.mark_deleted(P::deleted_on_screen);
      payroll.append(r);
    }
    payroll.close();
  }
  // What one pass keeps: each active employee's paychecks, as their gross.
  std::vector<std::vector<int>> want(static_cast<std::size_t>(staff) + 1);
  PassScope scope(Period::year(), staff);
  period_pass(h.block.payroll_file_name, scope, [&](std::int64_t, const P& r) {
    want[static_cast<std::size_t>(r.get(P::employee_record_number))].push_back(
        static_cast<int>(r.get(P::gross_pay)));
  });
  for (std::size_t bound : {WorkRecordPass::default_memory_paychecks, std::size_t{1000}}) {
    SCOPED_TRACE(bound);
    WorkRecordPass pass(h.block, 0, bound);
    std::vector<std::vector<int>> got(want.size());
    std::vector<int> records_after;
    while (const EmployeeWork* w = pass.next_employee()) {
      WorkLine line;
      while (pass.next_line(line)) {
        if (line.kind != WorkLine::Kind::paycheck) continue;
        got[static_cast<std::size_t>(w->employee)].push_back(static_cast<int>(line.amounts.gross));
        if (line.records_after) records_after.push_back(w->employee);
      }
    }
    for (int e = 1; e <= staff; ++e)
      if (employees[static_cast<std::size_t>(e - 1)].get(EmployeeRecord::status) != "1")
        want[static_cast<std::size_t>(e)].clear();
    EXPECT_EQ(got, want);
    ASSERT_FALSE(want[1].empty());
    ASSERT_FALSE(want[2].empty());
    // Every active employee with paychecks but the one with the file's last
    // record has records after his last.
    EXPECT_EQ(std::count(records_after.begin(), records_after.end(), 2), 0);
    EXPECT_EQ(std::count(records_after.begin(), records_after.end(), 1), 1);

    // Read a range of employees at a time, out of order, the same.
    WorkRecordPass ranges(h.block, 0, bound);
    std::vector<std::vector<int>> by_range(want.size());
    std::vector<int> after_by_range;
    std::vector<EmployeeWork> read;
    for (const auto& [first, last] : {std::pair{4, staff + 1}, std::pair{1, 2}, std::pair{2, 4}}) {
      ranges.read_employees(first, last, read);
      for (const EmployeeWork& w : read)
        for (const WorkLine& line : w.lines) {
          if (line.kind != WorkLine::Kind::paycheck) continue;
          by_range[static_cast<std::size_t>(w.employee)].push_back(
              static_cast<int>(line.amounts.gross));
          if (line.records_after) after_by_range.push_back(w.employee);
        }
    }
    EXPECT_EQ(by_range, want);
    std::sort(records_after.begin(), records_after.end());
    std::sort(after_by_range.begin(), after_by_range.end());
    EXPECT_EQ(after_by_range, records_after);
  }
}

}  // namespace
}  // namespace bt::btsm
