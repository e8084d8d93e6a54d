// Screen texts are bytes of the PC character set (code page 437), as stored in
// the data files; the terminal shows them as their Unicode forms.
#pragma once

#include <string>

namespace btrt {

// Unicode code point of a code page 437 byte (control codes as their glyphs).
char32_t cp437_to_unicode(unsigned char c) noexcept;
// UTF-8 text of a code page 437 byte string.
std::string cp437_to_utf8(std::string_view text);
// The same into out (replacing what it held), which keeps its room.
void cp437_to_utf8(std::string_view text, std::string& out);
// Code page 437 byte of a code point, or '?' when the set has none.
unsigned char unicode_to_cp437(char32_t cp) noexcept;

}  // namespace btrt
