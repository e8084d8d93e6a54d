// One run of the package per company: PAY holds an exclusive lock on the
// company directory for the whole run. The descriptor is inherited through
// every hand-over, so the lock lasts until the last program of the run ends;
// every program and every chore makes sure it holds it before it opens a
// data file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "shared/shared_block.h"

namespace bt {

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
  // adopt() with the descriptor named by the lock variable of the
  // environment; unlocked when it is unset or not a descriptor number.
  static CompanyLock inherited(const std::string& company_dir);

  ~CompanyLock();
  CompanyLock(CompanyLock&& other) noexcept;
  CompanyLock& operator=(CompanyLock&& other) noexcept;
  CompanyLock(const CompanyLock&) = delete;
  CompanyLock& operator=(const CompanyLock&) = delete;

  bool held() const noexcept { return fd_ >= 0; }
  // The descriptor, open across exec, that the next program inherits.
  int fd() const noexcept { return fd_; }
  void release() noexcept;
  // Gives the descriptor up to the process: it stays open, and the lock
  // held, until the process and every program it starts have ended.
  int leave_open() noexcept;

 private:
  explicit CompanyLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Removes what an interrupted atomic write (the ".tmp" beside its file) left
// of the given files; names without a '/' are in company_dir. Call it only
// while holding the company's lock, so that no other run is mid-write.
// Never throws: a temporary that cannot be removed is no reason to stop.
void remove_stale_temporaries(const std::string& company_dir,
                              const std::vector<std::string>& file_names);

// The files of a company that atomic writes replace: the four data files of
// the block, and the block file itself.
std::vector<std::string> company_file_names(const SharedBlock& block);

}  // namespace bt
