// The journal of a pay run: the paychecks a run appends, written whole and
// flushed before the payroll file is touched. The run then writes them into
// the payroll file, flushes it, sets the last check date in company record 4
// and removes the journal. A run cut short at any moment is completed from
// its journal by the next start of any program or chore, so the payroll file
// holds either none of the run or all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/payroll_record.h"

namespace bt {

struct PayRunJournal {
  std::string last_check_date;  // "MM-DD-YYYY", what record 4 gets
  std::uint64_t offset = 0;     // where in the payroll file the first paycheck goes
  std::vector<PayrollRecord> paychecks;
};

// The journal beside the payroll file.
std::string pay_run_journal_path(const std::string& payroll_file);

// Replaces the journal by j in one atomic, flushed write.
void write_pay_run_journal(const std::string& path, const PayRunJournal& j);

// Writes the journal's paychecks where it says, flushes the payroll file
// (created when missing), then record 4's last check date. Doing it twice
// leaves the same bytes, so a completion cut short is simply done again.
void apply_pay_run(const std::string& payroll_file, const std::string& company_file,
                   const PayRunJournal& j);

// Removes the journal once its run is whole, for good.
void remove_pay_run_journal(const std::string& path);

struct PayRunMended {
  enum class Kind { nothing, completed, unreadable };
  Kind kind = Kind::nothing;
  std::string last_check_date;
  std::size_t paychecks = 0;
  std::string why;  // unreadable: what is wrong
  // One line for the screen (at most 80 characters).
  std::string line() const;
};

// Completes the run of a journal found beside the payroll file and removes
// the journal. A journal that cannot be taken for one is left, and said so.
// The file layer's errors (RunError) go to the caller, the journal kept.
PayRunMended mend_pay_run(const std::string& payroll_file, const std::string& company_file);

}  // namespace bt
