// The raise list: upcoming raise anniversaries highlighted.
#include "management/dated_list.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

// Prints the title and column heads of the raise list and hands the last raise date to
// DatedListReport, which supplies the rest, detail lines included.
class RaiseList : public DatedListReport {
 public:
  RaiseList(EmployeeFile& file, Today today)
      : DatedListReport(file, today, DatedList::raise, EmployeeRecord::last_raise_date) {}

  void header(ReportRun& run) override {
    // Centred on 80 columns: the title has 12 characters, and (80 - 12) / 2 = 34.
    run.line(text_at(34, "Raise Report"));
    run.line(text_at(19, "Upcoming Raise Anniversarys are Highlighted"));
    run.line();
    run.line("Employee                 Last Raise  Years  Months Days");
    run.line(list_text::hyphens(79));
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> raise_list(EmployeeFile& file, Today today) {
  return std::make_unique<RaiseList>(file, today);
}

}  // namespace bt::btmg
