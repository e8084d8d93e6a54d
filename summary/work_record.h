// The employee work record: every paycheck of the year of one employee or
// of all, with quarter subtotals and the year's totals, from one pass over
// the payroll file however many employees are printed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/shared_block.h"

namespace bt::btsm {

// The twelve amounts of an entry, a subtotal or the totals.
struct WorkAmounts {
  double gross = 0, tips = 0, federal = 0, fica = 0, state = 0, ui = 0, deductions = 0,
         non_taxable = 0, net_pay = 0, fringe = 0, local = 0, sdi = 0;
  void add(const PayrollRecord& r);
  WorkAmounts& operator+=(const WorkAmounts& o);
  // Net pay as printed: with the non-taxable pay.
  double paid() const { return net_pay + non_taxable; }
};

struct WorkLine {
  enum class Kind { paycheck, subtotal };
  Kind kind = Kind::paycheck;
  std::string label;  // the check date's first five characters, or "1st Q" ...
  WorkAmounts amounts;
  // A paycheck: it is the employee's last and the file holds records after
  // it (the page is checked before each record of the file, not only this
  // employee's).
  bool records_after = false;
  // A subtotal: the one after the employee's last paycheck.
  bool closing = false;
};

struct EmployeeWork {
  int employee = 0;
  std::string name, social_security_number, marital_status, street, city_line;
  int allowances = 0;
  std::vector<WorkLine> lines;  // paychecks in file order with the subtotals between
  WorkAmounts year;
};

// The quarter label of a month ("1st Q" for 1-3 and for a month that is
// no calendar month below 4, ... "4th Q" for 10 and above).
std::string quarter_label(int month);

// The work records of the active employees among those asked for
// (employee 0: every one, in record order), read back one employee after
// the other. The pass over the payroll file is made once, when the object
// is made; what each employee's lines need of his paychecks is kept, not
// the lines. Past a bound in memory it goes to a temporary file beside the
// payroll file, grouped by employee, so that memory stays the same however
// many paychecks the year holds. A large payroll file is read in runs side
// by side, each keeping its own paychecks under its share of the bound; the
// runs' paychecks are read back in run order, so each employee's stay in
// file order.
class WorkRecordPass {
 public:
  // Paychecks kept in memory before they go to the temporary file.
  static constexpr std::size_t default_memory_paychecks = 64 * 1024;

  WorkRecordPass(const SharedBlock& b, int employee,
                 std::size_t memory_paychecks = default_memory_paychecks);
  ~WorkRecordPass();
  WorkRecordPass(const WorkRecordPass&) = delete;
  WorkRecordPass& operator=(const WorkRecordPass&) = delete;

  // No employee asked for is active.
  bool empty() const { return selected_.empty(); }
  std::size_t employees() const { return selected_.size(); }

  // The next employee with his header fields and year totals cleared (his
  // lines are not kept there); nullptr after the last. Lines of the one
  // before that were not read are passed over.
  const EmployeeWork* next_employee();
  // The next line of the current employee in file order, with the
  // subtotals between; false after his last. A paycheck read adds to the
  // employee's year.
  bool next_line(WorkLine& line);

  // The employees printed, by number, in order.
  const std::vector<int>& selected() const { return selected_; }

  // The end (an index into selected(), past its last) of a batch of the
  // employees printed that starts at selected()[from]: at most `most`
  // employees, fewer once their paychecks, with `own` for each one's
  // headers and subtotals (as many as take the room of his), reach
  // `paychecks`; at least one employee. A batch's text then takes about
  // the same memory however many paychecks each employee has.
  std::size_t batch_end(std::size_t from, std::size_t most, std::size_t paychecks,
                        std::size_t own) const;
  // batch(first, last) for each such batch in order: the numbers of its
  // employees are first to last - 1.
  template <typename Batch>
  void each_batch(std::size_t most, std::size_t paychecks, std::size_t own, Batch&& batch) const {
    for (std::size_t i = 0, end = 0; i < selected_.size(); i = end) {
      end = batch_end(i, most, paychecks, own);
      batch(selected_[i], selected_[end - 1] + 1);
    }
  }

  // The work records, with their lines, of the employees printed whose
  // numbers are first to last - 1, in order, into out (its records and
  // their lines reused; out.size() is how many). Several threads may read
  // at once, each with its own out; an object read this way is not read
  // with next_employee() as well.
  void read_employees(int first, int last, std::vector<EmployeeWork>& out);

  // What a paycheck's line needs: the label and month of its check date
  // and the singles its amounts are made of.
  struct Paycheck {
    std::int16_t employee = 0;
    std::int8_t month = 0;
    char label[5] = {};
    float singles[13] = {};
  };

 private:
  struct Run;
  struct Keeper;
  void keep(Keeper& k, const PayrollRecord& r, int employee, int month);
  void spill(Keeper& k);
  const Paycheck* peek(Run& r);
  bool take(Paycheck& p);
  void header_of(int employee, EmployeeWork& w) const;

  const SharedBlock& block_;
  std::vector<EmployeeRecord> records_;
  std::vector<int> selected_;                // employee numbers printed, in order
  std::vector<std::int64_t> last_paycheck_;  // record number of each one's last, by employee
  std::vector<std::uint32_t> paychecks_;     // how many each one has, by employee
  std::int64_t last_record_ = 0;             // of the file, as the pass saw it
  std::size_t memory_paychecks_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::mutex spill_lock_;  // the temporary file and its end, for the runs of the pass
  btrt::File spill_;
  std::uint64_t spill_end_ = 0;

  // Reading back.
  std::size_t next_ = 0;  // into selected_
  EmployeeWork current_;
  std::size_t run_ = 0;     // the run the current employee's paychecks come from
  std::int64_t left_ = 0;   // paychecks of the current employee not yet read
  int previous_month_ = 0;  // of the last paycheck read; 0 = none yet
  WorkAmounts quarter_;
  bool pending_ = false;  // a paycheck read, waiting behind its subtotal
  WorkLine held_;
  bool closed_ = true;  // the current employee's lines are all read
};

// The work records with their lines, for the figures by name.
std::vector<EmployeeWork> work_records(const SharedBlock& b, int employee);

}  // namespace bt::btsm
