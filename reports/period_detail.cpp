// The paychecks of one payroll date and the detail's amounts.
#include "reports/period_detail.h"

#include "btrt/file.h"
#include "shared/employee_record.h"
#include "shared/period_pass.h"
#include "shared/record_file.h"

namespace bt::btrp {

std::optional<DateListing> paychecks_on(const SharedBlock& b, const std::string& date,
                                        const std::function<bool()>& stop) {
  using E = EmployeeRecord;
  const std::vector<E> employees = btrt::file_exists(b.employee_file_name)
                                       ? read_all_records<E>(b.employee_file_name)
                                       : std::vector<E>{};
  DateListing l;
  l.date = date;
  PassScope scope(Period::on(date), static_cast<std::int64_t>(employees.size()));
  scope.no_employee = true;
  scope.stop = stop;
  const bool whole =
      period_pass(b.payroll_file_name, scope, [&](std::int64_t, const PayrollRecord& r) {
        DatedPaycheck p{r, {}, {}, {}, {}};
        const int e = r.get(PayrollRecord::employee_record_number);
        // A number outside the employee file names nobody.
        if (e >= 1 && static_cast<std::size_t>(e) <= employees.size()) {
          const E& emp = employees[static_cast<std::size_t>(e - 1)];
          p.name = emp.display_name();
          if (!emp.is_deleted()) p.list_name = p.name;
          p.social_security_number = emp.get(E::social_security_number);
          p.state = emp.get(E::state_code);
        }
        l.paychecks.push_back(std::move(p));
      });
  if (!whole) return std::nullopt;
  return l;
}

DetailAmounts& DetailAmounts::operator+=(const DetailAmounts& o) {
  regular_hours += o.regular_hours;
  overtime_hours += o.overtime_hours;
  gross += o.gross;
  federal += o.federal;
  fica += o.fica;
  state += o.state;
  local += o.local;
  employee_ui += o.employee_ui;
  sdi += o.sdi;
  deductions += o.deductions;
  non_taxable += o.non_taxable;
  eic += o.eic;
  net_pay += o.net_pay;
  fringe += o.fringe;
  return *this;
}

DetailAmounts detail_amounts(const PayrollRecord& r) {
  using P = PayrollRecord;
  DetailAmounts a;
  a.regular_hours = r.get(P::regular_hours);
  a.overtime_hours = r.get(P::overtime_hours);
  a.gross = r.get(P::gross_pay);
  a.federal = r.get(P::federal_tax);
  a.fica = static_cast<double>(r.get(P::social_security_withheld)) + r.get(P::medicare_withheld);
  a.state = r.get(P::state_tax);
  a.local = r.get(P::local_tax);
  a.employee_ui = r.get(P::employee_ui);
  a.sdi = r.get(P::employee_sdi);
  a.deductions = r.get(P::total_deductions);
  a.non_taxable = r.get(P::non_taxable_pay);
  a.eic = r.get(P::advance_eic);
  a.net_pay = static_cast<double>(r.get(P::net_pay)) + r.get(P::non_taxable_pay);
  a.fringe = r.get(P::fringe_benefits);
  return a;
}

DetailAmounts detail_totals(const DateListing& l) {
  DetailAmounts t;
  for (const DatedPaycheck& p : l.paychecks) t += detail_amounts(p.record);
  return t;
}

}  // namespace bt::btrp
