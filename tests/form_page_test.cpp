// The form page grid: figures at their rows and columns, the laser offsets
// moving the whole grid, the paper's right edge, two forms to a sheet with
// their form feeds, and a page that is one page on the PDF device.
#include "shared/form_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "btrt/printer.h"
#include "page_kit.h"

namespace bt {
namespace {

using Lines = std::vector<std::string>;

const FormatPattern amount(" #########.##");

FormPage sample() {
  FormPage p(6, 36);
  p.text(1, 1, "1");
  p.text(2, 5, "Brisk Tool & Die");
  p.number(2, 22, amount, 1234.5);
  p.text(4, 10, "X");
  return p;
}

TEST(FormPage, FiguresAtTheirRowsAndColumnsAndShiftedByTheLaserOffsets) {
  struct Case {
    FormOffsets offsets;
    Lines lines;
  };
  const std::string a = "       1234.50";  // one blank after the name, then the field
  for (const auto& c : std::vector<Case>{
           {{0, 1}, {"1", "    Brisk Tool & Die" + a, "", "         X", "", ""}},
           // Lines Down 2, Left Column 3: two rows lower, two columns right.
           {{2, 3}, {"", "", "  1", "      Brisk Tool & Die" + a, "", "           X", "", ""}},
           // Far right: what passes the 36th column is cut, not wrapped.
           {{0, 7},
            {"      1", "          Brisk Tool & Die" + a.substr(0, 10), "", "               X", "",
             ""}}}) {
    SCOPED_TRACE(std::to_string(c.offsets.lines_down) + "/" +
                 std::to_string(c.offsets.left_column));
    FormPage p = sample();
    p.shift(c.offsets);
    EXPECT_EQ(p.lines(), c.lines);
  }
}

TEST(FormPage, PlacementRules) {
  FormPage p(3, 10);
  p.text(1, 1, "abcdef").text(1, 3, "XY");  // over another text: replaces what it covers
  p.text(2, 8, "123456");                   // past the right edge: cut
  p.text(3, -1, "zzab");                    // left of the edge: cut
  p.text(0, 1, "no").text(4, 1, "no").text(1, 11, "no");  // off the page: dropped
  EXPECT_EQ(p.lines(), (Lines{"abXYef", "       123", "ab"}));
  // A range of lines, as the second form of a sheet that stops at its line 2.
  EXPECT_EQ(p.lines(2, 2), (Lines{"       123"}));
}

TEST(FormPage, TwoFormsToASheetEachSheetWithItsFormFeed) {
  test::ProgramHarness<> h;
  h.channel.to_printer();
  FormSheets sheets(h.channel, 2);
  for (const char* name : {"first", "second", "third"}) {
    FormPage form(3, 20);
    form.text(2, 3, name);
    sheets.add(form, 1, 2);  // two lines of each
  }
  sheets.finish();
  sheets.finish();  // nothing more to end
  h.channel.close();
  EXPECT_EQ(h.job(), "\n  first\n\n  second\n\f\n\n  third\n\f\n");
}

TEST(FormPage, APrintedPageIsOnePageOnThePdfDevice) {
  // Two forms on a full sheet of 66 lines, the last line used too; and a
  // form whose lower rows are empty.
  FormPage upper(33, 80), sheet(66, 80), short_form(66, 80);
  upper.text(4, 4, "Brisk Tool & Die").text(33, 4, "last line");
  sheet.place(upper, 1).place(upper, 34);
  short_form.text(2, 1, "top");
  struct Case {
    const FormPage& page;
    std::size_t line_ends;
    const char* ending;
  };
  for (const auto& c : {Case{sheet, 65, "   last line\f\n"}, Case{short_form, 1, "\ntop\f\n"}}) {
    test::ProgramHarness<> h;
    h.channel.to_printer();
    c.page.print_page(h.channel);
    h.channel.close();
    EXPECT_EQ(test::count_of(h.job(), "\n"), c.line_ends + 1);
    EXPECT_TRUE(h.job().ends_with(c.ending));
    const auto pdf = btrt::render_pdf(h.job(), {});
    const std::string bytes(pdf.begin(), pdf.end());
    const std::regex page("/Type */Page[^s]");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                            std::sregex_iterator()),
              1);
  }
  EXPECT_EQ(test::count_of(sheet.lines()[3] + sheet.lines()[36], "Brisk Tool & Die"), 2u);
}

TEST(FormPage, ShownOnTheScreenFromItsTopRow) {
  test::ProgramHarness<> h;
  FormPage p = sample();
  p.shift({1, 2});
  p.show(h.ui, 3, h.block.colours.report_colour);
  const std::string s = h.shown();
  EXPECT_EQ(btrt::test::line(s, 4), " 1");
  EXPECT_EQ(btrt::test::line(s, 5).substr(0, 22), "     Brisk Tool & Die ");
  EXPECT_EQ(btrt::test::line(s, 7), "          X");
}

}  // namespace
}  // namespace bt
