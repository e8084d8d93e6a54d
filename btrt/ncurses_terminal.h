// The ncurses backend of the terminal (for people).
#pragma once

#include <memory>

#include "btrt/terminal.h"

namespace btrt {

// Throws std::runtime_error when there is no terminal to draw on.
std::unique_ptr<Terminal> make_ncurses_terminal();

}  // namespace btrt
