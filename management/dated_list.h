// The three dated lists (birthdays, hire dates, raises): one line per
// employee with the date, the time since it and the note, in the highlight
// colour that dated_entry gives.
#pragma once

#include <string_view>

#include "management/dated_entry.h"
#include "management/personnel_lists.h"

namespace bt::btmg {

class DatedListReport : public PersonnelListReport {
 public:
  DatedListReport(EmployeeFile& file, Today today, DatedList list, TextField date)
      : PersonnelListReport(file, today), list_(list), date_(date) {}
  void lines(ReportRun& run, const EmployeeRecord& r) override;

 private:
  DatedList list_;
  TextField date_;
};

}  // namespace bt::btmg
