// Fuzz target: the CSV reader and the import checks behind it. The first
// byte picks what reads the text: the plain reader, or the employee or
// deposit import. A text is either refused with the reader's own error or
// read; the reader gives the rows, lines and errors libcsv gives, however
// the text is cut into pieces; rows written back with csv_line must read as
// the same cells, and an accepted import holds only distinct record numbers
// in range and finite amounts.
#include <csv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_util.h"
#include "pay/chores/company_files.h"
#include "pay/chores/csv.h"
#include "pay/chores/csv_import.h"
#include "pay/chores/deposits.h"
#include "pay/chores/employees.h"
#include "shared/employee_record.h"

namespace {

using bt::fuzz::require;

// The rows as libcsv reads them, fed a line at a time: a row begins on the
// first line fed while no row is open. Answers the error's message, if any.
struct Reference {
  std::vector<bt::pay::CsvRow> rows;
  bt::pay::CsvRow current;
  std::size_t line = 0, row_start = 0;
  bool idle = true;
};

std::string reference_parse(std::string_view text, std::vector<bt::pay::CsvRow>& rows) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  csv_parser p{};
  require(csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) == 0);
  Reference r;
  auto on_field = [](void* s, std::size_t len, void* data) {
    static_cast<Reference*>(data)->current.cells.emplace_back(static_cast<const char*>(s), len);
  };
  auto on_row = [](int, void* data) {
    auto* r = static_cast<Reference*>(data);
    r->current.line = r->row_start;
    if (std::any_of(r->current.cells.begin(), r->current.cells.end(),
                    [](const std::string& c) { return !c.empty(); }))
      r->rows.push_back(std::move(r->current));
    r->current = bt::pay::CsvRow{};
    r->row_start = r->line;
    r->idle = true;
  };
  std::string error;
  std::size_t at = 0;
  while (at < text.size() && error.empty()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view piece = text.substr(at, end - at);
    ++r.line;
    if (r.idle) {
      r.row_start = r.line;
      if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) r.idle = false;
    }
    if (csv_parse(&p, piece.data(), piece.size(), on_field, on_row, &r) != piece.size())
      error = "line " + std::to_string(r.line) + ": a quote inside a value";
    at = end;
  }
  if (error.empty() && csv_fini(&p, on_field, on_row, &r) != 0)
    error = "line " + std::to_string(r.row_start) + ": a quoted value is not closed";
  csv_free(&p);
  rows = std::move(r.rows);
  return error;
}

void plain(std::string_view text, std::size_t piece) {
  std::vector<bt::pay::CsvRow> expected;
  const std::string error = reference_parse(text, expected);
  std::vector<bt::pay::CsvRow> rows;
  try {
    bt::pay::CsvReader reader([&](const bt::pay::CsvRowView& row) {
      rows.push_back({row.line, std::vector<std::string>(row.cells.begin(), row.cells.end())});
    });
    for (std::size_t at = 0; at < text.size(); at += piece) reader.feed(text.substr(at, piece));
    reader.finish();
  } catch (const bt::pay::CsvError& e) {
    require(!error.empty() && std::string_view(e.what()).starts_with(error));
    return;
  }
  require(error.empty() && rows.size() == expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    require(rows[i].line == expected[i].line && rows[i].cells == expected[i].cells);
  std::size_t last_line = 1;
  std::string again;
  for (const auto& r : rows) {
    require(r.line >= last_line);
    last_line = r.line;
    again += bt::pay::csv_line(r.cells);
  }
  // A first value that starts with a byte order mark would lose it.
  if (std::string_view(again).starts_with("\xEF\xBB\xBF")) return;
  const auto back = bt::pay::parse_csv(again);
  require(back.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) require(back[i].cells == rows[i].cells);
}

// The rows read with their cells put into records of their own, on helper
// threads, are the rows read with their values, in the same order, and a
// refusal says the same.
void same_in_records(std::string_view text, const bt::pay::ImportPlan& plan,
                     const bt::pay::ImportTable& table, const std::string& refused) {
  using E = bt::EmployeeRecord;
  const E fresh = E::blank();
  bt::pay::RowRecords records;
  records.fresh = fresh.bytes;
  records.numbered = [](std::int64_t n, std::span<std::uint8_t> r) {
    r[0] = static_cast<std::uint8_t>(n);
  };
  std::vector<bt::pay::ImportRow> rows;
  std::vector<E> made;
  std::string said;
  try {
    bt::pay::read_import_rows(
        bt::pay::text_source(text), plan,
        [&](const bt::pay::ImportRow& row) {
          rows.push_back(row);
          std::copy(row.record.begin(), row.record.end(), made.emplace_back().bytes.begin());
        },
        nullptr, &records, 2);
  } catch (const bt::pay::ChoreRefused& e) {
    said = e.what();
  }
  require(said == refused);
  if (!refused.empty()) return;
  require(rows.size() == table.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& want = table.rows[i];
    require(rows[i].line == want.line && rows[i].numbered == want.numbered);
    if (want.numbered) require(rows[i].number == want.number);
    require(rows[i].values.empty());
    E r = fresh;
    for (const auto& [column, value] : want.values) bt::pay::set_field(r, column->field, value);
    if (want.numbered) r.bytes[0] = static_cast<std::uint8_t>(want.number);
    require(r.bytes == made[i].bytes);
  }
}

void import(std::string_view text, bool employees, std::uint8_t param) {
  bt::pay::ImportPlan plan;
  plan.columns = employees ? &bt::pay::employee_columns() : &bt::pay::deposit_columns();
  plan.number_column = employees ? "employee_number" : "record_number";
  plan.numbers_after = param;
  plan.largest_number = employees ? 32767 : 999999;
  plan.source = "in.csv";
  plan.target = "OUT.DAT";
  bt::pay::ImportTable table;
  std::string refused;
  try {
    table = bt::pay::read_import(text, plan);
  } catch (const bt::pay::ChoreRefused& e) {
    refused = e.what();
  }
  if (employees) same_in_records(text, plan, table, refused);
  if (!refused.empty()) return;
  std::set<std::int64_t> numbers;
  for (const auto& row : table.rows) {
    require(row.number >= 1 && row.number <= plan.largest_number);
    require(numbers.insert(row.number).second);
    require(row.values.size() < table.header.size() + 1);
    for (const auto& [column, value] : row.values)
      if (const float* f = std::get_if<float>(&value)) require(std::isfinite(*f));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (pick % 3) {
    case 0:
      plain(text, pick / 3 == 0 ? text.size() + 1 : pick / 3);
      break;
    case 1:
      import(text, true, static_cast<std::uint8_t>(pick / 3));
      break;
    case 2:
      import(text, false, static_cast<std::uint8_t>(pick / 3));
      break;
  }
  return 0;
}
