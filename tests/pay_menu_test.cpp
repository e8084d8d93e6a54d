// PAY's main menu driven by key scripts, and the company lock a run holds.
#include "pay/pay_menu.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "shared/company_lock.h"

namespace bt::pay {
namespace {

// The constructor plays the whole script, so a test only looks at what is left: the outcome, the
// block and the last screen.
struct MenuRun {
  SharedBlock block;
  btrt::VirtualTerminal term;
  Outcome outcome;

  explicit MenuRun(const char* script) : term(script) {
    block.company_name = "Brisk Demo Manufacturing Co.";
    block.last_check_number = 1000;
    block.payroll_date = "01-15-1991";
    // Cleared so that a token of 11 afterwards must have been set by the menu.
    block.start_token = 0;  // whatever the last program left
    // The Ui and the Context refer to the members and end with the constructor; the terminal
    // outlives them and keeps its screen.
    btrt::Ui ui(term, block.colours);
    Context ctx{block, ui, "/nowhere"};
    outcome = run_pay_menu(ctx);
  }
};

// An item can be chosen by number, by letter in either case, or with the bar and Enter. The bar
// starts on the first item, and Up from there wraps round to the last.
TEST(PayMenu, EachItemHandsOverWithToken11) {
  struct Case {
    const char* script;
    const char* program;
  } cases[] = {
      {"7", "BTCP"},
      {"C", "BTCP"},
      {"c", "BTCP"},
      {"{Enter}", "BTCP"},
      {"8", "BTCK"},
      {"W", "BTCK"},
      {"{Down}{Enter}", "BTCK"},
      {"9", "BTRP"},
      {"r", "BTRP"},
      {"{Up}{Enter}", "BTRP"},
      {"X5{Down}{Down}{Enter}", "BTRP"},  // keys that choose nothing are passed over
  };
  for (const auto& c : cases) {
    MenuRun run(c.script);
    EXPECT_EQ(run.outcome, Outcome::hand_over(c.program)) << c.script;
    EXPECT_EQ(run.block.start_token, 11) << c.script;
    // Keys left unread would mean that the menu ended before the choice the script meant.
    EXPECT_TRUE(run.term.script_done()) << c.script;
  }
}

TEST(PayMenu, EscEndsTheRun) {
  MenuRun run("{Esc}");
  EXPECT_EQ(run.outcome, Outcome::end());
  // The block keeps the key that ended the menu as a one-character text.
  EXPECT_EQ(run.block.key, "\x1b");
}

TEST(PayMenu, ScreenShowsCompanyLastCheckAndPayrollDate) {
  MenuRun run("{Esc}");
  const auto& t = run.term;
  EXPECT_NE(t.row_text(1).find("M.0.0"), std::string::npos);
  EXPECT_NE(t.row_text(1).find("4.00j"), std::string::npos);
  // The name is centred: 28 characters in 80 columns leave 26 blanks in front.
  EXPECT_EQ(btrt::trim_right(t.row_text(3)), std::string(26, ' ') + "Brisk Demo Manufacturing Co.");
  EXPECT_NE(t.row_text(5).find("<<< BRISKTALLY PAYROLL >>>"), std::string::npos);
  EXPECT_NE(t.row_text(7).find("<C>ompute Payroll"), std::string::npos);
  EXPECT_NE(t.row_text(8).find("<W>rite Checks"), std::string::npos);
  EXPECT_NE(t.row_text(9).find("<R>eports"), std::string::npos);
  EXPECT_NE(t.row_text(14).find("Last check number: 1000"), std::string::npos);
  // The block holds the date with dashes, and the screen shows it with slashes.
  EXPECT_NE(t.row_text(15).find("Payroll date:      01/15/1991"), std::string::npos);
  // find counts from 0 and screen columns from 1.
  const int col = static_cast<int>(t.row_text(14).find("Last")) + 1;
  EXPECT_EQ(t.at(14, col).attr,
            btrt::make_attr(run.block.colours.text_colour, run.block.colours.screen_background));
}

class CompanyLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pay_lock_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(CompanyLockTest, SecondRunIsRefusedUntilTheFirstEnds) {
  CompanyLock first = CompanyLock::take(dir);
  ASSERT_TRUE(first.held());
  try {
    // The second attempt comes from the same process, so the lock must hold between two openings
    // of the file and not only between processes.
    CompanyLock::take(dir);
    FAIL() << "a second lock was granted";
  } catch (const CompanyInUse& e) {
    EXPECT_EQ(std::string(e.what()),
              "The company in " + dir + " is in use by another run of BRISKTALLY.");
  }
  first.release();
  // Once released, the directory can be locked again, though the lock file may still be there.
  EXPECT_TRUE(CompanyLock::take(dir).held());
}

TEST_F(CompanyLockTest, DescriptorSurvivesExecAndIsAdoptedOnReentry) {
  CompanyLock lock = CompanyLock::take(dir);
  // With close-on-exec clear the descriptor stays open across exec, which is how the lock passes
  // from one program to the next.
  EXPECT_EQ(::fcntl(lock.fd(), F_GETFD) & FD_CLOEXEC, 0);
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/.pay.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Re-entered PAY gets the descriptor through exec: the same open file.
  const int inherited = ::dup(lock.fd());
  // dup gives a second descriptor for the same open file, standing in for the one a new program
  // would inherit. The adopted lock must keep that very number.
  CompanyLock adopted = CompanyLock::adopt(inherited, dir);
  EXPECT_TRUE(adopted.held());
  EXPECT_EQ(adopted.fd(), inherited);
  // Letting go of the first descriptor must not drop the lock while the adopted one still holds
  // the file.
  lock.release();
  EXPECT_THROW(CompanyLock::take(dir), CompanyInUse);

  // A descriptor that is not this company's lock file is no lock.
  int other = ::open("/dev/null", O_RDONLY);
  EXPECT_FALSE(CompanyLock::adopt(other, dir).held());
  ::close(other);
  // A number that is no open descriptor must give an unheld lock and not an error.
  EXPECT_FALSE(CompanyLock::adopt(9999, dir).held());
}

}  // namespace
}  // namespace bt::pay
