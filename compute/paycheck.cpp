// The tax computation of one paycheck and its year-to-date limits. Amounts
// are singles as the record stores them, with the year-to-date sums and the
// Medicare base in double; every amount stored passes the cents (or dollars)
// rounding routine, except the few the record takes over unchanged (the
// employee's fixed deductions, the tips copy, weeks worked).
#include "compute/paycheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "btrt/util.h"
#include "compute/state/withholding.h"

namespace bt::btcp {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;

// A stored amount is a single: one too large for it would be stored as an
// infinity, which every reader takes as 0, so it is 0 here already.
float single_or_zero(double amount) {
  // The comparison is false for a NaN as well, so that also becomes 0.
  return std::fabs(amount) <= std::numeric_limits<float>::max() ? static_cast<float>(amount) : 0.0f;
}
float cents(double amount) {
  return single_or_zero(btrt::round_cents(amount));
}
float dollars(double amount) {
  return single_or_zero(btrt::round_dollars(amount));
}

// A two-letter code as its field holds it: cut to two, blank-padded.
std::string code2(std::string_view text) {
  std::string c(text.substr(0, 2));
  c.resize(2, ' ');
  return c;
}

// Weeks worked by the pay periods; a New Jersey paycheck of little taxable
// pay counts fewer weeks.
float weeks_worked(int periods, bool new_jersey, float taxable) {
  struct Weeks {
    int periods;
    float weeks;
  };
  static constexpr Weeks by_periods[] = {{52, 1}, {26, 2}, {24, 2.17f}, {12, 4.33f},
                                         {4, 13}, {2, 26}, {1, 52}};
  // Frequencies missing from the table, such as 365, keep this one week.
  float weeks = 1;
  for (const Weeks& w : by_periods)
    if (w.periods == periods) weeks = w.weeks;
  if (new_jersey) {
    if (periods == 52 && taxable <= 99) weeks = 0;
    // With 26 periods, New Jersey taxable pay of 150 counts 1 week, 90 counts none, and 250 keeps
    // the table's 2.
    if (periods == 26 || periods == 24) {
      if (taxable <= 99)
        weeks = 0;
      else if (taxable <= 198)
        weeks = 1;
    }
  }
  return weeks;
}

// Annual advance earned income credit of annual wages a.
float annual_eic(float a) {
  // Wages of 15000 give 1192 - 3747 * 0.1 = 817.30; from 21245 up the credit is 0. The final max
  // matters for negative wages, which would otherwise give a negative credit.
  float credit = 0;
  if (a <= 7137)
    credit = a * 0.167f;
  else if (a <= 11253)
    credit = 1192;
  else if (a < 21245)
    credit = 1192 - (a - 11253) * 0.1f;
  return std::max(credit, 0.0f);
}

// This array and the next are matched by index with the block's four deduction types, so their
// order must stay the same.
constexpr std::array<SingleField, 4> record_deductions{P::deduction1, P::deduction2, P::deduction3,
                                                       P::deduction4};
constexpr std::array<SingleField, 4> employee_deductions{E::deduction1, E::deduction2,
                                                         E::deduction3, E::deduction4};

}  // namespace

// Keeps the later divisions by periods away from zero and negative figures.
std::int16_t pay_periods_of(std::int16_t pay_periods) {
  return pay_periods >= 1 ? pay_periods : std::int16_t{52};
}

void compute_gross(PayrollRecord& r) {
  const float regular = cents(r.get(P::regular_hours) * r.get(P::regular_rate));
  const float overtime = cents(r.get(P::overtime_hours) * r.get(P::overtime_rate));
  const float piece = cents(r.get(P::pieces) * r.get(P::piece_rate));
  r.set(P::regular_pay, regular);
  r.set(P::overtime_pay, overtime);
  r.set(P::piece_pay, piece);
  r.set(P::gross_pay,
        cents(static_cast<double>(regular) + overtime + piece + r.get(P::salary) + r.get(P::tips) +
              r.get(P::other_earnings1) + r.get(P::other_earnings2)));
}

// Gross pay must already be in the record, since it is read here and not computed. The social
// security, Medicare and UI amounts are provisional: apply_limits_and_totals adjusts or replaces
// them.
void compute_taxes(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& b, int mode,
                   std::int16_t pay_periods) {
  const std::int16_t periods = pay_periods_of(pay_periods);
  const std::string residence = e.get(E::state_code);
  const std::string record_state = r.get(P::state_code);
  const float g = r.get(P::gross_pay);

  // The employee's figure is a percentage here: 5 on a gross of 800 gives 40.00. Other modes keep
  // the amount in the record. This comes before taxable pay, which subtracts it.
  if (b.k401_option == "1" && mode == entry_mode::process)
    r.set(P::k401_plan, cents(e.get(E::k401_plan) / 100.0f * g));

  const float cafeteria = r.get(P::cafeteria_plan);
  const float fringe = r.get(P::fringe_benefits);
  // 401(K) does not lower these wages, but it does lower taxable pay. Gross 1000, cafeteria 50,
  // 401(K) 40 and fringe 10 give 960 here and 920 taxable.
  const float fica_wages = g - cafeteria + fringe;
  r.set(P::social_security_withheld, cents(fica_wages * b.ss_employee_rate));
  r.set(P::medicare_withheld, cents(fica_wages * b.hi_employee_rate));

  const float taxable = g - cafeteria - r.get(P::k401_plan) + fringe;
  r.set(P::tips_copy, r.get(P::tips));
  r.set(P::weeks_worked, weeks_worked(periods, record_state == "NJ", taxable));

  const std::array<const std::string*, 4> types{&b.deduction_type1, &b.deduction_type2,
                                                &b.deduction_type3, &b.deduction_type4};
  // Deductions 1 to 4 are taken afresh from the employee in whatever mode, replacing what the
  // record held; 5 and 6 are left alone.
  for (std::size_t k = 0; k < 4; ++k) {
    const float figure = e.get(employee_deductions[k]);
    r.set(record_deductions[k], field_value(*types[k]) == 1 ? cents(g * figure) : figure);
  }

  const float local_rate = e.get(E::local_tax_rate);
  state::WithholdingInput in;
  // Withholding works on yearly wages, so one period's taxable pay is multiplied up: 1000 over 26
  // periods is 26000.
  in.annual_wages = static_cast<double>(periods) * taxable;
  in.additional_federal = e.get(E::additional_federal);
  in.additional_state = e.get(E::additional_state);
  in.local_rate = residence == "IN" ? local_rate : 0.0f;
  in.state_code = b.state_option == "5" ? residence : code2(b.company_state);
  in.residence_state = residence;
  in.city = e.get(E::city);
  in.marital_status = e.get(E::federal_marital_status);
  in.filing_status = e.get(E::state_filing_status);
  in.federal_allowances = e.get(E::federal_allowances);
  in.state_allowances = e.get(E::state_allowances);
  in.info_only = 0;
  in.pay_periods = periods;
  in.state_option = b.state_option;
  in.company_city = b.company_city;
  const state::WithholdingResult w = state::compute_withholding(in);

  // Option 1 rounds federal tax to dollars, 2 state tax, 3 both; any other value leaves both at
  // cents.
  const bool federal_dollars = b.rounding_option == "1" || b.rounding_option == "3";
  const bool state_dollars = b.rounding_option == "2" || b.rounding_option == "3";
  r.set(P::federal_tax, federal_dollars ? dollars(w.federal_tax) : cents(w.federal_tax));

  float state_tax = w.state_tax;
  // The local rate is a percentage of the state tax, not of wages: a tax of 40 at rate 50 becomes
  // 60.
  if (residence == "MD") state_tax = state_tax + state_tax * local_rate / 100;  // county tax
  r.set(P::state_tax, state_dollars ? dollars(state_tax) : cents(state_tax));

  // These three states take the local figure from the withholding result; elsewhere the rate is a
  // percentage of gross pay, so 1 on 800 gives 8.00.
  float local = 0;
  if (residence == "NY" || residence == "IN" || residence == "MD")
    local = w.local_tax;
  else if (local_rate > 0)
    local = local_rate * g / 100;
  r.set(P::local_tax, cents(local));

  const float sdi_wages = g + r.get(P::meals_furnished);
  float sdi = sdi_wages * b.sdi_employee_rate / 100;
  float ui = sdi_wages * b.state_rate2 / 100;
  // Hours are multiplied by the rate directly, without the division by 100 used for percentage
  // rates.
  if (code2(b.company_state) == "WA")  // a rate per hour worked
    sdi = (r.get(P::regular_hours) + r.get(P::overtime_hours)) * b.sdi_employee_rate;
  // For New York the wage base field serves as a yearly cap on the amount itself, spread over the
  // periods: 31.20 over 52 allows 0.60.
  if (record_state == "NY") sdi = std::min(sdi, b.sdi_wage_base / periods);
  if (record_state == "OR") {
    const float hours = r.get(P::regular_hours);
    // Hours become eight-hour days at 0.14 each: 20 hours are 2.5 days, rounded to 2, giving 0.28.
    // With no regular hours the charge is that of five days.
    sdi = hours > 0 ? std::nearbyint(hours / 8) * 0.14f : 0.70f;  // halves to even
  }
  const std::string unemployment = e.get(E::unemployment_code);
  if (unemployment == "2" || unemployment == "3") sdi = ui = 0;
  r.set(P::employee_sdi, cents(sdi));
  r.set(P::employee_ui, record_state == "IL" ? 0.0f : cents(ui));

  float eic = 0;
  // The credit is found on yearly gross and divided back: 200 a week is 10400 a year, so 1192 / 52
  // gives 22.92.
  if (e.get(E::advance_eic) == "1") eic = cents(annual_eic(periods * g) / periods);
  r.set(P::advance_eic, eic);
}

// Net pay is taken from the rounded totals, so the stored figures add up. Advance EIC is paid to
// the employee and is added, not counted among the taxes: gross 500, taxes 100, deductions 50 and
// EIC 10 give 360.
void compute_totals(PayrollRecord& r) {
  const double taxes = static_cast<double>(r.get(P::federal_tax)) + r.get(P::medicare_withheld) +
                       r.get(P::social_security_withheld) + r.get(P::state_tax) +
                       r.get(P::local_tax) + r.get(P::employee_sdi) + r.get(P::employee_ui);
  const double deductions = static_cast<double>(r.get(P::deduction1)) + r.get(P::deduction2) +
                            r.get(P::deduction3) + r.get(P::deduction4) + r.get(P::deduction5) +
                            r.get(P::deduction6) + r.get(P::k401_plan) + r.get(P::cafeteria_plan) +
                            r.get(P::advance_wages) + r.get(P::advance_tips);
  const float total_taxes = cents(taxes);
  const float total_deductions = cents(deductions);
  r.set(P::total_taxes, total_taxes);
  r.set(P::total_deductions, total_deductions);
  r.set(P::net_pay, cents(static_cast<double>(r.get(P::gross_pay)) - total_deductions -
                          total_taxes + r.get(P::advance_eic)));
}

// Runs after compute_taxes, whose social security and Medicare amounts stand when no base is
// passed. The year-to-date figures must leave this paycheck out, because its own amounts are added
// to them here.
void apply_limits_and_totals(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& b,
                             const YearToDate& ytd) {
  const std::string record_state = r.get(P::state_code);
  const float g = r.get(P::gross_pay);
  const float cafeteria = r.get(P::cafeteria_plan);
  const float fringe = r.get(P::fringe_benefits);
  const float sdi_wages = g - cafeteria + fringe + r.get(P::meals_furnished);
  const float f = g - cafeteria + fringe;

  const double gross_now = ytd.gross + g;
  const double fica_now = ytd.fica_wages + f;
  const float cafeteria_now = ytd.cafeteria + cafeteria;
  const double y = gross_now - cafeteria_now;

  // The three cases of a wage base: all of this check's wages under it, the
  // part up to it, or nothing.
  auto within_base = [&](float base, float rate) -> double {
    // y already includes this check. With a base of 10000, y of 10300 and wages of 500, only 500 -
    // 300 = 200 is charged.
    if (y <= base) return sdi_wages * rate / 100;
    if (y - sdi_wages <= base) return (sdi_wages - (y - base)) * rate / 100;
    return 0;
  };
  // For New York, or with a base of 1 or less, the SDI from compute_taxes stands. UI below is
  // always replaced, and is 0 without a base.
  if (record_state != "NY" && b.sdi_wage_base > 1)
    r.set(P::employee_sdi, cents(within_base(b.sdi_wage_base, b.sdi_employee_rate)));
  float ui = 0;
  if (b.ui_employee_wage_base > 1) ui = cents(within_base(b.ui_employee_wage_base, b.state_rate2));
  r.set(P::employee_ui, record_state == "IL" ? 0.0f : ui);

  const double medicare_base = b.hi_wage_base;
  const double ss_base = b.ss_wage_base;
  // The wages before this check tell whether a base was already passed or is crossed by this
  // check. The branches test the Medicare base first, so their order matters.
  const double prior = fica_now - f;
  double ss = r.get(P::social_security_withheld);
  double medicare = r.get(P::medicare_withheld);
  if (prior > medicare_base) {
    ss = 0;
    medicare = 0;
  } else if (fica_now > medicare_base && prior > ss_base) {
    ss = 0;
    medicare = (f - (fica_now - medicare_base)) * b.hi_employee_rate;
  } else if (fica_now > medicare_base) {
    medicare = (f - (fica_now - medicare_base)) * b.hi_employee_rate;
    ss = f > b.ss_wage_base ? b.ss_wage_base * b.ss_employee_rate : f * b.ss_employee_rate;
  } else if (prior > ss_base) {
    medicare = f * b.hi_employee_rate;
    ss = 0;
  } else if (fica_now > ss_base) {
    // With a base of 60000, prior wages of 59800 and 500 now, 300 lies above the base and 200 is
    // charged.
    ss = (f - (fica_now - ss_base)) * b.ss_employee_rate;
    medicare = f * b.hi_employee_rate;
  }
  // Wages turn negative when cafeteria exceeds gross plus fringe; the tax is then held at 0.
  r.set(P::social_security_withheld, cents(std::max(ss, 0.0)));
  r.set(P::medicare_withheld, cents(std::max(medicare, 0.0)));

  // The exemptions come after the limits, which would otherwise put the amounts back.
  if (e.get(E::fica_exemption) == "1") {
    r.set(P::social_security_withheld, 0.0f);
    r.set(P::medicare_withheld, 0.0f);
  }
  const std::string unemployment = e.get(E::unemployment_code);
  if (unemployment == "2" || unemployment == "3") {
    r.set(P::employee_sdi, 0.0f);
    r.set(P::employee_ui, 0.0f);
  }

  compute_totals(r);
  if (r.get(P::net_pay) > 0 || b.negative_net_option == "1") return;

  // A negative net pay gives up the entered deductions from the last one
  // on, whole, until it is no longer negative; then the taxes, of which the
  // one that tips it over keeps just what makes net pay 0.
  for (SingleField d :
       {P::deduction6, P::deduction5, P::deduction4, P::deduction3, P::deduction2, P::deduction1}) {
    // Net pay is tested before each step, so no more is given up than needed. At -30, dropping a
    // deduction of 50 leaves net pay at 20; the excess is not restored.
    if (r.get(P::net_pay) >= 0) break;
    r.set(d, 0.0f);
    compute_totals(r);
  }
  if (r.get(P::net_pay) >= 0) return;
  for (SingleField t : {P::employee_sdi, P::employee_ui, P::local_tax, P::state_tax, P::federal_tax,
                        P::social_security_withheld, P::medicare_withheld}) {
    r.set(t, 0.0f);
    compute_totals(r);
    const float net = r.get(P::net_pay);
    // At -20, clearing a state tax of 50 gives 30, so 30 is put back and net pay becomes 0.
    // 401(K), cafeteria and advances are never reduced, so net pay can stay negative after the
    // last tax.
    if (net > 0) {
      r.set(t, net);
      compute_totals(r);
      break;
    }
  }
}

void compute_paycheck(PayrollRecord& r, const EmployeeRecord& e, const SharedBlock& block,
                      const YearToDate& ytd, int mode, std::int16_t pay_periods) {
  compute_taxes(r, e, block, mode, pay_periods);
  apply_limits_and_totals(r, e, block, ytd);
}

// The stored gross pay is used as it stands, as compute_gross is not called. Employee numbers
// count from 1, and the checks come before the employee is read.
bool compute_stored_paycheck(PayrollFile& payroll, std::int64_t n, EmployeeFile& employees,
                             const SharedBlock& block, const YearToDateTables& ytd, int mode,
                             std::int16_t pay_periods) {
  PayrollRecord r = payroll.read(n);
  const int employee = r.get(P::employee_record_number);
  // A deleted record keeps its pattern; a record of no employee its figures.
  if (r.is_deleted() || employee < 1 || employee > employees.count()) return false;
  const EmployeeRecord e = employees.read(employee);
  compute_paycheck(r, e, block, ytd.of(employee), mode, pay_periods);
  payroll.write(n, r);
  return true;
}

}  // namespace bt::btcp
