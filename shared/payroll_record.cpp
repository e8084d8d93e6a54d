// Payroll record helpers.
#include "shared/payroll_record.h"

namespace bt {

PayrollRecord PayrollRecord::blank() {
  PayrollRecord r;
  for (auto f : text_fields) r.set(f, "");
  return r;
}

// Text without a dash is read whole, since substr then runs to its end. A value outside the 16-bit
// range gives 0, which matches no month.
int PayrollRecord::month_of_text() const {
  std::string date = get(check_date);
  auto dash = date.find('-');
  double v = field_value(date.substr(0, dash));
  return (v > -32768 && v < 32768) ? static_cast<int>(v) : 0;
}

void PayrollRecord::mark_deleted(const char* date_form) {
  set(employee_record_number, std::int16_t{1});
  set(check_date, date_form);
  fill(12, 212, ' ');
}

}  // namespace bt
