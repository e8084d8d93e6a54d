// BTRP's W-2 function: the year's totals (Esc goes back to the tax reports
// menu, so no form is ever made from a part of the year), the W-2 menu, the
// alignment test, the employee pick list and the runs over the chosen
// employees on the screen or the printer.
#pragma once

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

// Reads the employee file and totals the payroll file of the block's
// company; stop is asked between pieces of the payroll file.
W2Company w2_company(const SharedBlock& b, const std::function<bool()>& stop = {});

// The W-2 function from the tax reports menu; returns to that menu.
void run_w2(Context& ctx);

}  // namespace bt::btrp
