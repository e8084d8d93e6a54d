// Employee record helpers.
#include "shared/employee_record.h"

#include "btrt/util.h"

namespace bt {

EmployeeRecord EmployeeRecord::blank() {
  EmployeeRecord r;
  for (auto f : text_fields) r.set(f, "");
  return r;
}

bool EmployeeRecord::is_deleted() const { return get(last_name).starts_with("DELETED"); }

bool EmployeeRecord::is_empty() const { return bytes[last_name.offset] <= 32; }

bool EmployeeRecord::is_former() const { return field_value(get(termination_date)) > 0; }

std::string EmployeeRecord::display_name() const {
  return btrt::full_name(get(first_name), get(middle_initial), get(last_name));
}

}  // namespace bt
