// The payroll file as CSV for an accountant: one row per paycheck with its
// record number and every field, amounts in dollars and cents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pay/chores/columns.h"
#include "pay/chores/company_files.h"
#include "pay/chores/output_file.h"
#include "shared/period_pass.h"

namespace bt::pay {

// Which paychecks: a payroll date, a month, a quarter or the whole year,
// with or without the deleted ones. Every paycheck goes out, an employee's
// or not: an accountant sees the file as it is.
struct PayrollPeriod {
  using Kind = Period::Kind;
  Kind kind = Kind::year;
  std::string date;  // "MM-DD-YYYY"
  int number = 0;    // month 1-12 or quarter 1-4
  bool include_deleted = false;
};

// record_number and every payroll field, in record order.
const std::vector<Column>& payroll_columns();

// Reads the payroll file in one pass; answers how many rows were written.
std::int64_t export_payroll(const CompanyFiles& files, const PayrollPeriod& period,
                            OutputFile& out);

}  // namespace bt::pay
