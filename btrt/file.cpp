// POSIX implementation of the file layer.
#include "btrt/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "btrt/run_error.h"

namespace btrt {
namespace {

// Reads and writes files at absolute offsets, either through descriptors or, when the memory table
// is switched on, through byte vectors kept by path. Operations that can throw consult the fault
// hook first, so a chosen error can be raised in place of the real call. Whole-file replacement
// goes through a ".tmp" neighbour that is flushed and then renamed over the target, so a failure
// before the rename leaves the old file as it was. Mapped windows offer reading without copying; a
// table shared with the bus-error handler records which address ranges are theirs and whether
// their file shrank.
FaultHook& fault_hook() {
  static FaultHook hook;
  return hook;
}

// The hook answers 0 to let the operation go on, or an errno value that is thrown as if the system
// had reported it. With no hook set, nothing is checked.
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

// "data/pay" gives "data", "pay" gives ".", and "/pay" gives "/", where cutting at the slash would
// leave an empty name.
std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void set_fault_hook(FaultHook hook) {
  fault_hook() = std::move(hook);
}

namespace memory_files {

// Switching in either direction empties the table. A File already open keeps its bytes through its
// own shared pointer.
void use(bool on) {
  memory().files.clear();
  memory().on = on;
}

bool in_use() noexcept {
  return memory().on;
}

void put(const std::string& path, std::span<const std::uint8_t> bytes) {
  // A new vector takes the entry's place, so a File opened earlier on this path goes on seeing the
  // old bytes.
  memory().files[path] = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// The pointer is borrowed from the table: replacing or removing the entry can leave it dangling.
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
    // The File shares the vector with the table, so its writes are seen by other Files open on the
    // path, and its bytes outlive a removal, much as an unlinked file does.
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
      // There is no O_TRUNC: an existing file keeps its contents, which is why the atomic writers
      // discard an old temporary before opening it.
      flags |= O_RDWR | O_CREAT;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) throw_os_error(errno, "open", path);
  struct stat st {};
  // The system lets a directory be opened for reading, so it is turned away here rather than at
  // the first read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw_os_error(EISDIR, "open", path);
  }
  File f;
  f.fd_ = fd;
  f.path_ = path;
  f.writable_ = mode != Mode::read_only;
  return f;
}

File::~File() {
  close();
}

// The source gives up its descriptor and is left with -1, so its destructor does not close the one
// now held here.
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

// Answers fewer bytes than asked only when the file ends: 50 bytes wanted at offset 90 of a
// 100-byte file give 10. Short reads and interrupted calls are retried in the loop.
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
    ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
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
    // Subtracting instead of adding keeps a huge offset from wrapping round and passing the test.
    if (offset > largest_memory_file || data.size() > largest_memory_file - offset)
      throw_os_error(EFBIG, "write", path_);
    auto& bytes = *memory_;
    // A write that starts past the end leaves a gap, which resize fills with zeros, as a real file
    // would show.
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
  // With an old length of 1000, a 200-byte write at 1000 that fails after 50 bytes is cut back to
  // 1000. Bytes overwritten inside the old length are not put back. The error comes in as an
  // argument because ftruncate may change errno.
  auto fail = [&](int os_error) {
    if (known && offset + done > static_cast<std::uint64_t>(st.st_size))
      (void)::ftruncate(fd_, st.st_size);
    throw_os_error(os_error, "write", path_);
  };
  while (done < data.size()) {
    ssize_t n =
        ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    // Without this a call that takes no bytes and reports no error would keep the loop running for
    // ever.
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

// Asks the kernel to begin writing these pages and does not wait. It promises nothing about
// durability, which still needs sync, so its result is ignored.
void File::start_write_out(std::uint64_t offset, std::uint64_t length) noexcept {
  if (fd_ < 0 || length == 0) return;
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

// Can be called again without effect, which the destructor and the error paths rely on.
void File::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_.reset();
}

// A failed stat gives the same answer as a missing path, whatever the reason. The size is filled
// in for regular files only.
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

bool file_exists(const std::string& path) noexcept {
  return path_info(path).regular;
}

void rename_file(const std::string& from, const std::string& to) {
  check_fault(FileOp::rename, from, "rename");
  if (memory().on) {
    auto& files = memory().files;
    auto it = files.find(from);
    if (it == files.end()) throw_os_error(ENOENT, "rename", from);
    // The bytes are taken out before the entry is erased, so renaming a path to itself keeps the
    // file; an existing target is replaced, as rename does on disk.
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
  // The file may have shrunk since its length was taken, so the buffer is cut to what was really
  // read.
  bytes.resize(f.read_at(0, bytes));
  return bytes;
}

namespace {
// A rename survives a power loss only once its directory is flushed too. Failures are ignored,
// since the new file is already in place under its name.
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

// A writer dropped without a successful finish removes its temporary and leaves the target alone.
// After finish the temporary is closed, so nothing is done here.
AtomicFileWriter::~AtomicFileWriter() {
  if (!tmp_.is_open()) return;
  tmp_.close();
  discard(path_ + ".tmp");
}

void AtomicFileWriter::put(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (!tmp_.is_open()) throw_os_error(EBADF, "write", path_ + ".tmp");
  try {
    tmp_.write_at(offset, data);
  } catch (...) {
    // Closing the temporary makes later puts and finish throw, so a file with a failed write in it
    // can't be renamed over the target.
    tmp_.close();
    discard(path_ + ".tmp");
    throw;
  }
}

void AtomicFileWriter::append(std::span<const std::uint8_t> data) {
  put(size_, data);
  // The size moves on only after put has succeeded, as it marks where the next append goes and how
  // far read_at and write_at may reach.
  size_ += data.size();
}

std::size_t AtomicFileWriter::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!tmp_.is_open()) throw_os_error(EBADF, "read", path_ + ".tmp");
  if (offset >= size_) return 0;
  return tmp_.read_at(offset, out.first(std::min<std::uint64_t>(out.size(), size_ - offset)));
}

// Rewrites bytes already appended and can't extend the file: with 100 appended, 10 bytes at 90 are
// accepted and 11 are refused.
void AtomicFileWriter::write_at(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (offset > size_ || data.size() > size_ - offset)
    throw std::out_of_range("a write past the bytes appended to " + path_ + ".tmp");
  put(offset, data);
}

// Waits until enough new bytes have gathered: with 300 appended, 100 handed over and a least of
// 250, the 200 pending are left for later. Bytes rewritten afterwards are still covered by the
// sync in finish.
void AtomicFileWriter::start_write_out(std::uint64_t least) noexcept {
  if (!tmp_.is_open() || size_ <= written_out_ || size_ - written_out_ < least) return;
  tmp_.start_write_out(written_out_, size_ - written_out_);
  written_out_ = size_;
}

// The order matters: were the rename to come before the sync, a crash could leave the target's
// name on incomplete contents. The writer is closed afterwards, so a second call throws.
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

// The one-call form of the writer above. The inner block ends before the rename so that the file
// is closed by then.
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

// ---- Mapped windows

namespace {

// The windows mapped at this moment, for the bus-error handler: a fixed
// table of plain atomics, as a signal handler may look at nothing else.
struct WindowSlot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  // Set by the handler and read by MappedWindow::check, which is how the fault reaches ordinary
  // code that can throw.
  std::atomic<bool> cut{false};
};
constexpr int window_slots = 64;
WindowSlot window_table[window_slots];
struct sigaction bus_error_before {};
std::uintptr_t page_size = 4096;

// Looks up the faulting address among the windows. After a zero page is mapped there, returning
// repeats the read, which now succeeds with zeros, and the cut mark records that they are not file
// data.
void on_bus_error(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (WindowSlot& s : window_table) {
    if (!s.used.load() || at < s.begin.load() || at >= s.end.load()) continue;
    // The file ends before this page now: a page of zeros in its place lets
    // the pass go on to where it looks at the window again and says so.
    void* page = reinterpret_cast<void*>(at & ~(page_size - 1));
    if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      s.cut.store(true);
      return;
    }
  }
  // Not a window's: whatever would have happened without this handler.
  if ((bus_error_before.sa_flags & SA_SIGINFO) && bus_error_before.sa_sigaction) {
    bus_error_before.sa_sigaction(sig, info, context);
  } else if (bus_error_before.sa_handler != SIG_DFL && bus_error_before.sa_handler != SIG_IGN) {
    bus_error_before.sa_handler(sig);
  } else {
    // Returning runs the faulting instruction again, now to the default end.
    ::signal(SIGBUS, SIG_DFL);
  }
}

// Keeps the previous action in bus_error_before so that faults outside the windows can be passed
// on, and takes the real page size, which the handler's address mask needs.
bool install_bus_error_handler() {
  page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction sa {};
  sa.sa_sigaction = on_bus_error;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  return ::sigaction(SIGBUS, &sa, &bus_error_before) == 0;
}

int take_window_slot(std::uintptr_t begin, std::uintptr_t end) {
  for (int i = 0; i < window_slots; ++i) {
    WindowSlot& s = window_table[i];
    bool expected = false;
    // The exchange lets only one thread claim a slot. The range is still 0 to 0 at this point, so
    // the handler matches nothing until the end has been stored.
    if (!s.used.compare_exchange_strong(expected, true)) continue;
    s.cut.store(false);
    s.begin.store(begin);
    s.end.store(end);
    return i;
  }
  return -1;
}

void free_window_slot(int i) {
  WindowSlot& s = window_table[i];
  s.begin.store(0);
  s.end.store(0);
  // Released last: from here another thread may claim the slot, and clearing the range later would
  // wipe out its values.
  s.used.store(false);
}

}  // namespace

// Files kept in memory have no descriptor to map, and those opened for writing are refused too.
bool MappedWindow::possible(const File& f) noexcept {
  return f.fd_ >= 0 && !f.writable_;
}

MappedWindow::~MappedWindow() {
  unmap();
}

void MappedWindow::unmap() noexcept {
  // The slot goes before the mapping, or the table could still claim addresses the kernel has
  // already handed to something else.
  if (slot_ >= 0) free_window_slot(slot_);
  if (base_) ::munmap(base_, mapped_);
  slot_ = -1;
  base_ = nullptr;
  mapped_ = 0;
  data_ = nullptr;
}

// False means that nothing is mapped and the bytes must be had another way; it is not an error. A
// successful call replaces the previous window, whose data pointer ends with it.
bool MappedWindow::map(File& f, std::uint64_t offset, std::size_t length) {
  // Must come before unmap, which gives up the slot and with it the mark that the previous window
  // was cut.
  check();
  unmap();
  check_fault(FileOp::read, f.path_, "read");
  static const bool handler = install_bus_error_handler();
  if (!handler || !possible(f) || length == 0) return false;
  struct stat st {};
  if (::fstat(f.fd_, &st) != 0 || offset + length > static_cast<std::uint64_t>(st.st_size))
    return false;
  // A mapping has to start on a page boundary. With 4096-byte pages, offset 10000 starts at 8192,
  // so 5000 bytes need a span of 1808 + 5000 = 6808, and data_ points 1808 bytes in.
  const std::uint64_t start = offset & ~static_cast<std::uint64_t>(page_size - 1);
  const std::size_t span = static_cast<std::size_t>(offset - start) + length;
  void* base = ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE, f.fd_, static_cast<off_t>(start));
  if (base == MAP_FAILED) return false;
  const auto b = reinterpret_cast<std::uintptr_t>(base);
  // With all the slots taken the mapping is given up, since a fault in it could not be recognised
  // as a window's.
  const int slot = take_window_slot(b, b + span);
  if (slot < 0) {
    ::munmap(base, span);
    return false;
  }
  ::madvise(base, span, MADV_SEQUENTIAL);
  path_ = f.path_;
  base_ = base;
  mapped_ = span;
  slot_ = slot;
  data_ = static_cast<const std::uint8_t*>(base) + (offset - start);
  return true;
}

// Call this after using the window's bytes and before relying on them: zeros from a replaced page
// look like data until the mark is read.
void MappedWindow::check() const {
  if (slot_ >= 0 && window_table[slot_].cut.load())
    throw RunError(err::device_io_error,
                   "read: " + path_ + ": the file was cut short while it was read");
}

}  // namespace btrt
