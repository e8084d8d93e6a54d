// The paycheck stub printed on plain paper after a paycheck is saved.
#pragma once

#include <cstdint>
#include <string>

#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/program.h"

namespace bt::btcp {

// The stub's text, line ends and the closing form feed included. A blank
// deduction name of the block becomes ten blanks there, as the stub prints it.
std::string stub_text(const PayrollRecord& r, const EmployeeRecord& e, SharedBlock& block);

// Prints the stub of payroll record n on the printer through the report
// channel; a record of no employee prints nothing.
void print_stub(Context& ctx, PayrollFile& payroll, std::int64_t n, EmployeeFile& employees);

}  // namespace bt::btcp
