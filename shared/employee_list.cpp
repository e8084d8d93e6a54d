// Building and ordering the employee list.
#include "shared/employee_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "btrt/util.h"

namespace bt {
namespace {

constexpr std::int64_t last_listed = 32767;

// Appends the name to names.
void append_list_name(std::string& names, const EmployeeRecord& e) {
  using E = EmployeeRecord;
  // Put together in place and appended in one copy.
  char text[E::last_name.width + 2 + E::first_name.width + 1 + E::middle_initial.width];
  std::size_t n = 0;
  const auto put = [&](std::string_view s) {
    std::memcpy(text + n, s.data(), s.size());
    n += s.size();
  };
  put(btrt::trimmed_right(e.view(E::last_name)));
  const std::string_view first = btrt::trimmed_right(e.view(E::first_name));
  const std::string_view initial = btrt::trimmed_right(e.view(E::middle_initial));
  if (!first.empty()) {
    put(", ");
    put(first);
  }
  if (!initial.empty()) {
    put(" ");
    put(initial);
  }
  names.append(text, n);
}

// Bytes from..from+7 of a key as one number that orders as they do, the
// bytes past its end taken as zeros.
std::uint64_t key_part(const char* key, std::size_t size, std::size_t from) {
  std::uint64_t part = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    part = part << 8 | (i < size ? static_cast<unsigned char>(key[i]) : 0u);
  return part;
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
  records_.reserve(n);
  names_.reserve(n * 24);
  rows_.reserve(n);
  keys_.reserve(n * 24);
}

void EmployeeListBuilder::add(std::int64_t record, const EmployeeRecord& e) {
  if (record < 1 || record > last_listed || e.is_empty() || e.is_deleted()) return;
  const std::size_t at = names_.size();
  append_list_name(names_, e);
  const std::size_t size = names_.size() - at;
  keys_.resize(at + size);
  char* key = keys_.data() + at;
  const char* name = names_.data() + at;
  for (std::size_t i = 0; i < size; ++i)
    key[i] = static_cast<char>(upper_[static_cast<unsigned char>(name[i])]);
  records_.push_back(static_cast<int>(record));
  rows_.push_back({key_part(key, size, 0), key_part(key, size, 8), static_cast<std::uint32_t>(at),
                   static_cast<std::uint32_t>(size),
                   static_cast<std::uint32_t>(records_.size() - 1)});
}

void EmployeeListBuilder::sort() {
  const char* keys = keys_.data();
  // As the keys compare as strings, ties in file order: the order a stable
  // sort of the keys gives. Keys alike in their first sixteen bytes (a name
  // shorter than that is padded with zero bytes, which orders it first
  // unless it holds zero bytes itself) are compared on from there.
  const auto before = [keys](const Row& a, const Row& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const std::uint32_t n = std::min(a.key_size, b.key_size);
    if (n > 16) {
      const int c = std::memcmp(keys + a.key_at + 16, keys + b.key_at + 16, n - 16);
      if (c != 0) return c < 0;
    }
    if (a.key_size != b.key_size) return a.key_size < b.key_size;
    return a.entry < b.entry;
  };
  // A file kept in name order needs no sort at all.
  if (!std::is_sorted(rows_.begin(), rows_.end(), before))
    std::sort(rows_.begin(), rows_.end(), before);
}

std::vector<EmployeeListBuilder::Entry> EmployeeListBuilder::entries() {
  sort();
  std::vector<Entry> list;
  list.reserve(rows_.size());
  for (const Row& r : rows_)
    list.push_back({records_[r.entry], names_.substr(r.key_at, r.key_size)});
  return list;
}

std::vector<btrt::PickEntry> EmployeeListBuilder::pick_entries() {
  sort();
  std::vector<btrt::PickEntry> list;
  list.reserve(rows_.size());
  for (const Row& r : rows_)
    list.push_back(btrt::make_pick_entry(std::string_view(names_).substr(r.key_at, r.key_size),
                                         records_[r.entry]));
  return list;
}

ListedEmployees EmployeeListBuilder::listed() {
  sort();
  ListedEmployees list;
  list.places_.reserve(rows_.size());
  for (const Row& r : rows_) list.places_.push_back({records_[r.entry], r.key_at, r.key_size});
  list.names_ = std::move(names_);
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
