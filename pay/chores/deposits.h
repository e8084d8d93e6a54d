// The tax deposit file as CSV: the amount, the kind and quarter digits and
// the bytes the deposit-entry program keeps, as one text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pay/chores/columns.h"
#include "pay/chores/company_files.h"
#include "pay/chores/employees.h"
#include "pay/chores/output_file.h"

namespace bt::pay {

// record_number, amount, kind, quarter, free.
const std::vector<Column>& deposit_columns();

// Like the employee import: every row checked first, the file replaced in
// one rename. Rows with a record_number replace that record (in update
// mode); the others are added at the end. Without a free column a record
// keeps the free bytes it had.
ImportSummary import_deposits(const CompanyFiles& files, std::string_view csv,
                              const std::string& source, ImportMode mode);

// Every deposit record, in number order; answers how many.
std::int64_t export_deposits(const CompanyFiles& files, OutputFile& out);

}  // namespace bt::pay
