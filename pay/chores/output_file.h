// Where an export goes: standard output, or a file that appears whole or not
// at all. The file is written as a temporary beside it and renamed into place
// by commit(); an export that fails half-way leaves the old file alone. A
// device or a named pipe (/dev/null, a pipe another program reads) is
// written as it is, in order: a temporary renamed over it would put a plain
// file in its place.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "btrt/file.h"

namespace bt::pay {

class OutputFile {
 public:
  // path empty or "-": standard output (out).
  OutputFile(const std::string& path, std::ostream& out);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view text);
  // Flushes; a file is synced and renamed over path.
  void commit();

 private:
  void flush();
  void put(std::string_view text);

  std::string path_, temp_;
  std::ostream* out_ = nullptr;
  int stream_ = -1;  // a device or a pipe, written straight
  btrt::File file_;
  std::uint64_t written_ = 0;
  int writeback_ = -1;        // the temporary again, for the kernel's writing out
  std::uint64_t handed_ = 0;  // bytes of it handed to the disk so far
  std::string buffer_;
  bool committed_ = false;
};

}  // namespace bt::pay
