// The paychecks of one payroll date with the names they are listed under:
// what the pay period detail, the list of employees and the check register
// show, handed over one at a time as the payroll file is read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/file.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btrp {

struct DatedPaycheck {
  const PayrollRecord* record = nullptr;
  std::string_view name;       // display name; empty when no employee has the number
  std::string_view list_name;  // the same, but empty for a deleted employee
  std::string_view social_security_number;
  std::string_view state;  // the employee's state code
};

// Every paycheck whose check date is date, in file order, also those whose
// employee number is outside the employee file (they get empty names). The
// employees' names are read once; the payroll file a piece at a time as the
// paychecks are asked for, so a listing of every employee of a large
// company is never held whole. On a file large enough to be cut into runs,
// a first pass in runs side by side finds the first and the last record of
// the date, and the pieces are read from that span alone. The names stay
// valid while the listing lives; a paycheck until the next call of next()
// or more().
class DateListing {
 public:
  // stop is asked between pieces of the payroll file; true ends the
  // listing there (see stopped()).
  DateListing(const SharedBlock& b, std::string date, std::function<bool()> stop = {});
  DateListing(const DateListing&) = delete;
  DateListing& operator=(const DateListing&) = delete;

  const std::string& date() const { return date_; }
  // The next paycheck of the date; nullptr after the last one.
  const DatedPaycheck* next();
  // Whether next() has another paycheck.
  bool more();
  // Back to the first paycheck (the file is read again).
  void rewind();
  // Whether stop ended the reading.
  bool stopped() const { return stopped_; }

 private:
  struct Names {
    std::uint32_t at = 0;  // in pool_: the name, then the SSN and the state code
    std::uint16_t name_size = 0;
    bool deleted = false;
  };
  void find_span();
  void refill();

  std::string date_;
  std::function<bool()> stop_;
  std::optional<btrt::File> payroll_;
  std::string pool_;
  std::vector<Names> names_;  // by employee number - 1
  std::vector<PayrollRecord> piece_;
  std::size_t taken_ = 0;         // of piece_
  std::int64_t next_record_ = 1;  // where the next piece starts
  // The last record that holds a paycheck of the date (0: the end of the
  // file is not known to be past it), found again after each rewind, when
  // next_record_ is set to the first.
  bool span_known_ = false;
  std::int64_t span_last_ = 0;
  bool at_end_ = false;
  bool stopped_ = false;
  DatedPaycheck current_;
};

// One paycheck's amounts as the detail prints them.
struct DetailAmounts {
  double regular_hours = 0, overtime_hours = 0, gross = 0, federal = 0, fica = 0, state = 0,
         local = 0, employee_ui = 0, sdi = 0, deductions = 0, non_taxable = 0, eic = 0, net_pay = 0,
         fringe = 0;
  // Federal, FICA, state, local and employee UI; SDI is not among them.
  double taxes() const { return federal + fica + state + local + employee_ui; }
  DetailAmounts& operator+=(const DetailAmounts& o);
};

// net_pay is the amount paid: net pay + non-taxable reimbursement.
DetailAmounts detail_amounts(const PayrollRecord& r);

}  // namespace bt::btrp
