// What the seven personnel lists share: the style, the choice of list and
// the run on a freshly opened employee file.
#include <string>

#include "btrt/util.h"
#include "management/personnel_lists.h"

namespace bt::btmg {

namespace list_text {
std::string hyphens(int n) {
  return std::string(static_cast<std::size_t>(n), '-');
}
std::string field(const EmployeeRecord& r, TextField f, std::size_t width) {
  return btrt::trim_right(r.get(f).substr(0, width));
}
}  // namespace list_text

std::unique_ptr<PersonnelListReport> personnel_list_report(PersonnelList list, EmployeeFile& file,
                                                           Today today) {
  switch (list) {
    case PersonnelList::address:
      return address_list(file, today);
    case PersonnelList::birthday:
      return birthday_list(file, today);
    case PersonnelList::education:
      return education_list(file, today);
    case PersonnelList::former_employees:
      return former_employee_list(file, today);
    case PersonnelList::hire_date:
      return hire_date_list(file, today);
    case PersonnelList::raise:
      return raise_list(file, today);
    case PersonnelList::telephone:
      return telephone_list(file, today);
  }
  return address_list(file, today);
}

ReportStyle personnel_list_style(PersonnelList list) {
  ReportStyle style =
      report_styles::btmg("Screen H." + std::to_string(static_cast<int>(list)) + ".0");
  // The birthday list's terminated text has three points, the others four.
  if (list == PersonnelList::birthday) style.terminated_text = "Report terminated by user...";
  return style;
}

ReportEnd run_personnel_list(Context& ctx, PersonnelList list, std::string_view destination) {
  EmployeeFile file = EmployeeFile::open(ctx.block.employee_file_name, btrt::File::Mode::read_only);
  auto report = personnel_list_report(list, file, today_of(ctx.block.today_date));
  return ReportRun(ctx, personnel_list_style(list)).run(*report, destination);
}

}  // namespace bt::btmg
