// One printed or shown line built by columns: a text starting at a column,
// a text ending at a column, or a text after what the line holds. Columns
// count from 1, as on the printer and the 80-column screen.
#pragma once

#include <string>
#include <string_view>

namespace bt {

class LineBuilder {
 public:
  // What a column that the line has already passed means. The report lines
  // keep an entry on its own line with one blank before it; the paper forms
  // go on at that column of the next line, as the printer's tab does.
  enum class Passed { one_blank, next_line };

  explicit LineBuilder(Passed passed = Passed::one_blank) : passed_(passed) {}

  // Blanks up to column col, then text.
  LineBuilder& at(int col, std::string_view text);
  // The same, but an empty text leaves the line as it is.
  LineBuilder& at_if_any(int col, std::string_view text) {
    return text.empty() ? *this : at(col, text);
  }
  // Text whose last character is at column col; a text too long for that
  // starts after what the line holds, with one blank first.
  LineBuilder& right_at(int col, std::string_view text);
  // Text right after what the line holds.
  LineBuilder& add(std::string_view text);
  // Ends the current line; the next text starts a new one.
  LineBuilder& end_line();

  // Characters on the current line.
  int column() const { return column_; }
  // All of it, as built (lines ended by '\n').
  const std::string& text() const { return text_; }
  // The line with its trailing blanks dropped.
  std::string trimmed() const;

 private:
  void to_column(int col);

  Passed passed_;
  std::string text_;
  int column_ = 0;
};

// A line holding only text at column col.
std::string text_at(int col, std::string_view text);

}  // namespace bt
