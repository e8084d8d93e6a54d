// Fuzz target: the hours file of pay run. The first byte says how many of a
// small fixed employee file's records there are (some live, one deleted,
// one empty); the rest is the file's text. A file is either refused whole
// with a message that names it and says nothing was written, or read into
// rows of live employees with finite pay items in range; the rows, written
// back as an hours file, read as the same items.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "pay/chores/company_files.h"
#include "pay/chores/csv.h"
#include "pay/chores/pay_run_day.h"
#include "shared/employee_record.h"

namespace {

using bt::fuzz::require;

using E = bt::EmployeeRecord;

const std::vector<E>& all_employees() {
  static const std::vector<E> list = [] {
    std::vector<E> out;
    for (const char* name : {"ABEL", "BAKER", "DELETED", "", "EVANS", "FOX"}) {
      E e = E::blank();
      e.set(E::last_name, name);
      out.push_back(e);
    }
    return out;
  }();
  return list;
}

const bt::pay::Column& column_of(bt::SingleField f) {
  for (const auto& c : bt::pay::hours_columns())
    if (std::get<bt::SingleField>(c.field).offset == f.offset) return c;
  std::abort();
}

std::string number_text(float v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  require(ec == std::errc());
  return std::string(text, end);
}

// The rows as an hours file: the columns in the order the first row gives
// its items (every row has the same), one line an employee.
std::string written_back(const std::map<int, bt::pay::HoursRow>& rows) {
  std::vector<std::string> header{"employee_number"};
  if (!rows.empty())
    for (const auto& [field, value] : rows.begin()->second.items)
      header.push_back(column_of(field).name);
  std::string text = bt::pay::csv_line(header);
  for (const auto& [employee, row] : rows) {
    std::vector<std::string> cells{std::to_string(employee)};
    for (const auto& [field, value] : row.items) cells.push_back(number_text(value));
    text += bt::pay::csv_line(cells);
  }
  return text;
}

constexpr std::string_view source = "hours.csv";
constexpr std::string_view refused_whole =
    "Nothing was written: the hours file is refused as a whole.";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& every = all_employees();
  const std::vector<E> employees(every.begin(),
                                 every.begin() + static_cast<std::ptrdiff_t>(data[0] % 7));
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::map<int, bt::pay::HoursRow> rows;
  try {
    rows = bt::pay::read_hours(text, std::string(source), employees);
  } catch (const bt::pay::ChoreRefused& e) {
    const std::string_view why = e.what();
    require(why.starts_with(source) && why.ends_with(refused_whole));
    return 0;
  }

  const bt::pay::HoursRow* first = rows.empty() ? nullptr : &rows.begin()->second;
  for (const auto& [employee, row] : rows) {
    require(employee >= 1 && employee <= static_cast<int>(employees.size()));
    const E& e = employees[static_cast<std::size_t>(employee - 1)];
    require(!e.is_empty() && !e.is_deleted());
    require(row.line >= 1);
    require(row.items.size() == first->items.size());
    std::set<std::size_t> fields;
    for (std::size_t i = 0; i < row.items.size(); ++i) {
      const auto& [field, value] = row.items[i];
      require(field.offset == first->items[i].first.offset);
      require(fields.insert(field.offset).second);
      require(std::isfinite(value) && std::fabs(value) <= 9999999);
    }
  }

  auto back = bt::pay::read_hours(written_back(rows), std::string(source), employees);
  require(back.size() == rows.size());
  for (auto a = rows.begin(), b = back.begin(); a != rows.end(); ++a, ++b) {
    require(a->first == b->first && a->second.items.size() == b->second.items.size());
    for (std::size_t i = 0; i < a->second.items.size(); ++i) {
      require(a->second.items[i].first.offset == b->second.items[i].first.offset);
      require(a->second.items[i].second == b->second.items[i].second);
    }
  }
  return 0;
}
