// CSV as spreadsheets write it: the line each row starts on (through quoted
// line breaks, CRLF and blank lines), a byte order mark, and quoting on the
// way out.
#include <gtest/gtest.h>

#include <algorithm>

#include "pay/chores/csv.h"

namespace bt::pay {
namespace {

TEST(ChoresCsv, RowsKnowTheLineTheyStartOn) {
  auto rows = parse_csv(
      "\xEF\xBB\xBF"
      "a,b\r\n"
      "\r\n"
      "\"x, y\",\"two\nlines\"\r\n"
      "  blank around  ,\"  kept  \"\n"
      ",,\n"
      "\"say \"\"hi\"\"\",last");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].line, 1u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rows[1].line, 3u);
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"x, y", "two\nlines"}));
  EXPECT_EQ(rows[2].line, 5u);
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"blank around", "  kept  "}));
  // The row of empty values is skipped like a blank line.
  EXPECT_EQ(rows[3].line, 7u);
  EXPECT_EQ(rows[3].cells, (std::vector<std::string>{"say \"hi\"", "last"}));
}

// A row can be cut anywhere between the pieces a file is read in: inside a
// quoted value, between a carriage return and its line feed, inside the
// byte order mark. Every cut gives the rows of the whole text, and the
// lines that take the quick way (no quotes) read as the others do.
TEST(ChoresCsv, PiecesCutAnywhereGiveTheSameRows) {
  const std::string text =
      "\xEF\xBB\xBF"
      "a, b ,\tc\t\r\n"
      "   \t\n"
      ",,\n"
      "\"q,1\",\"two\r\nlines\"  ,x\n"
      "p\rq,r\n"
      "\"say \"\"hi\"\"\", last\n"
      " lone ";
  const std::vector<CsvRow> whole = parse_csv(text);
  ASSERT_EQ(whole.size(), 6u);
  EXPECT_EQ(whole[0].cells, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(whole[1].line, 4u);
  EXPECT_EQ(whole[1].cells, (std::vector<std::string>{"q,1", "two\r\nlines", "x"}));
  // A carriage return alone ends a row inside its line.
  EXPECT_EQ(whole[2].line, 6u);
  EXPECT_EQ(whole[2].cells, (std::vector<std::string>{"p"}));
  EXPECT_EQ(whole[3].line, 6u);
  EXPECT_EQ(whole[3].cells, (std::vector<std::string>{"q", "r"}));
  EXPECT_EQ(whole[5].line, 8u);
  EXPECT_EQ(whole[5].cells, (std::vector<std::string>{"lone"}));
  for (std::size_t size = 1; size < text.size(); ++size) {
    std::vector<CsvRow> rows;
    CsvReader reader([&](const CsvRowView& row) {
      rows.push_back({row.line, std::vector<std::string>(row.cells.begin(), row.cells.end())});
    });
    for (std::size_t at = 0; at < text.size(); at += size)
      reader.feed(std::string_view(text).substr(at, size));
    reader.finish();
    ASSERT_EQ(rows.size(), whole.size()) << size;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].line, whole[i].line) << size << " " << i;
      EXPECT_EQ(rows[i].cells, whole[i].cells) << size << " " << i;
    }
  }
}

TEST(ChoresCsv, BrokenQuotesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"a,b\n1,2\n\"open,3\n4,5\n", "line 3: a quoted value is not closed"},
      {"a,b\n1,x\"y\n", "line 2: a quote inside a value that does not begin with one"},
      {"a,b\n\"1\"x,2\n", "line 2: a quote inside a value"},
      {"a,b\n\"1\" \"x,2\n", "line 2: a quote inside a value"},
      {"a,b\r\n1,2\r\n\"x\ny,\"\"\n", "line 3: a quoted value is not closed"},
      // The row after a lone carriage return starts on its line; the text
      // ends with the line break inside the quotes, and no line follows it.
      {"a,b\r\"x\n", "line 1: a quoted value is not closed"},
  };
  for (const auto& c : cases) {
    try {
      parse_csv(c.text);
      ADD_FAILURE() << c.text;
    } catch (const CsvError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message)
          << c.text;
    }
  }
}

// The rows of a text and its error, read by one reader or, cut after a
// line break that RowCuts finds, each part by a reader of its own that
// starts on the part's first line.
std::string read_in_parts(std::string_view text, std::size_t cut = std::string_view::npos) {
  std::string got;
  const auto add = [&](const CsvRowView& r) {
    got += std::to_string(r.line) + ":";
    for (const auto& c : r.cells) got += "[" + std::string(c) + "]";
    got += "\n";
  };
  try {
    CsvReader first(add);
    first.feed(text.substr(0, cut));
    if (cut >= text.size()) {
      first.finish();
      return got;
    }
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.begin() + cut, '\n'));
    CsvReader second(add, lines + 1);
    second.feed(text.substr(cut));
    second.finish();
  } catch (const CsvError& e) {
    got += e.what();
  }
  return got;
}

// Each run of rows an import hands to a helper is cut so: after a line
// break outside quotes, however the quotes before it lie, and read from
// there it gives the rows, lines and errors of the whole text. Read a
// piece at a time, the cuts found are those of the whole.
TEST(ChoresCsv, TextCutAfterALineBreakOutsideQuotesReadsAsTheWhole) {
  const std::string texts[] = {
      "\xEF\xBB\xBF"
      "a,b\r\n\"x\ny\",\"\"\"q\"\"\n\"\r\n\n  \n,,\np\rq,r\n\"\xEF\xBB\xBF\",last\nend",
      "head\n\"a\"\"\n\",b\n\"\"\"\"\n\"\",c\n",
      "head\n1,2\n3,x\"y\n4,5\n\"6\n",  // a stray quote
      "head\n1,2\n\"open,3\n4,5\n",     // never closed
      "head\n0\n\"1\" \"x,2\n3\n",
  };
  for (const std::string& text : texts) {
    const std::string whole = read_in_parts(text);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0;;) {
      const std::size_t n = RowCuts::first(std::string_view(text).substr(at));
      if (n == 0) break;
      cuts.push_back(at += n);
    }
    ASSERT_FALSE(cuts.empty()) << text;
    // Past a quote out of place a cut may lie inside a value, but the part
    // before it then holds the error.
    for (std::size_t cut : cuts) EXPECT_EQ(read_in_parts(text, cut), whole) << text << " " << cut;
    // The last cut of every prefix, found as the text grows a byte at a time.
    RowCuts grown;
    for (std::size_t n = 1; n <= text.size(); ++n) {
      std::size_t expected = 0;
      for (std::size_t c : cuts)
        if (c <= n) expected = c;
      EXPECT_EQ(grown.last(std::string_view(text).substr(0, n)), expected) << text << " " << n;
    }
  }
  // Only line breaks outside quotes count.
  EXPECT_EQ(RowCuts::first("\"a\nb\",c\nd\n"), 8u);
  EXPECT_EQ(RowCuts::first("\"a\"\"\nb\"\nc"), 8u);
  EXPECT_EQ(RowCuts::first("\"a\nb"), 0u);
}

TEST(ChoresCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(csv_line({"plain", "a,b", "say \"hi\"", " lead", "two\nlines", ""}),
            "plain,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"two\nlines\",\n");
  // What goes out reads back as it was.
  std::vector<std::string> values = {"x", "a,b", "q\"q", " lead", "trail ", "l1\r\nl2"};
  auto rows = parse_csv(csv_line(values));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells, values);
}

}  // namespace
}  // namespace bt::pay
