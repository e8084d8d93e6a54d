// The compute menu's state-tables line, filled from the withholding
// computation's info-only call.
#include <gtest/gtest.h>

#include "btrt/util.h"
#include "btrt/virtual_terminal.h"
#include "compute/btcp.h"
#include "test_util.h"

namespace bt {
namespace {

// Runs the compute menu on a virtual terminal with scripted keys and checks that the company
// state's table date shows both on the screen and in the block's text table. A test sets the state
// after building the harness and before run(), which hands the block to the menu.
struct Harness {
  explicit Harness(std::string_view keys) : term(keys) {
    block.start_token = token_menu_system;
    block.payroll_date = "01-15-1991";
    block.pay_periods = 26;
  }
  Outcome run() {
    Context ctx{block, ui, dir.path()};
    return btcp::run(ctx);
  }

  test::TempDir dir;
  btrt::VirtualTerminal term;
  SharedBlock block;
  // Built from term and block.colours, so it must stay declared after both: members are
  // initialised in declaration order.
  btrt::Ui ui{term, block.colours};
};

TEST(StateMenuLine, ShowsTheCompanyStatesTableDate) {
  struct Case {
    const char* state;
    const char* line;
  };
  for (auto c : std::vector<Case>{{"NY", "o  State tables:      NY - 10/90"},
                                  {"DC", "o  State tables:      DC - 12/89"},
                                  {"WI", "o  State tables:      WI - 5/88"},
                                  {"TX", ""},
                                  {"", ""}}) {
    Harness h("{Esc}");
    h.block.company_state = c.state;
    EXPECT_EQ(h.run(), Outcome::hand_over("PAY"));
    // A state without a line must leave the row blank, so the 22 leading spaces are expected only
    // with text.
    EXPECT_EQ(btrt::trim_right(h.term.row_text(14)), *c.line ? std::string(22, ' ') + c.line : "")
        << c.state;
    EXPECT_EQ(h.block.text_table[14], c.line) << c.state;
  }
}

}  // namespace
}  // namespace bt
