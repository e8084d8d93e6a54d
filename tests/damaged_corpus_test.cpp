// Every program on every damaged company: its main paths driven by key
// scripts must end normally or through the error screen, never crash, wait
// for a key the script has not got, or hang; programs that only read leave
// every data file as it was, and none of them writes to the employee or
// deposit file. A program joins by adding a line to the table of runs.
// BT_SHOW_SCREENS=1 prints every screen a run waited on.
#include "damaged/damaged_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "btrt/printer.h"
#include "btrt/run_error.h"
#include "btrt/virtual_terminal.h"
#include "checks/btck.h"
#include "compute/btcp.h"
#include "management/btmg.h"
#include "pay/chores/check.h"
#include "pay/chores/company_files.h"
#include "pay/pay_menu.h"
#include "pay/settings.h"
#include "reports/btrp.h"
#include "shared/report_channel.h"
#include "summary/btsm.h"
#include "test_util.h"

namespace bt {
namespace {

using namespace std::chrono_literals;

// A run that takes this long is a hang: the test binary is ended with the
// case's name rather than left to block the whole suite.
struct Watchdog {
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, 30s, [this] { return done_; })) {
      std::fprintf(stderr, "hang: %s did not end within 30 s\n", what_.c_str());
      std::_Exit(3);
    }
  }
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

using RunFn = Outcome (*)(Context&);

struct ProgramRun {
  const char* name;
  RunFn fn;
  const char* keys;
  bool only_reads;
  // On the intact company the run changes the payroll file: the proof that
  // the script still reaches the write it is meant to exercise.
  bool writes_payroll = false;
};

Outcome pay_menu(Context& ctx) {
  return pay::run_pay_menu(ctx);
}

// Each script ends where the program is back on its menu or has left it;
// the Esc keys after it take the program out of whatever screen damaged data
// left it on (a message, the error screen, a nested menu).
const ProgramRun runs[] = {
    {"PAY menu", &pay_menu, "{Esc}", true},
    {"BTCP menu", &btcp::run, "{Esc}", true},
    {"BTCP Process Payroll", &btcp::run, "P{Enter}{Enter}{Enter}40{Enter}{F2}{Esc}", false, true},
    {"BTCP Modify Payroll", &btcp::run, "M{Enter}{Enter}{PgDn}{PgDn}{PgUp}{Esc}", false},
    {"BTCP delete one record", &btcp::run, "%2{Enter}{Esc}", false, true},
    {"BTCP delete file, refused", &btcp::run, "Dx{Esc}", true},
    {"BTCK check run", &btck::run, "8{F10}{Esc}", false, true},
    {"BTCK stub run", &btck::run, "7{F10}{Esc}", false},
    {"BTMG address list", &btmg::run, "A{Enter}{Esc}", true},
    {"BTMG birthday report", &btmg::run, "B{Enter}{Esc}", true},
    {"BTMG education report", &btmg::run, "E{Enter}{Esc}", true},
    {"BTMG former employees", &btmg::run, "F{Enter}{Esc}", true},
    {"BTMG hire date report", &btmg::run, "H{Enter}{Esc}", true},
    {"BTMG raise report", &btmg::run, "R{Enter}{Esc}", true},
    {"BTMG telephone list", &btmg::run, "T{Enter}{Esc}", true},
    {"BTMG address list printed", &btmg::run, "A{F10}{Esc}", true},
    {"BTMG telephone list printed", &btmg::run, "T{F10}{Esc}", true},
    {"BTRP menu", &btrp::run, "P{Esc}T{Esc}{Esc}", true},
    {"BTRP period totals", &btrp::run, "PT{Enter}{Enter}{Enter}PP{Esc}", true},
    {"BTRP period totals printed", &btrp::run, "PT{Enter}{F10}{F10}{Enter}", true},
    {"BTSM menu", &btsm::run, "P{Esc}{Esc}", true},
};

constexpr const char* escape_keys = "{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";

std::map<std::string, std::vector<std::uint8_t>> data_bytes(const std::string& dir) {
  std::map<std::string, std::vector<std::uint8_t>> out;
  for (const char* f : test::damaged::data_files) out[f] = test::bytes_of(dir + "/" + f);
  return out;
}

struct Recording : btrt::VirtualTerminal {
  std::string last;
  std::vector<std::string> seen;
  int read_key() override {
    last = snapshot();
    if (std::getenv("BT_SHOW_SCREENS")) seen.push_back(last);
    return VirtualTerminal::read_key();
  }
};

class DamagedCorpus : public testing::TestWithParam<test::damaged::Damage> {};

TEST_P(DamagedCorpus, EveryProgramEndsCleanly) {
  const auto& damage = GetParam();
  test::TempDir base;
  const std::string dir = base.file("co");
  test::damaged::write_base(dir);
  damage.spoil(dir);
  std::ofstream(base.file("pay")) << "#!/bin/sh\n";  // so BTRP finds PAY beside it

  SharedBlock loaded;
  try {
    loaded = pay::load_settings(dir);
  } catch (const pay::SettingsError& e) {
    // PAY refuses the company with a message: nothing else can start.
    SUCCEED() << damage.name << ": refused: " << e.what();
    return;
  }
  // PAY runs the programs in the company directory; the test names the
  // files in full instead of changing the working directory.
  for (std::string* name : {&loaded.employee_file_name, &loaded.payroll_file_name,
                            &loaded.company_file_name, &loaded.deposit_file_name})
    if (!name->empty() && name->front() != '/') *name = dir + "/" + *name;

  for (const ProgramRun& r : runs) {
    SCOPED_TRACE(std::string(damage.name) + " / " + r.name);
    const auto before = data_bytes(dir);
    SharedBlock block = loaded;
    Recording term;
    term.type(r.keys);
    term.type(escape_keys);
    btrt::Ui ui{term, block.colours};
    btrt::MemoryPrinter printer;
    ReportChannel channel{ui, printer};
    Context ctx{block, ui, base.path()};
    ctx.report_channel = &channel;
    try {
      Watchdog dog(std::string(damage.name) + " / " + r.name);
      Outcome o = r.fn(ctx);
      EXPECT_NE(o.kind, Outcome::Kind::start_fresh) << term.snapshot();
    } catch (const btrt::ScriptExhausted&) {
      ADD_FAILURE() << "waited for a key the script did not give; screen:\n" << term.last;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped: " << e.what() << "; screen:\n" << term.snapshot();
    }
    const auto after = data_bytes(dir);
    if (r.writes_payroll && std::string_view(damage.name) == "intact") {
      EXPECT_NE(after.at("PAYROLL.DAT"), before.at("PAYROLL.DAT")) << "the script wrote nothing";
    }
    if (std::getenv("BT_SHOW_SCREENS")) {
      std::fprintf(stderr, "=== %s / %s\n", damage.name, r.name);
      for (const auto& screen : term.seen) std::fprintf(stderr, "%s----\n", screen.c_str());
    }
    if (r.only_reads) {
      for (const auto& [file, bytes] : before)
        EXPECT_EQ(after.at(file), bytes) << file << " changed";
    } else {
      EXPECT_EQ(after.at("EMPLOYEE.DAT"), before.at("EMPLOYEE.DAT")) << "employee file changed";
      EXPECT_EQ(after.at("DEPOSIT.DAT"), before.at("DEPOSIT.DAT")) << "deposit file changed";
      EXPECT_GE(after.at("PAYROLL.DAT").size(), before.at("PAYROLL.DAT").size())
          << "payroll file shrank";
      // Of the company file, only the head of record 4 is the programs'.
      const auto& c0 = before.at("COMPANY.DAT");
      const auto& c1 = after.at("COMPANY.DAT");
      constexpr std::size_t head = 3 * CompanyHead::record_length;
      for (std::size_t i = 0; i < std::min(c0.size(), c1.size()); ++i)
        if (i < head || i >= head + CompanyHead::size) {
          EXPECT_EQ(c1[i], c0[i]) << "company file byte " << i << " changed";
          if (c1[i] != c0[i]) break;
        }
    }
  }

  // pay check reads every file, reports and changes nothing.
  const auto before = data_bytes(dir);
  {
    Watchdog dog(std::string(damage.name) + " / pay check");
    pay::CheckReport report = pay::check_company(pay::company_files(dir));
    std::ostringstream out;
    pay::print_check_report(report, out);
    EXPECT_FALSE(out.str().empty());
  }
  EXPECT_EQ(data_bytes(dir), before) << "pay check changed a file";
}

INSTANTIATE_TEST_SUITE_P(Companies, DamagedCorpus, testing::ValuesIn(test::damaged::corpus()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bt
