// The data file names of a company.
#include "pay/chores/company_files.h"

#include <filesystem>

#include "pay/settings.h"

namespace bt::pay {

CompanyFiles company_files(const std::string& dir) {
  SharedBlock b = load_settings(dir, [] { return std::time_t{0}; });
  const std::string base = b.company_dir + "/";
  return CompanyFiles{b.company_dir, base + b.employee_file_name, base + b.payroll_file_name,
                      base + b.company_file_name, base + b.deposit_file_name};
}

std::string written_path(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path at = path;
  // As many links as the system itself follows before it gives up.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return at.string();  // the write names the link in its error
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  throw ChoreRefused(path + " is a symbolic link that leads round in a loop; nothing was written");
}

}  // namespace bt::pay
