// One run of the package per company: PAY holds an exclusive lock on the
// company directory for the whole run. The descriptor is inherited through
// every hand-over, so the lock lasts until the last program of the run ends.
#pragma once

#include <stdexcept>
#include <string>

namespace bt::pay {

constexpr const char* lock_file_name = ".pay.lock";

// Another run holds the company.
class CompanyInUse : public std::runtime_error {
 public:
  explicit CompanyInUse(const std::string& company_dir);
};

class CompanyLock {
 public:
  CompanyLock() = default;
  // Locks <company_dir>/.pay.lock (created 0600). Throws CompanyInUse when
  // another run holds it, btrt::RunError when it cannot be opened.
  static CompanyLock take(const std::string& company_dir);
  // The lock this run already holds through the inherited descriptor fd,
  // when fd is open on <company_dir>/.pay.lock and holds its lock; an
  // unlocked CompanyLock otherwise.
  static CompanyLock adopt(int fd, const std::string& company_dir);

  ~CompanyLock();
  CompanyLock(CompanyLock&& other) noexcept;
  CompanyLock& operator=(CompanyLock&& other) noexcept;
  CompanyLock(const CompanyLock&) = delete;
  CompanyLock& operator=(const CompanyLock&) = delete;

  bool held() const noexcept { return fd_ >= 0; }
  // The descriptor, open across exec, that the next program inherits.
  int fd() const noexcept { return fd_; }
  void release() noexcept;

 private:
  explicit CompanyLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace bt::pay
