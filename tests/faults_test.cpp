// Injected I/O faults: a BTCP save, a BTCK check run, an employee import and
// a printed list are run again and again with operation N of the file layer
// failing (once, or from N on) with EIO, ENOSPC, EACCES or EROFS, for
// N = 1, 2, ... until a run no longer reaches N. Every failed run must show the error
// screen with the error's number (the import: its message and exit status)
// and leave every file, record by record, as a clean run leaves it before,
// after or (where the program writes a record more than once by design)
// between its writes; no temporary file may be left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "btcp_test_util.h"
#include "btrt/printer.h"
#include "checks/btck.h"
#include "fault_util.h"
#include "management/btmg.h"
#include "pay/cli.h"
#include "pay/demo.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/report_channel.h"

namespace bt::test {
namespace {

constexpr int most_operations = 400;

const InjectedError injected[] = {
    {EIO, "EIO", 57},
    {ENOSPC, "ENOSPC", 61},
    {EACCES, "EACCES", 70},
    {EROFS, "EROFS", 70},  // a read-only disk, where no mount can be made for the test
};

struct Scenario {
  const char* name;
  // Writes the company into an empty directory (once; every run gets a copy).
  std::function<void(const std::string& dir)> make;
  std::function<Ran(const std::string& dir)> run;
  // Checks what a failed run showed.
  std::function<void(const Ran&, const FaultCounter&, const InjectedError&)> expect_shown;
  RecordSizes sizes;
  // The program writes a record more than once on its way (the paycheck
  // being entered): the states between its writes count as clean too.
  bool between_states = false;
  // Checks files the generic rule cannot judge and takes them out of the
  // states; answers what is wrong.
  std::function<std::string(std::vector<DirState>&, DirState&)> own_check;
};

const RecordSizes program_files = {{"EMPLOYEE.DAT", E::size},
                                   {"PAYROLL.DAT", P::size},
                                   {"COMPANY.DAT", CompanyHead::record_length}};

void expect_error_screen(const Ran& r, const FaultCounter& c, const InjectedError& e) {
  EXPECT_EQ(r.errors, std::vector<int>{e.number}) << c.what();
  EXPECT_EQ(r.outcome, Outcome::end()) << c.what();  // Esc at the error screen
}

const std::string check_job = "print/job-19910115-093000-1.txt";

// BTCK's run is one unit: after a failed run and the mend of the next
// start, the marks, the numbers, record 4 and the job are all as before the
// run or all as after the clean run.
std::string one_unit(std::vector<DirState>& states, DirState& got) {
  const DirState& before = states.front();
  const DirState& after = states.back();
  auto as_in = [&](const DirState& s) {
    for (const char* name : {"PAYROLL.DAT", "COMPANY.DAT"})
      if (s.at(name) != got.at(name)) return false;
    return s.count(check_job) == got.count(check_job) &&
           (!got.count(check_job) || s.at(check_job) == got.at(check_job));
  };
  std::string fault;
  if (!as_in(before) && !as_in(after)) fault = "the run is neither undone nor whole\n";
  got.erase(check_job);
  for (auto& s : states) s.erase(check_job);
  return fault;
}

Ran run_cli(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"pay"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  Ran r;
  r.status = pay::run_command_line(
      static_cast<int>(argv.size()), argv.data(), [](const auto&) { return 99; }, out, err);
  r.message = err.str();
  return r;
}

const char* const import_csv =
    "employee_number,last_name,first_name,pay_frequency,status,regular_rate\n"
    "1,Abbott,Ann,52,1,10.25\n"
    ",Newman,Nora,26,1,12.00\n";

void make_five(const std::string& dir) {
  make_company(dir);
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> list;
  // Process Payroll: Ann, 40 and 5 hours, compute, F2, no stub.
  list.push_back({"BtcpSave", make_five,
                  [](const std::string& dir) {
                    Program p(dir);
                    return p.run(&btcp::run,
                                 "P{Enter}{Enter}40{Down}5{Enter}{F2}{Enter}{Esc}{Esc}");
                  },
                  expect_error_screen, program_files, true, nullptr});
  // The check forms of 01-15-1991, numbered from 1001, to the file printer.
  list.push_back({"BtckCheckRun", make_five,
                  [](const std::string& dir) {
                    Ran r = Program(dir).run(&btck::run, "8{F10}{Esc}");
                    // The next start, on a disk that works again, mends
                    // what the failed run could not.
                    btrt::set_fault_hook({});
                    mend_check_run(dir + "/PAYROLL.DAT", dir + "/COMPANY.DAT");
                    return r;
                  },
                  expect_error_screen, program_files, false, one_unit});
  // The address list from the management menu, printed with F10.
  list.push_back({"BtmgPrintedList", make_five,
                  [](const std::string& dir) {
                    Program p(dir);
                    return p.run(&btmg::run, "A{F10}{Esc}");
                  },
                  expect_error_screen, program_files, false, nullptr});
  // pay import-employees on the demo company: one row updated, one added.
  list.push_back(
      {"EmployeeImport",
       [](const std::string& dir) {
         pay::write_demo_company(dir + "/co");
         write_bytes(dir + "/staff.csv", Bytes(import_csv, import_csv + std::strlen(import_csv)));
       },
       [](const std::string& dir) {
         return run_cli({"import-employees", dir + "/co", dir + "/staff.csv"});
       },
       [](const Ran& r, const FaultCounter& c, const InjectedError& e) {
         // The settings (and the company setup file read with them) refuse
         // the command as settings; any other file fails the import.
         const bool settings =
             c.first_path.ends_with("/company.toml") || c.first_path.ends_with("/COMPANY.DAT");
         EXPECT_EQ(r.status, settings ? pay::exit_usage : pay::exit_failed) << c.what();
         EXPECT_TRUE(r.message.starts_with("pay: ")) << r.message;
         EXPECT_NE(r.message.find(c.first_path), std::string::npos) << r.message;
         EXPECT_NE(r.message.find(std::strerror(e.os_error)), std::string::npos) << r.message;
       },
       {{"co/EMPLOYEE.DAT", E::size},
        {"co/PAYROLL.DAT", P::size},
        {"co/COMPANY.DAT", CompanyHead::record_length},
        {"co/DEPOSIT.DAT", DepositRecord::size}},
       false,
       nullptr});
  return list;
}

bool changes_disk(btrt::FileOp op) {
  return op == btrt::FileOp::write || op == btrt::FileOp::sync || op == btrt::FileOp::rename ||
         op == btrt::FileOp::remove;
}

void fault_loop(const Scenario& sc, const InjectedError& e, bool from_then_on) {
  TempDir made;
  sc.make(made.path());

  // The clean run: its outcome, how many operations it makes and the states
  // of the files before, between its writes and after.
  std::vector<DirState> states;
  Ran clean;
  int total = 0;
  {
    TempDir d;
    copy_of(made.path(), d);
    states.push_back(snapshot(d.path()));
    FaultCounter counter;
    if (sc.between_states)
      counter.before = [&](btrt::FileOp op, const std::string&) {
        if (changes_disk(op)) states.push_back(snapshot(d.path()));
      };
    {
      FaultHookGuard hook(counter);
      clean = sc.run(d.path());
    }
    states.push_back(snapshot(d.path()));
    total = counter.count;
  }
  ASSERT_TRUE(clean.errors.empty()) << "the clean run failed";
  ASSERT_NE(states.front(), states.back()) << "the clean run changed nothing";
  ASSERT_LT(total, most_operations);

  for (int n = 1; n <= total + 1; ++n) {
    TempDir d;
    copy_of(made.path(), d);
    FaultCounter counter;
    counter.fail_at = n;
    counter.os_error = e.os_error;
    counter.from_then_on = from_then_on;
    Ran r;
    {
      FaultHookGuard hook(counter);
      r = sc.run(d.path());
    }
    DirState got = snapshot(d.path());
    if (counter.failed == 0) {
      // Past the last operation: the run is the clean one.
      EXPECT_EQ(n, total + 1);
      EXPECT_EQ(r.outcome, clean.outcome);
      EXPECT_EQ(r.status, clean.status);
      EXPECT_TRUE(got == states.back()) << "a run without a fault ended elsewhere";
      break;
    }
    ASSERT_LE(n, total) << "more operations than the clean run";
    sc.expect_shown(r, counter, e);
    std::vector<DirState> allowed = states;
    std::string faults = sc.own_check ? sc.own_check(allowed, got) : "";
    faults += state_fault(allowed, got, sc.sizes);
    EXPECT_EQ(faults, "") << counter.what();
    if (::testing::Test::HasFailure()) break;  // the first fault tells it
  }
}

struct Case {
  std::size_t scenario;
  InjectedError error;
  bool from_then_on;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << scenarios()[c.scenario].name << " " << c.error.name
      << (c.from_then_on ? " from then on" : " once");
}

class InjectedFaults : public ::testing::TestWithParam<Case> {};

TEST_P(InjectedFaults, ErrorShownAndEveryRecordOldOrNew) {
  const Case& c = GetParam();
  fault_loop(scenarios()[c.scenario], c.error, c.from_then_on);
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (std::size_t s = 0; s < scenarios().size(); ++s)
    for (const auto& e : injected)
      for (bool from_then_on : {false, true}) cases.push_back({s, e, from_then_on});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, InjectedFaults, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           const Case& c = info.param;
                           return std::string(scenarios()[c.scenario].name) + "_" + c.error.name +
                                  (c.from_then_on ? "_FromThenOn" : "_Once");
                         });

}  // namespace
}  // namespace bt::test
