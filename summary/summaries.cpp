// The summaries' figures.
#include "summary/summaries.h"

#include <algorithm>
#include <array>
#include <string_view>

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

double other_deductions(const EmployeeSums& s) {
  double d = 0;
  for (std::size_t i = 0; i < 5; ++i) d += s.deductions[i];
  return d;
}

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
  using E = EmployeeRecord;
  Summary sum;
  sum.kind = kind;
  sum.period = period;
  const bool consolidated = kind == SummaryKind::consolidated;
  // The entries as the list is built (the record and the whole name), not
  // read back out of the text a pick list shows.
  std::vector<EmployeeListBuilder::Entry> list;
  std::int64_t count = 0;
  // Only the consolidated entries show more of the employee than the name.
  std::vector<E> employees;
  if (btrt::file_exists(b.employee_file_name)) {
    auto file = EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
    count = file.count();
    const std::int64_t listed = std::min<std::int64_t>(count, 32767);
    EmployeeListBuilder builder(static_cast<std::size_t>(std::max<std::int64_t>(listed, 0)));
    file.scan(1, listed, [&](std::int64_t i, const E& e) {
      builder.add(i, e);
      return true;
    });
    list = builder.entries();
    if (consolidated) {
      employees = read_all_records<E>(b.employee_file_name);
      count = static_cast<std::int64_t>(employees.size());
    }
  }
  TotalsScope scope;
  scope.period = period.period;
  scope.stop = stop;
  scope.sums = sums_kept(kind);
  const EmployeeTotals t = employee_totals(b.payroll_file_name, count, scope);
  sum.complete = t.complete;

  // Every kind's totals over the employees that kind lists: the
  // consolidated totals are gathered from them; another kind needs its own.
  const SummaryKind kinds[] = {SummaryKind::pay, SummaryKind::tax, SummaryKind::deduction,
                               SummaryKind::miscellaneous, SummaryKind::hours};
  std::vector<std::vector<double>> kind_totals(5);
  std::array<bool, 5> wanted{};
  for (std::size_t k = 0; k < 5; ++k) {
    wanted[k] = consolidated ? kinds[k] != SummaryKind::hours : kinds[k] == kind;
    kind_totals[k].assign(summary_columns(kinds[k], {}).size(), 0.0);
  }

  SummaryRow row;
  for (const EmployeeListBuilder::Entry& entry : list) {
    const int e = entry.record;
    if (e < 1 || e > t.count()) continue;
    const EmployeeSums s = t.of(e);
    SummaryColumns own;
    bool own_listed = false;
    for (std::size_t k = 0; k < 5; ++k) {
      if (!wanted[k]) continue;
      const SummaryColumns c = summary_columns(kinds[k], s);
      const bool listed = listed_with(kinds[k], s, c);
      if (listed)
        for (std::size_t i = 0; i < c.size(); ++i) kind_totals[k][i] += c[i];
      if (kinds[k] == kind) {
        own = c;
        own_listed = listed;
      }
    }
    if (consolidated) {
      own = summary_columns(kind, s);
      own_listed = listed_with(kind, s, own);
    }
    if (!own_listed) continue;
    row.employee = e;
    row.name.assign(shown_list_name(entry.name));
    row.columns = own;
    if (consolidated) {
      const E& r = employees[static_cast<std::size_t>(e - 1)];
      row.social_security_number = r.get(E::social_security_number);
      row.state = r.get(E::state_code);
    }
    each_row(row, s);
  }

  const auto& pay = kind_totals[0];
  const double pay_total = pay[0] + pay[1] + pay[2] + pay[3] + pay[4];
  switch (kind) {
    case SummaryKind::pay:
      // Total is the sum of the other five, not of the employees' gross pay.
      sum.totals = pay;
      sum.totals[5] = pay_total;
      break;
    case SummaryKind::tax:
      sum.totals = kind_totals[1];
      break;
    case SummaryKind::deduction:
      sum.totals = kind_totals[2];
      break;
    case SummaryKind::miscellaneous:
      sum.totals = kind_totals[3];
      break;
    case SummaryKind::hours:
      sum.totals = kind_totals[4];
      break;
    case SummaryKind::consolidated: {
      const auto& tax = kind_totals[1];
      const auto& ded = kind_totals[2];
      const auto& misc = kind_totals[3];
      sum.totals = {
          pay_total, tax[0],           tax[1],  tax[2],  tax[3],
          tax[5],    tax[4],           misc[2], misc[3], ded[0] + ded[1] + ded[2] + ded[3] + ded[4],
          misc[1],   misc[0] + misc[1]};
      break;
    }
  }
  return sum;
}

}  // namespace bt::btsm
