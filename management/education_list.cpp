// The education list: each employee's education level.
#include "management/code_texts.h"
#include "management/personnel_lists.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

// Prints each selected employee's name with the education level in words. The pattern gives the
// name 25 columns and five blanks, so the level starts at column 31, where the header puts its
// title; change the two together.
const FormatPattern education_line(R"(\                       \     &)");

class EducationList : public PersonnelListReport {
 public:
  using PersonnelListReport::PersonnelListReport;

  void header(ReportRun& run) override {
    run.line(text_at(32, "Education Report"));
    run.line();
    run.line(LineBuilder().add(" Employee").at(31, "Education Level").text());
    run.line(list_text::hyphens(59));
  }

  // A code that education_text does not know comes back as one blank, so the employee is still
  // listed, with no level shown.
  void lines(ReportRun& run, const EmployeeRecord& r) override {
    run.line(
        education_line(r.display_name(), education_text(r.get(EmployeeRecord::education_level))));
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> education_list(EmployeeFile& file, Today today) {
  return std::make_unique<EducationList>(file, today);
}

}  // namespace bt::btmg
