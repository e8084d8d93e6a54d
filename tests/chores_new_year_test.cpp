// A new year keeps the old one: pay new-year and BTCP's Delete Payroll File
// copy the payroll and tax deposit files to archive/1991 first, never over an
// archive that is there, and pay report reads the archived year.
#include <gtest/gtest.h>

#include <filesystem>

#include "btcp_test_util.h"
#include "chores_test_util.h"
#include "compute/btcp.h"

namespace bt::pay::test {
namespace {

namespace fs = std::filesystem;

class NewYear : public ChoresTest {
 protected:
  void SetUp() override {
    make_demo();
    const std::string hours = tmp.file("hours.csv");
    write_text(hours, "employee_number,regular_hours\n1,40\n2,35\n");
    ASSERT_EQ(run_pay({"run", dir, "--date", "01-15-1991", "--hours", hours}).status, exit_ok);
  }
  std::string w2(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"report", "w2", dir, "--format", "json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = run_pay(args);
    EXPECT_EQ(r.status, exit_ok) << r.err;
    return r.out;
  }
};

TEST_F(NewYear, TheArchivedYearReportsAsBefore) {
  const std::string before = w2();
  const auto payroll = bt::test::bytes_of(files.payroll);
  const auto deposits = bt::test::bytes_of(files.deposit);
  ASSERT_FALSE(payroll.empty());
  ASSERT_FALSE(deposits.empty());

  const CliRun r = run_pay({"new-year", dir});
  ASSERT_EQ(r.status, exit_ok) << r.err;
  EXPECT_NE(r.out.find("(3 paychecks, 4 deposits)"), std::string::npos) << r.out;
  EXPECT_EQ(fs::file_size(files.payroll), 0u);
  EXPECT_EQ(fs::file_size(files.deposit), 0u);
  EXPECT_EQ(bt::test::bytes_of(file("archive/1991/PAYROLL.DAT")), payroll);
  EXPECT_EQ(bt::test::bytes_of(file("archive/1991/DEPOSIT.DAT")), deposits);
  EXPECT_EQ(w2({"--archive", "1991"}), before);
  EXPECT_NE(w2(), before);  // the new year has no paychecks yet

  // A second new year would overwrite the archive: refused, nothing emptied.
  const std::string hours = tmp.file("hours2.csv");
  write_text(hours, "employee_number,regular_hours\n1,10\n");
  ASSERT_EQ(run_pay({"run", dir, "--date", "01-15-1991", "--hours", hours}).status, exit_ok);
  const auto new_payroll = bt::test::bytes_of(files.payroll);
  const CliRun again = run_pay({"new-year", dir});
  EXPECT_EQ(again.status, exit_failed);
  EXPECT_NE(again.err.find("is there already"), std::string::npos) << again.err;
  EXPECT_EQ(bt::test::bytes_of(files.payroll), new_payroll);
  EXPECT_EQ(bt::test::bytes_of(file("archive/1991/PAYROLL.DAT")), payroll);

  const CliRun missing = run_pay({"report", "w2", dir, "--archive", "1990"});
  EXPECT_EQ(missing.status, exit_failed);
  EXPECT_NE(missing.err.find("there is no archive of 1990"), std::string::npos) << missing.err;
}

// A copy cut short (its folder not yet renamed) is no archive: the next new
// year makes a whole one.
TEST_F(NewYear, AnArchiveCutShortIsMadeAgain) {
  fs::create_directories(file("archive/1991.part"));
  write_text(file("archive/1991.part/PAYROLL.DAT"), "part");
  const auto payroll = bt::test::bytes_of(files.payroll);
  ASSERT_EQ(run_pay({"new-year", dir}).status, exit_ok);
  EXPECT_EQ(bt::test::bytes_of(file("archive/1991/PAYROLL.DAT")), payroll);
  EXPECT_FALSE(fs::exists(file("archive/1991.part")));
}

TEST(BtcpNewYear, DeletePayrollFileKeepsTheYearFirstAndNeverOverwritesIt) {
  btcp::test::Company c;
  c.employees({btcp::test::employee("Ann", "B", "Abbott", 9.5f)});
  PayrollRecord r = PayrollRecord::blank();
  r.set(PayrollRecord::employee_record_number, std::int16_t{1});
  r.set(PayrollRecord::check_date, "01-08-1991");
  c.payroll({r});
  bt::test::write_bytes(c.b.deposit_file_name, std::vector<std::uint8_t>(32, '1'));
  const auto payroll = bt::test::bytes_of(c.b.payroll_file_name);
  const std::string archive = c.dir.file("archive/1991");

  c.run("D{F10}{Enter}{Esc}");
  EXPECT_NE(c.term.last_with("File Deleted...").find("kept in archive/1991"), std::string::npos);
  EXPECT_FALSE(btrt::file_exists(c.b.payroll_file_name));
  EXPECT_EQ(bt::test::bytes_of(archive + "/PAYROLL.DAT"), payroll);
  EXPECT_EQ(bt::test::bytes_of(archive + "/DEPOSIT.DAT"),
            bt::test::bytes_of(c.b.deposit_file_name));

  // Another year's file with the archive there: not deleted.
  c.payroll({r, r});
  const auto second = bt::test::bytes_of(c.b.payroll_file_name);
  c.term.seen.clear();
  c.run("D{F10}{Enter}{Esc}");
  EXPECT_NE(c.term.last_with("Not deleted: the year cannot be archived."), "");
  EXPECT_EQ(c.term.last_with("File Deleted"), "");
  EXPECT_EQ(bt::test::bytes_of(c.b.payroll_file_name), second);
  EXPECT_EQ(bt::test::bytes_of(archive + "/PAYROLL.DAT"), payroll);
}

}  // namespace
}  // namespace bt::pay::test
