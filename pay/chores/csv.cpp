// CSV through libcsv. The text is fed to the parser a line at a time, which
// is how each row learns the line it starts on: a row begins on the first
// line that is fed while no row is open.
#include "pay/chores/csv.h"

#include <csv.h>

#include <algorithm>

namespace bt::pay {
namespace {

struct Reader {
  std::vector<CsvRow> rows;
  CsvRow current;
  std::size_t line = 0;       // line being fed
  std::size_t row_start = 0;  // line the open row started on
  bool idle = true;           // no row is open
};

void on_field(void* s, std::size_t len, void* data) {
  auto* r = static_cast<Reader*>(data);
  r->current.cells.emplace_back(static_cast<const char*>(s), len);
}

void on_row_end(int, void* data) {
  auto* r = static_cast<Reader*>(data);
  r->current.line = r->row_start;
  bool any = std::any_of(r->current.cells.begin(), r->current.cells.end(),
                         [](const std::string& c) { return !c.empty(); });
  if (any) r->rows.push_back(std::move(r->current));
  r->current = CsvRow{};
  // A carriage return can end a row inside a line; what follows on it starts there.
  r->row_start = r->line;
  r->idle = true;
}

bool blank_line(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

[[noreturn]] void fail(std::size_t line, const std::string& why) {
  throw CsvError("line " + std::to_string(line) + ": " + why);
}

}  // namespace

std::vector<CsvRow> parse_csv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  csv_parser p{};
  if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) throw CsvError("out of memory");
  struct Free {
    csv_parser* p;
    ~Free() { csv_free(p); }
  } release{&p};

  Reader r;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view piece = text.substr(at, end - at);
    ++r.line;
    if (r.idle) {
      r.row_start = r.line;
      if (!blank_line(piece)) r.idle = false;
    }
    if (csv_parse(&p, piece.data(), piece.size(), on_field, on_row_end, &r) != piece.size()) {
      if (csv_error(&p) == CSV_EPARSE)
        fail(r.line,
             "a quote inside a value that does not begin with one, or text after a closing quote");
      fail(r.line, csv_strerror(csv_error(&p)));
    }
    at = end;
  }
  if (csv_fini(&p, on_field, on_row_end, &r) != 0) {
    if (csv_error(&p) == CSV_EPARSE) fail(r.row_start, "a quoted value is not closed");
    fail(r.row_start, csv_strerror(csv_error(&p)));
  }
  return std::move(r.rows);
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

}  // namespace bt::pay
