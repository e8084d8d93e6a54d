// The demo company with two computed pay days, for the tests of the period
// reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compute/paycheck.h"
#include "page_kit.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "shared/employee_record.h"
#include "shared/record_file.h"

namespace bt::test {

// Writes the demo company into dir and the paychecks of every active
// employee computed for 01-08-1991 and 01-15-1991: 40 hours a week (and 3 of
// overtime on the second), the salaried at their salary. Answers its block,
// with the data files named whole.
inline SharedBlock write_demo_pay_days(const std::string& co) {
  using E = EmployeeRecord;
  using P = PayrollRecord;
  pay::write_demo_company(co);
  SharedBlock block = pay::load_settings(co);
  for (std::string* name : {&block.employee_file_name, &block.payroll_file_name,
                            &block.deposit_file_name, &block.company_file_name})
    *name = co + "/" + *name;
  auto employees = read_all_records<E>(block.employee_file_name);
  auto payroll = PayrollFile::open(block.payroll_file_name);
  std::vector<btcp::YearToDate> ytd(employees.size() + 1);
  for (const char* date : {"01-08-1991", "01-15-1991"}) {
    for (std::size_t n = 1; n <= employees.size(); ++n) {
      const E& e = employees[n - 1];
      if (e.get(E::status) != "1") continue;
      const auto periods = e.get(E::pay_frequency);
      P r = P::blank();
      r.set(P::employee_record_number, static_cast<std::int16_t>(n));
      r.set(P::check_date, date);
      r.set(P::social_security_number, e.get(E::social_security_number));
      const float rate = e.get(E::regular_rate);
      r.set(P::regular_rate, rate);
      r.set(P::overtime_rate, rate * 1.5f);
      r.set(P::piece_rate, e.get(E::piece_rate));
      if (e.get(E::annual_salary) > 0) r.set(P::salary, e.get(E::annual_salary) / periods);
      if (rate > 0) r.set(P::regular_hours, 40.0f);
      if (rate > 0 && date[4] == '5') r.set(P::overtime_hours, 3.0f);
      if (e.get(E::piece_rate) > 0) r.set(P::pieces, 150.0f);
      r.set(P::deduction1, e.get(E::deduction1));
      r.set(P::deduction2, e.get(E::deduction2));
      r.set(P::cafeteria_plan, e.get(E::cafeteria_plan));
      r.set(P::k401_plan, e.get(E::k401_plan));
      r.set(P::state_code, "NY");
      r.set(P::pay_periods, periods);
      btcp::compute_gross(r);
      btcp::compute_paycheck(r, e, block, ytd[n], btcp::entry_mode::process, periods);
      payroll.append(r);
      btcp::YearToDate& y = ytd[n];
      y.fica_wages += r.get(P::gross_pay) - r.get(P::cafeteria_plan) + r.get(P::fringe_benefits);
      y.gross += r.get(P::gross_pay);
      y.cafeteria += r.get(P::cafeteria_plan);
      y.fica_withheld += r.get(P::social_security_withheld) + r.get(P::medicare_withheld);
    }
  }
  payroll.close();
  return block;
}

// The program harness on that company, with 01-15-1991 offered first.
struct DemoPayDays : ProgramHarness<> {
  explicit DemoPayDays(std::string_view keys) : ProgramHarness(keys) {
    block = write_demo_pay_days(dir.file("demo"));
    block.payroll_date = "01-15-1991";
  }
};

}  // namespace bt::test
