// The address list: name, street, city, state and zip code.
#include "btrt/util.h"
#include "management/personnel_lists.h"
#include "shared/line_builder.h"

namespace bt::btmg {
namespace {

using E = EmployeeRecord;
using list_text::field;

// Prints one line per employee with name, street, city, state and zip code, cut to fixed columns
// under a matching title. The class stays in the unnamed namespace, and address_list hands it out
// as a PersonnelListReport.
class AddressList : public PersonnelListReport {
 public:
  using PersonnelListReport::PersonnelListReport;

  void header(ReportRun& run) override {
    run.line(text_at(33, "Address Report"));
    run.line();
    run.line(LineBuilder().add("Employee").at(22, "Street").at(44, "City").at(60, "ST Zip").text());
    run.line(list_text::hyphens(72));
  }

  // The widths keep a field from running into the next: the street fills columns 22 to 42, the
  // city 44 to 58, the state 60 and 61, and the zip code 63 to 72, where the header's rule ends.
  void lines(ReportRun& run, const E& r) override {
    run.line(LineBuilder()
                 .add(r.display_name().substr(0, 21))
                 .at(22, field(r, E::street_address, 21))
                 .at(44, field(r, E::city, 15))
                 .at(60, field(r, E::state_code, 2))
                 .at(63, field(r, E::zip_code, 10))
                 .trimmed());
  }
};

}  // namespace

std::unique_ptr<PersonnelListReport> address_list(EmployeeFile& file, Today today) {
  return std::make_unique<AddressList>(file, today);
}

}  // namespace bt::btmg
