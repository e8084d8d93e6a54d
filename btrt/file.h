// The one file layer: every data, block and print file goes through here, so
// that faults can be injected in one place and every failure becomes a
// RunError with its error number.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace btrt {

enum class FileOp { open, read, write, length, sync, rename, remove };

// A test can make operations fail: the hook sees each operation before it is
// done and returns the errno to fail it with, or 0 to let it run.
using FaultHook = std::function<int(FileOp, const std::string& path)>;
void set_fault_hook(FaultHook hook);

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

  bool is_open() const noexcept { return fd_ >= 0; }
  const std::string& path() const noexcept { return path_; }

  // Reads up to out.size() bytes; fewer at the end of the file.
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);
  // Writes all of data in one call (retrying short writes), or throws.
  void write_at(std::uint64_t offset, std::span<const std::uint8_t> data);
  std::uint64_t length();
  void sync();
  void close() noexcept;

 private:
  int fd_ = -1;
  std::string path_;
};

bool file_exists(const std::string& path) noexcept;
void rename_file(const std::string& from, const std::string& to);
void remove_file(const std::string& path);
std::vector<std::uint8_t> read_whole_file(const std::string& path);
// Writes a temporary file beside path, flushes it, renames it over path and
// flushes the directory: a reader sees the old bytes or the new, never a mix.
void write_file_atomic(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace btrt
