// The line builder's column rules as a table: a column ahead, the column
// the line is at, a column already passed (one blank or the next line), and
// right-aligned texts that fit and that do not.
#include "shared/line_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bt {
namespace {

using P = LineBuilder::Passed;

// Columns count from 1. After "ab" the line stands at column 3, so at(5, "cd") adds two blanks
// first.
TEST(LineBuilder, Columns) {
  struct Case {
    const char* what;
    // Decides what happens when the wanted column is already behind: one blank and then the text,
    // or a new line padded to that column.
    P passed;
    std::function<void(LineBuilder&)> build;
    std::string text;
  };
  // right_at names the column of the last character: "12.50" ending at 8 starts at 4, so "a" is
  // followed by two blanks. An empty text still moves the line: at(4, "") after "abcd" costs a
  // blank, and at(5, "x") then finds its column passed and costs another. at_if_any leaves the
  // line alone for an empty text.
  const std::vector<Case> cases = {
      {"ahead", P::one_blank, [](auto& l) { l.add("ab").at(5, "cd"); }, "ab  cd"},
      {"at the column", P::one_blank, [](auto& l) { l.add("abcd").at(5, "e"); }, "abcde"},
      {"one past", P::one_blank, [](auto& l) { l.add("abcde").at(5, "f"); }, "abcde f"},
      {"far past", P::one_blank, [](auto& l) { l.add("abcdefg").at(3, "x"); }, "abcdefg x"},
      {"empty text pads", P::one_blank, [](auto& l) { l.add("a").at(4, "").add("b"); }, "a  b"},
      {"empty text past takes its blank", P::one_blank,
       [](auto& l) { l.add("abcd").at(4, "").at(5, "x"); }, "abcd  x"},
      {"empty text skipped", P::one_blank,
       [](auto& l) { l.add("abcd").at_if_any(4, "").at(5, "x"); }, "abcdx"},
      {"column 1", P::one_blank, [](auto& l) { l.at(1, "x"); }, "x"},
      {"next line", P::next_line, [](auto& l) { l.add("abcdef").at(3, "x"); }, "abcdef\n  x"},
      {"next line at col", P::next_line, [](auto& l) { l.add("ab").at(3, "x"); }, "abx"},
      {"right fits", P::one_blank, [](auto& l) { l.add("a").right_at(8, "12.50"); }, "a  12.50"},
      {"right exactly", P::one_blank, [](auto& l) { l.add("ab").right_at(7, "12.50"); }, "ab12.50"},
      {"right too long", P::one_blank, [](auto& l) { l.add("abc").right_at(6, "12.50"); },
       "abc 12.50"},
      {"right alone too long", P::one_blank, [](auto& l) { l.right_at(3, "12.50"); }, "12.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new builder for each case, since text and position build up in it.
    LineBuilder l(c.passed);
    c.build(l);
    EXPECT_EQ(l.text(), c.text);
  }
}

TEST(LineBuilder, TrimmedDropsOnlyTrailingBlanks) {
  LineBuilder l;
  // The padding ends at columns 5, 7 and 11, so the text is 11 characters long with three blanks
  // after the "b".
  l.add(" a").at(6, "").at(8, "b").at(12, "");
  EXPECT_EQ(l.text(), " a     b   ");
  EXPECT_EQ(l.trimmed(), " a     b");
  // A line of nothing but blanks trims to an empty text.
  EXPECT_EQ(LineBuilder().at(5, "").trimmed(), "");
  EXPECT_EQ(text_at(4, "Title"), "   Title");
}

}  // namespace
}  // namespace bt
