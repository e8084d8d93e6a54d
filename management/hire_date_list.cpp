// The hire date list: upcoming anniversaries highlighted.
#include "management/dated_list.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

// Supplies the hire date title and picks the anniversary rules and the hire date field, from which
// DatedListReport writes the body lines.
class HireDateList : public DatedListReport {
 public:
  HireDateList(EmployeeFile& file, Today today)
      : DatedListReport(file, today, DatedList::hire_date, EmployeeRecord::hire_date) {}

  void header(ReportRun& run) override {
    run.line(text_at(21, "Upcoming Anniversaries are Highlighted"));
    run.line();
    // Years, Months and Days end at columns 42, 50 and 55, above the last digits of the figures.
    run.line(" Employee                Anniversary Years  Months Days");
    run.line(list_text::hyphens(57));
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> hire_date_list(EmployeeFile& file, Today today) {
  return std::make_unique<HireDateList>(file, today);
}

}  // namespace bt::btmg
