// The demo company: a small New York manufacturer with a dozen employees,
// written into a new directory so the package can be tried at once.
#pragma once

#include <stdexcept>
#include <string>

namespace bt::pay {

// Refused: the directory already holds a company. Nothing is written.
class DemoRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates dir (and its parents) when missing and writes company.toml, the
// employee, payroll, company setup and deposit files and the print folder.
// Throws DemoRefused when dir holds company.toml or one of the data files,
// btrt::RunError when a file cannot be written (what was written is removed).
void write_demo_company(const std::string& dir);

}  // namespace bt::pay
