// A new paycheck as Process Payroll makes it: the record an employee's
// standing figures give, and the computation the entry screen runs when
// Enter is pressed in a pay field. The entry screen and pay run both call
// these, so a paycheck made either way is the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "compute/ytd_pass.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btcp {

// Pay periods per year of an employee's pay frequency code: the eight
// frequencies as they are, 360 the company's, anything else 52.
std::int16_t employee_pay_periods(std::int16_t code, std::int16_t company_pay_periods);

// The new paycheck of employee n on the block's payroll date: rates and
// standing deductions from his record, everything entered or computed 0.
PayrollRecord new_paycheck(const SharedBlock& b, const EmployeeRecord& e, int n,
                           std::int16_t periods, const std::string& company_state);

// The summary of the pay items as typed: regular, overtime and piece pay,
// gross pay, and the totals and net pay they give with the record's taxes
// and deductions, as the record would hold them.
PayrollRecord with_summary(const PayrollRecord& r);

// Enter in a pay field: the pay items summed, the percentage deductions
// taken of gross pay, then the paycheck computation. after_summary, when
// given, sees the record between the two (the entry screen stores it there).
void compute_entered_paycheck(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& b,
                              const YearToDate& ytd, int mode, std::int16_t periods,
                              void (*after_summary)(const PayrollRecord&, void*) = nullptr,
                              void* context = nullptr);

// The whole of a paycheck that is made and computed at once, with the pay
// items already set: the computation, then the summary the screen stores
// when it is left.
PayrollRecord finished_paycheck(PayrollRecord r, const EmployeeRecord& e, const SharedBlock& b,
                                const YearToDate& ytd, int mode, std::int16_t periods);

}  // namespace bt::btcp
