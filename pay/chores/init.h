// `pay init`: a new, empty company directory with a commented settings file.
#pragma once

#include <string>

namespace bt::pay {

struct InitOptions {
  std::string name = "New Company";  // company.name
  std::string state = "NY";          // company.state
};

// Creates dir (and its parents) when missing, then the settings file, empty
// employee, payroll and deposit files, the company setup file with record 4
// and the print folder. Throws ChoreRefused when dir already holds a company
// or an option is not valid (nothing written), btrt::RunError when a file
// cannot be written (what was written is removed).
void init_company(const std::string& dir, const InitOptions& options);

// The settings file init writes.
std::string initial_settings_text(const InitOptions& options);

}  // namespace bt::pay
