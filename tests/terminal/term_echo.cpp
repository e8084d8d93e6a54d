// A tiny full-screen program for the terminal tests: a double box with a
// title, and on row 3 the name of every key read, until 'q'.
#include <cstdio>
#include <exception>
#include <string>

#include "btrt/keys.h"
#include "btrt/ncurses_terminal.h"

int main() {
  try {
    auto t = btrt::make_ncurses_terminal();
    const auto frame = btrt::make_attr(15, 1);
    const auto inside = btrt::make_attr(14, 1);
    t->clear(inside);
    std::string line(78, '\xCD');
    t->write(1, 1, "\xC9" + line + "\xBB", frame);
    for (int r = 2; r < 25; ++r) {
      t->put(r, 1, '\xBA', frame);
      t->put(r, 80, '\xBA', frame);
    }
    t->write(25, 1, "\xC8" + line + "\xBC", frame);
    t->write(1, 33, " KEY ECHO ", btrt::make_attr(0, 3));
    t->write(24, 3, "Press keys; q ends.", inside);
    t->show_cursor(true);
    t->set_cursor(3, 3);
    for (int n = 1;; ++n) {
      int k = t->read_key();
      if (k == 'q') break;
      std::string text = "Key " + std::to_string(n) + ": " + btrt::key::name(k);
      text.resize(76, ' ');
      t->write(3, 3, text, inside);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "term_echo: %s\n", e.what());
    return 1;
  }
  return 0;
}
