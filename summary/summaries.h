// The six summaries of BTSM: per employee, for a month, a quarter or the
// year, the pay, hours, deductions, taxes, other amounts, or all of them,
// with the report's totals. The sums come from the per-employee totals.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/employee_totals.h"
#include "shared/period_pass.h"
#include "shared/shared_block.h"

namespace bt::btsm {

// The numbers are the menu's (and the report kind of the stored block).
enum class SummaryKind { pay = 5, hours, deduction, tax, miscellaneous, consolidated };

// The period a summary covers: the year, a month or a quarter, and the text
// under the title ("" for the year, "March", "2nd Quarter").
struct SummaryPeriod {
  Period period = Period::year();
  std::string text;
  static SummaryPeriod year() { return {}; }
  static SummaryPeriod month(int m);
  static SummaryPeriod quarter(int q);
};

// One listed employee: the name as the employee list holds it, and the
// kind's columns in the order of its heading.
struct SummaryRow {
  int employee = 0;
  std::string name;
  std::string social_security_number, state;  // of the consolidated entries only
  std::vector<double> columns;
};

struct Summary {
  SummaryKind kind = SummaryKind::pay;
  SummaryPeriod period;
  std::vector<SummaryRow> rows;  // in the employee list's order
  std::vector<double> totals;    // the totals row, in the columns' order
  // The consolidated block layout shows more than its row: every kind's
  // columns of the employee (Pay, then Tax, then Deduction, then Misc).
  std::vector<EmployeeSums> sums;  // the same order as rows; of Consolidated only
  bool complete = true;            // false: Esc stopped the reading
};

// The kind's columns of one employee's sums (Hours: regular, overtime and
// their sum; Consolidated: gross, federal, FICA, state, local, UI, SDI,
// cafeteria plan, 401(K), deductions 1-5, non-taxable, net pay + non-taxable).
std::vector<double> summary_columns(SummaryKind kind, const EmployeeSums& s);
// Whether the employee is listed in the kind's summary.
bool listed_in(SummaryKind kind, const EmployeeSums& s);

// The summary from one pass over the payroll file; stop (Esc) is asked
// between pieces of it.
Summary compute_summary(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                        const std::function<bool()>& stop = {});

}  // namespace bt::btsm
