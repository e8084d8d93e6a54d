// The CSV reader: a state machine over the bytes that keeps a value's room
// from row to row, so that a large file is read without a text per cell.
#include "pay/chores/csv.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bt::pay {
namespace {

enum Kind : unsigned char { plain, comma, quote, blank, carriage_return, line_feed };

constexpr std::array<unsigned char, 256> kinds = [] {
  std::array<unsigned char, 256> k{};
  k[','] = comma;
  k['"'] = quote;
  k[' '] = blank;
  k['\t'] = blank;
  k['\r'] = carriage_return;
  k['\n'] = line_feed;
  return k;
}();

Kind kind_of(char c) {
  return static_cast<Kind>(kinds[static_cast<unsigned char>(c)]);
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

constexpr const char* stray_quote =
    "a quote inside a value that does not begin with one, or text after a closing quote";

}  // namespace

void CsvReader::fail(std::size_t line, const char* why) const {
  throw CsvError("line " + std::to_string(line) + ": " + why);
}

void CsvReader::end_field() {
  if (state_ == State::unquoted) field().resize(field().size() - spaces_);
  spaces_ = 0;
  ++used_;
  if (used_ == cells_.size()) cells_.emplace_back();
  cells_[used_].clear();
  state_ = State::field_not_begun;
}

void CsvReader::end_row() {
  views_.assign(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(used_));
  const bool any =
      std::any_of(views_.begin(), views_.end(), [](std::string_view c) { return !c.empty(); });
  if (any) on_row_(CsvRowView{row_start_, views_});
  used_ = 0;
  cells_[0].clear();
  state_ = State::row_not_begun;
  // A carriage return can end a row inside a line; what follows on it starts there.
  row_start_ = line_;
  idle_ = true;
}

void CsvReader::feed(std::string_view piece) {
  if (!bom_done_) {
    // The mark is looked for in the first three bytes, however they come.
    const std::size_t take = std::min(3 - bom_.size(), piece.size());
    bom_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (bom_.size() < 3) return;
    bom_done_ = true;
    if (bom_ != byte_order_mark) scan(bom_);
  }
  scan(piece);
}

// A whole line in the piece without quotes or a carriage return but at its
// end, read without the state machine: its cells are the text between the
// commas, blanks at either end dropped. This is how the rows of almost every
// file come. Answers where reading goes on, or nullptr for a line that is
// not so.
const char* CsvReader::plain_row(const char* p, const char* end) {
  const char* nl =
      static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!nl) return nullptr;
  const char* stop = nl > p && nl[-1] == '\r' ? nl - 1 : nl;
  const auto size = static_cast<std::size_t>(stop - p);
  if (std::memchr(p, '"', size) || std::memchr(p, '\r', size)) return nullptr;
  views_.clear();
  bool any = false;
  for (const char* at = p;;) {
    const char* q = at;
    while (q < stop && *q != ',') ++q;
    const char* b = at;
    const char* e = q;
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    views_.emplace_back(b, static_cast<std::size_t>(e - b));
    any |= e > b;
    if (q == stop) break;
    at = q + 1;
  }
  // A line of blanks alone is no row, as one of empty values is none.
  if (any) on_row_(CsvRowView{row_start_, views_});
  // As the machine ends a row at its line break.
  row_start_ = line_;
  idle_ = true;
  ++line_;
  line_begins_ = true;
  return nl + 1;
}

void CsvReader::scan(std::string_view piece) {
  if (cells_.empty()) cells_.emplace_back();
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end) {
    // A line counts once a byte of it is there: a text that ends with a
    // line break has no line after it.
    if (line_begins_) {
      line_begins_ = false;
      if (idle_) row_start_ = line_;
      line_check_ = idle_;
    }
    if (state_ == State::row_not_begun) {
      if (const char* next = plain_row(p, end)) {
        p = next;
        continue;
      }
    }
    const char c = *p;
    const Kind k = kind_of(c);
    if (line_check_ && k != blank && k != carriage_return && k != line_feed) {
      idle_ = false;
      line_check_ = false;
    }
    switch (state_) {
      case State::row_not_begun:
      case State::field_not_begun:
        if (k == blank) {
        } else if (k == carriage_return || k == line_feed) {
          if (state_ == State::field_not_begun) {
            end_field();
            end_row();
          }
        } else if (k == comma) {
          end_field();
        } else if (k == quote) {
          state_ = State::quoted;
        } else {
          state_ = State::unquoted;
          continue;  // the value's first run is taken below
        }
        break;
      case State::unquoted:
        if (k == plain) {
          const char* run = p;
          while (p < end && kind_of(*p) == plain) ++p;
          field().append(run, p);
          spaces_ = 0;
          continue;
        }
        if (k == blank) {
          field() += c;
          ++spaces_;
        } else if (k == comma) {
          end_field();
        } else if (k == quote) {
          fail(line_, stray_quote);
        } else {
          end_field();
          end_row();
        }
        break;
      case State::quoted:
        if (k == quote) {
          state_ = State::quote_in_quoted;
        } else if (k == line_feed) {
          field() += c;
        } else if (line_check_) {
          field() += c;
        } else {
          const char* run = p;
          while (p < end && *p != '"' && *p != '\n') ++p;
          field().append(run, p);
          continue;
        }
        break;
      case State::quote_in_quoted:
        if (k == blank) {
          ++spaces_;
        } else if (k == comma) {
          end_field();
        } else if (k == carriage_return || k == line_feed) {
          end_field();
          end_row();
        } else if (k == quote && spaces_ == 0) {
          field() += '"';  // two quotes in a row: one quote of the value
          state_ = State::quoted;
        } else {
          fail(line_, stray_quote);
        }
        break;
    }
    ++p;
    if (k == line_feed) {
      ++line_;
      line_begins_ = true;
    }
  }
}

void CsvReader::finish() {
  if (!bom_done_) {
    // A text of fewer than three bytes.
    bom_done_ = true;
    scan(bom_);
  }
  if (cells_.empty()) cells_.emplace_back();
  switch (state_) {
    case State::row_not_begun:
      return;
    case State::quoted:
      fail(row_start_, "a quoted value is not closed");
    case State::field_not_begun:
    case State::unquoted:
    case State::quote_in_quoted:
      end_field();
      end_row();
      return;
  }
}

// Every quote outside a value opens one and the next closes it (two in a
// row inside are one of the value, closing and opening again), so the count
// of quotes so far says whether a line break lies in a value.
std::size_t RowCuts::last(std::string_view text) {
  const char* const base = text.data();
  const char* p = base + scanned_;
  const char* const end = base + text.size();
  while (p < end) {
    const auto* q =
        static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
    if (!quoted_) {
      const char* stop = q ? q : end;
      if (const auto* nl =
              static_cast<const char*>(::memrchr(p, '\n', static_cast<std::size_t>(stop - p))))
        last_ = static_cast<std::size_t>(nl + 1 - base);
    }
    if (!q) break;
    quoted_ = !quoted_;
    p = q + 1;
  }
  scanned_ = text.size();
  return last_;
}

void RowCuts::cut(std::size_t n) {
  scanned_ -= n;
  last_ = last_ > n ? last_ - n : 0;
}

std::size_t RowCuts::first(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    else if (text[i] == '\n' && !quoted)
      return i + 1;
  }
  return 0;
}

std::vector<CsvRow> parse_csv(std::string_view text) {
  std::vector<CsvRow> rows;
  CsvReader reader([&](const CsvRowView& row) {
    rows.push_back(CsvRow{row.line, std::vector<std::string>(row.cells.begin(), row.cells.end())});
  });
  reader.feed(text);
  reader.finish();
  return rows;
}

namespace {

bool needs_quotes(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t')
    return true;
  // One pass: an export writes tens of millions of short values.
  for (char c : value)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

std::string csv_field(std::string_view value) {
  if (!needs_quotes(value)) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csv_line(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    if (needs_quotes(values[i]))
      out += csv_field(values[i]);
    else
      out += values[i];
  }
  out += '\n';
  return out;
}

std::string shown_in_message(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 0x20 && c != 0x7f) || c == '\n' || c == '\t') {
      out += ch;
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace bt::pay
