// The key script notation and the cell grid of the virtual terminal.
#include "btrt/virtual_terminal.h"

#include <gtest/gtest.h>

#include "btrt/keys.h"

namespace btrt {
namespace {

TEST(VirtualTerminal, ScriptNotation) {
  // A doubled brace stands for one literal brace, so "{{{F10}" reads as '{' and then F10.
  VirtualTerminal t("P{Enter}01{{{F10}{BackTab}{Esc}");
  std::vector<int> got;
  while (!t.script_done()) got.push_back(t.read_key());
  EXPECT_EQ(got, (std::vector<int>{'P', key::enter, '0', '1', '{', key::f10, key::backtab, key::esc}));
  EXPECT_THROW(t.read_key(), ScriptExhausted);
}

TEST(VirtualTerminal, BadScriptsAreRefused) {
  VirtualTerminal t;
  EXPECT_THROW(t.type("{Nope}"), std::invalid_argument);
  // A brace left open is refused just as an unknown key name is.
  EXPECT_THROW(t.type("{Enter"), std::invalid_argument);
}

TEST(VirtualTerminal, PollSeesOnlyKeysTypedDuringWork) {
  VirtualTerminal t("A{poll}{Esc}");
  // 'A' is next in the script, yet the poll finds nothing; Esc is found below because {poll}
  // stands before it.
  EXPECT_FALSE(t.poll_key().has_value());
  EXPECT_EQ(t.read_key(), 'A');
  EXPECT_EQ(t.poll_key(), key::esc);
}

TEST(VirtualTerminal, SnapshotShowsBoxCharactersAsUnicode) {
  VirtualTerminal t;
  t.write(1, 1, "\xC9\xCD\xBB", make_attr(7, 1));
  t.write(2, 79, "ABCD", make_attr(7, 1));  // cut at the right edge
  std::string s = t.snapshot();
  // The row's trailing blanks are not in the snapshot, so three characters match the whole line.
  EXPECT_EQ(s.substr(0, s.find('\n')), "╔═╗");
  // Columns count from 1, so offset 78 is column 79.
  EXPECT_EQ(t.row_text(2).substr(78), "AB");
  EXPECT_EQ(t.at(1, 1).attr, make_attr(7, 1));
}

}  // namespace
}  // namespace btrt
