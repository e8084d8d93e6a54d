// Comma-separated values as spreadsheets write them: a header row, quoted
// fields with embedded commas, quotes and line breaks. Every row remembers
// the line it starts on, so that a message can send the user straight to it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bt::pay {

struct CsvRow {
  std::size_t line = 0;  // 1-based line of the file the row starts on
  std::vector<std::string> cells;
};

// A text that is no CSV at all; the message names the line.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every row of text, the header first. Blank lines are skipped; a leading
// UTF-8 byte order mark (as some spreadsheets write) is dropped. Blanks
// around an unquoted value are dropped, inside quotes they are kept.
std::vector<CsvRow> parse_csv(std::string_view text);

// One value as a CSV field: quoted when it holds a comma, a quote, a line
// break or blanks at either end.
std::string csv_field(std::string_view value);
// The fields joined by commas, ended by a line feed.
std::string csv_line(const std::vector<std::string>& values);

}  // namespace bt::pay
