// What one run of the entry routine works with: its files, its counts and
// the year-to-date tables, shared by the selections and the entry screen.
#pragma once

#include <cstdint>
#include <string>

#include "compute/entry.h"
#include "compute/new_paycheck.h"
#include "compute/ytd_pass.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::btcp {

struct EntrySession {
  Context& ctx;
  int mode;  // the mode the menu chose: process or modify
  EntryStart start;
  EmployeeFile employees;
  PayrollFile payroll;
  int employee_count = 0;
  YearToDateTables ytd;

  EntrySession(Context& c, int m, const EntryStart& s);
};

// The year-to-date figures of one employee over the live records up to
// payroll_date, leaving out record left_out: what a stored paycheck saw of
// the year when it was first computed, so a recomputation meets the same
// wage-base limits.
YearToDate year_to_date_except(PayrollFile& payroll, int employee, std::string_view payroll_date,
                               std::int64_t left_out);

}  // namespace bt::btcp
