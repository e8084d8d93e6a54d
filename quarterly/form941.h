// The figures of the quarterly federal return (Form 941) and its record of
// federal tax liability: two passes over the paychecks of the year, one for
// each employee's pay before and in the quarter, one for the quarter's
// taxable wages, tips and liabilities. No screen, no printer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/payroll_record.h"
#include "shared/shared_block.h"
#include "shared/tax_figures.h"

namespace btrt {
class File;
}

namespace bt {
struct PassScope;
}

namespace bt::btqr {

// "1st" .. "4th"; "" for a number outside 1..4.
std::string_view quarter_name(int quarter);
// The quarter offered first: by the month of today's date, 1 when it is not 4-12.
int default_quarter(std::string_view today_date);
// The period names of the liability record, "1st/3rd  " .. "26th/Last".
std::string_view period_name(int period);

// The rates and bases of the return, from the shared block.
struct Form941Rates {
  double ss_employee = 0, ss_employer = 0;
  double hi_employee = 0, hi_employer = 0;
  double ss_base = 0, hi_base = 0;
};
Form941Rates rates_of(const SharedBlock& block);

struct Form941 {
  int quarter = 1;
  Form941Rates rates;

  // The quarter's totals.
  double wages = 0;  // gross pay less tips
  double tips = 0;
  double cafeteria_plan = 0;
  double k401_plan = 0;
  double fringe_benefits = 0;
  double fica_withheld = 0;
  double ss_wages = 0;        // S: taxable social security wages, in cents
  double ss_tips = 0;         // K: taxable tips
  double medicare_wages = 0;  // H: taxable Medicare wages

  // The record of federal tax liability: [month of the quarter][period].
  std::array<std::array<double, 8>, 3> liability{};
  std::array<double, 3> month_federal{};
  std::array<double, 3> month_state{};
  std::array<double, 3> month_local{};
  double state_tax = 0;  // the quarter's
  double local_tax = 0;

  // The return's lines by their numbers.
  double line2 = 0, line3 = 0, line6 = 0, line7a = 0, line7b = 0, line8 = 0, line9 = 0, line10 = 0,
         line14 = 0, line15 = 0, line16 = 0, line17 = 0, line18 = 0, line19 = 0;

  // The combined rates shown beside lines 6, 7a and 7b, in percent.
  double ss_rate_percent() const { return (rates.ss_employee + rates.ss_employer) * 100; }
  double hi_rate_percent() const { return (rates.hi_employee + rates.hi_employer) * 100; }
};

// One paycheck's part of the return as the second pass figured it.
struct Form941Check {
  int employee = 0;
  // Its taxable wages, tips and Medicare wages of lines 6, 7a and 7b.
  tax::QuarterFicaWages taxable;
  // Figured on the part of its pay under each base when it was paid; the
  // same as taxable except where the quarter's tips pass the base, which
  // line 7a counts after all of the quarter's wages.
  double liability = 0;
  int month = 0;   // 1-3 within the quarter
  int period = 0;  // 1-8; 0 for a day outside 1-31
};

// The two passes, fed one paycheck at a time in file order: every paycheck
// of the year to first_pass, then again to second_pass. Paychecks of no
// employee (outside 1..E) and of other quarters are left out here, so a
// caller may hand over more.
class Form941Passes {
 public:
  // exempt[e - 1]: employee e is exempt from social security and Medicare.
  Form941Passes(int quarter, std::vector<bool> exempt, const Form941Rates& rates);

  // n: the record's number in the file.
  void first_pass(const PayrollRecord& r, std::int64_t n = 0);
  // The first pass over the whole of an open payroll file: a large file is
  // cut into runs side by side when their sums come out as one pass's, and
  // passed front to back otherwise. False when scope.stop ended it.
  bool first_pass_over(btrt::File& payroll, const PassScope& scope);
  // The paycheck's taxable amounts and liability; nothing for one left out.
  std::optional<Form941Check> second_pass(const PayrollRecord& r);
  // The same into c; false, c as it was, for a paycheck left out.
  bool take(const PayrollRecord& r, Form941Check& c);
  // The return with the federal deposits of the quarter (deposit kind 1).
  Form941 finish(double federal_deposits) const;

  std::int64_t employees() const { return static_cast<std::int64_t>(exempt_.size()); }
  // The first and last record numbers of the quarter's paychecks that the
  // first pass was handed (0, 0 when none): the second pass needs no more.
  std::int64_t first_of_quarter() const { return first_; }
  std::int64_t last_of_quarter() const { return last_; }

 private:
  int employee_of(const PayrollRecord& r) const;  // 0 when of no employee
  // The first pass in `parts` runs; exact is false, and nothing kept, when
  // the runs' sums could not be told to be one pass's.
  bool first_pass_in_parts(btrt::File& payroll, const PassScope& scope, std::size_t parts,
                           bool& exact);

  int quarter_;
  std::vector<bool> exempt_;
  std::vector<tax::QuarterFica> standing_;  // by employee - 1
  Form941 f_;
  std::int64_t first_ = 0, last_ = 0;
  // The check date of the run of paychecks the second pass is in (its bytes
  // as the record holds them; no record's until the first), with its month
  // within the quarter and its period.
  struct DateRun {
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    bool started = false;
    int month = 0, period = 0;
  } run_;
};

// Where the return's figures come from.
struct Form941Files {
  std::string employee;
  std::string payroll;
  std::string deposit;
};
Form941Files files_of(const SharedBlock& block);

// Both passes over the files for the quarter. stop is asked now and then
// (Esc); when it answers true the run ends with no return (nullopt).
// A payroll or employee file that does not exist holds nothing.
std::optional<Form941> compute_form941(const Form941Files& files, int quarter,
                                       const Form941Rates& rates,
                                       const std::function<bool()>& stop = {});

}  // namespace bt::btqr
