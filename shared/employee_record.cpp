// Employee record helpers.
#include "shared/employee_record.h"

#include "btrt/util.h"

namespace bt {

EmployeeRecord EmployeeRecord::blank() {
  EmployeeRecord r;
  // The list includes three unnamed ranges, at 228, 231 and 263, so those are set as texts too.
  for (auto f : text_fields) r.set(f, "");
  return r;
}

bool EmployeeRecord::is_deleted() const { return view(last_name).starts_with("DELETED"); }

// The bytes are unsigned, so a first letter coded above 127 does not count as empty.
bool EmployeeRecord::is_empty() const { return bytes[last_name.offset] <= 32; }

bool EmployeeRecord::is_former() const { return field_value(get(termination_date)) > 0; }

std::string EmployeeRecord::display_name() const {
  std::string out;
  display_name(out);
  return out;
}

void EmployeeRecord::display_name(std::string& out) const {
  btrt::full_name(view(first_name), view(middle_initial), view(last_name), out);
}

}  // namespace bt
