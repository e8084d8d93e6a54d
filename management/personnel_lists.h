// The seven personnel lists: each one a report over the employee file
// through the report run, with BTMG's page size, header and terminated text.
// Each list is its own small file; this header is what callers see.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "management/date_difference.h"
#include "shared/employee_record.h"
#include "shared/program.h"
#include "shared/record_report.h"

namespace bt::btmg {

// Numbered as on the menu and in the screen identifiers "Screen H.n.0".
enum class PersonnelList {
  address = 1,
  birthday,
  education,
  former_employees,
  hire_date,
  raise,
  telephone,
};

// What every list shares: present employees only (the former employees'
// list overrides that), never an empty record.
class PersonnelListReport : public RecordReport<EmployeeRecord> {
 public:
  PersonnelListReport(EmployeeFile& file, Today today) : RecordReport(file), today_(today) {}
  bool selects(const EmployeeRecord& r) const override { return !r.is_empty() && !r.is_former(); }

 protected:
  Today today() const { return today_; }

 private:
  Today today_;
};

// The list over an open employee file, as of today.
std::unique_ptr<PersonnelListReport> personnel_list_report(PersonnelList list, EmployeeFile& file,
                                                           Today today);
// The list's style: BTMG's preset with its own screen identifier.
ReportStyle personnel_list_style(PersonnelList list);

// Opens the employee file named in the shared block, counts its records and
// runs the list from its first record on the context's report channel: on
// the screen for "", on the printer for "1". A missing or unreadable file is
// a run-time error (the error screen).
ReportEnd run_personnel_list(Context& ctx, PersonnelList list, std::string_view destination = "");

// Helpers of the list files.
namespace list_text {
std::string hyphens(int n);
// A field as the lists show it: cut to width, trailing blanks dropped.
std::string field(const EmployeeRecord& r, TextField f, std::size_t width);
}  // namespace list_text

// The makers of the seven, one file each.
std::unique_ptr<PersonnelListReport> address_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> birthday_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> education_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> former_employee_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> hire_date_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> raise_list(EmployeeFile& file, Today today);
std::unique_ptr<PersonnelListReport> telephone_list(EmployeeFile& file, Today today);

}  // namespace bt::btmg
