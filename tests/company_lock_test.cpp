// The company lock held by every program and chore, PAY's own run, and the
// temporaries a run that did not end leaves behind.
#include "shared/company_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "btrt/virtual_terminal.h"
#include "pay/cli.h"
#include "pay/demo.h"
#include "pay/pay_run.h"
#include "pay/settings.h"
#include "shared/block_store.h"
#include "test_util.h"

namespace bt {
namespace {

namespace fs = std::filesystem;

// The run's variables as the test sets them; the old values come back after.
class RunEnvironment {
 public:
  RunEnvironment() {
    for (const char* name : {block_env, lock_env, company_env}) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~RunEnvironment() {
    int k = 0;
    for (const char* name : {block_env, lock_env, company_env}) {
      const auto& v = saved_[static_cast<std::size_t>(k++)];
      if (v)
        ::setenv(name, v->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

void touch(const std::string& path) {
  std::ofstream(path) << "left over";
}

class CompanyLockRun : public ::testing::Test {
 protected:
  void SetUp() override {
    pay::write_demo_company(dir);
    block = pay::load_settings(dir);
    block_path = dir + "/" + block_file_name;
    // What an import killed before its rename leaves: a copy of every SSN.
    touch(dir + "/EMPLOYEE.DAT.tmp");
    touch(dir + "/notes.tmp");  // the user's own file, not one of ours
  }
  void TearDown() override { fs::current_path(cwd); }
  bool stale_left() const { return fs::exists(dir + "/EMPLOYEE.DAT.tmp"); }

  RunEnvironment env;
  fs::path cwd = fs::current_path();
  test::TempDir tmp;
  std::string dir = tmp.file("co");
  SharedBlock block;
  std::string block_path;
};

// A program joins a run only through the descriptor that holds the lock of
// the block's own company; holding it, it clears what a crash left.
TEST_F(CompanyLockRun, AProgramJoinsOnlyTheRunThatHoldsItsCompany) {
  const std::string other = tmp.file("other");
  fs::create_directory(other);
  save_block(block, block_path);
  ::setenv(block_env, block_path.c_str(), 1);

  // The variable names: the run's own lock, another company's lock, the
  // company's lock file opened anew while another run holds it, or a text.
  enum class Lock { unset, own, other_company, same_file_unlocked, text };
  struct Case {
    const char* what;
    Lock lock;
    const char* text;
    bool joins;
  };
  for (const auto& c :
       std::vector<Case>{{"no lock variable", Lock::unset, "", false},
                         {"standard error as the lock", Lock::text, "2", false},
                         {"not a number", Lock::text, "4x", false},
                         {"another company's lock", Lock::other_company, "", false},
                         {"the lock file, but not its lock", Lock::same_file_unlocked, "", false},
                         {"this company's lock", Lock::own, "", true}}) {
    CompanyLock held = CompanyLock::take(c.lock == Lock::other_company ? other : dir);
    int fd = held.fd();
    if (c.lock == Lock::same_file_unlocked)
      fd = ::open((dir + "/" + lock_file_name).c_str(), O_RDWR);
    if (c.lock == Lock::unset)
      ::unsetenv(lock_env);
    else
      ::setenv(lock_env, c.lock == Lock::text ? c.text : std::to_string(fd).c_str(), 1);

    std::optional<SharedBlock> joined = join_run("BTCP");
    EXPECT_EQ(joined.has_value(), c.joins) << c.what;
    EXPECT_EQ(stale_left(), !c.joins) << c.what;
    EXPECT_TRUE(fs::exists(dir + "/notes.tmp")) << c.what;
    if (joined) {
      EXPECT_EQ(fs::current_path(), fs::path(dir));
      EXPECT_EQ(joined->company_name, block.company_name);
      // The lock goes on to the next program: the descriptor stays locked.
      EXPECT_THROW(CompanyLock::take(dir), CompanyInUse);
    }
    if (fd != held.fd()) ::close(fd);
  }
}

// The real executables, started with a valid block beside a run that holds
// the company, start PAY, which refuses the company as in use.
TEST_F(CompanyLockRun, EveryProgramOutsideTheRunStartsPayWhichSaysInUse) {
  save_block(block, block_path);
  CompanyLock held = CompanyLock::take(dir);
  for (const char* program : {"btcp", "btck", "btrp", "btqr", "btsm", "btmg"}) {
    const std::string err = tmp.file(std::string(program) + ".err");
    const std::string cmd = "cd '" + dir + "' && env -u " + lock_env + " " + block_env + "='" +
                            block_path + "' '" + BT_BIN_DIR + "/" + program +
                            "' </dev/null >/dev/null 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), pay::exit_company_in_use) << program;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_NE(text.str().find("is in use by another run of BRISKTALLY"), std::string::npos)
        << program << ": " << text.str();
  }
  EXPECT_TRUE(stale_left());
}

struct CliRun {
  int status;
  std::string out, err;
};

CliRun chore(std::vector<std::string> args) {
  args.insert(args.begin(), "pay");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int status = pay::run_command_line(
      static_cast<int>(argv.size()), argv.data(), [](const auto&) { return 99; }, out, err);
  return {status, out.str(), err.str()};
}

TEST_F(CompanyLockRun, EveryChoreRefusesACompanyInUseAndClearsTemporariesWhenFree) {
  const std::string csv = tmp.file("in.csv");
  std::ofstream(csv) << "last_name,pay_frequency,status\nSmith,52,1\n";
  const std::string out = tmp.file("out.csv");
  const std::vector<std::vector<std::string>> commands = {{"export-employees", dir, out},
                                                          {"export-payroll", dir, out},
                                                          {"export-deposits", dir, out},
                                                          {"check", dir},
                                                          {"import-employees", dir, csv}};
  for (const auto& args : commands) {
    {
      CompanyLock held = CompanyLock::take(dir);
      CliRun r = chore(args);
      EXPECT_EQ(r.status, pay::exit_company_in_use) << args[0];
      EXPECT_NE(r.err.find("is in use"), std::string::npos) << args[0] << ": " << r.err;
      EXPECT_FALSE(fs::exists(out)) << args[0];
      EXPECT_TRUE(stale_left()) << args[0];
    }
    CliRun r = chore(args);
    EXPECT_EQ(r.status, pay::exit_ok) << args[0] << ": " << r.err;
    EXPECT_FALSE(stale_left()) << args[0];
    touch(dir + "/EMPLOYEE.DAT.tmp");
    fs::remove(out);
  }
}

struct PayRun {
  explicit PayRun(std::string_view keys) : keys(keys) {}
  int run(const std::optional<std::string>& company) {
    pay::PayDevices devices{
        "/nowhere",
        [this] { return std::make_unique<btrt::VirtualTerminal>(keys); },
        [this](const Outcome& o, const SharedBlock& b) {
          carried = o;
          at_hand_over(b);
          return 0;
        },
        err,
    };
    return pay::run_pay(company, devices);
  }
  std::string keys;
  std::ostringstream err;
  std::optional<Outcome> carried;
  std::function<void(const SharedBlock&)> at_hand_over = [](const SharedBlock&) {};
};

TEST_F(CompanyLockRun, PayHandsOverHoldingTheCompanyAndClearsTemporaries) {
  PayRun pay("7");  // Compute Payroll
  pay.at_hand_over = [&](const SharedBlock& b) {
    // What BTCP finds when it starts: the block file and the lock.
    auto saved = load_block(std::getenv(block_env));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->company_dir, b.company_dir);
    EXPECT_TRUE(CompanyLock::inherited(b.company_dir).leave_open() >= 0);
    EXPECT_THROW(CompanyLock::take(dir), CompanyInUse);
    EXPECT_TRUE(join_run("BTCP").has_value());
  };
  EXPECT_EQ(pay.run(dir), pay::exit_ok) << pay.err.str();
  EXPECT_EQ(pay.carried, Outcome::hand_over("BTCP"));
  EXPECT_FALSE(stale_left());
  EXPECT_TRUE(fs::exists(dir + "/notes.tmp"));
}

TEST_F(CompanyLockRun, PayRefusesACompanyInUseAndLeavesItsFilesAlone) {
  save_block(block, block_path);  // the running run's block file
  CompanyLock held = CompanyLock::take(dir);
  PayRun pay("{Esc}");
  EXPECT_EQ(pay.run(dir), pay::exit_company_in_use);
  EXPECT_EQ(pay.err.str(), "pay: The company in " + block.company_dir +
                               " is in use by another run of BRISKTALLY.\n");
  EXPECT_FALSE(pay.carried.has_value());
  EXPECT_TRUE(stale_left());
  EXPECT_TRUE(fs::exists(block_path));
}

TEST_F(CompanyLockRun, PayEndedWithEscRemovesItsBlockFile) {
  PayRun pay("{Esc}");
  EXPECT_EQ(pay.run(dir), pay::exit_ok) << pay.err.str();
  EXPECT_FALSE(pay.carried.has_value());
  EXPECT_FALSE(fs::exists(block_path));
  EXPECT_FALSE(stale_left());
  EXPECT_TRUE(CompanyLock::take(dir).held());  // the run let the company go
}

// A program hands back with the block file and the lock of the run; a block
// variable that names anything else is no run to go back to.
TEST_F(CompanyLockRun, PayTakesBackTheRunItHandedOverAndNothingElse) {
  save_block(block, block_path);
  const std::string fifo = tmp.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path elsewhere = tmp.file("elsewhere");  // no company here
  fs::create_directory(elsewhere);
  struct Case {
    const char* what;
    std::string block_file;
    int status;
  };
  for (const auto& c : std::vector<Case>{{"the run's block file", block_path, pay::exit_ok},
                                         {"a FIFO", fifo, pay::exit_usage},
                                         {"a character device", "/dev/zero", pay::exit_usage}}) {
    fs::current_path(elsewhere);
    CompanyLock run = CompanyLock::take(dir);
    ::setenv(block_env, c.block_file.c_str(), 1);
    // PAY closes what it inherited; the run's own descriptor stays with it.
    ::setenv(lock_env, std::to_string(::dup(run.fd())).c_str(), 1);
    PayRun pay("{Esc}");
    EXPECT_EQ(pay.run(std::nullopt), c.status) << c.what << ": " << pay.err.str();
    EXPECT_EQ(fs::current_path() == fs::path(dir), c.status == pay::exit_ok) << c.what;
  }
}

}  // namespace
}  // namespace bt
