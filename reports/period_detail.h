// The paychecks of one payroll date with the names they are listed under:
// what the pay period detail, the list of employees and the check register
// show, read once from the payroll file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btrp {

struct DatedPaycheck {
  PayrollRecord record;
  std::string name;       // display name; empty when no employee has the number
  std::string list_name;  // the same, but empty for a deleted employee
  std::string social_security_number;
  std::string state;  // the employee's state code
};

struct DateListing {
  std::string date;
  std::vector<DatedPaycheck> paychecks;  // in file order
};

// Every paycheck whose check date is date, in file order, also those whose
// employee number is outside the employee file (they get empty names).
// stop is asked between pieces of the file; answers nullopt when it ended
// the reading.
std::optional<DateListing> paychecks_on(const SharedBlock& b, const std::string& date,
                                        const std::function<bool()>& stop = {});

// One paycheck's amounts as the detail prints them.
struct DetailAmounts {
  double regular_hours = 0, overtime_hours = 0, gross = 0, federal = 0, fica = 0, state = 0,
         local = 0, employee_ui = 0, sdi = 0, deductions = 0, non_taxable = 0, eic = 0, net_pay = 0,
         fringe = 0;
  // Federal, FICA, state, local and employee UI; SDI is not among them.
  double taxes() const { return federal + fica + state + local + employee_ui; }
  DetailAmounts& operator+=(const DetailAmounts& o);
};

// net_pay is the amount paid: net pay + non-taxable reimbursement.
DetailAmounts detail_amounts(const PayrollRecord& r);

// Column totals of the wide detail and the register.
DetailAmounts detail_totals(const DateListing& l);

}  // namespace bt::btrp
