// The former employees' list: termination date and reason, and the only
// list that shows former employees at all.
#include "btrt/util.h"
#include "management/code_texts.h"
#include "management/personnel_lists.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

using E = EmployeeRecord;

// Lists former employees with the date and reason of their leaving. The class replaces the base's
// choice of records through selects and writes the lines for those it lets through. In the pattern
// the date starts at column 26 and the reason at 44, the columns the header uses.
const FormatPattern former_line(R"(\                       \\        \        &)");

class FormerEmployeeList : public PersonnelListReport {
 public:
  using PersonnelListReport::PersonnelListReport;

  // Empty records are ruled out first, so is_former is asked only of a record that holds an
  // employee.
  bool selects(const E& r) const override { return !r.is_empty() && r.is_former(); }

  void header(ReportRun& run) override {
    run.line(text_at(29, "Former Employee Report"));
    run.line();
    run.line(LineBuilder().add("Employee").at(26, "Date Terminated").at(44, "Reason").text());
    run.line(list_text::hyphens(66));
  }

  // An unknown reason code prints as a blank, so the name and date still appear.
  void lines(ReportRun& run, const E& r) override {
    run.line(former_line(r.display_name(), btrt::yymmdd_date_text(r.get(E::termination_date)),
                         termination_reason_text(r.get(E::termination_reason))));
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> former_employee_list(EmployeeFile& file, Today today) {
  return std::make_unique<FormerEmployeeList>(file, today);
}

}  // namespace bt::btmg
