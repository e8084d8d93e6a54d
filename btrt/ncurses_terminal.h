// The Terminal for people: the 25x80 grid drawn on the terminal the program
// runs in, through ncurses. Only this file's implementation sees curses.
#pragma once

#include <memory>

#include "btrt/terminal.h"

namespace btrt {

// Takes over standard input and output as a full-screen terminal. Throws
// std::runtime_error with a message fit for the user when they are not a
// terminal (or TERM names none curses knows), or when one is open already.
// The terminal is given back to the shell by suspend() and on destruction.
std::unique_ptr<Terminal> make_ncurses_terminal();

}  // namespace btrt
