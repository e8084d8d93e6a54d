// The part of every import that knows nothing of the record: the header
// mapped onto the columns, every cell checked, the record numbers given or
// assigned, and all problems gathered into one refusal.
#pragma once

#include <cstdint>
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
  // The checked value of each column of the header but the number column.
  std::vector<std::pair<const Column*, Value>> values;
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

// Reads and checks the whole CSV. Throws ChoreRefused naming the line, the
// column and the reason of each problem; nothing has been written then.
ImportTable read_import(std::string_view csv, const ImportPlan& plan);

}  // namespace bt::pay
