// Where a device keeps a long job until it is whole: an unnamed temporary
// file, so that nothing of it outlives the program however it ends, or
// memory while the file layer keeps its files there (tests, fuzzing).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace btrt {

class Spool {
 public:
  // In folder; a RunError when no file can be made there.
  explicit Spool(const std::string& folder);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void append(std::string_view bytes);
  // Bytes from offset on into buffer; how many, 0 at the end.
  std::size_t read(std::uint64_t offset, std::span<char> buffer);
  std::uint64_t size() const { return size_; }

 private:
  std::string folder_;
  int fd_ = -1;
  std::string memory_;
  std::uint64_t size_ = 0;
};

}  // namespace btrt
