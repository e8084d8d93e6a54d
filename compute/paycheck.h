// The tax computation of one paycheck: 401(K), social security and Medicare,
// the income taxes of the withholding computation, SDI, UI, advance EIC and
// weeks worked, then the year-to-date wage-base limits, the totals, net pay
// and the reduction of a negative net pay. Figures only: the entry screen
// stores the pay items, calls this, and shows what it wrote.
#pragma once

#include <cstdint>

#include "compute/ytd_pass.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btcp {

// The entry routine's modes.
namespace entry_mode {
constexpr int process = 1;      // a new paycheck
constexpr int process_360 = 2;  // a new paycheck, company pay frequency
constexpr int modify = 3;       // a stored paycheck
}  // namespace entry_mode

// Pay periods per year the computation divides by: the employee's frequency
// as the caller found it, 52 when it is below 1.
std::int16_t pay_periods_of(std::int16_t pay_periods);

// Regular, overtime and piece pay and gross pay from the pay items, as the
// entry screen stores them before it computes.
void compute_gross(PayrollRecord& r);

// Steps 2 to 14 on the record in memory: everything but the wage-base limits
// and the totals. pay_periods is the employee's frequency (the block's own
// pay_periods is not read).
void compute_taxes(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& block, int mode,
                   std::int16_t pay_periods);

// The year-to-date limits of SDI, UI, social security and Medicare, the
// exemptions, total taxes, total deductions and net pay, then the negative
// net reduction unless the block's negative_net_option is "1".
void apply_limits_and_totals(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& block,
                             const YearToDate& ytd);

// Total taxes, total deductions and net pay from the record's amounts.
void compute_totals(PayrollRecord& r);

// Both of the above: the record as the computation leaves it.
void compute_paycheck(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& block,
                      const YearToDate& ytd, int mode, std::int16_t pay_periods);

// The computation of stored record n: reads it and its employee, computes and
// writes it back. A record of no employee (number below 1 or above the
// employee file's count) is left as it is; answers whether it was computed.
bool compute_stored_paycheck(PayrollFile& payroll, std::int64_t n, EmployeeFile& employees,
                             const SharedBlock& block, const YearToDateTables& ytd, int mode,
                             std::int16_t pay_periods);

}  // namespace bt::btcp
