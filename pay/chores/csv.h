// Comma-separated values as spreadsheets write them: a header row, quoted
// fields with embedded commas, quotes and line breaks. Every row remembers
// the line it starts on, so that a message can send the user straight to it.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bt::pay {

struct CsvRow {
  std::size_t line = 0;  // 1-based line of the file the row starts on
  std::vector<std::string> cells;
};

// A row as the reader hands it on: the cells point into the reader's own
// text and last until the next row.
struct CsvRowView {
  std::size_t line = 0;
  std::span<const std::string_view> cells;
};

// A text that is no CSV at all; the message names the line.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads CSV text given a piece at a time, in pieces cut anywhere, and hands
// on each row as soon as it is complete. Blank lines are skipped; a leading
// UTF-8 byte order mark (as some spreadsheets write) is dropped. Blanks
// around an unquoted value are dropped, inside quotes they are kept. A
// quote inside an unquoted value, text after a closing quote and a quoted
// value still open at the end throw CsvError.
class CsvReader {
 public:
  using OnRow = std::function<void(const CsvRowView&)>;
  explicit CsvReader(OnRow on_row) : on_row_(std::move(on_row)) {}
  // A reader of a text's later part that begins where a row may begin (at
  // the start of a line, outside quotes): its first line is first_line, and
  // no byte order mark is looked for.
  CsvReader(OnRow on_row, std::size_t first_line)
      : on_row_(std::move(on_row)), line_(first_line), row_start_(first_line), bom_done_(true) {}

  void feed(std::string_view piece);
  // The end of the text: ends the last row.
  void finish();

 private:
  enum class State { row_not_begun, field_not_begun, unquoted, quoted, quote_in_quoted };
  void scan(std::string_view piece);
  const char* plain_row(const char* p, const char* end);
  void end_field();
  void end_row();
  std::string& field() { return cells_[used_]; }
  [[noreturn]] void fail(std::size_t line, const char* why) const;

  OnRow on_row_;
  std::vector<std::string> cells_;  // cells_[0, used_) hold the open row, the rest keep their room
  std::size_t used_ = 0;
  std::vector<std::string_view> views_;  // the cells of the row handed on
  State state_ = State::row_not_begun;
  std::size_t spaces_ = 0;  // blanks at the end of the open value, not yet its own
  std::size_t line_ = 1;    // line being read
  std::size_t row_start_ = 1;
  bool idle_ = true;         // no row is open
  bool line_check_ = true;   // the line began while idle: its first non-blank starts a row there
  bool line_begins_ = true;  // the next byte is the first of line_
  std::string bom_;          // the first bytes, until they are known not to be a byte order mark
  bool bom_done_ = false;
};

// Where a CSV text can be cut so that each part holds whole rows: just after
// a line break outside quotes. A CsvReader made for the next line reads the
// text after such a cut as one reading the whole text would, up to the
// first quote out of place, which each part then finds where it is.
class RowCuts {
 public:
  // The end of the last such line break in text, 0 for none. text is that
  // of the call before with more at its end, or with its first n bytes cut
  // off by cut(n) since; only the new bytes are looked at.
  std::size_t last(std::string_view text);
  // text loses its first n bytes, n the answer of last().
  void cut(std::size_t n);
  // The end of the first such line break in text, 0 for none.
  static std::size_t first(std::string_view text);

 private:
  std::size_t scanned_ = 0;  // bytes of the text looked at
  std::size_t last_ = 0;     // the answer so far
  bool quoted_ = false;      // the scanned bytes end inside quotes
};

// Every row of text, the header first, as CsvReader reads it.
std::vector<CsvRow> parse_csv(std::string_view text);

// One value as a CSV field: quoted when it holds a comma, a quote, a line
// break or blanks at either end.
std::string csv_field(std::string_view value);
// The fields joined by commas, ended by a line feed.
std::string csv_line(const std::vector<std::string>& values);

// A file's text as a message shows it: its control bytes but the line
// feed and the tab as \xNN, so that a NUL does not end the message where
// it stands and an escape or a carriage return is not taken by the
// terminal.
std::string shown_in_message(std::string_view text);

}  // namespace bt::pay
