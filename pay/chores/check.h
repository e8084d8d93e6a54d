// `pay check`: one read of every data file of a company, reporting what
// would mislead the programs, without changing a byte, except that a check
// run cut short is mended first (undone, or finished) when it may be.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pay/chores/company_files.h"

namespace bt::pay {

enum class Finding {
  missing_file,      // a data file is not there
  partial_record,    // a length that is not a whole number of records
  unknown_employee,  // a paycheck whose employee number is outside the employee file
  bad_check_date,    // a check date that is not a month-day-year date
  not_finite,        // a NaN or infinite amount
  wrong_total,       // gross, taxes, deductions or net not adding up to the cent
  bad_check_number,  // a last check number that is not a whole number 0..99,999
  check_run,         // a check run cut short: mended, or what to do
};
constexpr std::size_t finding_kinds = 8;

struct FileCount {
  std::string name;  // as the settings name it
  std::size_t record_length = 0;
  std::uint64_t length = 0;
  std::int64_t records = 0;
  bool present = false;
  std::string note;  // "(12 deleted)" for the payroll file
};

struct CheckReport {
  std::vector<FileCount> files;  // employee, payroll, company setup, deposit
  std::int64_t deleted_paychecks = 0;
  std::array<std::int64_t, finding_kinds> counts{};
  // The first few findings of each kind, as lines.
  std::array<std::vector<std::string>, finding_kinds> listed;
  std::vector<std::string> unreadable;  // files that could not be read, with why

  std::int64_t findings() const;
  // 0 clean, 1 findings, 2 a file could not be read.
  int status() const;
};

// At most this many findings of one kind are listed; the rest are counted.
constexpr std::size_t listed_findings = 10;

// may_mend: the caller holds the company lock, so that a check run cut
// short is mended (the one change the check makes) rather than only named.
CheckReport check_company(const CompanyFiles& files, bool may_mend = false);
void print_check_report(const CheckReport& report, std::ostream& out);

}  // namespace bt::pay
