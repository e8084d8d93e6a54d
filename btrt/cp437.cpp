// Code page 437 <-> Unicode.
#include "btrt/cp437.h"

#include <algorithm>
#include <array>

namespace btrt {
namespace {

// Bytes 0 to 31 as the signs the screen shows, not as control codes: byte 10 becomes 0x25D9, not a
// line feed, and byte 0 a space.
constexpr std::array<char32_t, 32> low{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> high{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Three bytes are enough because no code point in the tables passes 0xFFFF; a larger one would
// come out wrong. 0x00C7 gives C3 87, and 0x2588 gives E2 96 88.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(unsigned char c) noexcept {
  if (c < 32) return low[c];
  if (c == 127) return 0x2302;
  if (c < 128) return c;
  return high[c - 128];
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  cp437_to_utf8(text, out);
  return out;
}

// Replaces what out held but can reuse its storage. The text must not be a view into out, which is
// overwritten before the rest of the text is read.
void cp437_to_utf8(std::string_view text, std::string& out) {
  // Printable ASCII is its own UTF-8, and most stored texts are no more: one
  // copy, not a byte at a time.
  const auto odd = std::find_if(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c >= 0x7f;
  });
  out.assign(text.begin(), odd);
  if (odd == text.end()) return;
  // Room for the worst case, three bytes for each byte from the first odd one on: 10 bytes with
  // the first odd one at index 7 reserve 10 + 2 * 3 = 16, that is 7 + 9.
  out.reserve(text.size() + 2 * static_cast<std::size_t>(text.end() - odd));
  for (auto it = odd; it != text.end(); ++it)
    append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(*it)));
}

namespace {

struct Reverse {
  char32_t cp;
  unsigned char c;
};

// Every byte but the space by its code point, and the lowest byte first
// where two share one: a binary search per typed character, not a walk
// through the code page.
const std::array<Reverse, 255>& reverse_table() noexcept {
  static const std::array<Reverse, 255> table = [] {
    std::array<Reverse, 255> t{};
    std::size_t n = 0;
    // An int counter, since an unsigned char would never reach 256. Leaving out byte 32 makes the
    // entries fit the 255 places and leaves byte 0 as the only one with code point 0x20.
    for (int c = 0; c < 256; ++c)
      if (c != 32)
        t[n++] = {cp437_to_unicode(static_cast<unsigned char>(c)), static_cast<unsigned char>(c)};
    std::sort(t.begin(), t.end(),
              [](Reverse a, Reverse b) { return a.cp != b.cp ? a.cp < b.cp : a.c < b.c; });
    return t;
  }();
  return table;
}

}  // namespace

// The direct range answers a space with byte 32, so the table's entry for byte 0 is never reached.
// Control codes and 0x7F aren't in the table and give '?', while 0x2302 gives byte 127.
unsigned char unicode_to_cp437(char32_t cp) noexcept {
  if (cp >= 32 && cp < 127) return static_cast<unsigned char>(cp);
  const auto& t = reverse_table();
  auto it =
      std::lower_bound(t.begin(), t.end(), cp, [](Reverse r, char32_t v) { return r.cp < v; });
  // The search stops at the first entry not below cp, which may be a different code point or the
  // end, so both are checked. 0x00E9 finds byte 130. A '?' can't be told from a typed question
  // mark.
  return it != t.end() && it->cp == cp ? it->c : '?';
}

}  // namespace btrt
