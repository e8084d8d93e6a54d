// Building and ordering the employee list.
#include "shared/employee_list.h"

#include <algorithm>
#include <cctype>

#include "btrt/util.h"

namespace bt {
namespace {

std::string list_name(const EmployeeRecord& e) {
  std::string name = btrt::trim_right(e.get(EmployeeRecord::last_name));
  std::string first = btrt::trim_right(e.get(EmployeeRecord::first_name));
  std::string initial = btrt::trim_right(e.get(EmployeeRecord::middle_initial));
  if (!first.empty()) name += ", " + first;
  if (!initial.empty()) name += " " + initial;
  return name;
}

std::string sort_key(std::string_view s) {
  std::string k;
  for (unsigned char c : s) k += static_cast<char>(std::toupper(c));
  return k;
}

}  // namespace

std::vector<btrt::PickEntry> build_employee_list(EmployeeFile& file) {
  struct Row {
    std::string key;
    btrt::PickEntry entry;
  };
  std::vector<Row> rows;
  const std::int64_t n = std::min<std::int64_t>(file.count(), 32767);
  rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
  file.scan(1, n, [&](std::int64_t i, const EmployeeRecord& e) {
    if (e.is_empty() || e.is_deleted()) return true;
    std::string name = list_name(e);
    rows.push_back({sort_key(name), btrt::make_pick_entry(name, static_cast<int>(i))});
    return true;
  });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<btrt::PickEntry> list;
  list.reserve(rows.size());
  for (auto& r : rows) list.push_back(std::move(r.entry));
  return list;
}

}  // namespace bt
