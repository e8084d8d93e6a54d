// What the fuzz targets share: a check beyond "no crash", and the bytes of
// a file the file layer keeps in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "btrt/file.h"

namespace bt::fuzz {

// False ends the run as a crash would, so the fuzzer keeps the input.
inline void require(bool ok) {
  if (!ok) std::abort();
}

using Bytes = std::vector<std::uint8_t>;

// The bytes of a file kept in memory; none when it is not there.
inline std::optional<Bytes> memory_file(const std::string& path) {
  const Bytes* b = btrt::memory_files::find(path);
  return b ? std::optional<Bytes>(*b) : std::nullopt;
}

}  // namespace bt::fuzz
