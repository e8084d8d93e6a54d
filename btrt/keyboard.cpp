// Key waits: the text form of keys and the bottom-line key prompt.
#include <cctype>
#include <string>

#include "btrt/keys.h"
#include "btrt/screen.h"

namespace btrt {

std::string key_text(const Ui& ui, int code) {
  if (code >= 0) return std::string(1, static_cast<char>(code));
  if (int n = key::function_number(code)) {
    auto soft = ui.soft_keys.find(n);
    if (soft != ui.soft_keys.end()) return soft->second;
  }
  // Other extended keys become a zero byte and the scan code made positive: Up, -72, gives a zero
  // byte and 'H' (72).
  std::string text(1, '\0');
  text += static_cast<char>(-code);
  return text;
}

std::string wait_key(Ui& ui) {
  return key_text(ui, ui.term.read_key());
}

std::string key_line(Ui& ui, std::string_view text) {
  return key_line(ui, text, {});
}

std::string key_line(Ui& ui, std::string_view text, std::string_view letters) {
  key_help_line(ui, text);
  int code = ui.term.read_key();
  std::string answer;
  if (code == key::esc) return "\x1b";
  // Letters must be listed in upper case, since the key is raised before the lookup; the range
  // test keeps negative codes out of toupper.
  if (code > 0 && code < 128) {
    const char upper = static_cast<char>(std::toupper(code));
    if (letters.find(upper) != std::string_view::npos) return std::string(1, upper);
  }
  if (code == key::f10)
    answer = "1";
  else if (code == key::f9)
    answer = "(";
  else
    return "\r";
  // Only F10 and F9 get here; the other keys have already returned, leaving to_printer uncalled.
  if (ui.output.to_printer) ui.output.to_printer();
  return answer;
}

}  // namespace btrt
