// POSIX implementation of the file layer.
#include "btrt/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "btrt/run_error.h"

namespace btrt {
namespace {

FaultHook& fault_hook() {
  static FaultHook hook;
  return hook;
}

void check_fault(FileOp op, const std::string& path, const char* what) {
  if (auto& hook = fault_hook()) {
    if (int e = hook(op, path); e != 0) throw_os_error(e, what, path);
  }
}

std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void set_fault_hook(FaultHook hook) { fault_hook() = std::move(hook); }

File File::open(const std::string& path, Mode mode) {
  check_fault(FileOp::open, path, "open");
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::read_only:
      flags |= O_RDONLY;
      break;
    case Mode::read_write:
      flags |= O_RDWR;
      break;
    case Mode::create:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) throw_os_error(errno, "open", path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw_os_error(EISDIR, "open", path);
  }
  File f;
  f.fd_ = fd;
  f.path_ = path;
  return f;
}

File::~File() { close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::size_t File::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  check_fault(FileOp::read, path_, "read");
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_os_error(errno, "read", path_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::write_at(std::uint64_t offset, std::span<const std::uint8_t> data) {
  check_fault(FileOp::write, path_, "write");
  // A disk that fills up part-way through a write past the end takes only
  // some of the bytes: the file goes back to its old length, so that no
  // part of a record is left behind.
  struct stat st {};
  const bool known = ::fstat(fd_, &st) == 0;
  std::size_t done = 0;
  auto fail = [&](int os_error) {
    if (known && offset + done > static_cast<std::uint64_t>(st.st_size))
      (void)::ftruncate(fd_, st.st_size);
    throw_os_error(os_error, "write", path_);
  };
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                         static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) fail(ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

std::uint64_t File::length() {
  check_fault(FileOp::length, path_, "length");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw_os_error(errno, "length", path_);
  return static_cast<std::uint64_t>(st.st_size);
}

void File::sync() {
  check_fault(FileOp::sync, path_, "flush");
  if (::fsync(fd_) != 0) throw_os_error(errno, "flush", path_);
}

void File::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool file_exists(const std::string& path) noexcept {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void rename_file(const std::string& from, const std::string& to) {
  check_fault(FileOp::rename, from, "rename");
  if (::rename(from.c_str(), to.c_str()) != 0) throw_os_error(errno, "rename", from);
}

void remove_file(const std::string& path) {
  check_fault(FileOp::remove, path, "delete");
  if (::unlink(path.c_str()) != 0) throw_os_error(errno, "delete", path);
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  File f = File::open(path, File::Mode::read_only);
  std::vector<std::uint8_t> bytes(f.length());
  bytes.resize(f.read_at(0, bytes));
  return bytes;
}

void write_file_atomic(const std::string& path, std::span<const std::uint8_t> data) {
  const std::string tmp = path + ".tmp";
  {
    // A leftover temporary from an earlier crash is simply replaced.
    ::unlink(tmp.c_str());
    File f = File::open(tmp, File::Mode::create);
    try {
      f.write_at(0, data);
      f.sync();
    } catch (...) {
      f.close();
      ::unlink(tmp.c_str());
      throw;
    }
  }
  try {
    rename_file(tmp, path);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  int dfd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace btrt
