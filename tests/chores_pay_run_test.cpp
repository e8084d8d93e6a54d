// pay run: the paychecks of a payroll date at once, the same bytes the entry
// screen stores, refused hours files that change nothing, and the journal
// that makes the run one step.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "btcp_test_util.h"
#include "btrt/util.h"
#include "chores_test_util.h"
#include "compute/btcp.h"
#include "pay/settings.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/pay_run_journal.h"

namespace bt::pay::test {
namespace {

namespace fs = std::filesystem;
using P = PayrollRecord;

std::vector<std::uint8_t> bytes(const std::string& path) {
  return fs::exists(path) ? bt::test::bytes_of(path) : std::vector<std::uint8_t>{};
}

class PayRun : public ChoresTest {
 protected:
  void SetUp() override { make_demo(); }
  std::string hours(const std::string& text) {
    const std::string path = tmp.file("hours.csv");
    write_text(path, text);
    return path;
  }
  CliRun run(std::vector<std::string> extra) {
    std::vector<std::string> args = {"run", dir, "--date", "01-15-1991"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_pay(args);
  }
  std::string last_check_date() {
    return btrt::trim_right(read_company_head(files.company).get(CompanyHead::last_check_date));
  }
  std::vector<P> paychecks() { return read_all_records<P>(files.payroll); }
};

// Three paychecks of the demo company entered on the entry screen in record
// order: Caruso 40 hours and 2 overtime, Delgado 38.5 hours, Chen's salary.
// pay run makes the same three on a copy of the company (the other hourly
// workers have no row), and the payroll files are the same bytes.
TEST_F(PayRun, PaychecksAreTheBytesTheEntryScreenStores) {
  const std::string copy = tmp.file("copy");
  fs::copy(dir, copy, fs::copy_options::recursive);

  bt::test::ProgramHarness<btcp::test::WatchingTerminal> h;
  SharedBlock& b = h.block;
  b = load_settings(dir, [] { return std::time_t{0}; });
  b.start_token = token_menu_system;
  b.today_date = "01-15-1991";
  for (std::string* name :
       {&b.employee_file_name, &b.payroll_file_name, &b.company_file_name, &b.deposit_file_name})
    *name = dir + "/" + *name;
  // The list is by name: Caruso, Chen, Delgado, ...
  h.term.type(
      "P{Enter}{Enter}"
      "40{Down}2{Enter}{F2}{Enter}"
      "{Down}{Down}{Enter}38.5{Enter}{F2}{Enter}"
      "{Up}{Enter}{Enter}{F2}{Enter}"
      "{Esc}{Esc}");
  EXPECT_EQ(btcp::run(h.ctx), Outcome::hand_over("PAY"));
  ASSERT_EQ(paychecks().size(), 3u) << h.term.snapshot();

  const std::string csv = hours(
      "employee_number,regular_hours,overtime_hours\n"
      "1,40,2\n"
      "2,38.5,\n");
  const CliRun r = run_pay({"run", copy, "--date", "01-15-1991", "--hours", csv});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const std::vector<P> screen = paychecks();
  const std::vector<P> batch = read_all_records<P>(copy + "/PAYROLL.DAT");
  ASSERT_EQ(batch.size(), 3u) << r.out;
  const std::array<int, 3> employees{1, 2, 4};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(screen[i].get(P::employee_record_number), employees[i]);
    EXPECT_EQ(batch[i].get(P::employee_record_number), employees[i]);
    EXPECT_GT(batch[i].get(P::federal_tax), 0.0f) << i;
    EXPECT_EQ(screen[i].get(P::net_pay), batch[i].get(P::net_pay)) << i;
  }
  EXPECT_EQ(bytes(files.payroll), bytes(copy + "/PAYROLL.DAT"));
  EXPECT_EQ(bytes(files.company), bytes(copy + "/COMPANY.DAT"));
}

TEST_F(PayRun, ABadHoursFileIsRefusedWholeAndChangesNothing) {
  struct Case {
    const char* what;
    std::string csv;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown column", "employee_number,regular_hours,bonus\n1,40,5\n",
       "line 1, column 3 (bonus): there is no such column"},
      {"no employee column", "regular_hours\n40\n", "there is no employee_number column"},
      {"unknown employee", "employee_number,regular_hours\n1,40\n13,40\n",
       "line 3, column 1 (employee_number): there is no employee 13"},
      {"duplicate employee", "employee_number,regular_hours\n1,40\n2,30\n1,8\n",
       "line 4, column 1 (employee_number): employee 1 has a row already, on line 2"},
      {"not a number", "employee_number,regular_hours,tips\n1,40,\n2,forty,0\n",
       "line 3, column 2 (regular_hours): expected a number"},
      {"NaN", "employee_number,overtime_hours\n1,nan\n",
       "line 2, column 2 (overtime_hours): expected a number"},
      {"infinity", "employee_number,pieces\n1,inf\n", "line 2, column 2 (pieces)"},
      {"short row", "employee_number,regular_hours\n1\n", "line 2: the row has 1 values"},
      {"empty file", "", "the file is empty"},
      // A NUL would end the message there; an escape would reach the terminal.
      {"control bytes in a column name",
       std::string("employee_number,regular_hours,bo\0n\x1bus\n1,40,5\n", 45),
       "line 1, column 3 (bo\\x00n\\x1bus): there is no such column"},
  };
  // A good row before the bad one must not be written either.
  const std::string paid = hours("employee_number,regular_hours\n3,40\n");
  ASSERT_EQ(run({"--hours", paid}).status, exit_ok);
  const auto payroll = bytes(files.payroll);
  const auto company = bytes(files.company);
  for (const Case& c : cases) {
    const CliRun r = run_pay({"run", dir, "--date", "01-22-1991", "--hours", hours(c.csv)});
    EXPECT_EQ(r.status, exit_failed) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("Nothing was written"), std::string::npos) << c.what;
    EXPECT_EQ(bytes(files.payroll), payroll) << c.what;
    EXPECT_EQ(bytes(files.company), company) << c.what;
    EXPECT_FALSE(fs::exists(pay_run_journal_path(files.payroll))) << c.what;
  }
}

TEST_F(PayRun, DryRunWritesNothingAndASecondRunMakesNoDuplicate) {
  const std::string csv = hours("employee_number,regular_hours,tips\n1,40,12.5\n5,20,\n");
  const auto payroll = bytes(files.payroll);
  const auto company = bytes(files.company);
  const CliRun dry = run({"--hours", csv, "--dry-run"});
  ASSERT_EQ(dry.status, exit_ok) << dry.err;
  EXPECT_EQ(bytes(files.payroll), payroll);
  EXPECT_EQ(bytes(files.company), company);

  const CliRun real = run({"--hours", csv});
  ASSERT_EQ(real.status, exit_ok) << real.err;
  // The dry run's answer is the real run's, but for saying it is one.
  std::string expected = dry.out;
  expected.replace(expected.find(" (dry run: nothing written)"), 27, "");
  EXPECT_EQ(real.out, expected);
  EXPECT_NE(real.out.find("Pay run of 01-15-1991: 3 paychecks"), std::string::npos) << real.out;
  EXPECT_NE(real.out.find("O'Brien, Susan                 inactive"), std::string::npos);
  EXPECT_NE(real.out.find("Kowalski, Edward               paid by the hour or piece, and the "
                          "hours file has no row"),
            std::string::npos);
  const std::vector<P> first = paychecks();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].get(P::tips), 12.5f);
  EXPECT_EQ(last_check_date(), "01/15/1991");

  const CliRun again = run({"--hours", csv, "--format", "json"});
  ASSERT_EQ(again.status, exit_ok) << again.err;
  const auto j = nlohmann::json::parse(again.out);
  EXPECT_EQ(j["totals"]["paychecks"], 0);
  int already = 0;
  for (const auto& l : j["left_out"])
    already += l["reason"] == "already has a paycheck for 01-15-1991";
  EXPECT_EQ(already, 3);
  EXPECT_EQ(paychecks().size(), 3u);

  // A later date pays them again, each seeing the year so far.
  ASSERT_EQ(run_pay({"run", dir, "--date", "01-22-1991", "--hours", csv}).status, exit_ok);
  const std::vector<P> both = paychecks();
  ASSERT_EQ(both.size(), 6u);
  EXPECT_EQ(both[3].view(P::check_date), "01-22-1991");
  EXPECT_EQ(last_check_date(), "01/22/1991");
}

TEST_F(PayRun, TheJsonAnswerAddsUp) {
  const CliRun r = run({"--format", "json"});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["paychecks"].size(), 1u);  // Chen, the one salaried employee
  const auto& p = j["paychecks"][0];
  EXPECT_EQ(p["employee"], 4);
  EXPECT_EQ(p["gross"], 1480.77);  // 38500 / 26
  EXPECT_EQ(j["totals"]["net"], p["net"]);
  const P stored = paychecks().at(0);
  EXPECT_FLOAT_EQ(stored.get(P::net_pay), static_cast<float>(p["net"].get<double>()));
}

// A run cut short after its journal: the next chore of any kind completes it
// before it reads a file, and completing it twice gives the same bytes.
TEST_F(PayRun, TheNextStartCompletesARunFromItsJournal) {
  const std::string csv = hours("employee_number,regular_hours\n1,40\n2,30\n");
  const std::string before_dir = tmp.file("before");
  fs::copy(dir, before_dir, fs::copy_options::recursive);
  ASSERT_EQ(run({"--hours", csv}).status, exit_ok);
  const auto whole_payroll = bytes(files.payroll);
  const auto whole_company = bytes(files.company);
  ASSERT_EQ(whole_payroll.size(), 3 * P::size);

  // The journal of that run, left beside the files as they were before it,
  // and once more beside a payroll file that got only part of it.
  PayRunJournal j;
  j.last_check_date = "01/15/1991";
  j.offset = 0;
  j.paychecks = paychecks();
  for (bool partial : {false, true}) {
    fs::remove_all(dir);
    fs::copy(before_dir, dir, fs::copy_options::recursive);
    if (partial) {
      std::vector<std::uint8_t> part(whole_payroll.begin(), whole_payroll.begin() + 300);
      bt::test::write_bytes(files.payroll, part);
    }
    write_pay_run_journal(pay_run_journal_path(files.payroll), j);
    const CliRun r = run_pay({"export-employees", dir, tmp.file("out.csv")});
    ASSERT_EQ(r.status, exit_ok) << r.err;
    EXPECT_NE(r.err.find("The pay run of 01/15/1991 was cut short and is completed: 3"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(bytes(files.payroll), whole_payroll) << partial;
    EXPECT_EQ(bytes(files.company), whole_company) << partial;
    EXPECT_FALSE(fs::exists(pay_run_journal_path(files.payroll)));
  }

  // A damaged journal is never applied; it stays, and is named.
  write_pay_run_journal(pay_run_journal_path(files.payroll), j);
  auto damaged = bytes(pay_run_journal_path(files.payroll));
  damaged.back() ^= 1;
  bt::test::write_bytes(pay_run_journal_path(files.payroll), damaged);
  const CliRun r = run_pay({"check", dir});
  EXPECT_NE(r.err.find("cannot be read: its checksum does not match"), std::string::npos) << r.err;
  EXPECT_EQ(bytes(files.payroll), whole_payroll);
  EXPECT_TRUE(fs::exists(pay_run_journal_path(files.payroll)));
}

// A check run cut short is undone at the start of any chore, not only by
// pay check: a report never counts checks that no one has.
TEST_F(PayRun, AnyChoreStartUndoesACheckRunCutShort) {
  ASSERT_EQ(run({}).status, exit_ok);  // Chen's paycheck, record 1
  CheckRunJournal j;
  j.payroll_date = "01-15-1991";
  CheckRunJournal::Paycheck p;
  p.record = 1;
  p.employee = 4;
  p.written = 'N';
  j.paychecks.push_back(p);
  write_check_run_journal(check_run_journal_path(files.payroll), j);
  const auto unmarked = bytes(files.payroll);
  // The run had marked the check written when it was cut short.
  {
    auto f = PayrollFile::open(files.payroll);
    P r = f.read(1);
    r.set(P::check_written, "Y");
    r.set(P::check_number, 1001.0f);
    f.write(1, r);
  }
  const CliRun r = run_pay({"export-payroll", dir, tmp.file("out.csv")});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  EXPECT_NE(r.err.find("01-15-1991"), std::string::npos) << r.err;
  EXPECT_EQ(bytes(files.payroll), unmarked);
  EXPECT_FALSE(fs::exists(check_run_journal_path(files.payroll)));
  EXPECT_EQ(read_text(tmp.file("out.csv")).find(",Y,"), std::string::npos);
}

// A full disk while the paychecks go into the payroll file: the run says
// so, its journal stays, and the next chore completes it.
TEST_F(PayRun, AFullDiskAfterTheJournalIsCompletedByTheNextStart) {
  const std::string csv = hours("employee_number,regular_hours\n1,40\n");
  const auto before = bytes(files.payroll);
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::write && path == files.payroll ? ENOSPC : 0;
  });
  const CliRun r = run({"--hours", csv});
  btrt::set_fault_hook({});
  EXPECT_EQ(r.status, exit_failed);
  EXPECT_NE(r.err.find("the next start of the package or of any pay command completes the run"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(pay_run_journal_path(files.payroll)));
  EXPECT_EQ(bytes(files.payroll), before);

  ASSERT_EQ(run_pay({"check", dir}).status, 0);
  EXPECT_EQ(paychecks().size(), 2u);  // Caruso's and Chen's
  EXPECT_EQ(last_check_date(), "01/15/1991");
  EXPECT_FALSE(fs::exists(pay_run_journal_path(files.payroll)));
}

}  // namespace
}  // namespace bt::pay::test
