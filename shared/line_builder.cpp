// The line builder's column rules.
#include "shared/line_builder.h"

namespace bt {

// Columns count from 1 while column_ counts the characters already held, so text at col needs col
// - 1 of them before it: with 5 held, column 10 gets 4 blanks.
void LineBuilder::to_column(int col) {
  const int before = col - 1;
  if (column_ > before) {
    if (passed_ == Passed::one_blank) {
      add(" ");
      return;
    }
    // Resets column_ to 0, so the padding below then runs on the new line.
    end_line();
  }
  if (column_ < before) {
    text_.append(static_cast<std::size_t>(before - column_), ' ');
    column_ = before;
  }
}

LineBuilder& LineBuilder::at(int col, std::string_view text) {
  to_column(col < 1 ? 1 : col);
  return add(text);
}

LineBuilder& LineBuilder::right_at(int col, std::string_view text) {
  // For "abc" ending at column 10 the start is 8, which fits while at most 7 characters are held.
  const int start = col - static_cast<int>(text.size()) + 1;
  if (start <= column_) {
    // Too long to end there: it keeps all its characters.
    if (column_ > 0) add(" ");
    return add(text);
  }
  return at(start, text);
}

LineBuilder& LineBuilder::add(std::string_view text) {
  text_ += text;
  column_ += static_cast<int>(text.size());
  return *this;
}

LineBuilder& LineBuilder::end_line() {
  text_ += '\n';
  column_ = 0;
  return *this;
}

std::string LineBuilder::trimmed() const {
  const auto end = text_.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text_.substr(0, end + 1);
}

std::string text_at(int col, std::string_view text) {
  return LineBuilder().at(col, text).text();
}

}  // namespace bt
