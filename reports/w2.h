// BTRP's W-2 function: the year's totals (Esc goes back to the tax reports
// menu, so no form is ever made from a part of the year), the W-2 menu, the
// alignment test, the employee pick list and the runs over the chosen
// employees on the screen or the printer.
#pragma once

#include <cstdint>
#include <functional>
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
