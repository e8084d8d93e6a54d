// POSIX implementation of the file layer.
#include "btrt/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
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

struct MemoryTable {
  bool on = false;
  std::unordered_map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> files;
};

MemoryTable& memory() {
  static MemoryTable table;
  return table;
}

// A file kept in memory grows no larger than a test can hold.
constexpr std::uint64_t largest_memory_file = std::uint64_t{1} << 30;

// Removes a temporary file, if there is one; never fails.
void discard(const std::string& path) noexcept {
  if (memory().on)
    memory().files.erase(path);
  else
    ::unlink(path.c_str());
}

std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void set_fault_hook(FaultHook hook) { fault_hook() = std::move(hook); }

namespace memory_files {

void use(bool on) {
  memory().files.clear();
  memory().on = on;
}

bool in_use() noexcept { return memory().on; }

void put(const std::string& path, std::span<const std::uint8_t> bytes) {
  memory().files[path] = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

const std::vector<std::uint8_t>* find(const std::string& path) noexcept {
  auto it = memory().files.find(path);
  return it == memory().files.end() ? nullptr : it->second.get();
}

}  // namespace memory_files

File File::open(const std::string& path, Mode mode) {
  check_fault(FileOp::open, path, "open");
  if (memory().on) {
    auto& files = memory().files;
    auto it = files.find(path);
    if (it == files.end()) {
      if (mode != Mode::create) throw_os_error(ENOENT, "open", path);
      it = files.emplace(path, std::make_shared<std::vector<std::uint8_t>>()).first;
    }
    File f;
    f.path_ = path;
    f.memory_ = it->second;
    f.writable_ = mode != Mode::read_only;
    return f;
  }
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
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      memory_(std::move(other.memory_)),
      writable_(other.writable_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    memory_ = std::move(other.memory_);
    writable_ = other.writable_;
  }
  return *this;
}

std::size_t File::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  check_fault(FileOp::read, path_, "read");
  if (memory_) {
    const auto& bytes = *memory_;
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }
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
  if (memory_) {
    if (!writable_) throw_os_error(EBADF, "write", path_);
    if (offset > largest_memory_file || data.size() > largest_memory_file - offset)
      throw_os_error(EFBIG, "write", path_);
    auto& bytes = *memory_;
    if (offset + data.size() > bytes.size()) bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return;
  }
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
  if (memory_) return memory_->size();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw_os_error(errno, "length", path_);
  return static_cast<std::uint64_t>(st.st_size);
}

void File::sync() {
  check_fault(FileOp::sync, path_, "flush");
  if (memory_) return;
  if (::fsync(fd_) != 0) throw_os_error(errno, "flush", path_);
}

void File::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_.reset();
}

PathInfo path_info(const std::string& path) noexcept {
  PathInfo info;
  if (memory().on) {
    if (const auto* bytes = memory_files::find(path)) info = {true, true, bytes->size()};
    return info;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return info;
  info.exists = true;
  info.regular = S_ISREG(st.st_mode);
  if (info.regular) info.size = static_cast<std::uint64_t>(st.st_size);
  return info;
}

bool file_exists(const std::string& path) noexcept { return path_info(path).regular; }

void rename_file(const std::string& from, const std::string& to) {
  check_fault(FileOp::rename, from, "rename");
  if (memory().on) {
    auto& files = memory().files;
    auto it = files.find(from);
    if (it == files.end()) throw_os_error(ENOENT, "rename", from);
    auto bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) throw_os_error(errno, "rename", from);
}

void remove_file(const std::string& path) {
  check_fault(FileOp::remove, path, "delete");
  if (memory().on) {
    if (memory().files.erase(path) == 0) throw_os_error(ENOENT, "delete", path);
    return;
  }
  if (::unlink(path.c_str()) != 0) throw_os_error(errno, "delete", path);
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  File f = File::open(path, File::Mode::read_only);
  std::vector<std::uint8_t> bytes(f.length());
  bytes.resize(f.read_at(0, bytes));
  return bytes;
}

namespace {
void sync_directory_of(const std::string& path) {
  if (memory().on) return;
  int dfd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}
}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
  const std::string tmp = path_ + ".tmp";
  // A leftover temporary from an earlier crash (or the empty one that held
  // the name) is simply replaced.
  discard(tmp);
  tmp_ = File::open(tmp, File::Mode::create);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!tmp_.is_open()) return;
  tmp_.close();
  discard(path_ + ".tmp");
}

void AtomicFileWriter::append(std::span<const std::uint8_t> data) {
  if (!tmp_.is_open()) throw_os_error(EBADF, "write", path_ + ".tmp");
  try {
    tmp_.write_at(size_, data);
  } catch (...) {
    tmp_.close();
    discard(path_ + ".tmp");
    throw;
  }
  size_ += data.size();
}

void AtomicFileWriter::finish() {
  if (!tmp_.is_open()) throw_os_error(EBADF, "write", path_ + ".tmp");
  const std::string tmp = path_ + ".tmp";
  try {
    tmp_.sync();
    tmp_.close();
    rename_file(tmp, path_);
  } catch (...) {
    tmp_.close();
    discard(tmp);
    throw;
  }
  sync_directory_of(path_);
}

void write_file_atomic(const std::string& path, std::span<const std::uint8_t> data) {
  const std::string tmp = path + ".tmp";
  {
    // A leftover temporary from an earlier crash is simply replaced.
    discard(tmp);
    File f = File::open(tmp, File::Mode::create);
    try {
      f.write_at(0, data);
      f.sync();
    } catch (...) {
      f.close();
      discard(tmp);
      throw;
    }
  }
  try {
    rename_file(tmp, path);
  } catch (...) {
    discard(tmp);
    throw;
  }
  if (memory().on) return;
  int dfd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace btrt
