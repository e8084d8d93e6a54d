// The year's totals of each employee: one pass over the payroll file adding
// up, per employee, every amount the annual forms and the summaries show.
// The W-2, the W-3 and the FUTA return take their figures from here, so a
// transmittal always adds up to the forms it transmits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace bt {

// The sums of one employee's paychecks, each field the sum of the paycheck
// field of the same name.
struct EmployeeSums {
  double gross_pay = 0;
  double regular_pay = 0;
  double salary = 0;
  double overtime_pay = 0;
  double piece_pay = 0;
  double tips = 0;
  double other_earnings1 = 0;
  double other_earnings2 = 0;
  double k401_plan = 0;
  double fringe_benefits = 0;
  double cafeteria_plan = 0;
  double advance_eic = 0;
  double federal_tax = 0;
  double social_security_withheld = 0;
  double medicare_withheld = 0;
  double state_tax = 0;
  double local_tax = 0;
  double employee_sdi = 0;
  double employee_ui = 0;
  double meals_furnished = 0;
  // What the summaries add up besides.
  double regular_hours = 0;
  double overtime_hours = 0;
  std::array<double, 6> deductions{};
  double advance_wages = 0;
  double advance_tips = 0;
  double non_taxable_pay = 0;
  double net_pay = 0;
  int paychecks = 0;
  // Each quarter's FUTA wages: of every paycheck, the part of its FUTA
  // payments under the FUTA wage base given the employee's payments on the
  // paychecks before it in the pass, by the quarter of its check date. Over
  // the year the four add up to the payments up to the base.
  std::array<double, 4> futa_quarter_wages{};

  void add(const PayrollRecord& r);
  // Of a paycheck only what the FUTA return counts: gross pay, fringe
  // benefits, the cafeteria plan, the quarter's FUTA wages and the paycheck.
  void add_futa(const PayrollRecord& r);
  EmployeeSums& operator+=(const EmployeeSums& o);

  // Wages, tips and other compensation: gross pay less the 401(K) and the
  // cafeteria plan, plus fringe benefits.
  double wages() const { return gross_pay - k401_plan + fringe_benefits - cafeteria_plan; }
  // The same from the pay components instead of the gross pay field.
  double component_wages() const {
    return regular_pay + salary + overtime_pay + piece_pay + tips + other_earnings2 +
           other_earnings1 + fringe_benefits - cafeteria_plan - k401_plan;
  }
  // The payments the FUTA return counts on every line: gross pay and fringe
  // benefits less the cafeteria plan (the 401(K) stays in).
  double futa_payments() const { return gross_pay + fringe_benefits - cafeteria_plan; }
  // Social security and Medicare withheld together (the year's FICA boxes).
  double fica_withheld() const { return social_security_withheld + medicare_withheld; }
  // Social security wages before the base: gross pay and fringe less tips
  // and the cafeteria plan.
  double ss_wages() const { return gross_pay + fringe_benefits - tips - cafeteria_plan; }

 private:
  void add_futa_quarter(const PayrollRecord& r);
};

// Social security wages and tips under the wage base: wages above it are
// the base and leave no room for tips; else tips take what the wages leave,
// never below 0.
struct SocialSecurityPay {
  double wages = 0;
  double tips = 0;
  bool operator==(const SocialSecurityPay&) const = default;
};
SocialSecurityPay cap_at_base(double wages, double tips, double base);

// An employee's capped social security pay; 0 for an employee exempt from FICA.
SocialSecurityPay social_security_pay(const EmployeeSums& s, bool fica_exempt, double base);

// Which sums a pass keeps: each report adds up only what it shows, so that
// the row of an employee, touched by every paycheck, stays a cache line or
// two. The sums a pass does not keep stay 0 in what of() answers, the count
// of paychecks among them unless it is kept (all and futa).
enum class SumsKept {
  all,          // every sum
  futa,         // what add_futa adds: the FUTA return's
  forms,        // the W-2's boxes and the W-3's
  transmittal,  // the W-3's boxes alone: federal tax, FICA, the wages, the advance credit
  pay,          // the pay components and the gross pay
  hours,        // regular and overtime hours
  deductions,   // deductions 1-6 and the advances
  taxes,        // the taxes withheld
  other,        // net and non-taxable pay, the plans, the advances, fringe, meals
};

// Which paychecks count: the period (the year by default), and a stop asked
// between pieces of the file (Esc); a stopped pass answers partial totals
// marked incomplete, which no form may be printed from.
struct TotalsScope {
  Period period = Period::year();
  std::function<bool()> stop;
  SumsKept sums = SumsKept::all;
};

// The totals of employees 1..count: one row of doubles for each, in one
// block, the row laid out as the kept sums want it.
class EmployeeTotals {
 public:
  bool complete = true;  // false: the pass was stopped and the sums are partial

  // The employee's sums (1..count()); std::out_of_range for any other.
  EmployeeSums of(std::int64_t employee) const;
  std::int64_t count() const { return count_; }

  struct Layout;

 private:
  friend EmployeeTotals employee_totals(const std::string&, std::int64_t, const TotalsScope&);
  std::int64_t count_ = 0;
  const Layout* layout_ = nullptr;
  std::vector<double> rows_;
};

// The bytes of one employee's row in a pass that keeps these sums.
std::size_t employee_totals_row_bytes(SumsKept sums);

// One pass over the payroll file: the paychecks of the period of employees
// 1..employee_count, deleted records and check dates of month 13 or later
// left out. A payroll file that does not exist holds no paychecks.
EmployeeTotals employee_totals(const std::string& payroll_path, std::int64_t employee_count,
                               const TotalsScope& scope = {});

}  // namespace bt
