// Checks and creation of a new company directory.
#include "pay/new_company.h"

#include <filesystem>

#include "btrt/run_error.h"
#include "pay/settings.h"

namespace bt::pay {

// The names are tried in the order listed and the first one found ends the search; file_found is
// left as it was when dir is free or is not a directory.
std::string company_dir_taken(const std::string& dir, std::string* file_found) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return dir + " is not a directory";
  for (const char* name : {settings_file_name, standard_files::employee, standard_files::payroll,
                           standard_files::company, standard_files::deposit}) {
    if (fs::exists(fs::path(dir) / name, ec)) {
      if (file_found) *file_found = name;
      return dir + " already holds " + name;
    }
  }
  return {};
}

void make_company_dir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A directory that is already there keeps its permissions; only one created here is narrowed to
  // its owner.
  if (fs::exists(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (ec) btrt::throw_os_error(ec.value(), "mkdir", dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace bt::pay
