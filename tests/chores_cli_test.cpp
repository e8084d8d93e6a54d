// The command line: the menu with and without --company, the help of every
// command, the exit statuses of the chores, and the company lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "chores_test_util.h"
#include "pay/cli.h"
#include "pay/chores/sample_company.h"
#include "shared/company_lock.h"

namespace bt::pay::test {
namespace {

// Drives the command line through run_pay, which hands back the status, both output texts, and
// whether the menu started and for which company. The tests tell usage errors from chores that
// failed and from a company in use, each by its own status. The longer ones build on their own
// earlier steps: a company is created, then filled by an import, then exported, so the order of
// the calls matters.
class CliTest : public ChoresTest {};

TEST_F(CliTest, WithoutACommandTheMenuStarts) {
  CliRun r = run_pay({});
  EXPECT_TRUE(r.menu);
  EXPECT_FALSE(r.company);
  EXPECT_EQ(r.status, 7);
  r = run_pay({"--company", "/co"});
  EXPECT_EQ(r.company, "/co");
  r = run_pay({"--company=/co"});
  EXPECT_EQ(r.company, "/co");
  // Refused in turn are an option without its value, an empty value, an unknown option, an unknown
  // command, and --company together with a command that takes the directory itself.
  for (auto args : std::vector<std::vector<std::string>>{{"--company"},
                                                         {"--company", ""},
                                                         {"--bogus"},
                                                         {"bogus"},
                                                         {"--company", "/co", "check", "/co"}}) {
    r = run_pay(args);
    EXPECT_EQ(r.status, exit_usage) << args[0];
    EXPECT_FALSE(r.menu) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
  }
}

TEST_F(CliTest, HelpListsEveryCommandAndEachCommandItsOptions) {
  CliRun r = run_pay({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* cmd :
       {"demo", "init", "import-employees", "export-employees", "export-payroll", "export-deposits",
        "import-deposits", "check", "report", "calc", "--company"})
    EXPECT_NE(r.out.find(cmd), std::string::npos) << cmd;

  struct Case {
    const char* command;
    // Pieces of text looked for anywhere in the help, so the wording around them is free to
    // change.
    std::vector<const char*> shows;
  };
  const Case cases[] = {
      {"init", {"DIR", "--name", "--state"}},
      {"import-employees", {"FILE", "--replace", "employee_number, last_name", "spouse_name"}},
      {"export-employees", {"FILE", "pay_frequency"}},
      {"export-payroll", {"--date", "--month", "--quarter", "--year", "--all", "net_pay"}},
      {"import-deposits", {"--replace", "record_number, amount, kind, quarter, free"}},
      {"export-deposits", {"FILE"}},
      {"check", {"DIR", "Exit status: 0 clean, 1 findings, 2"}},
      {"demo", {"DIR"}},
      {"report", {"KIND", "DIR", "--out", "--format", "address", "telephone", "former-employees"}},
  };
  for (const auto& c : cases) {
    r = run_pay({c.command, "--help"});
    EXPECT_EQ(r.status, 0) << c.command;
    for (const char* s : c.shows)
      EXPECT_NE(r.out.find(s), std::string::npos) << c.command << ": " << s;
  }
}

TEST_F(CliTest, InitCheckImportAndExportThroughTheCommandLine) {
  CliRun r = run_pay({"init", dir, "--name", "Acme Tools", "--state", "oh"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("A new company is in " + dir), std::string::npos);
  // The same directory a second time must fail, or init would replace the company just made.
  r = run_pay({"init", dir});
  EXPECT_EQ(r.status, exit_failed);
  EXPECT_NE(r.err.find("already holds a company"), std::string::npos) << r.err;

  r = run_pay({"check", dir});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("No findings."), std::string::npos);

  const std::string csv = tmp.file("staff.csv");
  write_text(csv, "last_name,first_name,pay_frequency,status\nSmith,Ann,52,1\nJones,Bob,26,1\n");
  r = run_pay({"import-employees", dir, csv});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.out.find("EMPLOYEE.DAT: 2 rows imported (0 updated, 2 new); the file holds 2 records."),
      std::string::npos)
      << r.out;

  const std::string out = tmp.file("out.csv");
  r = run_pay({"export-employees", dir, out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 employees written to " + out + ".\n");
  // The file was empty before the import, so the rows are numbered in the order of the CSV and
  // Jones becomes record 2.
  EXPECT_NE(read_text(out).find("\n2,Jones,Bob,"), std::string::npos);
  // Without a FILE the CSV itself goes to standard output, and the line with the count must stay
  // out of it, or the text would differ from the file.
  r = run_pay({"export-employees", dir});
  EXPECT_EQ(r.out, read_text(out));
  // Writing the export over EMPLOYEE.DAT would destroy the records it is made from, so a target
  // that is a company file is refused.
  r = run_pay({"export-employees", dir, dir + "/EMPLOYEE.DAT"});
  EXPECT_EQ(r.status, exit_failed);
  EXPECT_NE(r.err.find("is a file of the company itself"), std::string::npos) << r.err;

  write_text(csv, "last_name,pay_frequency,status\nSmith,53,1\n");
  r = run_pay({"import-employees", dir, csv});
  EXPECT_EQ(r.status, exit_failed);
  EXPECT_NE(r.err.find("line 2, column pay_frequency"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Nothing was imported"), std::string::npos) << r.err;

  r = run_pay({"import-employees", dir, tmp.file("none.csv")});
  EXPECT_EQ(r.status, exit_failed);
  EXPECT_NE(r.err.find("none.csv"), std::string::npos) << r.err;

  // Two periods at once, a month 13 and a February 30 are mistakes in the command itself and give
  // the usage status, not the one for a failed chore.
  r = run_pay({"export-payroll", dir, "--month", "2", "--quarter", "1"});
  EXPECT_EQ(r.status, exit_usage);
  r = run_pay({"export-payroll", dir, "--month", "13"});
  EXPECT_EQ(r.status, exit_usage);
  r = run_pay({"export-payroll", dir, "--date", "2/30/91"});
  EXPECT_EQ(r.status, exit_usage);
  // This company has employees but no paychecks yet; a valid date that matches nothing still
  // succeeds and prints the header row.
  r = run_pay({"export-payroll", dir, "--date", "1/11/91"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 30), "record_number,employee_record_");

  r = run_pay({"check", tmp.file("nowhere")});
  EXPECT_EQ(r.status, exit_usage);
  EXPECT_NE(r.err.find("company.toml"), std::string::npos);
}

TEST_F(CliTest, ADateIsTakenInEveryFormTheScreensTake) {
  // Paychecks of 01-04, 01-11, 01-18, 01-25 and 02-01-1991 for 3 employees.
  write_sample_company(dir, 3, 5);
  for (const char* date : {"01-11-1991", "1/11/91", "011191"}) {
    CliRun r = run_pay({"export-payroll", dir, "--date", date});
    EXPECT_EQ(r.status, 0) << r.err;
    // Four line breaks are the header and one paycheck for each of the 3 employees on January 11.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << date << "\n" << r.out;
  }
}

TEST_F(CliTest, AnImportWaitsForNoRunOfThePackage) {
  make_company();
  const std::string csv = tmp.file("staff.csv");
  write_text(csv, "last_name,pay_frequency,status\nSmith,52,1\n");
  {
    // The lock is held until the end of this block, so the import inside it meets a company in
    // use.
    CompanyLock held = CompanyLock::take(files.dir);
    CliRun r = run_pay({"import-employees", dir, csv});
    EXPECT_EQ(r.status, exit_company_in_use);
    EXPECT_NE(r.err.find("is in use"), std::string::npos) << r.err;
    // An employee file still empty shows that the refusal came before anything was written.
    EXPECT_EQ(std::filesystem::file_size(files.employee), 0u);
  }
  // The same command succeeds once the lock is released, so the lock was all that stood in its
  // way.
  EXPECT_EQ(run_pay({"import-employees", dir, csv}).status, 0);
}

}  // namespace
}  // namespace bt::pay::test
