// The state return: the taxable wages against the limits, the states' own
// rules, the listing's totals against the return, the pages (a normal state
// and the pre-printed layout) and pay report state.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "btrt/file.h"
#include "chores_test_util.h"
#include "demo_pay_days.h"
#include "pay/chores/company_files.h"
#include "pay/chores/sample_company.h"
#include "pay/settings.h"
#include "quarterly/state_return.h"
#include "quarterly/state_return_page.h"
#include "shared/payroll_record.h"
#include "shared/record_file.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;

struct Check {
  int employee;
  const char* date;
  double gross;
  const char* state = "NY";
  double hours = 0, sdi = 0, ui = 0, tax = 0;
};

P paycheck(const Check& c) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(c.employee));
  r.set(P::check_date, c.date);
  r.set(P::gross_pay, static_cast<float>(c.gross));
  r.set(P::state_code, c.state);
  r.set(P::regular_hours, static_cast<float>(c.hours));
  r.set(P::employee_sdi, static_cast<float>(c.sdi));
  r.set(P::employee_ui, static_cast<float>(c.ui));
  r.set(P::state_tax, static_cast<float>(c.tax));
  r.set(P::weeks_worked, 1.0f);
  return r;
}

StateRates rates() {
  StateRates r;
  r.ui_base = 7000;
  r.sdi_base = 9000;
  r.sdi_employer_base = 8000;
  r.ui_rate = 2.7;
  r.second_rate = 4.1;
  r.sdi_employer_rate = 0.5;
  r.sdi_employee_rate = 1.0;
  return r;
}

StateReturn figure(int quarter, const std::vector<int>& codes, const std::vector<Check>& checks,
                   const char* rules = "NY", bool option5 = false,
                   std::array<double, 11> deposits = {}) {
  std::vector<StateEmployee> employees;
  std::vector<int> order;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    employees.push_back(
        {codes[i], "000-00-000" + std::to_string(i), "Employee " + std::to_string(i + 1)});
    order.push_back(static_cast<int>(i) + 1);
  }
  StatePass pass(quarter, "NY", option5, std::move(employees));
  for (const auto& c : checks) pass.add(paycheck(c));
  return pass.finish(rates(), rules, deposits, order);
}

TEST(StateReturnFigures, TaxableWagesAgainstTheLimit) {
  struct Case {
    const char* what;
    int code;
    std::vector<Check> checks;
    double wages, taxable, exempt;
  } cases[] = {
      {"earlier quarters past the UI limit",
       0,
       {{1, "01-15-1991", 8000}, {1, "04-15-1991", 2000}},
       2000,
       0,
       2000},
      {"crossing the limit in the quarter",
       1,
       {{1, "01-15-1991", 5000}, {1, "04-15-1991", 1500}, {1, "05-15-1991", 1500}},
       3000,
       2000,
       1000},
      {"code 2: all exempt", 2, {{1, "04-15-1991", 1000}}, 1000, 0, 1000},
      {"code 3: all exempt", 3, {{1, "04-15-1991", 1000}}, 1000, 0, 1000},
      {"under the limit", 0, {{1, "04-15-1991", 1000}, {1, "13-01-1991", 500}}, 1000, 1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StateReturn t = figure(2, {c.code}, c.checks);
    ASSERT_EQ(t.listing.size(), 1u);
    EXPECT_DOUBLE_EQ(t.listing[0].wages, c.wages);
    EXPECT_DOUBLE_EQ(t.listing[0].taxable, c.taxable);
    EXPECT_DOUBLE_EQ(t.listing[0].exempt, c.exempt);
    EXPECT_DOUBLE_EQ(t.wages, c.wages);
    EXPECT_DOUBLE_EQ(t.ui_taxable, c.taxable);
    EXPECT_DOUBLE_EQ(t.c1, c.exempt);
  }
}

TEST(StateReturnFigures, StatesOwnRules) {
  {
    SCOPED_TRACE("IL at exactly 50,000 takes the second rate");
    const StateReturn t =
        figure(1, {0, 0}, {{1, "01-15-1991", 45000}, {2, "02-15-1991", 5000}}, "IL");
    EXPECT_DOUBLE_EQ(t.wages, 50000);
    EXPECT_DOUBLE_EQ(t.e_rate, 4.1);
    EXPECT_DOUBLE_EQ(t.e, 492);  // 4.1% of 7,000 + 5,000
    EXPECT_DOUBLE_EQ(figure(1, {0}, {{1, "01-15-1991", 49999.99}}, "IL").e_rate, 2.7);
  }
  {
    SCOPED_TRACE("CA: employment training tax");
    const StateReturn t = figure(1, {0}, {{1, "01-15-1991", 1000, "NY", 0, 0, 7}}, "CA");
    EXPECT_TRUE(t.training_tax());
    EXPECT_DOUBLE_EQ(t.e1, 41);
    EXPECT_DOUBLE_EQ(figure(1, {0}, {{1, "01-15-1991", 1000, "NY", 0, 0, 7}}).e1, 7);
  }
  {
    SCOPED_TRACE("WA: SDI by the hour; OR: SDI as withheld");
    const std::vector<Check> checks = {{1, "01-15-1991", 1000, "NY", 80, 12.34}};
    const StateReturn wa = figure(1, {0}, checks, "WA");
    EXPECT_DOUBLE_EQ(wa.f1, 40);  // 80 hours at .50
    EXPECT_DOUBLE_EQ(wa.f2, 80);
    const StateReturn ore = figure(1, {0}, checks, "OR");
    EXPECT_DOUBLE_EQ(ore.f1, 12.34);
    EXPECT_DOUBLE_EQ(ore.f2, 12.34);
    const StateReturn ny = figure(1, {0}, checks, "NY", false, {0, 0, 0, 3, 0, 0, 0, 5, 20, 0, 0});
    EXPECT_DOUBLE_EQ(ny.f1, 5);
    EXPECT_DOUBLE_EQ(ny.f2, 10);
    EXPECT_DOUBLE_EQ(ny.f3, 5);
    EXPECT_DOUBLE_EQ(ny.f4, 10);
    EXPECT_DOUBLE_EQ(ny.e2, 20);
    EXPECT_DOUBLE_EQ(ny.e4, 7);  // 27 - 20
    EXPECT_DOUBLE_EQ(ny.g3, -3);
    EXPECT_DOUBLE_EQ(ny.h, 14);
  }
}

TEST(StateReturnFigures, StateOptionFiveLeavesOtherStatesOut) {
  const std::vector<Check> checks = {{1, "01-15-1991", 1000, "NY", 0, 0, 0, 30},
                                     {1, "02-15-1991", 6500, "NJ", 0, 0, 0, 40},
                                     {1, "03-15-1991", 1000, "NY"}};
  const StateReturn five = figure(1, {0}, checks, "NY", true);
  EXPECT_DOUBLE_EQ(five.wages, 2000);
  EXPECT_DOUBLE_EQ(five.wages_other, 0);
  EXPECT_DOUBLE_EQ(five.ui_taxable, 2000);
  EXPECT_DOUBLE_EQ(five.state_tax, 30);
  const StateReturn all = figure(1, {0}, checks, "NY", false);
  EXPECT_DOUBLE_EQ(all.wages, 8500);
  EXPECT_DOUBLE_EQ(all.wages_other, 6500);
  EXPECT_DOUBLE_EQ(all.ui_taxable, 7000);
  EXPECT_DOUBLE_EQ(all.state_tax_other, 40);
}

TEST(StateReturnFigures, ListingTotalsAreLinesBAndC) {
  std::mt19937 gen(52);
  for (int company = 0; company < 30; ++company) {
    std::vector<int> codes(
        static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 10)(gen)));
    for (int& c : codes) c = std::uniform_int_distribution<int>(0, 3)(gen);
    std::vector<std::string> dates;
    std::vector<Check> checks;
    dates.reserve(150);
    for (int i = 0; i < 150; ++i) {
      char d[11];
      std::snprintf(d, sizeof d, "%02d-10-1991", std::uniform_int_distribution<int>(1, 12)(gen));
      dates.emplace_back(d);
      checks.push_back(
          {std::uniform_int_distribution<int>(1, static_cast<int>(codes.size()))(gen),
           dates.back().c_str(),
           std::round(std::uniform_real_distribution<double>(0, 2500)(gen) * 100) / 100});
    }
    const int q = std::uniform_int_distribution<int>(1, 4)(gen);
    const StateReturn t = figure(q, codes, checks);
    double wages = 0, taxable = 0;
    for (const auto& r : t.listing) {
      wages += r.wages;
      taxable += r.taxable;
    }
    EXPECT_NEAR(wages, t.wages, 0.005);
    EXPECT_NEAR(taxable, t.ui_taxable, 0.005);
  }
}

// ---- pages ------------------------------------------------------------------

void expect_page(const std::string& got, const std::string& name) {
  test::expect_page(got, "btqr", name);
}

TEST(StateReturnPages, DemoPrintoutIsPayReportState) {
  test::DemoPayDays h("");
  const auto t = compute_state_return(h.block, 1, "NY");
  ASSERT_TRUE(t);
  show_state_return(h.ctx, *t, "1");
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  expect_page(h.job(), "state_printout.txt");
  const std::string dir = h.dir.file("demo");
  const auto r = pay::test::run_pay({"report", "state", dir, "--quarter", "1", "--state", "ny"});
  ASSERT_EQ(r.status, pay::exit_ok) << r.err;
  EXPECT_EQ(r.out, h.job());
  const auto j = nlohmann::json::parse(
      pay::test::run_pay({"report", "state", dir, "--quarter", "1", "--format", "json"}).out);
  EXPECT_EQ(j.at("c_ui_taxable_wages"), t->ui_taxable);
  EXPECT_EQ(j.at("wage_listing").size(), t->listing.size());
  EXPECT_NE(pay::test::run_pay({"report", "state", dir}).status, pay::exit_ok);
  EXPECT_NE(pay::test::run_pay({"report", "state", dir, "--quarter", "1", "--state", "ZZ"}).status,
            pay::exit_ok);
}

// The listing names its employees as the employee list shows them: a long
// name cut to the list's 35 characters, a name cut at a blank without it,
// in the list's order.
TEST(StateReturnPages, ListingNamesAsTheEmployeeListShowsThem) {
  test::DemoPayDays h("");
  auto employees = EmployeeFile::open(h.block.employee_file_name);
  struct Name {
    const char* last;
    const char* first;
    const char* shown;
  };
  const Name names[] = {
      {"Aaaaaaaaaaaaaaaaaaaaaaaaa", "Bbbbbbbbbbbbbbb", "Aaaaaaaaaaaaaaaaaaaaaaaaa, Bbbbbbbb"},
      {"Aaaaaaaaaaaaaaaaaaaaaaaab", "Bbbbbbbb Cccccc", "Aaaaaaaaaaaaaaaaaaaaaaaab, Bbbbbbbb"}};
  for (std::int64_t n = 1; n <= 2; ++n) {
    EmployeeRecord e = employees.read(n);
    e.set(EmployeeRecord::last_name, names[n - 1].last);
    e.set(EmployeeRecord::first_name, names[n - 1].first);
    employees.write(n, e);
  }
  employees.close();
  const auto t = compute_state_return(h.block, 1, "NY");
  ASSERT_TRUE(t);
  std::vector<std::string> listed;
  for (const auto& r : t->listing)
    if (r.employee <= 2) listed.push_back(r.name);
  EXPECT_EQ(listed, (std::vector<std::string>{names[0].shown, names[1].shown}));
  ASSERT_FALSE(t->listing.empty());
  EXPECT_LE(t->listing.front().employee, 2);
}

TEST(StateReturnPages, OhioLayoutTwentyRowsAPage) {
  test::DemoPayDays h("");
  h.block.company_state = "OH";
  StateReturn t = *compute_state_return(h.block, 1, "OH");
  t.listing.clear();
  for (int i = 1; i <= 25; ++i)
    t.listing.push_back({i, "123-45-6789", "Employee " + std::to_string(i), 100.0 * i, 0, 0, 13});
  show_state_return(h.ctx, t, "1");
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  expect_page(h.job(), "state_ohio_printout.txt");
  // The return, the full page of the listing and its short last page.
  EXPECT_EQ(test::count_of(h.job(), "\f"), 3u);
  EXPECT_EQ(test::count_of(h.job(), "Grand Total"), 0u);
}

// The demo company as an Ohio employer (its state and its paychecks' state
// set to OH in the test's copy): the return and its wage listing on the
// pre-printed form, from the company's own paychecks.
TEST(StateReturnPages, OhioLayoutOnTheDemoCompany) {
  test::DemoPayDays h("");
  h.block.company_state = "OH";
  auto payroll = PayrollFile::open(h.block.payroll_file_name);
  for (std::int64_t n = 1; n <= payroll.count(); ++n) {
    P r = payroll.read(n);
    r.set(P::state_code, "OH");
    payroll.write(n, r);
  }
  payroll.close();
  const auto t = compute_state_return(h.block, 1, "OH");
  ASSERT_TRUE(t);
  ASSERT_FALSE(t->listing.empty());
  EXPECT_GT(t->wages_active, 0);
  show_state_return(h.ctx, *t, "1");
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  expect_page(h.job(), "state_ohio_demo_printout.txt");
  EXPECT_EQ(test::count_of(h.job(), "\f"), 2u);
}

// A listing of n rows that the demo company's return comes with.
StateReturn with_rows(const SharedBlock& b, const char* state, int n) {
  StateReturn t = *compute_state_return(b, 1, state);
  t.listing.clear();
  for (int i = 1; i <= n; ++i)
    t.listing.push_back({i, "123-45-6789", "Employee " + std::to_string(i), 100.0 * i, 0, 0, 13});
  return t;
}

// A last page that the rows fill exactly ends the listing: no page of
// nothing after it on paper, and on the screen the grand total comes on a
// page of its own only where the layout has one.
TEST(StateReturnPages, AFullLastPageIsTheLastPage) {
  struct Case {
    const char* state;
    int rows;
    std::size_t form_feeds;  // the return's and the listing's pages
  } cases[] = {
      {"OH", 20, 2}, {"OH", 40, 3}, {"OH", 21, 3}, {"OH", 19, 2},
      {"OH", 0, 2},  {"NY", 30, 3}, {"NY", 29, 2}, {"NY", 60, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " with " + std::to_string(c.rows) + " rows");
    test::DemoPayDays h("");
    h.block.company_state = c.state;
    show_state_return(h.ctx, with_rows(h.block, c.state, c.rows), "1");
    ASSERT_EQ(h.printer.jobs.size(), 1u);
    const std::string& job = h.job();
    EXPECT_EQ(test::count_of(job, "\f"), c.form_feeds);
    EXPECT_EQ(job.find("\f\n\f"), std::string::npos);
    EXPECT_EQ(job.find("\f\f"), std::string::npos);
    // The last page holds rows.
    const std::size_t last = job.rfind('\f', job.rfind('\f') - 1);
    if (c.rows > 0 && std::string_view(c.state) == "OH") {
      EXPECT_NE(job.find("Employee", last), std::string::npos);
    }
  }
}

TEST(StateReturnPages, ScreenWalkAndEscInTheListing) {
  // Quarter 1 and the state as offered; Enter on the return; Esc on the listing.
  test::DemoPayDays h("{Enter}{Enter}{Esc}");
  h.block.return_program = "BTRP";
  EXPECT_EQ(run_state_return(h.ctx), StateReturnEnd::to_return_program);
  EXPECT_EQ(h.block.return_quarter, "1");
  EXPECT_EQ(h.block.return_state, h.block.company_state);
  ASSERT_GE(h.term.seen.size(), 2u);
  expect_page(h.term.seen[0], "state_input.txt");
  expect_page(h.term.seen[1], "state_return.txt");
  // Esc at the return's key line goes back to the menu.
  test::DemoPayDays back("{Enter}{Esc}");
  EXPECT_EQ(run_state_return(back.ctx), StateReturnEnd::to_reports);
}

// Rows made on helpers a batch at a time are the rows made one at a time:
// for the common layout and the pre-printed one (its blank line after each
// row but a last one that fills its page), with names cut to the field,
// cents, weeks rounded and a negative exempt amount shown as it comes.
TEST(StateReturnPages, ListingInBatchesIsTheListingRowByRow) {
  for (const char* state : {"NY", "OH"}) {
    SCOPED_TRACE(state);
    test::DemoPayDays h("");
    h.block.company_state = state;
    StateReturn t = with_rows(h.block, state, 230);
    for (std::size_t i = 0; i < t.listing.size(); ++i) {
      StateListingRow& r = t.listing[i];
      r.name = i % 3 ? "Employee " + std::to_string(i) : "A name longer than any field of a row";
      r.wages = 1234.56 + 7.01 * static_cast<double>(i);
      r.taxable = i % 5 ? 1000.25 : 0;
      r.exempt = i % 11 ? r.wages - r.taxable : -0.5;
      r.weeks = 12.5 + static_cast<double>(i % 2);
    }
    const auto job = [&](std::size_t rows_a_batch) {
      h.printer.jobs.clear();
      show_state_return(h.ctx, t, "1", rows_a_batch);
      EXPECT_EQ(h.printer.jobs.size(), 1u);
      return h.printer.jobs.empty() ? std::string() : h.job();
    };
    const std::string alone = job(0);
    ASSERT_EQ(test::count_of(alone, "A name longer"), 77u);
    for (std::size_t rows : {1, 7, 20, 229}) EXPECT_TRUE(job(rows) == alone) << rows;
  }
}

// A company of more employees than a batch of rows: pay report state's
// text, PDF and JSON are those of one processor, where the pass is one run
// and the rows are made one batch after the other on this thread; and its
// text is the listing written a row at a time. A read of the paychecks that
// fails part way fails the report with the error one processor meets, and
// writes nothing.
TEST(StateReturnPages, ManyEmployeesAreTheReportOfOneProcessor) {
  test::TempDir dir;
  const int employees = static_cast<int>(listing_rows_a_batch) + 300;
  pay::write_sample_company(dir.path(), employees, 20);
  const std::vector<std::string> args = {"report", "state", dir.path(), "--quarter", "2"};
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> all = args;
    all.insert(all.end(), more.begin(), more.end());
    return pay::test::run_pay(all);
  };
  for (const std::vector<std::string>& format :
       std::vector<std::vector<std::string>>{{}, {"--format", "pdf"}, {"--format", "json"}}) {
    SCOPED_TRACE(format.empty() ? "text" : format[1]);
    const auto spread = run(format);
    ASSERT_EQ(spread.status, pay::exit_ok) << spread.err;
    const auto alone = bt::test::on_one_processor([&] { return run(format); });
    ASSERT_EQ(alone.status, pay::exit_ok) << alone.err;
    EXPECT_TRUE(spread.out == alone.out);
    if (format.empty()) {
      EXPECT_GT(test::count_of(spread.out, "\n"), static_cast<std::size_t>(employees));
    }
  }

  test::ProgramHarness<> h("");
  const pay::CompanyFiles files = pay::company_files(dir.path());
  h.block = pay::load_settings(files.dir);
  h.block.employee_file_name = files.employee;
  h.block.payroll_file_name = files.payroll;
  h.block.deposit_file_name = files.deposit;
  const auto t = compute_state_return(h.block, 2, h.block.company_state);
  ASSERT_TRUE(t);
  ASSERT_GT(t->listing.size(), listing_rows_a_batch);
  show_state_return(h.ctx, *t, "1", 0);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_TRUE(run({}).out == h.job());

  const auto failed = [&](const std::vector<std::string>& more) {
    int reads = 0;
    const auto r = test::with_read_failing(
        files.payroll, 2, [&] { return run(more); }, &reads);
    EXPECT_GE(reads, 2);
    return r;
  };
  const std::string out = dir.file("state.txt");
  for (const std::vector<std::string>& more : std::vector<std::vector<std::string>>{
           {"--out", out}, {"--format", "pdf", "--out", out}, {}}) {
    SCOPED_TRACE(more.size());
    const auto spread = failed(more);
    const auto alone = bt::test::on_one_processor([&] { return failed(more); });
    EXPECT_NE(spread.status, pay::exit_ok);
    EXPECT_EQ(spread.status, alone.status);
    EXPECT_EQ(spread.err, alone.err);
    EXPECT_NE(spread.err.find("PAYROLL"), std::string::npos) << spread.err;
    EXPECT_TRUE(spread.out.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(StateReturnPages, RefusedQuarterOrStateSaysWhy) {
  struct Case {
    const char* keys;
    const char* reason;
    const char* quarter;
  };
  for (const Case& c : std::vector<Case>{
           {"5{Down}2{Enter}{Esc}", "Invalid Quarter (1 - 4).", "2"},
           {"5{Enter}3{Enter}{Esc}", "Invalid Quarter (1 - 4).", "3"},
           {"{Down}ZZ{Enter}NY{Enter}{Esc}", "Invalid State Code.", "1"},
       }) {
    SCOPED_TRACE(c.keys);
    test::DemoPayDays h(c.keys);
    EXPECT_EQ(run_state_return(h.ctx), StateReturnEnd::to_reports);
    EXPECT_EQ(h.block.return_quarter, c.quarter);
    EXPECT_EQ(h.block.return_state, "NY");
    const auto refused =
        std::find_if(h.term.seen.begin(), h.term.seen.end(),
                     [&](const std::string& s) { return s.find(c.reason) != s.npos; });
    ASSERT_NE(refused, h.term.seen.end());
    EXPECT_NE(refused->find("Quarterly Returns"), std::string::npos);
    // Gone once the value is typed again.
    EXPECT_EQ(h.term.seen.back().find(c.reason), std::string::npos);
  }
}

}  // namespace
}  // namespace bt::btqr
