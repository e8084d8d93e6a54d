// Fixed-position form pages: the W-2, W-3, 940, 941 pages and the state
// return are grids where each figure has its row and column on the paper.
// A page is filled by placing texts and numbers, then shown on the screen,
// printed through the report channel, or printed as one page of its own
// (a form feed after it, so the PDF device makes one page of it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "btrt/ui.h"
#include "shared/format_pattern.h"
#include "shared/report_channel.h"

namespace bt {

// The alignment of a laser sheet: blank lines before the form and the
// column its left edge is printed at. The whole grid moves by them.
struct FormOffsets {
  int lines_down = 0;
  int left_column = 1;
};

class FormPage {
 public:
  // A page of rows lines of columns characters (after the shift, what
  // passes the right edge is cut: a form never wraps onto the next line).
  explicit FormPage(int rows, int columns = 80);

  // Rows and columns count from 1. A text placed over another replaces the
  // characters it covers; rows or columns outside the page are dropped.
  FormPage& text(int row, int col, std::string_view text);
  // A number through a format pattern ("#########.##").
  FormPage& number(int row, int col, const FormatPattern& pattern, double value);
  // Another form's grid placed with its row 1 at row (two forms a sheet).
  FormPage& place(const FormPage& form, int row);

  void shift(FormOffsets offsets) { offsets_ = offsets; }
  const FormOffsets& offsets() const { return offsets_; }
  int rows() const { return static_cast<int>(grid_.size()); }
  int columns() const { return columns_; }

  // The printed lines first..last of the shifted page (last 0: the last
  // row), trailing blanks dropped.
  std::vector<std::string> lines(int first = 1, int last = 0) const;

  // Writes lines first..last to the channel.
  void print(ReportChannel& channel, int first = 1, int last = 0) const;
  // The page as a page of its own: its lines down to the last that holds
  // anything, and the form feed right after that one.
  void print_page(ReportChannel& channel, bool form_feed_line_end = true) const;
  // Shows the shifted page from screen row top_row down to row 24.
  void show(btrt::Ui& ui, int top_row, int colour) const;

 private:
  std::string shifted_row(int row) const;  // row of the shifted page

  std::vector<std::string> grid_;  // unshifted, each columns_ wide
  int columns_;
  FormOffsets offsets_;
};

// Forms printed several to a sheet: a form feed after each full sheet and
// after the last sheet, so each sheet is a page of its own.
class FormSheets {
 public:
  FormSheets(ReportChannel& channel, int forms_per_sheet, bool form_feed_line_end = true)
      : channel_(channel),
        per_sheet_(forms_per_sheet < 1 ? 1 : forms_per_sheet),
        line_end_(form_feed_line_end) {}

  // Prints the form's lines first..last (0: to its last row).
  void add(const FormPage& form, int first = 1, int last = 0);
  // The form feed of a sheet that is not full yet.
  void finish();
  int forms_on_sheet() const { return on_sheet_; }

 private:
  ReportChannel& channel_;
  int per_sheet_;
  bool line_end_;
  int on_sheet_ = 0;
};

}  // namespace bt
