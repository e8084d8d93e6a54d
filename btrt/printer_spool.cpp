// The spool file of a long print job.
#include "btrt/printer_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "btrt/file.h"
#include "btrt/run_error.h"

namespace btrt {

// With files in memory fd_ stays -1, which sends append and read to memory_.
Spool::Spool(const std::string& folder) : folder_(folder) {
  if (memory_files::in_use()) return;
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // A file system without unnamed files: a named one, gone at once.
  std::string name = folder + "/.print-spool-XXXXXX";
  // mkostemp fills in the X's in name itself, so the unlink below removes the file it made; the
  // open descriptor keeps the data.
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw_os_error(errno, "spool the print job in", folder);
  ::unlink(name.c_str());
}

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

void Spool::append(std::string_view bytes) {
  if (fd_ < 0) {
    memory_.append(bytes);
    size_ += bytes.size();
    return;
  }
  std::size_t done = 0;
  // A short write carries on where it stopped: with size_ 100 and 50 bytes, a pwrite of 30 leaves
  // 20 for position 130.
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    // A zero return sets no errno and would repeat forever, so it counts as a full disk.
    if (n <= 0) throw_os_error(n < 0 ? errno : ENOSPC, "spool the print job in", folder_);
    done += static_cast<std::size_t>(n);
  }
  // Moved only after the last byte, so what a failed append wrote is overwritten by the next one.
  size_ += bytes.size();
}

std::size_t Spool::read(std::uint64_t offset, std::span<char> buffer) {
  // Also keeps size_ - offset below from wrapping round.
  if (offset >= size_) return 0;
  const auto want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset));
  if (fd_ < 0) {
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(offset), want, buffer.begin());
    return want;
  }
  std::size_t done = 0;
  while (done < want) {
    ssize_t n = ::pread(fd_, buffer.data() + done, want - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_os_error(errno, "read the print job spooled in", folder_);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace btrt
