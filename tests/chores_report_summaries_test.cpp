// pay report summary --format json on a company of thousands of employees:
// the rows are made a run of the list at a time beside each other and the
// list beside the pass, and the text is still that of the figures whole, in
// the list's order, with the errors of the files as they come one by one.
#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <random>

#include "btrt/file.h"
#include "btrt/util.h"
#include "chores_test_util.h"
#include "pay/settings.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/record_file.h"
#include "summary/summaries.h"

namespace bt::pay::test {
namespace {

using nlohmann::ordered_json;
using P = PayrollRecord;
using E = EmployeeRecord;

class LargeSummaryTest : public ChoresTest {
 protected:
  // More employees than a run of rows and than the list read before the
  // pass: names out of file order, alike for their first sixteen letters,
  // one that needs escapes, deleted and empty records, employees without
  // paychecks, and paychecks of employee numbers past the file.
  void SetUp() override {
    make_company();
    std::mt19937 rng(11);
    std::vector<E> employees;
    for (int i = 1; i <= employees_made; ++i) {
      E e = E::blank();
      if (i % 97 == 0) {
        employees.push_back(e);  // empty
        continue;
      }
      const std::string last =
          i % 89 == 0 ? "DELETED" : "Summerfield-Abbot" + std::to_string(rng() % 3000);
      e.set(E::last_name, i == 7 ? std::string("O\"Neil\\") : last);
      e.set(E::first_name, i % 2 ? "Pat" : "Lee");
      e.set(E::social_security_number, "123-45-" + std::to_string(1000 + i % 9000));
      e.set(E::state_code, i % 3 ? "NY" : "CA");
      employees.push_back(e);
    }
    auto file = EmployeeFile::open(files.employee);
    file.write_run(1, employees);
    file.close();
    std::vector<P> paychecks;
    std::uniform_int_distribution<int> cents(0, 250000);
    for (int week = 0; week < 3; ++week) {
      for (int e = 1; e <= employees_made + 3; ++e) {
        if (e % 5 == 0) continue;  // none
        P r = P::blank();
        r.set(P::employee_record_number, static_cast<std::int16_t>(e));
        r.set(P::check_date, week == 0 ? "02-01-1991" : week == 1 ? "05-03-1991" : "13-01-1991");
        for (SingleField f : {P::gross_pay, P::regular_pay, P::overtime_pay, P::tips,
                              P::federal_tax, P::state_tax, P::medicare_withheld, P::employee_ui,
                              P::regular_hours, P::net_pay, P::deduction1, P::non_taxable_pay})
          r.set(f, e % 7 == 0 && f.offset != P::regular_hours.offset ? 0.0f : cents(rng) / 100.0f);
        paychecks.push_back(r);
      }
    }
    auto payroll = PayrollFile::open(files.payroll);
    payroll.write_run(1, paychecks);
    payroll.close();
  }

  SharedBlock block() const {
    SharedBlock b = load_settings(dir);
    b.employee_file_name = files.employee;
    b.payroll_file_name = files.payroll;
    return b;
  }

  static constexpr int employees_made = 5000;
};

const char* const kinds[] = {"pay", "hours", "tax", "misc", "consolidated"};
const btsm::SummaryKind kind_values[] = {btsm::SummaryKind::pay, btsm::SummaryKind::hours,
                                         btsm::SummaryKind::tax, btsm::SummaryKind::miscellaneous,
                                         btsm::SummaryKind::consolidated};

// The text is the library's dump of the figures the pages print: every
// listed employee in the list's order with the kind's columns, and the
// totals, for the year and for a quarter.
TEST_F(LargeSummaryTest, JsonIsTheFiguresWhole) {
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    for (const char* quarter : {"", "2"}) {
      SCOPED_TRACE(std::string(kinds[k]) + " " + quarter);
      std::vector<std::string> args{"report", "summary",  dir,   "--kind",
                                    kinds[k], "--format", "json"};
      if (*quarter) args.insert(args.end(), {"--quarter", quarter});
      const CliRun r = run_pay(args);
      ASSERT_EQ(r.status, exit_ok) << r.err;
      const ordered_json got = ordered_json::parse(r.out);
      const btsm::Summary s = btsm::compute_summary(
          block(), kind_values[k],
          *quarter ? btsm::SummaryPeriod::quarter(2) : btsm::SummaryPeriod::year());
      ASSERT_GT(s.rows.size(), 3000u);
      std::vector<std::string> columns;
      for (const auto& [name, value] : got.at("totals").items()) columns.push_back(name);
      ASSERT_EQ(columns.size(), s.totals.size());
      ordered_json want = got;
      want["employees"] = ordered_json::array();
      for (const btsm::SummaryRow& row : s.rows) {
        ordered_json e = {{"employee", row.employee}, {"name", row.name}};
        for (std::size_t i = 0; i < columns.size(); ++i)
          e[columns[i]] = btrt::round_cents(row.columns[i]);
        want["employees"].push_back(e);
      }
      for (std::size_t i = 0; i < columns.size(); ++i)
        want["totals"][columns[i]] = btrt::round_cents(s.totals[i]);
      EXPECT_EQ(r.out, want.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n");
      // The consolidated entries' records, read beside the pass with the list.
      if (kind_values[k] == btsm::SummaryKind::consolidated) {
        const auto records = read_all_records<E>(files.employee);
        for (const btsm::SummaryRow& row : s.rows) {
          const E& e = records.at(static_cast<std::size_t>(row.employee - 1));
          ASSERT_EQ(row.social_security_number, e.get(E::social_security_number));
          ASSERT_EQ(row.state, e.get(E::state_code));
        }
      }
    }
  }
}

// The employees are read beside the pass: when their file cannot be read
// the report says so and writes nothing, and when neither file can, it is
// the employee file that is named, as it is read first.
TEST_F(LargeSummaryTest, AFileThatCannotBeReadIsNamedAndNothingIsWritten) {
  const std::string employee = files.employee, payroll = files.payroll;
  struct Case {
    bool employee_fails, payroll_fails;
    const std::string* named;
  };
  const Case cases[] = {{true, false, &employee}, {false, true, &payroll}, {true, true, &employee}};
  const std::string out = tmp.file("summary.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.named);
    btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
      const bool fails =
          (path == employee && c.employee_fails) || (path == payroll && c.payroll_fails);
      return op == btrt::FileOp::read && fails ? EIO : 0;
    });
    for (const char* kind : {"tax", "pay", "consolidated"}) {
      const CliRun r =
          run_pay({"report", "summary", dir, "--kind", kind, "--format", "json", "--out", out});
      EXPECT_NE(r.status, exit_ok);
      EXPECT_NE(r.err.find(*c.named), std::string::npos) << r.err;
      EXPECT_FALSE(std::filesystem::exists(out));
      const CliRun to_stdout =
          run_pay({"report", "summary", dir, "--kind", kind, "--format", "json"});
      EXPECT_EQ(to_stdout.status, r.status);
      EXPECT_TRUE(to_stdout.out.empty());
    }
    btrt::set_fault_hook({});
  }
}

}  // namespace
}  // namespace bt::pay::test
