// The six summaries of BTSM: per employee, for a month, a quarter or the
// year, the pay, hours, deductions, taxes, other amounts, or all of them,
// with the report's totals. The sums come from the per-employee totals.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "shared/employee_list.h"
#include "shared/employee_record.h"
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

// A kind's columns (twelve at most) held in place: a summary of every
// employee makes a few of them an employee.
struct SummaryColumns {
  std::array<double, 12> values{};
  std::size_t count = 0;

  SummaryColumns() = default;
  SummaryColumns(std::initializer_list<double> v) : count(v.size()) {
    std::copy(v.begin(), v.end(), values.begin());
  }
  std::size_t size() const { return count; }
  double operator[](std::size_t i) const { return values[i]; }
  const double* begin() const { return values.data(); }
  const double* end() const { return values.data() + count; }
};

// One listed employee: the name as the employee list holds it, and the
// kind's columns in the order of its heading.
struct SummaryRow {
  int employee = 0;
  std::string name;
  std::string social_security_number, state;  // of the consolidated entries only
  SummaryColumns columns;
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
SummaryColumns summary_columns(SummaryKind kind, const EmployeeSums& s);
// Whether the employee is listed in the kind's summary.
bool listed_in(SummaryKind kind, const EmployeeSums& s);

// What a summary is made of after its one pass over the payroll file: the
// employee list's entries and every employee's sums. Nothing in it changes
// once it is made, so the rows of runs of entries may be made on helper
// threads while the totals are added up in the list's order on another.
struct SummaryPass {
  SummaryKind kind = SummaryKind::pay;
  SummaryPeriod period;
  ListedEmployees list;
  EmployeeTotals totals;
  // The records of the employee file, of the Consolidated summary only,
  // whose entries show the social security number and the state.
  std::vector<EmployeeRecord> employees;

  // The sums of entry i's employee; false for an entry past the employees
  // the pass added up.
  bool sums(std::size_t i, EmployeeSums& s) const {
    const int e = list.record(i);
    if (e < 1 || e > totals.count()) return false;
    s = totals.of(e);
    return true;
  }
  // Entry i's row from those sums; false when the kind does not list the
  // employee. The row's texts keep their room for the next.
  bool row(std::size_t i, const EmployeeSums& s, SummaryRow& row) const;
};

// The pass; stop (Esc) is asked between pieces of it (pass.totals.complete
// says whether it ran to the end).
SummaryPass summary_pass(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                         const std::function<bool()>& stop = {});

// The totals row: each listed employee's columns of the kind (or, for the
// Consolidated summary, of every kind it gathers), added in the list's
// order, one entry after the other from the first.
class SummaryTotals {
 public:
  explicit SummaryTotals(const SummaryPass& pass);
  // The next entry's employee (SummaryPass::sums), listed or not.
  void add(const EmployeeSums& s);
  // The same in two steps, the first on any thread: what an employee adds
  // (the columns of each kind that lists the employee, appended to
  // columns, and which kinds those are), then that added as the next
  // entry's, its columns read from at on and at moved past them.
  std::uint8_t part(const EmployeeSums& s, std::vector<double>& columns) const;
  void add_part(std::uint8_t kinds, const double*& at);
  std::vector<double> row() const;

 private:
  SummaryKind kind_;
  std::array<bool, 5> wanted_{};
  std::array<std::size_t, 5> widths_{};
  std::array<std::array<double, 12>, 5> sums_{};
};

// The summary from one pass over the payroll file; stop (Esc) is asked
// between pieces of it.
Summary compute_summary(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                        const std::function<bool()>& stop = {});

// Each listed row with the employee's sums, as it is made, in the list's
// order; the row handed on is reused for the next, so a summary of every
// employee is written out without being held.
using SummaryRowSink = std::function<void(const SummaryRow&, const EmployeeSums&)>;
// The summary as above, its rows (and sums) handed to each_row rather than
// kept in it.
Summary compute_summary(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                        const std::function<bool()>& stop, const SummaryRowSink& each_row);

}  // namespace bt::btsm
