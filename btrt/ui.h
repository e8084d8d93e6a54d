// What every screen routine works with: the terminal, the colour attributes
// the company chose, the texts given to function keys, and the hook through
// which the report channel is connected.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "btrt/terminal.h"

namespace btrt {

// Menu and screen texts handed to the menu routine: entry 5 the title,
// entries 7 upward the items.
using TextTable = std::array<std::string, 81>;

// Colour attributes by role. A value 0-15 is a foreground on the current
// background; 16-127 is foreground + 16 x background.
struct Colours {
  int box_colour = 11;
  int box_fill_colour = 1;
  int text_colour = 14;
  int value_colour = 15;
  int alert_colour = 12;
  int message_colour = 15;
  int prompt_colour = 10;     // questions and prompts of the report programs
  int highlight_colour = 15;  // highlighted words in texts such as "<F10>"
  int notice_colour = 13;     // one-line notices
  int screen_foreground = 7;
  int screen_background = 1;
  int alt_input_background = 3;
  int report_colour = 7;
  int bright_colour = 15;
  int alt_colours = 0;  // 1 = input fields in bright_colour on alt_input_background
};

// Where the report channel goes; set by the layer above (the channel itself
// lives there), called by output preparation, start printing and key line.
struct OutputHook {
  std::function<void()> to_screen;
  std::function<void()> to_printer;
};

class Ui {
 public:
  Ui(Terminal& terminal, Colours& colours) : term(terminal), colours(colours) {
    soft_keys[10] = ")";
  }

  Terminal& term;
  Colours& colours;
  // Texts reported by wait_key for function keys the program gave a text
  // (function key number -> text). F10 reports ")" unless changed.
  std::map<int, std::string> soft_keys;
  OutputHook output;

  // The current pair, as set by colour(); text routines write a foreground
  // on the current background.
  int fg = 7;
  int bg = 1;

  void colour(int foreground, int background) {
    fg = foreground;
    bg = background;
  }
  // Normal screen colours, as the shared block sets them.
  void normal_colours() { colour(colours.screen_foreground, colours.screen_background); }
  // Attribute byte of a colour attribute value (see Colours).
  std::uint8_t attr(int colour_value) const {
    if (colour_value >= 16) return make_attr(colour_value & 0x0F, (colour_value >> 4) & 0x07);
    return make_attr(colour_value, bg);
  }
  std::uint8_t current_attr() const { return make_attr(fg, bg); }
  // Input fields: the reversed normal pair, or the alternate pair.
  std::uint8_t input_attr() const {
    if (colours.alt_colours == 1) return make_attr(colours.bright_colour, colours.alt_input_background);
    return make_attr(colours.screen_background, colours.screen_foreground & 0x07);
  }
  // Clears the screen in the normal colours.
  void cls() {
    normal_colours();
    term.clear(current_attr());
  }
};

}  // namespace btrt
