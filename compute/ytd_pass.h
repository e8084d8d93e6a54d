// The year-to-date pass ("Computing Totals..."): each employee's FICA wages,
// gross pay, cafeteria plan and FICA withheld up to a payroll date, and the
// mark of employees who already have a paycheck on that date. It runs every
// time Process Payroll starts, over a payroll file that grows all year, so it
// reads the file in large sequential chunks and keeps one small entry per
// employee, never per record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/file.h"
#include "shared/period_pass.h"
#include "shared/shared_block.h"

namespace bt::btcp {

// One employee's figures before the paycheck being computed.
struct YearToDate {
  double fica_wages = 0;    // YF: gross - cafeteria plan + fringe benefits
  double gross = 0;         // YG
  float cafeteria = 0;      // YC
  float fica_withheld = 0;  // YT: social security + Medicare
};

// The tables YF, YG, YC, YT and YM for employee record numbers 1..E.
class YearToDateTables {
  struct Entry {
    YearToDate totals;
    bool marked = false;
  };

 public:
  // What the tables take: one entry per employee, nothing per record.
  static constexpr std::size_t bytes_per_employee = sizeof(Entry);

  YearToDateTables() = default;
  explicit YearToDateTables(int employee_count);

  int employee_count() const { return static_cast<int>(entries_.size()); }
  // Zeros for a number outside 1..E, as for an employee without paychecks.
  YearToDate of(int employee) const;
  // YM: a paycheck with exactly the payroll date exists.
  bool marked(int employee) const;
  std::string mark(int employee) const { return marked(employee) ? "*" : ""; }
  void set_mark(int employee);

  // Adds one payroll record's figures; a number outside 1..E is ignored.
  void add(int employee, float gross, float cafeteria, float fringe, float social_security,
           float medicare);

 private:
  std::vector<Entry> entries_;  // employee e at index e - 1
};

// Records per read of the pass.
constexpr std::size_t pass_chunk_records = period_pass_chunk;

// The pass over records 1..count of an open payroll file (count = its length
// / 213, rounded): deleted records, records of no employee and records whose
// check date text sorts after payroll_date are skipped, and so is record
// left_out (the paycheck being modified; 0 = none).
YearToDateTables year_to_date_pass(btrt::File& payroll, int employee_count,
                                   std::string_view payroll_date,
                                   std::size_t chunk_records = pass_chunk_records,
                                   std::int64_t left_out = 0);
// The same by file name; a payroll file that does not exist yet holds no
// paychecks.
YearToDateTables year_to_date_pass(const std::string& payroll_path, int employee_count,
                                   std::string_view payroll_date, std::int64_t left_out = 0);

// Whether the payroll date's month (1, 4, 7, 10) calls for the quarterly
// reports notice.
bool quarterly_reports_due(std::string_view payroll_date);

}  // namespace bt::btcp
