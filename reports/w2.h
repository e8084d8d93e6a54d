// BTRP's W-2 function: the year's totals (Esc goes back to the tax reports
// menu, so no form is ever made from a part of the year), the W-2 menu, the
// alignment test, the employee pick list and the runs over the chosen
// employees on the screen or the printer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "reports/w2_form.h"
#include "shared/program.h"

namespace bt::btrp {

// The forms' entries of the company, one per employee record 1..count with
// the record's boxes and name (record numbers as the employee file's).
struct W2Company {
  std::vector<W2Entry> entries;  // index e - 1
  bool complete = true;          // false: Esc stopped the totals
};

// The year's totals of the block's company for its forms, and the employee
// file they go with: what a run over every employee makes its entries from.
// Nothing here changes once it is made, so that helper threads may make
// entries of different employees from it at once.
class W2Year {
 public:
  // Totals the payroll file; stop is asked between pieces of it.
  W2Year(const SharedBlock& b, const std::function<bool()>& stop);
  // False when stop ended the totals: no entry may be made then.
  bool complete() const { return totals_.complete; }
  // The records in the employee file.
  std::int64_t count() const { return totals_.count(); }
  // Each employee record with its number, in record order.
  void each_record(const std::function<void(std::int64_t, const EmployeeRecord&)>& each);
  // Records first, first + 1, ... into out, in one read (bytes past the end
  // of the file read as a record's blanks and zeros); several threads may
  // read at once.
  void read_records(std::int64_t first, std::span<EmployeeRecord> out);
  // Employee n's entry, from its record: the sums, boxes and texts, into e,
  // whose strings keep their room from employee to employee.
  void entry(std::int64_t n, const EmployeeRecord& r, W2Entry& e) const;

 private:
  const SharedBlock& block_;
  btrt::File file_;  // the employee file; not open when there is none
  EmployeeTotals totals_;
};

// Totals the payroll file of the block's company, then reads the employee
// file and hands each employee's entry, in record order, to each as it is
// made (each may move what it keeps out of it): a run over every employee
// holds one entry at a time. stop is asked
// between pieces of the payroll file; answers false, having handed over
// nothing, when it ended the totals.
bool each_w2_entry(const SharedBlock& b, const std::function<bool()>& stop,
                   const std::function<void(W2Entry&)>& each);

// Every entry at once, for the screen's runs over the pick list.
W2Company w2_company(const SharedBlock& b, const std::function<bool()>& stop = {});

// The records in the employee file of the block's company.
std::int64_t w2_employee_count(const SharedBlock& b);

// The W-2 function from the tax reports menu; returns to that menu.
void run_w2(Context& ctx);

}  // namespace bt::btrp
