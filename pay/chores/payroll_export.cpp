// Payroll export. Amounts go out rounded to cents as every report shows
// them; hours, pieces, rates, weeks and check numbers as they are stored.
#include "pay/chores/payroll_export.h"

#include <algorithm>

#include "btrt/file.h"
#include "pay/chores/csv.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

using P = PayrollRecord;

// The singles that are not money.
bool is_measure(const Column& c) {
  static const std::vector<std::string> names = {"regular_hours", "overtime_hours", "pieces",
                                                 "regular_rate",  "overtime_rate",  "piece_rate",
                                                 "weeks_worked",  "check_number"};
  return std::find(names.begin(), names.end(), c.name) != names.end();
}

std::string cell_of(const Column& c, const P& r, std::int64_t number) {
  if (std::holds_alternative<std::monostate>(c.field)) return std::to_string(number);
  if (const auto* f = std::get_if<SingleField>(&c.field)) {
    // NaN and infinity count as 0, as every program shows them.
    return is_measure(c) ? exact_text(r.get(*f)) : cents_text(r.get(*f));
  }
  return value_text(field_value(r, c.field));
}

}  // namespace

// Only exported: the checks are never asked.
const std::vector<Column>& payroll_columns() {
  static const std::vector<Column> columns = {
      Column{"record_number", std::monostate{}, text()},
      BT_COLUMN(P, employee_record_number, text()),
      BT_COLUMN(P, check_date, text()),
      BT_COLUMN(P, social_security_number, text()),
      BT_COLUMN(P, check_written, text()),
      BT_COLUMN(P, reserved_flag1, text()),
      BT_COLUMN(P, reserved_flag2, text()),
      BT_COLUMN(P, regular_hours, text()),
      BT_COLUMN(P, overtime_hours, text()),
      BT_COLUMN(P, pieces, text()),
      BT_COLUMN(P, regular_rate, text()),
      BT_COLUMN(P, overtime_rate, text()),
      BT_COLUMN(P, piece_rate, text()),
      BT_COLUMN(P, salary, text()),
      BT_COLUMN(P, tips, text()),
      BT_COLUMN(P, other_earnings1, text()),
      BT_COLUMN(P, other_earnings2, text()),
      BT_COLUMN(P, non_taxable_pay, text()),
      BT_COLUMN(P, medicare_withheld, text()),
      BT_COLUMN(P, tips_copy, text()),
      BT_COLUMN(P, federal_tax, text()),
      BT_COLUMN(P, state_tax, text()),
      BT_COLUMN(P, social_security_withheld, text()),
      BT_COLUMN(P, employee_sdi, text()),
      BT_COLUMN(P, local_tax, text()),
      BT_COLUMN(P, employee_ui, text()),
      BT_COLUMN(P, advance_eic, text()),
      BT_COLUMN(P, deduction1, text()),
      BT_COLUMN(P, deduction2, text()),
      BT_COLUMN(P, deduction3, text()),
      BT_COLUMN(P, deduction4, text()),
      BT_COLUMN(P, deduction5, text()),
      BT_COLUMN(P, deduction6, text()),
      BT_COLUMN(P, advance_wages, text()),
      BT_COLUMN(P, advance_tips, text()),
      BT_COLUMN(P, cafeteria_plan, text()),
      BT_COLUMN(P, k401_plan, text()),
      BT_COLUMN(P, fringe_benefits, text()),
      BT_COLUMN(P, weeks_worked, text()),
      BT_COLUMN(P, check_number, text()),
      BT_COLUMN(P, meals_furnished, text()),
      BT_COLUMN(P, state_code, text()),
      BT_COLUMN(P, gross_pay, text()),
      BT_COLUMN(P, regular_pay, text()),
      BT_COLUMN(P, overtime_pay, text()),
      BT_COLUMN(P, piece_pay, text()),
      BT_COLUMN(P, total_taxes, text()),
      BT_COLUMN(P, total_deductions, text()),
      BT_COLUMN(P, net_pay, text()),
      BT_COLUMN(P, pay_periods, text()),
      BT_COLUMN(P, reserved_text, text()),
  };
  return columns;
}

std::int64_t export_payroll(const CompanyFiles& files, const PayrollPeriod& period,
                            OutputFile& out) {
  const auto& columns = payroll_columns();
  std::vector<std::string> cells;
  for (const auto& c : columns) cells.push_back(c.name);
  out.write(csv_line(cells));

  PassScope scope{Period{period.kind, period.date, period.number}};
  scope.deleted = period.include_deleted;
  scope.no_employee = true;
  std::int64_t written = 0;
  period_pass(files.payroll, scope, [&](std::int64_t n, const P& r) {
    cells.clear();
    for (const auto& c : columns) cells.push_back(cell_of(c, r, n));
    out.write(csv_line(cells));
    ++written;
  });
  out.commit();
  return written;
}

}  // namespace bt::pay
