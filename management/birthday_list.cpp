// The birthday list: upcoming birthdays highlighted.
#include "management/dated_list.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

// Supplies the birthday title and picks the birthday rules and the birth date field;
// DatedListReport uses both to write the body lines.
class BirthdayList : public DatedListReport {
 public:
  BirthdayList(EmployeeFile& file, Today today)
      : DatedListReport(file, today, DatedList::birthday, EmployeeRecord::birth_date) {}

  void header(ReportRun& run) override {
    run.line(text_at(32, "Birthday Report"));
    run.line(text_at(23, "Upcoming Birthdays are Highlighted"));
    run.line();
    // The blanks match the dated line patterns: the date starts at column 26, and the three
    // figures end at 42, 50 and 55.
    run.line(" Employee                Birthdate     Age  Months Days");
    run.line(list_text::hyphens(57));
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> birthday_list(EmployeeFile& file, Today today) {
  return std::make_unique<BirthdayList>(file, today);
}

}  // namespace bt::btmg
