// Texts between the data files and UTF-8. The files store one byte per
// character, in the PC character set (code page 437); a spreadsheet writes
// UTF-8. A character the set holds becomes its byte, any other is refused:
// a name is never stored with a character quietly changed.
#pragma once

#include <string>
#include <string_view>

namespace bt::pay {

// The stored bytes of a UTF-8 text. On failure the answer is empty and why
// says which character could not be stored.
struct StoredText {
  std::string bytes;
  std::string why;
  bool ok() const { return why.empty(); }
};
StoredText stored_text(std::string_view utf8);
// The same into bytes, which keeps its room from text to text; answers
// whether the text could be stored, and why not in why.
bool stored_text(std::string_view utf8, std::string& bytes, std::string& why);

// The UTF-8 text of stored bytes, trailing blanks left out.
std::string shown_text(std::string_view stored);
// The same into out, which keeps its room from text to text.
void shown_text(std::string_view stored, std::string& out);

}  // namespace bt::pay
