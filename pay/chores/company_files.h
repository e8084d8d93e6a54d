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

// The file that replacing path whole must replace: path itself, or the file
// its symbolic links lead to, so that a data file kept elsewhere through a
// link is updated there and the link stays. Throws ChoreRefused for links
// that lead round in a loop.
std::string written_path(const std::string& path);

// The input was refused and nothing was written; the message says why.
class ChoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace bt::pay
