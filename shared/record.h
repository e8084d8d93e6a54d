// Fixed-length records as stored: little-endian 16-bit integers, IEEE
// singles and blank-padded texts at fixed offsets. A record type names its
// fields once (offset and width) and reads and writes them through these.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace bt {

struct TextField {
  std::size_t offset;
  std::size_t width;
};
struct SingleField {
  std::size_t offset;
};
struct Int16Field {
  std::size_t offset;
};

template <std::size_t N>
struct RecordBytes {
  static constexpr std::size_t size = N;
  std::array<std::uint8_t, N> bytes{};

  // All bytes of a text field, as stored.
  std::string get(TextField f) const {
    return std::string(reinterpret_cast<const char*>(bytes.data() + f.offset), f.width);
  }
  // The same bytes without a copy, for passes over many records.
  std::string_view view(TextField f) const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + f.offset), f.width);
  }
  // Left-justified, padded with blanks, cut to the width.
  void set(TextField f, std::string_view v) {
    for (std::size_t i = 0; i < f.width; ++i)
      bytes[f.offset + i] = i < v.size() ? static_cast<std::uint8_t>(v[i]) : ' ';
  }
  // A NaN or infinite single counts as 0 wherever it is shown or summed.
  float get(SingleField f) const {
    float v = raw(f);
    return std::isfinite(v) ? v : 0.0f;
  }
  // One load of four bytes: assembled a byte at a time, as the compiler
  // leaves it, this is the hot spot of every pass over the payroll file.
  float raw(SingleField f) const {
    std::uint32_t u;
    std::memcpy(&u, bytes.data() + f.offset, sizeof u);
    if constexpr (std::endian::native == std::endian::big) u = byteswap32(u);
    return std::bit_cast<float>(u);
  }
  void set(SingleField f, float v) {
    auto u = std::bit_cast<std::uint32_t>(v);
    if constexpr (std::endian::native == std::endian::big) u = byteswap32(u);
    std::memcpy(bytes.data() + f.offset, &u, sizeof u);
  }
  void set(SingleField f, double v) { set(f, static_cast<float>(v)); }
  std::int16_t get(Int16Field f) const {
    std::uint16_t u;
    std::memcpy(&u, bytes.data() + f.offset, sizeof u);
    if constexpr (std::endian::native == std::endian::big)
      u = static_cast<std::uint16_t>(u << 8 | u >> 8);
    return static_cast<std::int16_t>(u);
  }
  void set(Int16Field f, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    bytes[f.offset] = static_cast<std::uint8_t>(u & 0xFF);
    bytes[f.offset + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  // Raw bytes from..to inclusive set to one value (the deleted pattern).
  void fill(std::size_t from, std::size_t to, std::uint8_t value) {
    for (std::size_t i = from; i <= to && i < N; ++i) bytes[i] = value;
  }
  bool operator==(const RecordBytes&) const = default;

 private:
  static constexpr std::uint32_t byteswap32(std::uint32_t u) {
    return (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
  }
};

// The classic numeric value of a text: leading blanks skipped, then a number.
double field_value(std::string_view text);

}  // namespace bt
