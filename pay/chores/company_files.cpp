// The data file names of a company.
#include "pay/chores/company_files.h"

#include "pay/settings.h"

namespace bt::pay {

CompanyFiles company_files(const std::string& dir) {
  SharedBlock b = load_settings(dir, [] { return std::time_t{0}; });
  const std::string base = b.company_dir + "/";
  return CompanyFiles{b.company_dir, base + b.employee_file_name, base + b.payroll_file_name,
                      base + b.company_file_name, base + b.deposit_file_name};
}

}  // namespace bt::pay
