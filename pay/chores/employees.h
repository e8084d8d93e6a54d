// Employees in and out of the employee file as CSV: one column per field of
// the employee record, named after it. An import checks every row before it
// writes anything and then replaces the file in one rename.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pay/chores/columns.h"
#include "pay/chores/company_files.h"
#include "pay/chores/csv_import.h"
#include "pay/chores/output_file.h"

namespace bt::pay {

// Every column, in record order; employee_number is the record number.
const std::vector<Column>& employee_columns();

// A row that names its number stands for that record and keeps the bytes
// of it that belong to other programs; a row without one is a new record.
enum class ImportMode {
  update,   // rows replace the records of their numbers; the others are added
  replace,  // the file holds the rows and nothing else; unnumbered rows in order
};

struct ImportSummary {
  std::int64_t updated = 0;  // rows that named the number of a record there before
  std::int64_t added = 0;    // the other rows: new records
  std::int64_t records = 0;  // records in the file afterwards
};

// Imports the CSV text (source names it in messages). Throws ChoreRefused,
// listing the bad values by line and column, when any row is bad: the
// employee file is then unchanged. Throws btrt::RunError when a file cannot
// be read or written, the old file then whole.
ImportSummary import_employees(const CompanyFiles& files, const CsvSource& csv,
                               const std::string& source, ImportMode mode);
ImportSummary import_employees(const CompanyFiles& files, std::string_view csv,
                               const std::string& source, ImportMode mode);

// Every employee record that holds anything past its number, in number
// order (a record with a blank last name too); answers how many.
std::int64_t export_employees(const CompanyFiles& files, OutputFile& out);

}  // namespace bt::pay
