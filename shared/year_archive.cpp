/*
 * Writes the copies into a .part folder beside the archive's final name, so the closing rename
 * stays inside one parent folder and needs no second copy. The order matters: the check for an
 * existing archive comes before anything is removed or made, the .part folder is flushed before
 * the rename and the parent after it. On failure the .part folder is removed and the caller gets
 * the same exception; the source files are only read.
 */
#include "shared/year_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "btrt/file.h"
#include "btrt/run_error.h"

namespace bt {
namespace {

namespace fs = std::filesystem;

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void make_dir(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    btrt::throw_os_error(errno, "create the folder", dir);
}

}  // namespace

std::string year_archive_dir(const std::string& company_dir, int year) {
  return company_dir + "/archive/" + std::to_string(year);
}

std::string archive_year(const std::string& company_dir, int year,
                         const std::vector<std::string>& files) {
  const std::string top = company_dir + "/archive";
  const std::string dir = year_archive_dir(company_dir, year);
  std::error_code ec;
  // symlink_status looks at the name itself, so even a dangling link there counts as an archive.
  if (fs::exists(fs::symlink_status(dir, ec)))
    throw ArchiveExists("the archive of " + std::to_string(year) + " is there already (" + dir +
                        "); it is never overwritten");
  make_dir(top);
  // A copy cut short before it was renamed is no archive.
  const std::string part = dir + ".part";
  fs::remove_all(part, ec);
  make_dir(part);
  try {
    for (const std::string& file : files) {
      if (!btrt::file_exists(file)) continue;
      btrt::write_file_atomic(part + "/" + base_name(file), btrt::read_whole_file(file));
    }
    sync_dir(part);
    btrt::rename_file(part, dir);
  } catch (...) {
    fs::remove_all(part, ec);
    throw;
  }
  sync_dir(top);
  return dir;
}

}  // namespace bt
