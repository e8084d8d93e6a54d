// The input line: a prompt followed by an empty field, read until Enter or Esc.
#include <string>

#include "btrt/keys.h"
#include "btrt/screen.h"

namespace btrt {

// Every kind takes any characters; callers check what they read ("A" is the
// only kind in use).
std::string input_line(Ui& ui, int row, int col, std::string_view prompt, int length,
                       std::string_view /*kind*/, int* key_out) {
  text_at(ui, prompt, row, col, ui.colours.text_colour);
  std::string text;
  int code = 0;
  do {
    code = field_editor(ui, text, row, col + static_cast<int>(prompt.size()), length,
                        field_mode::text);
  } while (code != key::enter && code != key::esc);
  ui.term.show_cursor(false);
  if (code == key::esc) text.clear();
  if (key_out) *key_out = code;
  return text;
}

}  // namespace btrt
