// What every chore starts from: the data files of a company, named by its
// settings, and the one exception a chore refuses its input with.
#pragma once

#include <stdexcept>
#include <string>

namespace bt::pay {

struct CompanyFiles {
  std::string dir;  // absolute
  std::string employee, payroll, company, deposit;
};

// The files named in DIR/company.toml. Throws SettingsError when the settings
// cannot be read; nothing is created.
CompanyFiles company_files(const std::string& dir);

// The input was refused and nothing was written; the message says why.
class ChoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace bt::pay
