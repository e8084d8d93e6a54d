// Building and ordering the employee list.
#include "shared/employee_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "btrt/util.h"

namespace bt {
namespace {

constexpr std::int64_t last_listed = 32767;

void append_list_name(std::string& name, const EmployeeRecord& e) {
  name = btrt::trimmed_right(e.view(EmployeeRecord::last_name));
  const std::string_view first = btrt::trimmed_right(e.view(EmployeeRecord::first_name));
  const std::string_view initial = btrt::trimmed_right(e.view(EmployeeRecord::middle_initial));
  if (!first.empty()) {
    name += ", ";
    name += first;
  }
  if (!initial.empty()) {
    name += ' ';
    name += initial;
  }
}

}  // namespace

std::string_view shown_list_name(std::string_view name) {
  return btrt::trimmed_right(name.substr(0, std::min(name.size(), list_name_width)));
}

EmployeeListBuilder::EmployeeListBuilder(std::size_t records) {
  // The upper case of each byte as std::toupper gives it now, looked up
  // rather than asked of the locale for every character.
  for (int c = 0; c < 256; ++c) upper_[c] = static_cast<unsigned char>(std::toupper(c));
  const std::size_t n = std::min<std::size_t>(records, last_listed);
  entries_.reserve(n);
  rows_.reserve(n);
  keys_.reserve(n * 24);
}

void EmployeeListBuilder::add(std::int64_t record, const EmployeeRecord& e) {
  if (record < 1 || record > last_listed || e.is_empty() || e.is_deleted()) return;
  Entry& entry = entries_.emplace_back();
  entry.record = static_cast<int>(record);
  append_list_name(entry.name, e);
  const std::string& name = entry.name;
  Row row{0, static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(name.size()),
          static_cast<std::uint32_t>(entries_.size() - 1)};
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char u = upper_[static_cast<unsigned char>(name[i])];
    keys_.push_back(static_cast<char>(u));
    if (i < 8) row.head |= std::uint64_t{u} << (56 - 8 * i);
  }
  rows_.push_back(row);
}

void EmployeeListBuilder::sort() {
  const char* keys = keys_.data();
  // As the keys compare as strings, ties in file order: the order a stable
  // sort of the keys gives. Keys alike in their first eight bytes (a name
  // shorter than eight is padded with zero bytes, which orders it first
  // unless it holds zero bytes itself) are compared whole.
  std::sort(rows_.begin(), rows_.end(), [keys](const Row& a, const Row& b) {
    if (a.head != b.head) return a.head < b.head;
    const std::uint32_t n = std::min(a.key_size, b.key_size);
    const int c = std::memcmp(keys + a.key_at, keys + b.key_at, n);
    if (c != 0) return c < 0;
    if (a.key_size != b.key_size) return a.key_size < b.key_size;
    return a.entry < b.entry;
  });
}

std::vector<EmployeeListBuilder::Entry> EmployeeListBuilder::entries() {
  sort();
  // The entries put in the rows' order where they are, a cycle of the
  // order at a time: slot i takes entry rows_[i].entry.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].entry == i) continue;
    Entry held = std::move(entries_[i]);
    std::size_t to = i;
    for (;;) {
      const std::size_t from = rows_[to].entry;
      rows_[to].entry = static_cast<std::uint32_t>(to);
      if (from == i) {
        entries_[to] = std::move(held);
        break;
      }
      entries_[to] = std::move(entries_[from]);
      to = from;
    }
  }
  return std::move(entries_);
}

std::vector<btrt::PickEntry> EmployeeListBuilder::pick_entries() {
  sort();
  std::vector<btrt::PickEntry> list;
  list.reserve(rows_.size());
  for (const Row& r : rows_) {
    const Entry& e = entries_[r.entry];
    list.push_back(btrt::make_pick_entry(e.name, e.record));
  }
  return list;
}

std::vector<btrt::PickEntry> build_employee_list(EmployeeFile& file) {
  const std::int64_t n = std::min<std::int64_t>(file.count(), last_listed);
  EmployeeListBuilder list(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
  file.scan(1, n, [&](std::int64_t i, const EmployeeRecord& e) {
    list.add(i, e);
    return true;
  });
  return list.pick_entries();
}

}  // namespace bt
