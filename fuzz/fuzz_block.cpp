// Fuzz target: the shared block loader. Half the inputs go in as they are,
// so the header, length and checksum checks see every kind of damage; the
// other half are wrapped as a payload with a correct header and checksum,
// so the field reader behind the checksum is reached too. A block that
// loads must encode back to exactly the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shared/block_store.h"

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The block file's frame around a payload: "BTSB", version 1, length,
// payload, FNV-1a checksum.
std::vector<std::uint8_t> framed(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out{'B', 'T', 'S', 'B'};
  put_le(out, 1, 2);
  put_le(out, size, 4);
  out.insert(out.end(), data, data + size);
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  put_le(out, h, 4);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool frame = data[0] & 1;
  const std::vector<std::uint8_t> bytes =
      frame ? framed(data + 1, size - 1) : std::vector<std::uint8_t>(data + 1, data + size);

  const auto block = bt::decode_block(bytes);
  if (!block) return 0;
  if (bt::encode_block(*block) != bytes) std::abort();
  return 0;
}
