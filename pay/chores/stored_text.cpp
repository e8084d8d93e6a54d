// UTF-8 decoding and the code page 437 mapping of imported texts.
#include "pay/chores/stored_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "btrt/cp437.h"
#include "btrt/util.h"

namespace bt::pay {
namespace {

// The code point starting at s[i], advancing i; none for bytes that are not UTF-8.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra;
  char32_t cp;
  if (b < 0x80) {
    ++i;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    unsigned char c = byte(i + static_cast<std::size_t>(k));
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string code_point_name(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

StoredText stored_text(std::string_view utf8) {
  StoredText out;
  stored_text(utf8, out.bytes, out.why);
  return out;
}

bool stored_text(std::string_view utf8, std::string& bytes, std::string& why) {
  bytes.clear();
  // Printable ASCII is the same byte in the PC set: most texts are no more.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    bytes.assign(utf8);
    return true;
  }
  std::size_t i = 0;
  auto refuse = [&](std::string reason) {
    why = std::move(reason);
    bytes.clear();
    return false;
  };
  while (i < utf8.size()) {
    const std::size_t start = i;
    auto cp = next_code_point(utf8, i);
    if (!cp) return refuse("is not UTF-8 text (save the file as CSV UTF-8)");
    if (*cp < 32 || *cp == 127)
      return refuse(*cp == '\n' || *cp == '\r' ? "holds a line break"
                                               : "holds a control character");
    unsigned char b = btrt::unicode_to_cp437(*cp);
    if (b == '?' && *cp != '?')
      return refuse("holds the character " + std::string(utf8.substr(start, i - start)) + " (" +
                    code_point_name(*cp) + "), which the data files cannot store");
    bytes += static_cast<char>(b);
  }
  return true;
}

std::string shown_text(std::string_view stored) {
  std::string out;
  shown_text(stored, out);
  return out;
}

void shown_text(std::string_view stored, std::string& out) {
  // The blanks and zero bytes after the text, as trim_right takes them.
  while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\0'))
    stored.remove_suffix(1);
  btrt::cp437_to_utf8(stored, out);
}

}  // namespace bt::pay
