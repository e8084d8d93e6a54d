// The year-to-date pass.
#include "compute/ytd_pass.h"

#include <algorithm>

#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace bt::btcp {

// A negative count is raised to 0 before the cast, since -1 as a size_t would ask for an enormous
// vector. With no entries, each lookup answers zeros or false, and add and set_mark do nothing.
YearToDateTables::YearToDateTables(int employee_count)
    : entries_(static_cast<std::size_t>(std::max(employee_count, 0))) {}

YearToDate YearToDateTables::of(int employee) const {
  if (employee < 1 || employee > employee_count()) return {};
  return entries_[static_cast<std::size_t>(employee - 1)].totals;
}

bool YearToDateTables::marked(int employee) const {
  if (employee < 1 || employee > employee_count()) return false;
  return entries_[static_cast<std::size_t>(employee - 1)].marked;
}

void YearToDateTables::set_mark(int employee) {
  if (employee < 1 || employee > employee_count()) return;
  entries_[static_cast<std::size_t>(employee - 1)].marked = true;
}

void YearToDateTables::add(int employee, float gross, float cafeteria, float fringe,
                           float social_security, float medicare) {
  if (employee < 1 || employee > employee_count()) return;
  // A gross of 500 with 20 of cafeteria plan and 10 of fringe benefits adds 490 here, but the full
  // 500 to gross below.
  YearToDate& t = entries_[static_cast<std::size_t>(employee - 1)].totals;
  // The double sums take each single as it is; the single sums stay single.
  t.fica_wages = t.fica_wages + gross - cafeteria + fringe;
  t.gross = t.gross + gross;
  t.cafeteria = t.cafeteria + cafeteria;
  // Summed left to right in single precision; grouping the two taxes first could round the last
  // digits differently.
  t.fica_withheld = t.fica_withheld + social_security + medicare;
}

YearToDateTables year_to_date_pass(btrt::File& payroll, int employee_count,
                                   std::string_view payroll_date, std::size_t chunk_records,
                                   std::int64_t left_out) {
  YearToDateTables tables(employee_count);
  PassScope scope{Period::up_to(std::string(payroll_date)), employee_count};
  scope.left_out = left_out;
  scope.chunk_records = chunk_records;
  const DateKey payday(payroll_date);
  period_pass(payroll, scope, [&](std::int64_t, const PayrollRecord& r) {
    const int e = r.get(PayrollRecord::employee_record_number);
    tables.add(e, r.get(PayrollRecord::gross_pay), r.get(PayrollRecord::cafeteria_plan),
               r.get(PayrollRecord::fringe_benefits),
               r.get(PayrollRecord::social_security_withheld),
               r.get(PayrollRecord::medicare_withheld));
    // Only records the pass hands over reach this line, so the paycheck named by left_out neither
    // adds to the totals nor marks its own employee.
    if (payday.same(r)) tables.set_mark(e);
  });
  return tables;
}

YearToDateTables year_to_date_pass(const std::string& payroll_path, int employee_count,
                                   std::string_view payroll_date, std::int64_t left_out) {
  // The tables still get their full size, so employee_count() is the same with or without a file.
  if (!btrt::file_exists(payroll_path)) return YearToDateTables(employee_count);
  btrt::File f = btrt::File::open(payroll_path, btrt::File::Mode::read_only);
  return year_to_date_pass(f, employee_count, payroll_date, pass_chunk_records, left_out);
}

bool quarterly_reports_due(std::string_view payroll_date) {
  // For "04-15-1991" the dash is at 2 and "04" is read as month 4. Without a dash, find gives npos
  // and substr takes the whole text.
  const double month = field_value(payroll_date.substr(0, payroll_date.find('-')));
  return month == 1 || month == 4 || month == 7 || month == 10;
}

}  // namespace bt::btcp
