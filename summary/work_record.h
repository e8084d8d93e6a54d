// The employee work record: every paycheck of the year of one employee or
// of all, with quarter subtotals and the year's totals, from one pass over
// the payroll file however many employees are printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btsm {

// The twelve amounts of an entry, a subtotal or the totals.
struct WorkAmounts {
  double gross = 0, tips = 0, federal = 0, fica = 0, state = 0, ui = 0, deductions = 0,
         non_taxable = 0, net_pay = 0, fringe = 0, local = 0, sdi = 0;
  void add(const PayrollRecord& r);
  WorkAmounts& operator+=(const WorkAmounts& o);
  // Net pay as printed: with the non-taxable pay.
  double paid() const { return net_pay + non_taxable; }
};

struct WorkLine {
  enum class Kind { paycheck, subtotal };
  Kind kind = Kind::paycheck;
  std::string label;  // the check date's first five characters, or "1st Q" ...
  WorkAmounts amounts;
  // A paycheck: whether the file holds records after it (the page is
  // checked before each record of the file, not only this employee's).
  bool records_after = false;
  std::int64_t record = 0;  // the paycheck's record number
};

struct EmployeeWork {
  int employee = 0;
  std::string name, social_security_number, marital_status, street, city_line;
  int allowances = 0;
  std::vector<WorkLine> lines;  // paychecks in file order with the subtotals between
  WorkAmounts year;
};

// The quarter label of a month ("1st Q" for 1-3 and for a month that is
// no calendar month below 4, ... "4th Q" for 10 and above).
std::string quarter_label(int month);

// The work records of the active employees among those asked for
// (employee 0: every one, in record order) from one pass.
std::vector<EmployeeWork> work_records(const SharedBlock& b, int employee);

}  // namespace bt::btsm
