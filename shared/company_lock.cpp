// The company lock: flock on a small file in the company directory. A
// descriptor lock goes away by itself when the last process holding the
// descriptor ends, so a crashed run never leaves the company locked.
#include "shared/company_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "btrt/run_error.h"
#include "shared/block_store.h"

namespace bt {
namespace {

std::string lock_path(const std::string& company_dir) {
  return company_dir + "/" + lock_file_name;
}

int lock_exclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

CompanyInUse::CompanyInUse(const std::string& company_dir)
    : std::runtime_error("The company in " + company_dir +
                         " is in use by another run of BRISKTALLY.") {}

CompanyLock CompanyLock::take(const std::string& company_dir) {
  const std::string path = lock_path(company_dir);
  // Deliberately without O_CLOEXEC: the programs started by exec keep it.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) btrt::throw_os_error(errno, "lock", path);
  int e = lock_exclusive(fd);
  if (e == 0) return CompanyLock(fd);
  ::close(fd);
  if (e == EWOULDBLOCK) throw CompanyInUse(company_dir);
  btrt::throw_os_error(e, "lock", path);
}

CompanyLock CompanyLock::adopt(int fd, const std::string& company_dir) {
  struct stat held {
  }, file{};
  if (fd < 3 || company_dir.empty() || ::fstat(fd, &held) != 0 ||
      ::lstat(lock_path(company_dir).c_str(), &file) != 0)
    return CompanyLock();
  if (!S_ISREG(file.st_mode) || held.st_dev != file.st_dev || held.st_ino != file.st_ino)
    return CompanyLock();
  // Locking again through the same open file succeeds only when it is this
  // run's own lock; another run's lock makes it fail.
  if (lock_exclusive(fd) != 0) return CompanyLock();
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
  return CompanyLock(fd);
}

CompanyLock CompanyLock::inherited(const std::string& company_dir) {
  const char* text = std::getenv(lock_env);
  if (!text || !*text) return CompanyLock();
  int fd = -1;
  const char* end = text + std::strlen(text);
  auto [at, ec] = std::from_chars(text, end, fd);
  if (ec != std::errc() || at != end) return CompanyLock();
  return adopt(fd, company_dir);
}

CompanyLock::~CompanyLock() {
  release();
}

CompanyLock::CompanyLock(CompanyLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

CompanyLock& CompanyLock::operator=(CompanyLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void CompanyLock::release() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int CompanyLock::leave_open() noexcept {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void remove_stale_temporaries(const std::string& company_dir,
                              const std::vector<std::string>& file_names) {
  for (const std::string& name : file_names) {
    if (name.empty()) continue;
    const std::string path =
        (name.find('/') == std::string::npos ? company_dir + "/" + name : name) + ".tmp";
    // Only a plain file is a temporary of ours; unlink never follows a link.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      ::unlink(path.c_str());
  }
}

std::vector<std::string> company_file_names(const SharedBlock& block) {
  return {block.employee_file_name, block.payroll_file_name, block.company_file_name,
          block.deposit_file_name, block_file_name};
}

}  // namespace bt
