// Building and ordering the employee list.
#include "shared/employee_list.h"

#include <algorithm>
#include <cctype>

#include "btrt/util.h"

namespace bt {
namespace {

std::string list_name(const EmployeeRecord& e) {
  std::string name = btrt::trim_right(e.view(EmployeeRecord::last_name));
  const std::string first = btrt::trim_right(e.view(EmployeeRecord::first_name));
  const std::string initial = btrt::trim_right(e.view(EmployeeRecord::middle_initial));
  if (!first.empty()) {
    name += ", ";
    name += first;
  }
  if (!initial.empty()) {
    name += ' ';
    name += initial;
  }
  return name;
}

std::string sort_key(std::string_view s) {
  std::string k(s.size(), '\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    k[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  return k;
}

}  // namespace

std::vector<btrt::PickEntry> build_employee_list(EmployeeFile& file) {
  // The sort moves only each name's key and the place of its entry.
  struct Row {
    std::string key;
    std::size_t entry;
  };
  std::vector<Row> rows;
  std::vector<btrt::PickEntry> entries;
  const std::int64_t n = std::min<std::int64_t>(file.count(), 32767);
  rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
  entries.reserve(rows.capacity());
  file.scan(1, n, [&](std::int64_t i, const EmployeeRecord& e) {
    if (e.is_empty() || e.is_deleted()) return true;
    const std::string name = list_name(e);
    rows.push_back({sort_key(name), entries.size()});
    entries.push_back(btrt::make_pick_entry(name, static_cast<int>(i)));
    return true;
  });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<btrt::PickEntry> list;
  list.reserve(rows.size());
  for (const Row& r : rows) list.push_back(std::move(entries[r.entry]));
  return list;
}

}  // namespace bt
