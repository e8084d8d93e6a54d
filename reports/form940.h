// The figures of the annual federal unemployment return (Form 940) and its
// Exempt Payment Schedule: the year's per-employee totals and the FUTA and
// state contribution deposits. No screen, no printer.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/employee_totals.h"
#include "shared/shared_block.h"

namespace bt::btrp {

// An employee's unemployment code as its one character reads: 0 or 2 is
// subject to FUTA, 1 or 3 exempt; any other value is taken as subject.
int unemployment_code_value(std::string_view code);
bool futa_subject(int code);
bool futa_exempt(int code);

struct Form940ExemptEmployee {
  int employee = 0;
  std::string name;  // as printed, at most 20 characters
  std::string ssn;
  double payments = 0;
};

struct Form940 {
  // Part I.
  double line1 = 0;  // total payments
  double line2 = 0;  // exempt payments
  double line3 = 0;  // payments above the wage base, per subject employee
  double line4 = 0;
  double line5 = 0;  // taxable wages

  double futa_deposited = 0;       // every FUTA deposit
  double state_contributions = 0;  // every state contribution paid
  double experience_rate = 0;      // percent

  // Part II.
  double p2_line1 = 0, p2_line34 = 0;
  // Part III.
  double p3_line1 = 0, p3_line2 = 0, p3_line3 = 0, p3_line4 = 0, p3_line67 = 0;
  // Part IV: each quarter's FUTA taxable wages, and its liability using the
  // Part II and the Part III tax; the fourth quarter takes what the rounding
  // of the first three left, so each column adds up to its part's tax.
  std::array<double, 4> quarter_wages{};
  std::array<double, 4> quarter_part2{};
  std::array<double, 4> quarter_part3{};
  // Part V, by column.
  double col6 = 0, col7 = 0, col8 = 0, col9 = 0, col11 = 0;

  bool exempt_seen = false;                     // a paycheck of an exempt employee was counted
  std::vector<Form940ExemptEmployee> schedule;  // in employee record order
};

// One employee's part of the return, as the employee file gives it.
struct Form940Employee {
  int code = 0;
  std::string name;
  std::string ssn;
};

// The return figured from the year's per-employee totals of employees
// 1..employees.size() (employee e at index e - 1 of both).
Form940 form940_of(const std::vector<Form940Employee>& employees, const EmployeeTotals& totals,
                   double futa_deposited, double state_contributions, double experience_rate);

struct Form940Files {
  std::string employee;
  std::string payroll;
  std::string deposit;
};
Form940Files form940_files_of(const SharedBlock& block);

// The pass over the files; stop is asked now and then (Esc), and when it
// answers true there is no return (nullopt). Missing files hold nothing.
std::optional<Form940> compute_form940(const Form940Files& files, double experience_rate,
                                       const std::function<bool()>& stop = {});
std::optional<Form940> compute_form940(const SharedBlock& block,
                                       const std::function<bool()>& stop = {});

}  // namespace bt::btrp
