// pay new-year: the year's payroll and tax deposit files kept in the
// company's archive, then emptied for the new year.
#pragma once

#include <cstdint>
#include <string>

#include "pay/chores/company_files.h"

namespace bt::pay {

struct NewYearSummary {
  std::string archive;  // the archive's folder
  std::int64_t paychecks = 0, deposits = 0;
};

// Refuses (ChoreRefused) when the year's archive is there already; nothing
// is emptied unless the archive is whole on the disk.
NewYearSummary start_new_year(const CompanyFiles& files, int year);

}  // namespace bt::pay
