// The six programs end to end in-process: start-up and token rules, their
// menus, the hand-overs they ask for, and the error screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "btrt/run_error.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "checks/btck.h"
#include "compute/btcp.h"
#include "management/btmg.h"
#include "quarterly/btqr.h"
#include "reports/btrp.h"
#include "summary/btsm.h"
#include "test_util.h"

namespace bt {
namespace {

using RunFn = Outcome (*)(Context&);

// Fixture for one program run: a script of keys, a shared block filled in as if PAY had started
// the program, and a scratch directory. Members are built in declaration order, and ui's
// initializer uses term and block.colours, so ui has to stay below both.
struct Harness {
  explicit Harness(std::string_view keys, std::int16_t token = token_menu_system) : term(keys) {
    block.start_token = token;
    block.payroll_date = "01-15-1991";
    block.pay_periods = 26;
    block.last_check_number = 1003;
  }
  // Runs the program in-process with the scratch directory as its own directory. A fresh Context
  // is built for each call, but block, ui and the screen stay in the Harness, so tests can inspect
  // them after the run.
  Outcome run(RunFn fn) {
    Context ctx{block, ui, dir.path()};
    return fn(ctx);
  }
  bool screen_has(std::string_view text) const {
    return term.snapshot().find(text) != std::string::npos;
  }
  // Creates the file that BTRP looks for before it hands over to PAY. The temporary stream closes
  // at the end of the statement, so the file is complete on disk before run() is called.
  void put_pay_beside() const { std::ofstream(dir.file("pay")) << "#!/bin/sh\n"; }

  test::TempDir dir;
  btrt::VirtualTerminal term;
  SharedBlock block;
  btrt::Ui ui{term, block.colours};
};

TEST(StartUp, TokenRules) {
  struct Case {
    const char* program;
    std::int16_t token;
    Start start;
    std::int16_t token_after;
  };
  // Only the BTRP row with 14 expects the token to change: it becomes 11 and the tax menu is asked
  // for. BTCK refuses the same 14, so the rule depends on the program name as well as the token.
  for (auto c : std::vector<Case>{{"BTCP", 11, Start::run, 11},
                                  {"BTCP", 0, Start::start_pay, 0},
                                  {"BTCK", 14, Start::start_pay, 14},
                                  {"BTRP", 11, Start::run, 11},
                                  {"BTRP", 14, Start::run_tax_reports, 11},
                                  {"BTRP", 12, Start::start_pay, 12},
                                  {"BTMG", -1, Start::start_pay, -1}}) {
    SharedBlock b;
    b.start_token = c.token;
    EXPECT_EQ(common_startup(b, c.program), c.start) << c.program << " " << c.token;
    EXPECT_EQ(b.start_token, c.token_after);
    // Holds for the refused rows too, not just for those that may run.
    EXPECT_EQ(b.version, "4.00j");
  }
}

TEST(StartUp, EveryProgramWithoutAValidBlockStartsPayAndDrawsNothing) {
  for (RunFn fn : {&btcp::run, &btck::run, &btrp::run, &btqr::run, &btsm::run, &btmg::run}) {
    // Token 0 is the refused case. With an empty script, a program that waited for a key would
    // throw ScriptExhausted instead of returning an outcome.
    Harness h("", 0);
    EXPECT_EQ(h.run(fn), Outcome::start_fresh());
    EXPECT_EQ(h.term.snapshot(), std::string(25, '\n'));
  }
}

TEST(Menus, EachProgramShowsItsMenuAndHandsBackOnEsc) {
  struct Case {
    RunFn fn;
    const char* title;
    const char* screen_id;
    const char* back_to;
  };
  for (auto c :
       std::vector<Case>{{&btcp::run, "<<<< COMPUTE PAYROLL >>>>", "C.0.0", "PAY"},
                         {&btck::run, "<<< Write Checks / Check Stubs Menu >>>", "W.0.0", "PAY"},
                         {&btsm::run, "<<< Summary Reports >>>", "Y.0.0", "BTRP"},
                         {&btmg::run, "<<< Management Reports >>>", "H.0.0", "BTRP"}}) {
    Harness h("{Esc}");
    // No pay file is put in the directory here, and the hand-over to PAY is still expected from
    // BTCP and BTCK. BTRP behaves differently and is tested separately under Reports.
    EXPECT_EQ(h.run(c.fn), Outcome::hand_over(c.back_to)) << c.title;
    EXPECT_TRUE(h.screen_has(c.title)) << h.term.snapshot();
    EXPECT_TRUE(h.screen_has(c.screen_id)) << c.title;
  }
}

TEST(Menus, ComputeMenuStatusLinesAndCompanyPayPeriods) {
  Harness h("{Esc}");
  // Zero replaces the Harness's 26, so the Weekly line and the 52 checked at the end must come
  // from the program itself, which also writes the value back into the block.
  h.block.pay_periods = 0;
  EXPECT_EQ(h.run(&btcp::run), Outcome::hand_over("PAY"));
  EXPECT_EQ(h.term.row_text(13).substr(22, 26), "o  Federal tables:    1/91");
  EXPECT_EQ(btrt::trim_right(h.term.row_text(15).substr(22)), "o  Payroll Frequency: Weekly");
  // No company file: no payroll was ever processed, so no last check date.
  EXPECT_EQ(btrt::trim_right(h.term.row_text(16).substr(22)), "o  Last Check Date:");
  EXPECT_EQ(h.block.pay_periods, 52);
}

TEST(Menus, CheckMenuShowsTheLastCheckNumber) {
  Harness h("{Esc}");
  h.run(&btck::run);
  EXPECT_EQ(h.term.row_text(16).substr(24, 24), "Last check number:  1003");
}

TEST(Reports, HandOffsByNumberAndByLetter) {
  struct Case {
    const char* keys;
    const char* target;
    const char* kind;
  };
  for (auto c : std::vector<Case>{{"9", "BTSM", ""},
                                  {"S", "BTSM", ""},
                                  {"10", "BTMG", ""},
                                  {"m", "BTMG", ""},
                                  {"TQ", "BTQR", "Fed"},
                                  {"T7", "BTQR", "Fed"},
                                  {"TS", "BTQR", "State"},
                                  {"T11", "BTQR", "State"},
                                  {"TL", "BTQR", "Local"}}) {
    // Two-digit answers come from the bar: Down to the entry, then Enter.
    std::string keys = c.keys;
    // Turns the short form into real keys. The bar starts on entry 7 in both menus, so entry n
    // needs n - 7 Downs: "9" becomes two Downs and Enter, while "T11" becomes T, four Downs and
    // Enter. A number below 7 would add no Down and so pick entry 7.
    std::string script;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i + 1 < keys.size() && std::isdigit(keys[i]) && std::isdigit(keys[i + 1])) {
        int entry = std::stoi(keys.substr(i, 2));
        for (int k = 7; k < entry; ++k) script += "{Down}";
        script += "{Enter}";
        // Skips the second digit, which has already been used as part of the pair.
        ++i;
      } else if (std::isdigit(keys[i])) {
        for (int k = 7; k < keys[i] - '0'; ++k) script += "{Down}";
        script += "{Enter}";
      } else {
        script += keys[i];
      }
    }
    Harness h(script);
    EXPECT_EQ(h.run(&btrp::run), Outcome::hand_over(c.target)) << c.keys;
    EXPECT_EQ(h.block.return_kind, c.kind) << c.keys;
  }
}

TEST(Reports, NineInTheTaxMenuIsTheW3NotTheStateReturn) {
  // T opens the tax menu and two Downs move the bar from 7 to 9. Had entry 9 been the state
  // return, the run would have ended in a hand-over to BTQR with return_kind set to "State", as
  // T11 does above.
  Harness h("T{Down}{Down}{Enter}{Enter}{Esc}{Esc}");
  h.put_pay_beside();
  EXPECT_EQ(h.run(&btrp::run), Outcome::hand_over("PAY"));
  EXPECT_TRUE(h.block.return_kind.empty());
}

TEST(Reports, TokenFourteenOpensTheTaxMenuAndEscGoesToTheReportsMenu) {
  Harness h("{Esc}{Esc}", token_back_from_returns);
  h.put_pay_beside();
  // The first Esc leaves the tax menu; the second finds PAY and hands over.
  EXPECT_EQ(h.run(&btrp::run), Outcome::hand_over("PAY"));
  // The token no longer holds the value it came in with, so another start of BTRP on this block
  // would open the reports menu, not the tax menu.
  EXPECT_EQ(h.block.start_token, token_menu_system);
  EXPECT_TRUE(h.screen_has("<<< REPORTS >>>"));
}

TEST(Reports, WithoutPayTheDiskOneBoxShowsAndTheMenuComesBack) {
  Harness h("{Esc}{Enter}");
  // Esc raises the box and Enter closes it. The next read finds the script empty, and the
  // exception passes out through the program instead of becoming an error screen.
  EXPECT_THROW(h.run(&btrp::run), btrt::ScriptExhausted);  // back in the menu, waiting
  EXPECT_TRUE(h.screen_has("<<< REPORTS >>>"));
  // A second run stops one key earlier, while the box is still up, so that its cells can be
  // examined.
  Harness box("{Esc}");
  EXPECT_THROW(box.run(&btrp::run), btrt::ScriptExhausted);
  EXPECT_EQ(box.term.row_text(8).substr(16, 45), " The BRISKTALLY Disk #1 is not installed...  ");
  EXPECT_EQ(box.term.row_text(12).substr(16, 45), " Press ENTER/RETURN to return to the menu... ");
  // at() counts columns from 1 and substr from 0. The corner is in column 16, so the 45 characters
  // of text at index 16 fill columns 17 to 61, just inside the frame. The shadow falls one row
  // below the frame and one column to its right, hence row 14 from column 17 to 63.
  EXPECT_EQ(box.term.at(7, 16).ch, 0xC9);
  EXPECT_EQ(box.term.at(14, 63).attr, btrt::shadow_attr);
  EXPECT_EQ(box.term.at(14, 17).attr, btrt::shadow_attr);
}

TEST(Quarterly, HandsStraightBackWithTokenFourteen) {
  // With no keys at all, the Local return has to hand back without reading one; the State return
  // below does wait at a screen and needs its Esc.
  Harness h("");
  h.block.return_kind = "Local";
  EXPECT_EQ(h.run(&btqr::run), Outcome::hand_over("BTRP"));
  EXPECT_EQ(h.block.start_token, token_back_from_returns);
}

TEST(Quarterly, StateReturnLeftAtItsFirstScreenHandsBack) {
  Harness h("{Esc}");
  h.block.return_kind = "State";
  EXPECT_EQ(h.run(&btqr::run), Outcome::hand_over("BTRP"));
  EXPECT_EQ(h.block.start_token, token_back_from_returns);
}

TEST(ErrorScreen, ShowsTheNumberAndEscEndsTheProgram) {
  Harness h("{Esc}");
  Context ctx{h.block, h.ui, h.dir.path()};
  int calls = 0;
  // The return type is spelled out because a body that only throws would otherwise be deduced as
  // void.
  Outcome o = menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ++calls;
    throw btrt::RunError(btrt::err::file_not_found, "open: EMPLOYEE.DAT");
  });
  EXPECT_EQ(o, Outcome::end());
  // One call shows that Esc ended the loop without entering the routine again.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h.term.row_text(11).substr(14, 51),
            "Error # 53.  Refer to the manual under Error Codes.");
  EXPECT_EQ(h.term.row_text(12).substr(14, 39), "Press <ENTER> to return to the menu....");
  EXPECT_EQ(h.term.at(10, 13).ch, 0xC9);
  EXPECT_EQ(h.term.at(13, 67).ch, 0xBC);
  EXPECT_EQ(btrt::attr_fg(h.term.at(11, 15).attr), h.block.colours.alert_colour);
}

TEST(ErrorScreen, AnyOtherKeyReturnsToTheMenuLoop) {
  Harness h("{Enter}");
  // Changed after ui was built. The check on ui.fg at the end shows that this colour is in force
  // again once the error screen, which draws in the alert colour, has been left.
  h.block.colours.screen_foreground = 7;
  Context ctx{h.block, h.ui, h.dir.path()};
  int calls = 0;
  Outcome o = menu_loop(ctx, [&]() -> std::optional<Outcome> {
    // Only the first call fails. Enter makes menu_loop call the routine again, and the outcome
    // returned by that second call ends the loop.
    if (++calls == 1) throw btrt::RunError(btrt::err::disk_full, "write");
    return Outcome::hand_over("PAY");
  });
  EXPECT_EQ(o, Outcome::hand_over("PAY"));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(h.ui.fg, 7);
}

// The screen keeps its two lines; what it cannot show goes to the company's
// error log, one line per error.
TEST(ErrorScreen, TheErrorsContextIsAppendedToTheErrorLog) {
  // One Enter for each of the two errors; the third call returns normally. The screen is left
  // showing the second error, 53, while the log must hold both.
  Harness h("{Enter}{Enter}");
  h.block.company_dir = h.dir.path();
  Context ctx{h.block, h.ui, h.dir.path()};
  ctx.program = "BTCK";
  int calls = 0;
  Outcome o = menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ++calls;
    if (calls == 1) throw btrt::RunError(btrt::err::disk_full, "write: PAYROLL.DAT: No space left");
    // The line break inside the file name must reach the log as a question mark, otherwise this
    // one error would take up two lines.
    if (calls == 2) throw btrt::RunError(btrt::err::file_not_found, "open: A\nB.DAT: missing");
    return Outcome::hand_over("PAY");
  });
  EXPECT_EQ(o, Outcome::hand_over("PAY"));
  EXPECT_EQ(h.term.row_text(11).substr(14, 51),
            "Error # 53.  Refer to the manual under Error Codes.");

  const std::string log = h.dir.file("error.log");
  std::stringstream text;
  // If the log could not be opened, nothing is copied and the text stays empty, so the match below
  // fails rather than passing unnoticed.
  text << std::ifstream(log).rdbuf();
  // regex_match has to cover the whole text, so an extra or missing line fails. Date and time are
  // checked only as digit patterns because they come from the clock.
  const std::regex expected(
      "\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d  BTCK  Error # 61  write: PAYROLL.DAT: No space "
      "left\n"
      "\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d  BTCK  Error # 53  open: A\\?B\\.DAT: missing\n");
  EXPECT_TRUE(std::regex_match(text.str(), expected)) << text.str();
  struct stat st {};
  // An ASSERT, because the mode check below means nothing if stat failed and left st zeroed.
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ErrorScreen, ALogThatCannotBeWrittenHidesNothing) {
  struct Case {
    const char* where;
    bool log_is_a_directory;
  };
  for (auto [where, log_is_a_directory] : {Case{"a directory named error.log", true},
                                           Case{"a company directory that is gone", false}}) {
    Harness h("{Esc}");
    // The path "gone" is named but never created, so there is no directory to hold the log. In the
    // other case the directory exists, but a subdirectory already occupies the log's name.
    h.block.company_dir = log_is_a_directory ? h.dir.path() : h.dir.file("gone");
    if (log_is_a_directory) std::filesystem::create_directory(h.dir.file("error.log"));
    Context ctx{h.block, h.ui, h.dir.path()};
    Outcome o = menu_loop(ctx, []() -> std::optional<Outcome> {
      throw btrt::RunError(btrt::err::device_fault, "print: the command stopped");
    });
    EXPECT_EQ(o, Outcome::end()) << where;
    EXPECT_EQ(h.term.row_text(11).substr(14, 51),
              "Error # 25.  Refer to the manual under Error Codes.")
        << where;
  }
}

TEST(ErrorScreen, BtrpResumesAtTheReportsMenu) {
  // Choosing a period report that is not offered shows a notice; a failing
  // routine would show the error screen and come back to the reports menu.
  Harness h("P{Esc}{Esc}");
  h.put_pay_beside();
  EXPECT_EQ(h.run(&btrp::run), Outcome::hand_over("PAY"));
}

}  // namespace
}  // namespace bt
