// The test double of the screen: keys come from a script, the grid is read
// back with snapshot() and at().
//
// Script notation: plain characters stand for themselves; {Name} is a named
// key (Enter, Esc, Tab, BackTab, Bksp, Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, F1..F10); {{ is a literal "{". {poll} makes the next key one
// that was typed while the program was busy: only that key is seen by
// poll_key(), other keys wait for read_key().
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>

#include "btrt/terminal.h"

namespace btrt {

// Thrown when a program waits for a key after the script has run out, so a
// test never hangs.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class VirtualTerminal : public Terminal {
 public:
  VirtualTerminal() { clear(make_attr(7, 0)); }
  explicit VirtualTerminal(std::string_view script) : VirtualTerminal() { type(script); }

  // Appends keys to the script; throws std::invalid_argument on a bad name.
  void type(std::string_view script);
  bool script_done() const { return keys_.empty(); }
  int keys_read() const { return keys_read_; }

  int read_key() override;
  std::optional<int> poll_key() override;

 private:
  struct Scripted {
    int code;
    bool during_work;
  };
  std::deque<Scripted> keys_;
  int keys_read_ = 0;
};

}  // namespace btrt
