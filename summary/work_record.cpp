// The work records' figures.
#include "summary/work_record.h"

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/employee_record.h"
#include "shared/period_pass.h"
#include "shared/record_file.h"

namespace bt::btsm {
namespace {

int quarter_of(int month) {
  return month <= 3 ? 1 : month <= 6 ? 2 : month <= 9 ? 3 : 4;
}

}  // namespace

void WorkAmounts::add(const PayrollRecord& r) {
  using P = PayrollRecord;
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  gross += v(P::gross_pay);
  tips += v(P::tips);
  federal += v(P::federal_tax);
  fica += v(P::social_security_withheld) + v(P::medicare_withheld);
  state += v(P::state_tax);
  ui += v(P::employee_ui);
  deductions += v(P::total_deductions);
  non_taxable += v(P::non_taxable_pay);
  net_pay += v(P::net_pay);
  fringe += v(P::fringe_benefits);
  local += v(P::local_tax);
  sdi += v(P::employee_sdi);
}

WorkAmounts& WorkAmounts::operator+=(const WorkAmounts& o) {
  gross += o.gross;
  tips += o.tips;
  federal += o.federal;
  fica += o.fica;
  state += o.state;
  ui += o.ui;
  deductions += o.deductions;
  non_taxable += o.non_taxable;
  net_pay += o.net_pay;
  fringe += o.fringe;
  local += o.local;
  sdi += o.sdi;
  return *this;
}

std::string quarter_label(int month) {
  static const char* const labels[] = {"1st Q", "2nd Q", "3rd Q", "4th Q"};
  return labels[quarter_of(month) - 1];
}

std::vector<EmployeeWork> work_records(const SharedBlock& b, int employee) {
  using E = EmployeeRecord;
  using P = PayrollRecord;
  const std::vector<E> employees = btrt::file_exists(b.employee_file_name)
                                       ? read_all_records<E>(b.employee_file_name)
                                       : std::vector<E>{};
  const auto count = static_cast<int>(employees.size());
  // Which employees are printed, and where each one's record is kept.
  std::vector<int> slot(employees.size() + 1, -1);
  std::vector<EmployeeWork> out;
  for (int e = employee ? employee : 1; e <= (employee ? employee : count); ++e) {
    if (e < 1 || e > count) continue;
    const E& r = employees[static_cast<std::size_t>(e - 1)];
    if (r.get(E::status) != "1") continue;
    EmployeeWork w;
    w.employee = e;
    w.name = r.display_name();
    w.social_security_number = r.get(E::social_security_number);
    w.marital_status = r.get(E::federal_marital_status);
    w.allowances = r.get(E::federal_allowances);
    w.street = btrt::trim_right(r.get(E::street_address));
    w.city_line = btrt::trim_right(r.get(E::city)) + " " + r.get(E::state_code) + " " +
                  btrt::trim_right(r.get(E::zip_code));
    slot[static_cast<std::size_t>(e)] = static_cast<int>(out.size());
    out.push_back(std::move(w));
  }
  if (out.empty()) return out;

  struct Open {
    int previous_month = 0;  // of the last paycheck listed; 0 = none yet
    WorkAmounts quarter;
    WorkLine* last = nullptr;
  };
  std::vector<Open> open(out.size());
  std::int64_t last_record = 0;
  PassScope scope(Period::year(), count);
  scope.no_employee = true;  // they count as records after a paycheck
  scope.deleted = true;
  period_pass(b.payroll_file_name, scope, [&](std::int64_t n, const P& r) {
    last_record = n;
    const int e = r.get(P::employee_record_number);
    if (e < 1 || e > count || slot[static_cast<std::size_t>(e)] < 0) return;
    const int month = Period::month_of(r);
    if (month == 13) return;
    const auto i = static_cast<std::size_t>(slot[static_cast<std::size_t>(e)]);
    EmployeeWork& w = out[i];
    Open& o = open[i];
    // A subtotal is labelled with the quarter of the paychecks it adds up.
    if (o.previous_month != 0 && quarter_of(month) > quarter_of(o.previous_month)) {
      w.lines.push_back({WorkLine::Kind::subtotal, quarter_label(o.previous_month), o.quarter});
      o.quarter = {};
    }
    o.previous_month = month;
    WorkLine line{WorkLine::Kind::paycheck, r.get(P::check_date).substr(0, 5), {}};
    line.record = n;
    line.amounts.add(r);
    o.quarter += line.amounts;
    w.year += line.amounts;
    w.lines.push_back(std::move(line));
  });
  for (std::size_t i = 0; i < out.size(); ++i) {
    EmployeeWork& w = out[i];
    Open& o = open[i];
    if (!w.lines.empty()) w.lines.back().records_after = w.lines.back().record < last_record;
    if (o.quarter.gross >= 0.01)
      w.lines.push_back({WorkLine::Kind::subtotal, quarter_label(o.previous_month), o.quarter});
  }
  return out;
}

}  // namespace bt::btsm
