// The one file layer: every data, block and print file goes through here, so
// that faults can be injected in one place and every failure becomes a
// RunError with its error number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace btrt {

enum class FileOp { open, read, write, length, sync, rename, remove };

// A test can make operations fail: the hook sees each operation before it is
// done and returns the errno to fail it with, or 0 to let it run.
using FaultHook = std::function<int(FileOp, const std::string& path)>;
void set_fault_hook(FaultHook hook);

// A test or fuzzer can keep every file in memory instead: while it is on,
// the functions below work on a table of paths and their bytes (no folders,
// no permissions, no disk), with the same semantics as on disk, including a
// removed or renamed file that stays readable through a File still open on
// it. Turning it on or off starts with an empty table. Not for the programs.
namespace memory_files {
void use(bool on);
bool in_use() noexcept;
void put(const std::string& path, std::span<const std::uint8_t> bytes);
// The bytes of a file, or nullptr when there is none.
const std::vector<std::uint8_t>* find(const std::string& path) noexcept;
}  // namespace memory_files

class File {
 public:
  enum class Mode {
    read_only,   // must exist
    read_write,  // must exist
    create,      // read/write, created empty (owner only) when missing
  };

  File() = default;
  static File open(const std::string& path, Mode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const noexcept { return fd_ >= 0 || memory_; }
  const std::string& path() const noexcept { return path_; }

  // Reads up to out.size() bytes; fewer at the end of the file.
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  // Writes all of data in one call (retrying short writes), or throws.
  void write_at(std::uint64_t offset, std::span<const std::uint8_t> data);
  std::uint64_t length();
  void sync();
  // Asks the kernel to start writing bytes offset..offset+length-1 to the
  // disk without waiting for them, so that a sync later finds little left
  // to write. Nothing for a file kept in memory.
  void start_write_out(std::uint64_t offset, std::uint64_t length) noexcept;
  void close() noexcept;

 private:
  friend class MappedWindow;
  int fd_ = -1;
  std::string path_;
  // The file's bytes when files are kept in memory.
  std::shared_ptr<std::vector<std::uint8_t>> memory_;
  bool writable_ = false;
};

// A window of a file opened read-only, mapped into memory rather than read:
// a pass over a large file looks at the kernel's cached pages where they
// lie instead of having them copied into a buffer first. Should another
// program cut the file short while a window is mapped, its missing pages
// read as zeros instead of ending the program with a bus error, and the
// next map() or check() throws a read error (57), so that nothing made
// from those bytes is taken for the file's.
class MappedWindow {
 public:
  MappedWindow() = default;
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // Whether f can be read this way: open read-only on the disk (not kept in
  // memory, not open for writing).
  static bool possible(const File& f) noexcept;
  // Maps bytes offset..offset+length-1 of f in place of the window before;
  // false (nothing mapped) when they do not all lie within the file or the
  // system refuses the mapping, and the caller reads them as usual.
  bool map(File& f, std::uint64_t offset, std::size_t length);
  const std::uint8_t* data() const noexcept { return data_; }
  // Throws when the file was cut short under the window since it was mapped.
  void check() const;
  void unmap() noexcept;

 private:
  std::string path_;
  void* base_ = nullptr;    // the mapping, from a page boundary
  std::size_t mapped_ = 0;  // its length
  const std::uint8_t* data_ = nullptr;
  int slot_ = -1;  // in the table the bus-error handler looks at
};

// What is at a path (following links), in one look.
struct PathInfo {
  bool exists = false;
  bool regular = false;
  std::uint64_t size = 0;  // of a regular file
};
PathInfo path_info(const std::string& path) noexcept;
// A regular file is at path.
bool file_exists(const std::string& path) noexcept;
void rename_file(const std::string& from, const std::string& to);
void remove_file(const std::string& path);
std::vector<std::uint8_t> read_whole_file(const std::string& path);
// Writes a temporary file beside path, flushes it, renames it over path and
// flushes the directory: a reader sees the old bytes or the new, never a mix.
void write_file_atomic(const std::string& path, std::span<const std::uint8_t> data);

// The same for a file written piece by piece: the pieces go to the
// temporary beside path as they come, and finish() flushes it, renames it
// over path and flushes the directory. Dropped unfinished (destroyed, or a
// failing write), the temporary is removed and path stays as it was.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void append(std::span<const std::uint8_t> data);
  // The bytes appended so far, read back or written over where they lie
  // (never past size()). A failing write gives the writer up, as a failing
  // append does.
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  void write_at(std::uint64_t offset, std::span<const std::uint8_t> data);
  // Has the kernel start writing out what was appended since it last did,
  // once that is at least `least` bytes.
  void start_write_out(std::uint64_t least = 0) noexcept;
  void finish();
  std::uint64_t size() const noexcept { return size_; }

 private:
  // Writes data at offset; a failure removes the temporary and gives the
  // writer up.
  void put(std::uint64_t offset, std::span<const std::uint8_t> data);

  std::string path_;
  File tmp_;
  std::uint64_t size_ = 0;
  std::uint64_t written_out_ = 0;  // bytes handed to the kernel's writing
};

}  // namespace btrt
