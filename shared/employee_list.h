// The employee list that pick lists and summaries show: one entry per live
// employee, in alphabetical order of last name, then first name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/screen.h"
#include "shared/employee_record.h"

namespace bt {

// The characters of a name that a list entry shows.
inline constexpr std::size_t list_name_width = 35;
// The name as a list entry shows it: its first characters, without the
// blanks (or zero bytes) they end in.
std::string_view shown_list_name(std::string_view name);

// The list in order with its names in one text rather than a string an
// entry: what a pass over every employee keeps of it.
class ListedEmployees {
 public:
  std::size_t size() const { return places_.size(); }
  int record(std::size_t i) const { return places_[i].record; }
  // "Last, First I", whole.
  std::string_view name(std::size_t i) const {
    return std::string_view(names_).substr(places_[i].at, places_[i].size);
  }

 private:
  friend class EmployeeListBuilder;
  struct Place {
    int record;
    std::uint32_t at, size;
  };
  std::vector<Place> places_;
  std::string names_;
};

// The list built from the records handed to add() in file order, for a
// pass that reads the employee file for more than the list and so reads it
// once. Records 1-32767 that are neither empty nor deleted are listed.
class EmployeeListBuilder {
 public:
  explicit EmployeeListBuilder(std::size_t records = 0);
  void add(std::int64_t record, const EmployeeRecord& e);

  struct Entry {
    int record = 0;
    std::string name;  // "Last, First I", whole
  };
  // The entries in list order; the builder is spent.
  std::vector<Entry> entries();
  std::vector<btrt::PickEntry> pick_entries();
  ListedEmployees listed();

 private:
  // Sorted in place of the names: the key's first sixteen bytes as two
  // numbers that order as they do, where its text and the name lie, and
  // the entry's place (which also keeps equal keys in file order).
  struct Row {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t key_at;
    std::uint32_t key_size;
    std::uint32_t entry;
  };
  void sort();

  // In file order: each entry's record; the names one after the other,
  // each the upper case of its key at the same place.
  std::vector<int> records_;
  std::string names_;
  std::vector<Row> rows_;
  std::string keys_;
  unsigned char upper_[256];
};

// Entries of every record that is neither empty nor deleted: the name as
// "Last, First I" in characters 1-35, the record number from 36 (36-39 up to 9999).
std::vector<btrt::PickEntry> build_employee_list(EmployeeFile& file);

}  // namespace bt
