// The figures of the state quarterly contribution return and its wage
// listing: one pass over the year's paychecks for each employee's state
// wages by quarter and the chosen quarter's totals, then the parts of the
// quarter's wages under the state's limits. No screen, no printer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace btrt {
class File;
}

namespace bt {
struct PassScope;
}

namespace bt::btqr {

// The limits (amounts) and rates (percent; amounts per hour for the SDI of
// a state that charges it by the hour) of the return, from the shared block.
struct StateRates {
  double ui_base = 0, sdi_base = 0, sdi_employer_base = 0;
  double ui_rate = 0, second_rate = 0, sdi_employer_rate = 0, sdi_employee_rate = 0;
};
StateRates state_rates_of(const SharedBlock& block);

// A paycheck's state wages: gross pay and fringe benefits less the
// cafeteria plan, plus meals.
double state_wages(const PayrollRecord& r);

struct StateListingRow {
  int employee = 0;
  std::string ssn;
  std::string name;
  double wages = 0;
  double taxable = 0;  // under the UI limit
  double exempt = 0;
  double weeks = 0;
};

struct StateReturn {
  int quarter = 1;
  std::string state;          // of the return: the paychecks it takes, its title
  std::string rules_state;    // the company's: the state's own rules
  bool state_option = false;  // paychecks carry their state; others are left out
  StateRates rates;

  // The quarter's totals.
  double gross = 0, wages = 0, wages_active = 0, wages_other = 0;
  double sdi_withheld = 0, hours = 0, state_tax = 0, state_tax_active = 0, state_tax_other = 0,
         ui_withheld = 0;
  double ui_taxable = 0, sdi_taxable = 0, sdi_employer_taxable = 0;

  // The lines.
  double c1 = 0;
  double e_rate = 0, e = 0, e1_rate = 0, e1 = 0, e2 = 0, e3 = 0, e4 = 0;
  double f1 = 0, f2 = 0, f3 = 0, f4 = 0;
  double g2 = 0, g3 = 0, h = 0;

  bool training_tax() const { return rules_state == "CA"; }

  // Employees with wages in the quarter, in the order of the employee list.
  std::vector<StateListingRow> listing;
};

struct StateEmployee {
  int code = 0;  // unemployment code: 0 or 1 is subject to state UI
  std::string ssn;
  std::string name;
};

// The pass, fed every paycheck of the year in file order.
class StatePass {
 public:
  StatePass(int quarter, std::string state, bool state_option,
            std::vector<StateEmployee> employees);
  void add(const PayrollRecord& r);
  // order: employee numbers in the employee list's order.
  StateReturn finish(const StateRates& rates, std::string rules_state,
                     const std::array<double, 11>& quarter_deposits,
                     const std::vector<int>& order) const&;
  // The same, the employees' numbers and names moved into the listing;
  // order then names each employee at most once.
  StateReturn finish(const StateRates& rates, std::string rules_state,
                     const std::array<double, 11>& quarter_deposits,
                     const std::vector<int>& order) &&;
  std::int64_t employees() const { return static_cast<std::int64_t>(employees_.size()); }

 private:
  // The quarter of the paychecks of one check date, read once for a run of
  // paychecks of that date (they lie together): its bytes as the record
  // holds them (no record's until the first) and its quarter.
  struct QuarterOfRun {
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    bool started = false;
    int quarter = 0;
    [[gnu::always_inline]] inline int of(const PayrollRecord& r);
  };

  // add() itself, for the pass to take in its loop.
  [[gnu::always_inline]] inline void add_paycheck(const PayrollRecord& r);
  // Whether the paycheck is of the return's state.
  [[gnu::always_inline]] inline bool in_state(const PayrollRecord& r) const;
  // The quarter of a paycheck the return takes; 0 for one it leaves out.
  [[gnu::always_inline]] inline int quarter_taken(const PayrollRecord& r, QuarterOfRun& run) const;
  // What a paycheck of the quarter adds to the company's totals.
  struct QuarterPaycheck {
    double wages;  // state wages
    float sdi, regular_hours, overtime_hours, gross, state_tax, ui;
    bool active;  // of the return's state
  };
  // The paycheck's part of the totals (sw: its state wages).
  [[gnu::always_inline]] inline QuarterPaycheck quarter_paycheck(const PayrollRecord& r,
                                                                 double sw) const;
  // A paycheck of the quarter into the company's totals.
  [[gnu::always_inline]] inline void add_totals(const QuarterPaycheck& c);
  // Every paycheck of the open payroll file: the employees' sums in runs side
  // by side when they come out as one pass's, and the totals in file order;
  // else one pass front to back. False when scope.stop ended it.
  bool add_all(btrt::File& payroll, const PassScope& scope);
  // The employees' sums in `parts` runs, and the totals of the first run's
  // paychecks of the quarter, added as it goes; first..last are where the
  // other runs' paychecks of the quarter lie (0: none). exact is false, and
  // nothing kept, when the runs' sums could not be told to be one pass's.
  bool employees_in_parts(btrt::File& payroll, const PassScope& scope, std::size_t parts,
                          bool& exact, std::int64_t& first, std::int64_t& last);
  friend std::optional<StateReturn> compute_state_return(const SharedBlock&, int,
                                                         const std::string&,
                                                         const std::function<bool()>&);

  StateReturn figures(const StateRates& rates, std::string rules_state,
                      const std::array<double, 11>& quarter_deposits, const std::vector<int>& order,
                      std::vector<StateEmployee>* taken) const;

  struct Sums {
    std::array<double, 4> quarters{};
    double wages = 0;
    double weeks = 0;
  };
  int quarter_;
  std::string state_;
  bool state_option_;
  std::vector<StateEmployee> employees_;
  std::vector<Sums> sums_;
  int count_;
  bool two_letters_ = false;
  std::uint16_t state_key_ = 0;
  QuarterOfRun run_;
  // On cache lines of its own: helpers read the members above while this
  // thread adds into the totals.
  alignas(64) StateReturn t_;
};

// The pass over the company's files for the quarter and the state; stop is
// asked now and then (Esc), and when it answers true there is no return.
std::optional<StateReturn> compute_state_return(const SharedBlock& block, int quarter,
                                                const std::string& state,
                                                const std::function<bool()>& stop = {});

}  // namespace bt::btqr
