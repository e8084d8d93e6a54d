// The telephone list: spouse, telephone and emergency telephone.
#include "management/personnel_lists.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

using E = EmployeeRecord;
using list_text::field;

// Prints one line per employee under a two-row column heading; the inherited selects() leaves out
// empty records and former employees.
class TelephoneList : public PersonnelListReport {
 public:
  using PersonnelListReport::PersonnelListReport;

  void header(ReportRun& run) override {
    run.line(text_at(32, "Telephone Report"));
    run.line();
    run.line(text_at(52, "Emergency"));
    run.line(LineBuilder().add("Employee").at(20, "Spouse").at(37, "Phone").at(52, "Phone").text());
    // The rule spans the columns below it: the last starts at 52 and is 12 wide, 64 in all.
    run.line(list_text::hyphens(64));
  }

  void lines(ReportRun& run, const E& r) override {
    // Each cut keeps a gap before the next column: 20 + 15 = 35 stays short of 37, and 37 + 12 =
    // 49 short of 52.
    run.line(LineBuilder()
                 .add(r.display_name())
                 .at(20, field(r, E::spouse_name, 15))
                 .at(37, field(r, E::telephone, 12))
                 .at(52, field(r, E::emergency_telephone, 12))
                 .trimmed());
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> telephone_list(EmployeeFile& file, Today today) {
  return std::make_unique<TelephoneList>(file, today);
}

}  // namespace bt::btmg
