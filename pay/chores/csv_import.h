// The part of every import that knows nothing of the record: the header
// mapped onto the columns, every cell checked, the record numbers given or
// assigned, and all problems gathered into one refusal.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pay/chores/columns.h"

namespace bt::pay {

// At most this many bad values are listed when an import is refused.
constexpr std::size_t listed_problems = 20;

struct ImportRow {
  std::size_t line = 0;
  std::int64_t number = 0;  // record number, given or assigned
  bool numbered = false;    // the row gave its number: it stands for that record
  // The checked value of each column of the header but the number column;
  // none when the cells go into a record of the row's own instead.
  std::vector<std::pair<const Column*, Value>> values;
  // That record: the bytes it was given, every cell but the number stored
  // in its field.
  std::span<const std::uint8_t> record;
};

struct ImportTable {
  std::vector<std::string> header;  // the column names, in the order of the CSV
  std::vector<ImportRow> rows;
  bool has(std::string_view name) const;
};

struct ImportPlan {
  const std::vector<Column>* columns = nullptr;
  std::string number_column;       // the column of record numbers (1 to largest_number)
  std::int64_t numbers_after = 0;  // rows without a number follow the larger of
                                   // this and the highest number given
  std::int64_t largest_number = 32767;
  std::string source;  // the CSV file, as messages name it
  std::string target;  // the data file, as the refusal names it
};

// Where a CSV comes from, a piece at a time: fills at most size bytes at
// buf and answers how many, 0 at the end. Throws when it cannot be read.
using CsvSource = std::function<std::size_t(char* buf, std::size_t size)>;
CsvSource text_source(std::string_view text);

// Reads and checks the CSV a run of rows at a time. Each row that passes,
// while every row before it has passed too, goes to on_row in the order of
// the CSV, its values and record kept only until the next: number 0 and
// numbered false when the row gives no number. Rows without a number take
// the numbers from the answer on, in their order. Throws ChoreRefused
// naming the line, the column and the reason of each problem once the
// whole CSV is read; nothing should have been written then.
// header, if given, gets the column names in the order of the CSV.
// records, if given, puts each row's cells into a record of its own (the
// rows then have no values). The runs of rows are checked on up to helpers
// threads beside this one while it reads the next.
struct RowRecords {
  std::span<const std::uint8_t> fresh;  // what a row's record holds before its cells
  // For a row that gives its number n, on the thread that checked it (so
  // on several at once): completes its record with what the number says.
  std::function<void(std::int64_t n, std::span<std::uint8_t> record)> numbered;
};
std::int64_t read_import_rows(const CsvSource& csv, const ImportPlan& plan,
                              const std::function<void(const ImportRow&)>& on_row,
                              std::vector<std::string>* header = nullptr,
                              const RowRecords* records = nullptr, unsigned helpers = 0);

// The same, every row kept with its number: for small files.
ImportTable read_import(std::string_view csv, const ImportPlan& plan);

}  // namespace bt::pay
