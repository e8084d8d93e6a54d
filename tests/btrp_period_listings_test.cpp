// The pay period detail, the list of employees by pay period and the check
// register: their pages on the demo company, and on a company with many
// paychecks on one date the page breaks, the totals and the names of
// deleted employees and of numbers that name nobody.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demo_pay_days.h"
#include "page_kit.h"
#include "reports/check_register.h"
#include "reports/employee_list.h"
#include "reports/period_detail_page.h"
#include "shared/employee_record.h"
#include "shared/format_pattern.h"
#include "shared/period_pass.h"
#include "shared/record_file.h"
#include "test_util.h"

namespace bt::btrp {
namespace {

using btrt::test::line;
using test::count_of;
using test::DemoPayDays;
using P = PayrollRecord;

constexpr const char* many_date = "02-01-1991";

// The demo company and, on 02-01-1991, count paychecks of employees 1, 2,
// 3, ... in turn, with amounts that tell them apart: gross 100 + i, net
// 80 + i, reimbursement 1, check number 500 + i; before each, others_before
// paychecks of another date.
struct ManyPaychecks : DemoPayDays {
  ManyPaychecks(int count, std::string_view keys, int employee_override = 0, int others_before = 0)
      : DemoPayDays(keys) {
    block.payroll_date = many_date;
    const auto employees = read_all_records<EmployeeRecord>(block.employee_file_name).size();
    auto payroll = PayrollFile::open(block.payroll_file_name);
    for (int i = 1; i <= count; ++i) {
      for (int k = 0; k < others_before; ++k) {
        P other = P::blank();
        other.set(P::employee_record_number, std::int16_t{1});
        other.set(P::check_date, "02-08-1991");
        other.set(P::net_pay, 5000.0f);
        payroll.append(other);
      }
      P r = P::blank();
      const int e =
          employee_override ? employee_override : 1 + (i - 1) % static_cast<int>(employees);
      r.set(P::employee_record_number, static_cast<std::int16_t>(e));
      r.set(P::check_date, many_date);
      r.set(P::gross_pay, 100.0f + static_cast<float>(i));
      r.set(P::federal_tax, 10.0f);
      r.set(P::social_security_withheld, 6.2f);
      r.set(P::medicare_withheld, 1.45f);
      r.set(P::employee_sdi, 0.5f);
      r.set(P::fringe_benefits, 2.0f);
      r.set(P::total_taxes, 17.65f);
      r.set(P::net_pay, 80.0f + static_cast<float>(i));
      r.set(P::non_taxable_pay, 1.0f);
      r.set(P::check_number, 500.0f + static_cast<float>(i));
      payroll.append(r);
    }
    payroll.close();
  }
};

TEST(PeriodListingPages, DemoCompanyScreensAndPrintouts) {
  struct Case {
    const char* name;
    void (*run)(Context&);
    const char* keys;
    int printer_width;
  };
  // The date as offered, then F10 from the screen's key line.
  const Case cases[] = {
      {"detail", pay_period_detail, "{Enter}{F10}", 1},
      {"detail_wide", pay_period_detail, "{Enter}{F10}", 2},
      {"employees", list_employees_by_pay_period, "{Enter}{F10}{Esc}", 1},
      {"register", check_register, "{Enter}{F10}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoPayDays h(c.keys);
    h.block.printer_width = static_cast<std::int16_t>(c.printer_width);
    c.run(h.ctx);
    ASSERT_GE(h.term.seen.size(), 2u);
    if (c.printer_width == 1)
      test::expect_page(h.term.seen[1], "btrp", std::string(c.name) + "_screen.txt");
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    test::expect_page(h.job(), "btrp", std::string(c.name) + "_printout.txt");
  }
}

// How many paychecks a screen page holds before the key line: the detail
// and the register break when more than 17 lines are on the page, the list
// when 17 are.
TEST(PeriodListingPages, ScreenPageSizes) {
  struct Case {
    void (*run)(Context&);
    int per_page;
    int amount_base;  // the i-th paycheck shows amount_base + i
  };
  const Case reports[] = {{pay_period_detail, 18, 100},
                          {check_register, 18, 81},
                          {list_employees_by_pay_period, 17, 100}};
  const auto shown = [](int base, int i) { return format_using("####.##", {base + i}); };
  for (const Case& c : reports) {
    for (int paychecks : {c.per_page - 1, c.per_page, c.per_page + 1}) {
      SCOPED_TRACE(paychecks);
      ManyPaychecks h(paychecks, "{Enter}{Enter}{Enter}{Enter}");
      c.run(h.ctx);
      // seen[0] is the date prompt; every other read is a key line.
      ASSERT_EQ(h.term.seen.size(), paychecks < c.per_page ? 2u : 3u);
      const std::string& first = h.term.seen[1];
      const int on_page = std::min(paychecks, c.per_page);
      EXPECT_NE(first.find(shown(c.amount_base, on_page)), std::string::npos) << first;
      EXPECT_EQ(first.find(shown(c.amount_base, on_page + 1)), std::string::npos) << first;
    }
  }
}

// Four 13-line blocks a page on paper and no totals; the wide layout 16
// paychecks a page and the column totals, the check number column 0.
TEST(PeriodListingPages, NarrowBlocksAndWideTotals) {
  {
    ManyPaychecks h(5, "{Enter}{F10}");
    pay_period_detail(h.ctx);
    const std::string& job = h.job();
    EXPECT_EQ(count_of(job, "\f"), 2u);
    const std::string first = job.substr(0, job.find('\f'));
    EXPECT_EQ(count_of(first, "****** Taxes ******"), 4u);
    EXPECT_EQ(count_of(job, "Total Pay"), 5u);
    EXPECT_EQ(job.find("Totals"), std::string::npos);
  }
  {
    ManyPaychecks h(20, "{Enter}{Enter}{F10}");
    h.block.printer_width = 3;
    pay_period_detail(h.ctx);
    const std::string& job = h.job();
    EXPECT_EQ(job[0], static_cast<char>(h.block.condensed_code));
    EXPECT_EQ(count_of(job, "\f"), 2u);
    EXPECT_NE(job.find(std::string(1, static_cast<char>(h.block.normal_print_code)) + "\n\f"),
              std::string::npos);
    // 20 paychecks: gross 101..120 = 2210, net paid 81..100 + 1 each = 1830.
    const FormatPattern total_line(
        "\\                \\#####.## ###.## ######.## #####.## #####.## #####.## #####.## "
        "#####.## ######.## #####.## ####.## ######.## #####");
    EXPECT_NE(
        job.find(total_line("Totals......", 0, 0, 2210, 200, 153, 0, 0, 0, 0, 20, 0, 1830, 0)),
        std::string::npos)
        << job;
    EXPECT_NE(job.find(std::string(35, ' ') + "   40.00" + std::string(37, ' ') + "   10.00"),
              std::string::npos);
  }
}

// Esc while the wide detail prints: the terminated text and the totals of
// what was printed; the narrow detail ends at once without totals.
TEST(PeriodListingPages, EscWhilePrinting) {
  ManyPaychecks h(3, "{Enter}{F10}{poll}{Esc}");
  h.block.printer_width = 2;
  pay_period_detail(h.ctx);
  const std::string& job = h.job();
  EXPECT_NE(job.find("Report terminated by user."), std::string::npos);
  EXPECT_NE(job.find("Totals......"), std::string::npos);

  ManyPaychecks n(3, "{Enter}{F10}{poll}{Esc}");
  pay_period_detail(n.ctx);
  EXPECT_NE(n.job().find("Report terminated by user."), std::string::npos);
  EXPECT_EQ(n.job().find("Totals"), std::string::npos);
}

// Esc at the screen's key line: the detail goes straight back to the menu;
// the register writes the terminated text and its totals and shows the key
// line once more.
TEST(PeriodListingPages, EscOnTheScreen) {
  ManyPaychecks d(20, "{Enter}{Esc}");
  pay_period_detail(d.ctx);
  EXPECT_EQ(d.term.seen.size(), 2u);

  ManyPaychecks r(20, "{Enter}{Esc}{Enter}");
  check_register(r.ctx);
  ASSERT_EQ(r.term.seen.size(), 3u);
  EXPECT_NE(r.term.seen[2].find("Report terminated by user."), std::string::npos);
  EXPECT_NE(r.term.seen[2].find(" Totals......"), std::string::npos);
}

TEST(PeriodListingPages, RegisterTotalsLine) {
  ManyPaychecks h(3, "{Enter}{Enter}");
  check_register(h.ctx);
  // Net 81, 82, 83 with 1 of reimbursement each.
  EXPECT_NE(h.term.seen[1].find(" Totals......                    249.00      0"),
            std::string::npos)
      << h.term.seen[1];
}

// A deleted employee and a paycheck of employee 999 (no such record) are
// listed with an empty name and their gross pay.
TEST(PeriodListingPages, DeletedAndUnknownEmployeesHaveEmptyNames) {
  for (int employee : {1, 999, -3}) {
    ManyPaychecks h(1, "{Enter}{Enter}", employee);
    if (employee == 1) {
      auto employees = EmployeeFile::open(h.block.employee_file_name);
      EmployeeRecord e = employees.read(1);
      e.set(EmployeeRecord::last_name, "DELETED");
      employees.write(1, e);
    }
    list_employees_by_pay_period(h.ctx);
    const std::string row = line(h.term.seen[1], 7);
    EXPECT_EQ(row, std::string(21, ' ') + std::string(24, ' ') + "     101.00") << employee;
  }
}

// A date with more paychecks than the listing reads at a time, among those
// of another date: each is printed once, in file order, also when a print
// request from the screen starts the listing again from the first.
TEST(PeriodListingPages, ManyPiecesOfTheFileInOrder) {
  const std::regex row("^.{23}   ([ 0-9,.]{12})  ([ 0-9]{5})$");
  for (int others : {0, 2}) {
    SCOPED_TRACE(others);
    constexpr int count = 1300;
    ManyPaychecks h(count, "{Enter}{F10}", 0, others);
    check_register(h.ctx);
    std::istringstream job(h.job());
    std::vector<int> checks;
    for (std::string l; std::getline(job, l);) {
      std::smatch m;
      if (std::regex_match(l, m, row)) checks.push_back(std::stoi(m[2]));
    }
    ASSERT_EQ(checks.size(), static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) ASSERT_EQ(checks[i - 1], 500 + i);
    // Net pay 80 + i and 1 of reimbursement each.
    EXPECT_NE(h.job().find(" Totals......                950,950.00      0"), std::string::npos);
  }
}

// A payroll file large enough to be cut into runs: the listing, which reads
// only the span of the date that a search in runs found, lists what one
// pass over the whole file keeps, in the same order, again after a rewind;
// also a date at the start and at the end of the file with others between,
// a date across the runs' bounds, a date of every other record and a date
// with no paycheck. A stop ends the listing where one pass would.
TEST(DateListingSpan, ListsWhatOnePassKeeps) {
  constexpr int count = 70'000;
  ASSERT_GT(pass_parts(count), 1u);
  const char* apart = "03-01-1991";
  const char* across = "03-22-1991";
  const char* every_other = "03-08-1991";
  test::TempDir dir;
  std::vector<std::uint8_t> bytes;
  for (int n = 1; n <= count; ++n) {
    const char* date = n <= 600 || n > count - 600  ? apart
                       : n >= 16'000 && n <= 54'000 ? across
                       : n % 2                      ? every_other
                                                    : "03-15-1991";
    P r = P::blank();
    r.set(P::employee_record_number, static_cast<std::int16_t>(n % 40 + 1));
    r.set(P::check_date, date);
    r.set(P::check_number, static_cast<float>(n));
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  test::write_bytes(dir.file("PAYROLL.DAT"), bytes);
  SharedBlock b;
  b.employee_file_name = dir.file("EMPLOYEE.DAT");  // none: every name is empty
  b.payroll_file_name = dir.file("PAYROLL.DAT");

  const auto one_pass = [&](const char* date, std::int64_t last) {
    PassScope scope(Period::on(date));
    scope.no_employee = true;
    scope.last_record = last;
    std::vector<int> checks;
    period_pass(b.payroll_file_name, scope, [&](std::int64_t, const P& r) {
      checks.push_back(static_cast<int>(r.get(P::check_number)));
    });
    return checks;
  };
  const auto listed = [](DateListing& l) {
    std::vector<int> checks;
    while (const DatedPaycheck* p = l.next())
      checks.push_back(static_cast<int>(p->record->get(P::check_number)));
    return checks;
  };
  for (const char* date : {apart, across, every_other, "03-29-1991"}) {
    SCOPED_TRACE(date);
    DateListing l(b, date);
    const std::vector<int> want = one_pass(date, 0);
    EXPECT_EQ(listed(l), want);
    EXPECT_FALSE(l.stopped());
    l.rewind();
    EXPECT_EQ(listed(l), want);
  }
  EXPECT_EQ(one_pass(apart, 0).size(), 1200u);

  // The stop is asked before each piece the pass reads: answered yes at
  // once, nothing is listed; at the second piece, the first piece's.
  for (int asks_before_stop : {0, 1}) {
    SCOPED_TRACE(asks_before_stop);
    int asked = 0;
    DateListing l(b, apart, [&] { return asked++ >= asks_before_stop; });
    const std::int64_t before_stop = asks_before_stop * std::int64_t{period_pass_chunk};
    EXPECT_EQ(listed(l), before_stop ? one_pass(apart, before_stop) : std::vector<int>{});
    EXPECT_TRUE(l.stopped());
  }
}

}  // namespace
}  // namespace bt::btrp
