// The demo company with a year of paychecks for the annual forms: two a
// month for its twelve employees. Employee 1 passes the social security
// base, 4 has tips, 5 the advance credit, 7 is exempt from FICA and 8 has
// all of his pay deferred to the 401(K) and the cafeteria plan.
#pragma once

#include <ctime>
#include <string>

#include "btrt/util.h"
#include "page_kit.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/tax_figures.h"

namespace bt::test {

inline PayrollRecord annual_paycheck(int employee, const std::string& date, double& paid_before) {
  using P = PayrollRecord;
  auto cents = [](double v) { return static_cast<float>(btrt::round_cents(v)); };
  const double gross = employee == 1 ? 11000 : 600 + 85.25 * employee;
  const double tips = employee == 4 ? 182.40 : 0;
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::gross_pay, cents(gross));
  r.set(P::regular_pay, cents(gross - tips));
  r.set(P::tips, cents(tips));
  r.set(P::federal_tax, cents(gross * 0.14));
  r.set(P::state_tax, cents(gross * 0.045));
  r.set(P::local_tax, employee % 3 == 0 ? cents(gross * 0.02) : 0.0f);
  r.set(P::advance_eic, employee == 5 ? 12.5f : 0.0f);
  if (employee == 2) r.set(P::cafeteria_plan, 40.0f);
  if (employee == 3) r.set(P::k401_plan, cents(gross * 0.03));
  if (employee == 6) r.set(P::fringe_benefits, 25.0f);
  if (employee == 8) {
    r.set(P::k401_plan, cents(gross * 0.6));
    r.set(P::cafeteria_plan, cents(gross) - cents(gross * 0.6));
    r.set(P::federal_tax, 0.0f);
    r.set(P::state_tax, 0.0f);
  }
  if (employee == 9) r.set(P::employee_ui, cents(gross * 0.005));
  const double pay = tax::fica_taxable_pay(r);
  const auto w = tax::fica_split(paid_before, pay, 53400, 125000, employee == 7);
  paid_before += pay;
  r.set(P::social_security_withheld, cents(w.social_security * 0.062));
  r.set(P::medicare_withheld, cents(w.medicare * 0.0145));
  return r;
}

// Writes the company into dir/demo and points the block at its files.
inline void annual_demo(const TempDir& dir, SharedBlock& block) {
  const std::string company = dir.file("demo");
  pay::write_demo_company(company);
  block = pay::load_settings(company, [] { return std::time_t{0}; });
  for (std::string* name :
       {&block.employee_file_name, &block.payroll_file_name, &block.deposit_file_name})
    *name = company + "/" + *name;
  {
    EmployeeFile ef = EmployeeFile::open(block.employee_file_name);
    EmployeeRecord e = ef.read(7);
    e.set(EmployeeRecord::fica_exemption, "1");
    ef.write(7, e);
  }
  PayrollFile pf = PayrollFile::open(block.payroll_file_name);
  double paid[13] = {};
  char date[11];
  for (int m = 1; m <= 12; ++m)
    for (int d : {15, 28}) {
      std::snprintf(date, sizeof date, "%02d-%02d-1991", m, d);
      for (int e = 1; e <= 12; ++e) pf.append(annual_paycheck(e, date, paid[e]));
    }
}

struct AnnualHarness : ProgramHarness<> {
  explicit AnnualHarness(std::string_view keys = "") : ProgramHarness(keys) {
    annual_demo(dir, block);
  }
};

}  // namespace bt::test
