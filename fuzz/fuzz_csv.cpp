// Fuzz target: the CSV reader and the import checks behind it. The first
// byte picks what reads the text: the plain reader, or the employee or
// deposit import. A text is either refused with the reader's own error or
// read; rows written back with csv_line must read as the same cells, and an
// accepted import holds only distinct record numbers in range and finite
// amounts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "pay/chores/company_files.h"
#include "pay/chores/csv.h"
#include "pay/chores/csv_import.h"
#include "pay/chores/deposits.h"
#include "pay/chores/employees.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void plain(std::string_view text) {
  std::vector<bt::pay::CsvRow> rows;
  try {
    rows = bt::pay::parse_csv(text);
  } catch (const bt::pay::CsvError&) {
    return;
  }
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

void import(std::string_view text, bool employees, std::uint8_t param) {
  bt::pay::ImportPlan plan;
  plan.columns = employees ? &bt::pay::employee_columns() : &bt::pay::deposit_columns();
  plan.number_column = employees ? "employee_number" : "record_number";
  plan.numbers_after = param;
  plan.largest_number = employees ? 32767 : 999999;
  plan.source = "in.csv";
  plan.target = "OUT.DAT";
  bt::pay::ImportTable table;
  try {
    table = bt::pay::read_import(text, plan);
  } catch (const bt::pay::ChoreRefused&) {
    return;
  }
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
      plain(text);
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
