// A check run as one unit: the run is stopped (as by a kill) before each of
// its disk operations in turn, and the next start must find the marks, the
// numbers, company record 4 and the print job all as before the run or all
// as after it; what BTCK and `pay check` say when they mend; a failing
// printer; the journal's own damage.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "checks/btck.h"
#include "fault_util.h"
#include "pay/chores/check.h"
#include "screen_test_util.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"

namespace bt::test {
namespace {

namespace fs = std::filesystem;

// A printer that fails every job, as a command that stops reading does.
struct JammedPrinter : btrt::Printer {
  void print(std::string_view) override {
    throw btrt::RunError(btrt::err::device_fault, "printer command: stopped reading");
  }
};

// BTCK in-process on make_company's company, printing to the file printer
// of dir/print or to a printer without job files (as the command device).
struct Btck {
  enum class Device { file, memory, jammed };
  explicit Btck(const std::string& dir, Device device = Device::file) : dir(dir) {
    if (device == Device::file)
      printer = btrt::make_printer("file", dir + "/print", job_time, {});
    else if (device == Device::memory)
      printer = std::make_unique<btrt::MemoryPrinter>();
    else
      printer = std::make_unique<JammedPrinter>();
    channel = std::make_unique<ReportChannel>(ui, *printer);
    b.start_token = token_menu_system;
    b.version = "4.00j";
    b.payroll_date = "01-15-1991";
    b.last_check_number = 1000;
    b.company_dir = dir;
    b.printer_device = device == Device::file ? "file" : "command";
    b.printer_target = device == Device::file ? dir + "/print" : "lp";
    b.employee_file_name = dir + "/EMPLOYEE.DAT";
    b.payroll_file_name = dir + "/PAYROLL.DAT";
    b.company_file_name = dir + "/COMPANY.DAT";
  }
  Ran run(std::string_view keys) {
    term.type(keys);
    Context ctx{b, ui, dir};
    ctx.report_channel = channel.get();
    Ran r;
    try {
      r.outcome = btck::run(ctx);
    } catch (const btrt::ScriptExhausted&) {
    }
    r.errors = term.errors_shown;
    return r;
  }
  std::string screen_line(int row) const { return btrt::test::line(term.snapshot(), row); }

  std::string dir;
  SharedBlock b;
  FaultTerminal term;
  btrt::Ui ui{term, b.colours};
  std::unique_ptr<btrt::Printer> printer;
  std::unique_ptr<ReportChannel> channel;
};

const std::string job = "print/job-19910115-093000-1.txt";

void restore(const std::string& dir, const DirState& state) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  fs::create_directory(dir + "/print");
  for (const auto& [name, bytes] : state) write_bytes(dir + "/" + name, bytes);
}

// The states a kill can leave: the files before each operation that
// changes the disk, and after the last.
struct Kills {
  std::vector<DirState> states;
  std::vector<std::size_t> jobs_handed;  // memory printer: jobs it had by then
};

Kills every_kill(const std::string& dir, Btck::Device device, const char* keys) {
  Kills k;
  Btck p(dir, device);
  auto* memory = dynamic_cast<btrt::MemoryPrinter*>(p.printer.get());
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string&) {
    if (op == btrt::FileOp::write || op == btrt::FileOp::rename || op == btrt::FileOp::remove) {
      k.states.push_back(snapshot(dir));
      k.jobs_handed.push_back(memory ? memory->jobs.size() : 0);
    }
    return 0;
  });
  Ran r = p.run(keys);
  btrt::set_fault_hook({});
  EXPECT_TRUE(r.errors.empty());
  k.states.push_back(snapshot(dir));
  k.jobs_handed.push_back(memory ? memory->jobs.size() : 0);
  return k;
}

// A temporary file left after the mend, other than the empty one that holds
// the job's name when the kill came before the journal named it.
bool has_temporary(const DirState& s) {
  for (const auto& [name, bytes] : s)
    if (name.ends_with(".tmp") && !(name == job + ".tmp" && bytes.empty())) return true;
  return false;
}

class CheckRunUnit : public ::testing::TestWithParam<Btck::Device> {};

TEST_P(CheckRunUnit, AKillAtAnyMomentIsUndoneOrFinishedAtTheNextStart) {
  TempDir d;
  make_company(d.path());
  const DirState before = snapshot(d.path());
  const Kills kills = every_kill(d.path(), GetParam(), "8{Down}{Down}1001{F10}{Esc}");
  const DirState& after = kills.states.back();
  ASSERT_NE(before.at("PAYROLL.DAT"), after.at("PAYROLL.DAT"));
  ASSERT_GT(kills.states.size(), 8u);
  int undone = 0, finished = 0;
  for (std::size_t i = 0; i < kills.states.size(); ++i) {
    SCOPED_TRACE("killed before disk operation " + std::to_string(i + 1));
    restore(d.path(), kills.states[i]);
    const Mended m = mend_check_run(d.file("PAYROLL.DAT"), d.file("COMPANY.DAT"));
    const DirState got = snapshot(d.path());
    EXPECT_FALSE(got.count("CHECKRUN.JNL"));
    EXPECT_FALSE(has_temporary(got));
    auto as_in = [&](const DirState& s) {
      return s.at("PAYROLL.DAT") == got.at("PAYROLL.DAT") &&
             s.at("COMPANY.DAT") == got.at("COMPANY.DAT") && s.count(job) == got.count(job) &&
             (!got.count(job) || s.at(job) == got.at(job));
    };
    const bool whole = as_in(after), none = as_in(before);
    EXPECT_TRUE(whole || none);
    if (m.kind == Mended::Kind::finished) {
      ++finished;
      EXPECT_TRUE(whole);
      // Without a job file, finished means the printer had taken the job.
      if (GetParam() == Btck::Device::memory) {
        EXPECT_EQ(kills.jobs_handed[i], 1u);
      }
    }
    if (m.kind == Mended::Kind::undone) {
      ++undone;
      EXPECT_TRUE(none);
      if (GetParam() == Btck::Device::memory && kills.jobs_handed[i] == 1) {
        EXPECT_TRUE(m.maybe_sent);
      }
    }
  }
  EXPECT_GT(undone, 3);
  EXPECT_GT(finished, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, CheckRunUnit,
                         ::testing::Values(Btck::Device::file, Btck::Device::memory),
                         [](const auto& info) {
                           return info.param == Btck::Device::file ? "JobFile" : "Command";
                         });

// The state a kill leaves once the second paycheck is marked, and once the
// job is finished but record 4 not yet written.
struct CutShort {
  DirState marking, printed;
};
CutShort cut_short(const std::string& dir) {
  const Kills kills = every_kill(dir, Btck::Device::file, "8{F10}{Esc}");
  CutShort c;
  for (const auto& s : kills.states) {
    if (!s.count("CHECKRUN.JNL")) continue;
    if (c.marking.empty() && s.at("PAYROLL.DAT") != kills.states.front().at("PAYROLL.DAT"))
      c.marking = s;
    if (s.count(job)) c.printed = s;
  }
  return c;
}

TEST(CheckRunMend, BtckSaysWhatItMendedWhenItStarts) {
  TempDir d;
  make_company(d.path());
  const DirState before = snapshot(d.path());
  const CutShort c = cut_short(d.path());
  ASSERT_FALSE(c.marking.empty());
  ASSERT_FALSE(c.printed.empty());

  restore(d.path(), c.marking);
  Btck undo(d.path());
  undo.run("");
  EXPECT_EQ(
      undo.screen_line(24),
      btrt::centre_text(
          "Interrupted check run of 01-15-1991 undone: no check of it is marked written.", 80));
  EXPECT_EQ(bytes_of(d.file("PAYROLL.DAT")), before.at("PAYROLL.DAT"));
  EXPECT_FALSE(fs::exists(d.file("CHECKRUN.JNL")));

  restore(d.path(), c.printed);
  Btck finish(d.path());
  finish.b.last_check_number = 1000;  // as the main menu read record 4
  finish.run("");
  EXPECT_EQ(finish.screen_line(24),
            btrt::centre_text(
                "Interrupted check run of 01-15-1991 finished: last check number 1003.", 80));
  EXPECT_EQ(finish.screen_line(16).substr(24), "Last check number:  1003");
  EXPECT_EQ(read_company_head(d.file("COMPANY.DAT")).get(CompanyHead::last_check_number), 1003);
}

TEST(CheckRunMend, APaycheckChangedSinceTheKillKeepsItsChange) {
  TempDir d;
  make_company(d.path());
  const CutShort c = cut_short(d.path());
  restore(d.path(), c.marking);
  // Deleted in BTCP before the next check run: it stays deleted.
  auto f = PayrollFile::open(d.file("PAYROLL.DAT"), btrt::File::Mode::read_write);
  PayrollRecord r = f.read(2);
  ASSERT_EQ(r.get(P::check_written), "Y");
  r.mark_deleted(P::deleted_from_menu);
  f.write(2, r);
  f.close();
  mend_check_run(d.file("PAYROLL.DAT"), d.file("COMPANY.DAT"));
  EXPECT_EQ(PayrollFile::open(d.file("PAYROLL.DAT")).read(2).bytes, r.bytes);
}

pay::CompanyFiles files_of(const std::string& dir) {
  write_bytes(dir + "/DEPOSIT.DAT", {});
  return {dir, dir + "/EMPLOYEE.DAT", dir + "/PAYROLL.DAT", dir + "/COMPANY.DAT",
          dir + "/DEPOSIT.DAT"};
}

const std::vector<std::string>& run_findings(const pay::CheckReport& r) {
  return r.listed[static_cast<std::size_t>(pay::Finding::check_run)];
}

TEST(CheckRunMend, PayCheckMendsWhenItMayAndSaysWhatToDo) {
  TempDir d;
  make_company(d.path());
  const DirState before = snapshot(d.path());
  const CutShort c = cut_short(d.path());
  const pay::CompanyFiles files = files_of(d.path());

  // The package running on the company: named, nothing changed.
  restore(d.path(), c.marking);
  write_bytes(d.file("DEPOSIT.DAT"), {});
  auto r = pay::check_company(files, false);
  ASSERT_EQ(run_findings(r).size(), 1u);
  EXPECT_NE(run_findings(r)[0].find("the next start of Write Checks"), std::string::npos);
  EXPECT_TRUE(fs::exists(d.file("CHECKRUN.JNL")));

  r = pay::check_company(files, true);
  EXPECT_EQ(r.status(), 1);
  ASSERT_EQ(run_findings(r).size(), 1u);
  EXPECT_NE(run_findings(r)[0].find("CHECKRUN.JNL: the check run of 01-15-1991 was cut short and "
                                    "is undone"),
            std::string::npos)
      << run_findings(r)[0];
  EXPECT_NE(run_findings(r)[0].find("print the checks of 01-15-1991 again"), std::string::npos);
  EXPECT_EQ(bytes_of(d.file("PAYROLL.DAT")), before.at("PAYROLL.DAT"));
  EXPECT_TRUE(run_findings(pay::check_company(files, true)).empty());

  restore(d.path(), c.printed);
  write_bytes(d.file("DEPOSIT.DAT"), {});
  r = pay::check_company(files, true);
  ASSERT_EQ(run_findings(r).size(), 1u);
  EXPECT_NE(run_findings(r)[0].find("it is finished: last check number 1003"), std::string::npos)
      << run_findings(r)[0];
  EXPECT_TRUE(run_findings(pay::check_company(files, true)).empty());
}

TEST(CheckRunMend, AFailingPrinterUndoesTheRun) {
  TempDir d;
  make_company(d.path());
  const DirState before = snapshot(d.path());
  Btck p(d.path(), Btck::Device::jammed);
  Ran r = p.run("8{F10}{Esc}");
  EXPECT_EQ(r.errors, std::vector<int>{btrt::err::device_fault});
  DirState got = snapshot(d.path());
  got.erase("error.log");  // the error's own record
  EXPECT_TRUE(got == before);
  EXPECT_EQ(p.b.last_check_number, 1000);
}

// make_company's company with employees up to `last`, each with a
// paycheck of 01-15-1991: a run long enough that its job goes to the job
// file in pieces while the checks are written, and its marks in more than
// one write.
void make_long_company(const std::string& dir, int last) {
  make_company(dir);
  auto employees = EmployeeFile::open(dir + "/EMPLOYEE.DAT");
  auto payroll = PayrollFile::open(dir + "/PAYROLL.DAT");
  for (int e = 4; e <= last; ++e) {
    employees.append(btcp::test::employee("Dan", "", "Dunn", 10.0f));
    payroll.append(paycheck(e, "01-15-1991", 300.0f, 250.0f));
  }
}

TEST(CheckRunUnitLong, AKillBetweenPiecesOfTheMarksOrTheJobIsUndoneOrFinished) {
  TempDir d;
  make_long_company(d.path(), 600);
  const DirState before = snapshot(d.path());
  const Kills kills = every_kill(d.path(), Btck::Device::file, "8{F10}{Esc}");
  const DirState& after = kills.states.back();
  ASSERT_TRUE(after.count(job));
  ASSERT_GT(after.at(job).size(), 4 * ReportChannel::job_piece);
  int undone = 0, finished = 0;
  for (std::size_t i = 0; i < kills.states.size(); ++i) {
    SCOPED_TRACE("killed before disk operation " + std::to_string(i + 1));
    restore(d.path(), kills.states[i]);
    const Mended m = mend_check_run(d.file("PAYROLL.DAT"), d.file("COMPANY.DAT"));
    const DirState got = snapshot(d.path());
    EXPECT_FALSE(got.count("CHECKRUN.JNL"));
    EXPECT_FALSE(has_temporary(got));
    auto as_in = [&](const DirState& s) {
      return s.at("PAYROLL.DAT") == got.at("PAYROLL.DAT") &&
             s.at("COMPANY.DAT") == got.at("COMPANY.DAT") && s.count(job) == got.count(job) &&
             (!got.count(job) || s.at(job) == got.at(job));
    };
    // No journal: the kill came before the run began or after it ended.
    EXPECT_TRUE(m.kind == Mended::Kind::finished  ? as_in(after)
                : m.kind == Mended::Kind::undone ? as_in(before)
                                                 : as_in(before) || as_in(after));
    undone += m.kind == Mended::Kind::undone;
    finished += m.kind == Mended::Kind::finished;
  }
  // Among the kills: between the two writes of the marks and between
  // pieces of the job.
  EXPECT_GT(undone, 8);
  EXPECT_GT(finished, 0);
}

// A disk that fills up part-way through a long job undoes the run and
// leaves no part of the job.
TEST(CheckRunMend, ADiskFullPartWayThroughALongJobUndoesTheRun) {
  for (int failing : {1, 3}) {
    SCOPED_TRACE("the job's write " + std::to_string(failing) + " fails");
    TempDir d;
    make_long_company(d.path(), 400);
    const DirState before = snapshot(d.path());
    Btck p(d.path());
    int writes = 0;
    btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
      return op == btrt::FileOp::write && path.ends_with(".txt.tmp") && ++writes == failing
                 ? ENOSPC
                 : 0;
    });
    Ran r = p.run("8{F10}{Esc}");
    btrt::set_fault_hook({});
    EXPECT_EQ(writes, failing);
    EXPECT_EQ(r.errors.size(), 1u);
    DirState got = snapshot(d.path());
    got.erase("error.log");
    EXPECT_TRUE(got == before);
    EXPECT_EQ(p.b.last_check_number, 1000);
  }
}

TEST(CheckRunMend, APrinterCommandThatTookTheJobKeepsTheRunThoughTheJournalFailedOnce) {
  TempDir clean, d;
  make_company(clean.path());
  make_company(d.path());
  Btck(clean.path(), Btck::Device::memory).run("8{F10}{Esc}");
  Btck p(d.path(), Btck::Device::memory);
  auto* memory = dynamic_cast<btrt::MemoryPrinter*>(p.printer.get());
  bool failed = false;
  // The journal's "sent" fails: the job is out, the disk said no once.
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string& path) {
    if (op != btrt::FileOp::rename || !path.ends_with("CHECKRUN.JNL.tmp") ||
        memory->jobs.size() != 1 || failed)
      return 0;
    failed = true;
    return EIO;
  });
  Ran r = p.run("8{F10}{Esc}");
  btrt::set_fault_hook({});
  EXPECT_TRUE(failed);
  EXPECT_EQ(r.errors, std::vector<int>{57});
  EXPECT_EQ(bytes_of(d.file("PAYROLL.DAT")), bytes_of(clean.file("PAYROLL.DAT")));
  EXPECT_EQ(read_company_head(d.file("COMPANY.DAT")).get(CompanyHead::last_check_number), 1003);
  EXPECT_FALSE(fs::exists(d.file("CHECKRUN.JNL")));
  EXPECT_EQ(p.b.last_check_number, 1003);
}

TEST(CheckRunMend, ADamagedJournalIsNamedAndKeptAndNoRunTakesItsPlace) {
  const char* const damaged[] = {
      "",
      "not a journal\nend\n",
      "BRISKTALLY check run journal 1\ndate 01-15-1991\njob\npaycheck 2 1 4e 00000000\n",
      "BRISKTALLY check run journal 1\ndate 01-15-1991\njob\npaycheck 2 1 4e 0000\nend\n",
      "BRISKTALLY check run journal 1\ndate 01-15-1991\njob\nprinted 3 00 00 00\nend\n",
      // A journal naming another file than a print job's: never removed.
      "BRISKTALLY check run journal 1\ndate 01-15-1991\njob /tmp/precious\nend\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    TempDir d;
    make_company(d.path());
    write_bytes(d.file("CHECKRUN.JNL"), Bytes(text, text + std::strlen(text)));
    const DirState before = snapshot(d.path());
    Btck p(d.path());
    p.run("8{Esc}");
    EXPECT_EQ(
        p.screen_line(24),
        btrt::centre_text("The check run journal CHECKRUN.JNL cannot be read: see pay check.", 80));
    EXPECT_EQ(p.term.snapshot().find("W.0.1"), std::string::npos);  // no entry screen
    EXPECT_TRUE(snapshot(d.path()) == before);
    auto r = pay::check_company(files_of(d.path()), true);
    ASSERT_EQ(run_findings(r).size(), 1u);
    EXPECT_NE(run_findings(r)[0].find("CHECKRUN.JNL cannot be read"), std::string::npos);
    EXPECT_TRUE(fs::exists(d.file("CHECKRUN.JNL")));
  }
}

}  // namespace
}  // namespace bt::test
