// The summaries' figures.
#include "summary/summaries.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/employee_list.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"

namespace bt::btsm {
namespace {

double pay_wages(const EmployeeSums& s) {
  return s.regular_pay + s.salary + s.piece_pay;
}

// Adds the first five deductions; the sixth is left out, and the Consolidated columns show
// k401_plan beside this sum.
double other_deductions(const EmployeeSums& s) {
  double d = 0;
  for (std::size_t i = 0; i < 5; ++i) d += s.deductions[i];
  return d;
}

// One column above zero is enough: 0, -5 and 3 list the employee, while 0 and -5 alone do not.
bool any_above_zero(const SummaryColumns& v) {
  for (double x : v)
    if (x > 0) return true;
  return false;
}

}  // namespace

SummaryPeriod SummaryPeriod::month(int m) {
  static const char* const names[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
  return {Period::month_of_year(m), names[(m - 1) % 12]};
}

SummaryPeriod SummaryPeriod::quarter(int q) {
  static const char* const names[] = {"1st Quarter", "2nd Quarter", "3rd Quarter", "4th Quarter"};
  return {Period::quarter_of_year(q), names[(q - 1) % 4]};
}

// The order is a contract: SummaryTotals::row() and the 80-column page pick columns by number, and
// the row patterns print them from left to right. Called with empty sums it still gives the kind's
// column count, which SummaryTotals uses for its widths.
SummaryColumns summary_columns(SummaryKind kind, const EmployeeSums& s) {
  switch (kind) {
    case SummaryKind::pay:
      return {pay_wages(s),      s.overtime_pay,    s.tips,
              s.other_earnings1, s.other_earnings2, s.gross_pay};
    case SummaryKind::hours:
      return {s.regular_hours, s.overtime_hours, s.regular_hours + s.overtime_hours};
    case SummaryKind::deduction:
      return {s.deductions[0], s.deductions[1], s.deductions[2],
              s.deductions[3], s.deductions[4], s.deductions[5]};
    case SummaryKind::tax:
      return {s.federal_tax, s.fica_withheld(), s.state_tax,
              s.local_tax,   s.employee_sdi,    s.employee_ui};
    case SummaryKind::miscellaneous:
      return {s.net_pay,
              s.non_taxable_pay,
              s.cafeteria_plan,
              s.k401_plan,
              s.advance_wages + s.advance_tips,
              s.fringe_benefits,
              s.meals_furnished};
    case SummaryKind::consolidated:
      return {s.gross_pay, s.federal_tax,       s.fica_withheld(), s.state_tax,
              s.local_tax, s.employee_ui,       s.employee_sdi,    s.cafeteria_plan,
              s.k401_plan, other_deductions(s), s.non_taxable_pay, s.net_pay + s.non_taxable_pay};
  }
  return {};
}

namespace {

// listed_in() with the kind's columns of the employee already at hand.
bool listed_with(SummaryKind kind, const EmployeeSums& s, const SummaryColumns& c) {
  // Pay and Consolidated go by amounts of at least a cent, not by their columns: an employee with
  // tips of 50 and a gross pay of 0 is not in the Pay summary.
  switch (kind) {
    case SummaryKind::pay:
      return s.gross_pay >= 0.01;
    case SummaryKind::consolidated:
      return s.gross_pay >= 0.01 || s.non_taxable_pay >= 0.01;
    case SummaryKind::hours:
      // Their sum is no accumulator of its own.
      return s.regular_hours > 0 || s.overtime_hours > 0;
    default:
      return any_above_zero(c);
  }
}

}  // namespace

bool listed_in(SummaryKind kind, const EmployeeSums& s) {
  return listed_with(kind, s, summary_columns(kind, s));
}

namespace {

// The sums a kind's pass keeps: the Consolidated summary shows every kind's.
SumsKept sums_kept(SummaryKind kind) {
  switch (kind) {
    case SummaryKind::pay:
      return SumsKept::pay;
    case SummaryKind::hours:
      return SumsKept::hours;
    case SummaryKind::deduction:
      return SumsKept::deductions;
    case SummaryKind::tax:
      return SumsKept::taxes;
    case SummaryKind::miscellaneous:
      return SumsKept::other;
    case SummaryKind::consolidated:
      break;
  }
  return SumsKept::all;
}

}  // namespace

namespace {

// The kinds whose totals a summary adds up, in the order of their slots:
// the consolidated totals are gathered from four of them.
constexpr SummaryKind totals_kinds[] = {SummaryKind::pay, SummaryKind::tax, SummaryKind::deduction,
                                        SummaryKind::miscellaneous, SummaryKind::hours};

// Below this many employees the employee file is read before the pass
// rather than beside it: a helper thread would cost more than it saves.
constexpr std::int64_t employees_beside_least = 4096;

// The employee list's entries of an open employee file's records of
// employees 1..count and, for the Consolidated summary, the records, read
// once for both.
void read_employees(EmployeeFile& file, std::int64_t count, SummaryPass& p) {
  const bool records = p.kind == SummaryKind::consolidated;
  // Caps the scan at employee 32767, except for the Consolidated summary, which scans up to count:
  // with 40000 employees a Pay summary scans to 32767 and a Consolidated one to 40000. The max
  // with 0 keeps a negative count from becoming a huge unsigned size.
  const std::int64_t listed = std::min<std::int64_t>(count, 32767);
  EmployeeListBuilder builder(static_cast<std::size_t>(std::max<std::int64_t>(listed, 0)));
  if (records) p.employees.reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  // The scan starts at record 1 and pushes in order, so employee n is at employees[n - 1], which
  // SummaryPass::row() relies on.
  file.scan(1, records ? count : listed, [&](std::int64_t i, const EmployeeRecord& e) {
    builder.add(i, e);
    if (records) p.employees.push_back(e);
    return true;
  });
  p.list = builder.listed();
}

// The employees read on a helper thread while the pass runs on this one:
// the two read different files and share nothing until both are done.
class EmployeesBeside {
 public:
  // Starts the read at once when a helper thread may be had; otherwise thread_ stays empty and
  // finish() does the reading. Until finish() returns, the caller must leave p.list and
  // p.employees alone, because the helper writes them while the caller fills p.totals.
  EmployeesBeside(EmployeeFile& file, std::int64_t count, SummaryPass& p)
      : file_(file), count_(count), p_(p) {
    if (btrt::helper_threads(1) == 0) return;
    try {
      thread_ = std::thread([this] {
        // An exception that left the thread's function would end the program, so it is kept for
        // finish().
        try {
          read_employees(file_, count_, p_);
        } catch (...) {
          failed_ = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: they are read in finish(), after the pass.
    }
  }
  ~EmployeesBeside() {
    // Joins on a path that skipped finish(); destroying a std::thread that is still joinable calls
    // std::terminate.
    if (thread_.joinable()) thread_.join();
  }
  EmployeesBeside(const EmployeesBeside&) = delete;
  EmployeesBeside& operator=(const EmployeesBeside&) = delete;

  // The employees are read; what failed in reading them fails here.
  void finish() {
    // No thread was started, so the read happens here. One call is the rule: after a join the
    // thread is no longer joinable, and a second call would read the employees again into the same
    // vector.
    if (!thread_.joinable()) return read_employees(file_, count_, p_);
    thread_.join();
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  EmployeeFile& file_;
  std::int64_t count_;
  SummaryPass& p_;
  std::exception_ptr failed_;
  std::thread thread_;
};

}  // namespace

SummaryPass summary_pass(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                         const std::function<bool()>& stop) {
  SummaryPass p;
  p.kind = kind;
  p.period = period;
  TotalsScope scope;
  scope.period = period.period;
  scope.stop = stop;
  scope.sums = sums_kept(kind);
  if (!btrt::file_exists(b.employee_file_name)) {
    // Without an employee file the list stays empty and the count is 0, so the summary has no
    // rows.
    p.totals = employee_totals(b.payroll_file_name, 0, scope);
    return p;
  }
  auto file = EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
  const std::int64_t count = file.count();
  if (count < employees_beside_least) {
    read_employees(file, count, p);
    p.totals = employee_totals(b.payroll_file_name, count, scope);
    return p;
  }
  EmployeesBeside employees(file, count, p);
  // Holds the payroll pass's failure until the helper has been joined; were it thrown at once, a
  // failure in the employee file would be lost.
  std::exception_ptr pass_failed;
  try {
    p.totals = employee_totals(b.payroll_file_name, count, scope);
  } catch (...) {
    pass_failed = std::current_exception();
  }
  // The employee file's failure first, as when it was read before the pass.
  employees.finish();
  if (pass_failed) std::rethrow_exception(pass_failed);
  return p;
}

bool SummaryPass::row(std::size_t i, const EmployeeSums& s, SummaryRow& r) const {
  const SummaryColumns own = summary_columns(kind, s);
  // Leaves r untouched on false, so a reused row still holds an earlier entry and must not be
  // shown.
  if (!listed_with(kind, s, own)) return false;
  r.employee = list.record(i);
  r.name.assign(shown_list_name(list.name(i)));
  r.columns = own;
  if (kind == SummaryKind::consolidated) {
    using E = EmployeeRecord;
    const E& e = employees[static_cast<std::size_t>(r.employee - 1)];
    r.social_security_number = e.get(E::social_security_number);
    r.state = e.get(E::state_code);
  }
  return true;
}

SummaryTotals::SummaryTotals(const SummaryPass& pass) : kind_(pass.kind) {
  const bool consolidated = kind_ == SummaryKind::consolidated;
  for (std::size_t k = 0; k < 5; ++k) {
    // A single kind wants its own slot. Consolidated wants all but hours, which has no column in
    // its row. The widths come to 6, 6, 6, 7 and 3 in slot order.
    wanted_[k] = consolidated ? totals_kinds[k] != SummaryKind::hours : totals_kinds[k] == kind_;
    widths_[k] = summary_columns(totals_kinds[k], {}).size();
  }
}

// Bit k of the answer stands for totals_kinds[k]. For a Consolidated employee listed under pay and
// tax alone, kinds is 1 + 2 = 3 and 6 + 6 = 12 values are appended. The object itself is not
// changed, which lets several threads call this at once, each with its own vector.
std::uint8_t SummaryTotals::part(const EmployeeSums& s, std::vector<double>& columns) const {
  std::uint8_t kinds = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    if (!wanted_[k]) continue;
    const SummaryColumns c = summary_columns(totals_kinds[k], s);
    if (!listed_with(totals_kinds[k], s, c)) continue;
    kinds |= static_cast<std::uint8_t>(1u << k);
    columns.insert(columns.end(), c.begin(), c.end());
  }
  return kinds;
}

// Reads back what part() wrote: with kinds 3 it adds six values to slot 0 and six to slot 1 and
// leaves at 12 further on. Parts have to be added in the list's order, as the rounding of doubles
// depends on the order of addition.
void SummaryTotals::add_part(std::uint8_t kinds, const double*& at) {
  for (std::size_t k = 0; k < 5; ++k) {
    if (!(kinds >> k & 1u)) continue;
    for (std::size_t i = 0; i < widths_[k]; ++i) sums_[k][i] += at[i];
    at += widths_[k];
  }
}

// Each kind applies its own test. In a Consolidated summary an employee with no gross or
// non-taxable pay but 20 of federal tax gets no row, yet the 20 goes into the tax slot.
void SummaryTotals::add(const EmployeeSums& s) {
  for (std::size_t k = 0; k < 5; ++k) {
    if (!wanted_[k]) continue;
    const SummaryColumns c = summary_columns(totals_kinds[k], s);
    if (listed_with(totals_kinds[k], s, c))
      for (std::size_t i = 0; i < c.size(); ++i) sums_[k][i] += c[i];
  }
}

std::vector<double> SummaryTotals::row() const {
  const auto kind_row = [this](std::size_t k) {
    const std::size_t n = summary_columns(totals_kinds[k], {}).size();
    return std::vector<double>(sums_[k].begin(), sums_[k].begin() + static_cast<std::ptrdiff_t>(n));
  };
  const auto& pay = sums_[0];
  const double pay_total = pay[0] + pay[1] + pay[2] + pay[3] + pay[4];
  std::vector<double> totals;
  switch (kind_) {
    case SummaryKind::pay:
      // Total is the sum of the other five, not of the employees' gross pay.
      totals = kind_row(0);
      totals[5] = pay_total;
      break;
    case SummaryKind::tax:
      totals = kind_row(1);
      break;
    case SummaryKind::deduction:
      totals = kind_row(2);
      break;
    case SummaryKind::miscellaneous:
      totals = kind_row(3);
      break;
    case SummaryKind::hours:
      totals = kind_row(4);
      break;
    case SummaryKind::consolidated: {
      const auto& tax = sums_[1];
      const auto& ded = sums_[2];
      const auto& misc = sums_[3];
      // tax[5] goes before tax[4] because this row has UI ahead of SDI. ded[5] is not taken, in
      // line with other_deductions(), and the last value adds net pay and non-taxable pay as each
      // employee's row does.
      totals = {
          pay_total, tax[0],           tax[1],  tax[2],  tax[3],
          tax[5],    tax[4],           misc[2], misc[3], ded[0] + ded[1] + ded[2] + ded[3] + ded[4],
          misc[1],   misc[0] + misc[1]};
      break;
    }
  }
  return totals;
}

Summary compute_summary(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                        const std::function<bool()>& stop) {
  std::vector<SummaryRow> rows;
  std::vector<EmployeeSums> sums;
  const bool consolidated = kind == SummaryKind::consolidated;
  Summary sum =
      compute_summary(b, kind, period, stop, [&](const SummaryRow& r, const EmployeeSums& s) {
        rows.push_back(r);
        if (consolidated) sums.push_back(s);
      });
  sum.rows = std::move(rows);
  sum.sums = std::move(sums);
  return sum;
}

Summary compute_summary(const SharedBlock& b, SummaryKind kind, const SummaryPeriod& period,
                        const std::function<bool()>& stop, const SummaryRowSink& each_row) {
  const SummaryPass pass = summary_pass(b, kind, period, stop);
  Summary sum;
  sum.kind = kind;
  sum.period = period;
  // A stopped pass still goes through the loop below with what it has; this flag is how the page
  // knows not to show it.
  sum.complete = pass.totals.complete;
  SummaryTotals totals(pass);
  SummaryRow row;
  EmployeeSums s;
  for (std::size_t i = 0; i < pass.list.size(); ++i) {
    if (!pass.sums(i, s)) continue;
    totals.add(s);
    if (pass.row(i, s, row)) each_row(row, s);
  }
  sum.totals = totals.row();
  return sum;
}

}  // namespace bt::btsm
