// The figures of "Totals by Pay Period": what the paychecks of one payroll
// date paid and withheld, the year's totals through that date, the
// liabilities by quarter and the employer's unemployment and disability
// wages with their bases, and from them what the payroll account needs.
// Nothing here reads the screen; the pages are in period_totals_page.cpp.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/deposit_record.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btrp {

// What the figures need of an employee record.
struct EmployeeTaxFlags {
  bool fica_exempt = false;  // "1"
  char unemployment_code = '0';
  bool ui_and_sdi() const { return unemployment_code != '2' && unemployment_code != '3'; }
  bool futa() const { return unemployment_code != '1' && unemployment_code != '3'; }
};

// The shared-block values the figures use.
struct PeriodRates {
  double ss_wage_base = 0, hi_wage_base = 0;
  double ss_employer_rate = 0, hi_employer_rate = 0;
  double ui_rate = 0, ui_wage_base = 0;                      // rate in percent
  double sdi_employer_rate = 0, sdi_employer_wage_base = 0;  // percent, or per hour in WA
  bool sdi_per_hour = false;                                 // company state WA
  static PeriodRates of(const SharedBlock& b);
};

// The paychecks of the payroll date.
struct PeriodAmounts {
  int paychecks = 0;
  double salary_wages = 0, overtime_wages = 0, piece_wages = 0;
  double regular_hours = 0, overtime_hours = 0;
  double tips = 0, earnings1 = 0, earnings2 = 0, total_pay = 0, fringe = 0, eic = 0;
  double federal_tax = 0, fica = 0, state_tax = 0, local_tax = 0, sdi = 0, employee_ui = 0;
  double taxes_withheld = 0, federal_liability = 0;
  std::array<double, 6> deductions{};
  double advance_wages = 0, cafeteria_plan = 0, k401_plan = 0, non_taxable = 0, net_pay = 0;
  // From the employee pass: the period's wages under each base.
  double ui_taxable = 0, sdi_taxable = 0, futa_taxable = 0;

  // Deductions 1-6, the 401(K) and cafeteria plans and advance wages.
  double total_deductions() const;
};

// Every paycheck dated on or before the payroll date.
struct ThroughAmounts {
  double federal_liability = 0, state_tax = 0, local_tax = 0, employee_sdi = 0;
  double regular_hours = 0, overtime_hours = 0, pieces = 0;
  double ui_gross = 0;  // gross pay of employees subject to state UI
  // The wages the employer's SDI is owed on: each SDI-subject employee's
  // FICA-taxable pay through the date, up to the employer SDI wage base.
  double sdi_taxable = 0;
  std::string as_of;  // the latest check date
};

// Entry q = quarter q (1-4) of the paychecks through the date; entry 0
// holds those of a date in no quarter.
struct QuarterAmounts {
  std::array<double, 5> federal{}, state{}, local{}, sdi{}, ui{}, futa_wages{}, hours{};
};

struct PeriodFigures {
  std::string date;
  PeriodAmounts period;
  ThroughAmounts through;
  QuarterAmounts quarters;
  // Kind 4 already added into kind 3 and kind 6 into kind 5.
  DepositTables deposits;
};

// The figures built from the paychecks in payroll-file order: hand every
// paycheck that is not deleted to add(), then call finish() once.
class PeriodTotalsBuilder {
 public:
  PeriodTotalsBuilder(std::string date, std::vector<EmployeeTaxFlags> employees,
                      const PeriodRates& rates);

  void add(const PayrollRecord& r);
  // The employee pass and the deposit tables.
  PeriodFigures finish(const DepositTables& deposits);

  const PeriodAmounts& period() const { return f_.period; }

 private:
  std::size_t entry_of(int employee) const;

  using Floats4 = float __attribute__((vector_size(16)));
  // What add() takes of a paycheck that depends on the paycheck alone,
  // made ahead of the adding (on another thread for a large file): its
  // employee's entry, FICA-taxable pay, check date and the singles
  // the sums take, and its federal liability as it is for an employee
  // exempt from FICA or still under both wage bases with this paycheck.
  struct Prepared {
    std::uint64_t date_head = 0;
    std::uint16_t date_tail = 0;
    std::uint32_t entry = 0;
    double pay = 0;
    double liability_under_bases = 0;
    Floats4 low{}, high{}, hours{};  // see through_low_ and the others
    float gross = 0;
  };
  void prepare(const PayrollRecord& r, Prepared& p) const { preparer_(r, p); }
  // What add() does of a paycheck in file order, from what prepare() made.
  void add_prepared(const PayrollRecord& r, const Prepared& p);
  // add() itself, for the pass to take in its loop.
  [[gnu::always_inline]] inline void add_paycheck(const PayrollRecord& r);
  // What a run of paychecks of one check date shares, decided at its first.
  void start_date_run(const PayrollRecord& r);

  friend std::optional<PeriodFigures> compute_period_figures(const SharedBlock&, const std::string&,
                                                             const std::function<bool()>&,
                                                             const std::function<void()>&);

  // What a paycheck needs of its employee, side by side in one cache line:
  // the FICA-taxable pay of the paychecks so far, of the payroll date and
  // through the date by quarter 0-4, and the flags the pass asks.
  struct alignas(64) Running {
    double paid_before = 0;
    double period_pay = 0;
    std::array<double, 5> quarter_pay{};
    bool fica_exempt = false;  // never for entry 0
    bool ui_and_sdi = false;
  };

  // A ten-character check date as two numbers that sort as its text does.
  struct DateKey {
    std::uint64_t high = 0;
    std::uint16_t low = 0;
    static DateKey of(const std::uint8_t* d);
    auto operator<=>(const DateKey&) const = default;
  };

  // Sums of four singles side by side, added lane by lane as four doubles:
  // each lane gets the same additions in the same order as a sum of its own.
  using Lanes = double __attribute__((vector_size(32)));
  // Through the date and by quarter, the paychecks' singles in runs of four:
  // Medicare, tips, federal tax, state tax | social security, SDI, local tax,
  // employee UI | regular and overtime hours, pieces, rate. finish() takes
  // out those the figures show.
  Lanes through_low_{}, through_high_{}, through_hours_{};
  std::array<Lanes, 5> quarter_low_{}, quarter_high_{};

  // What prepare() reads, on cache lines of its own: helpers preparing
  // paychecks ahead read it while this thread writes the sums beside it.
  struct alignas(64) Preparer {
    double ss_employer_rate = 0, hi_employer_rate = 0;
    const EmployeeTaxFlags* employees = nullptr;  // entry 0: no employee
    std::size_t entries = 0;
    void operator()(const PayrollRecord& r, Prepared& p) const;
  };

  PeriodRates rates_;
  // The lower of the two wage bases (below every pay total when either is
  // not a number).
  double under_bases_ = 0;
  // The check date of the run so far, as the record holds its bytes (no
  // record's until the first), and what its paychecks share: later than
  // the payroll date, the payroll date itself, and their quarter.
  std::uint64_t run_head_ = 0;
  std::uint16_t run_tail_ = 0;
  bool run_started_ = false;
  bool run_after_ = false;
  bool run_is_date_ = false;
  std::size_t run_quarter_ = 0;
  DateKey date_key_;
  DateKey as_of_key_;                        // of as_of_
  std::vector<std::uint8_t> as_of_;          // the latest check date so far
  bool as_of_is_date_ = false;               // none can be later
  std::vector<EmployeeTaxFlags> employees_;  // entry 0: no employee
  PeriodFigures f_;
  std::vector<Running> running_;
  Preparer preparer_;
};

// Kind 4 deposits into kind 3 and kind 6 into kind 5, totals and quarters.
DepositTables merged_deposit_tables(DepositTables t);

// The flags of every employee record, entry 0 for paychecks of no employee.
std::vector<EmployeeTaxFlags> read_employee_flags(const std::string& employee_path);

// The whole run against a company's files (names as the shared block gives
// them). stop is asked between pieces of the payroll file; an answer of
// true ends the run without figures. on_paycheck_of_date is told of the
// first paycheck of the date (the "Reading Data..." notice).
std::optional<PeriodFigures> compute_period_figures(
    const SharedBlock& b, const std::string& date, const std::function<bool()>& stop = {},
    const std::function<void()>& on_paycheck_of_date = {});

// What the payroll account needs for the period's paychecks.
struct DepositRequirements {
  double net_taxable_pay = 0, non_taxable = 0, federal_liability = 0, state_tax = 0, local_tax = 0,
         employer_sdi = 0, employee_sdi = 0, employer_ui = 0, employee_ui = 0, futa = 0,
         deductions = 0;
  double required() const;
};
DepositRequirements deposit_requirements(const PeriodFigures& f, const PeriodRates& rates);

}  // namespace bt::btrp
