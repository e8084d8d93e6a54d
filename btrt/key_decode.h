// Turning what a terminal delivers into the package's key codes (keys.h):
// curses key codes, typed characters, escape sequences the terminal's
// description did not cover, and the Esc-digit rule. Nothing here talks to a
// terminal, so the whole table and the timing rule can be tested alone.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace btrt {

// Key codes of the curses library, repeated here so that this file needs no
// curses header; the ncurses backend checks each one against the library at
// compile time.
namespace curses_code {
constexpr int down = 0402;
constexpr int up = 0403;
constexpr int left = 0404;
constexpr int right = 0405;
constexpr int home = 0406;
constexpr int backspace = 0407;
constexpr int f0 = 0410;  // F(n) is f0 + n
constexpr int dc = 0512;
constexpr int ic = 0513;
constexpr int npage = 0522;
constexpr int ppage = 0523;
constexpr int enter = 0527;
constexpr int ll = 0533;
constexpr int a1 = 0534;
constexpr int a3 = 0535;
constexpr int b2 = 0536;
constexpr int c1 = 0537;
constexpr int c3 = 0540;
constexpr int btab = 0541;
constexpr int beg = 0542;
constexpr int end = 0550;
constexpr int find = 0552;
constexpr int select = 0601;
constexpr int resize = 0632;
constexpr int f(int n) {
  return f0 + n;
}
}  // namespace curses_code

// A curses function-key code as a package key, or nothing for keys the
// package has no use for (they are ignored).
std::optional<int> decode_curses_key(int code);

// A typed character (Unicode) as a package key: Enter, Tab, Esc and
// Backspace by their control codes, printable ASCII as itself, other
// characters as their code page 437 byte. Other control characters
// (Ctrl-C, Ctrl-Z, ...) and characters that would land on a control code
// give nothing.
std::optional<int> decode_char(char32_t ch);

// A complete escape sequence ("\x1b[1~") as a package key, or nothing when
// the sequence is not one we know.
std::optional<int> decode_sequence(std::string_view seq);

// How long a key after Esc may take to count as part of it. Long enough for
// a person typing Esc then a digit, short enough that a lone Esc still feels
// immediate.
constexpr std::chrono::milliseconds esc_window{150};

// The Esc rule as a state machine over decoded keys. Esc followed within the
// window by a digit is a function key (Esc 1..9 = F1..F9, Esc 0 = F10: many
// terminal emulators keep F10 and others for themselves); followed by "[" or
// "O" it starts an escape sequence the curses library left undecoded; any
// other key gives Esc and then that key; no key within the window gives Esc.
// The caller feeds keys with the time it read them, calls tick() when it has
// waited until deadline(), and takes the finished keys.
class EscDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  void feed(int key, Clock::time_point now);
  // Settles a pending Esc or sequence whose window has passed.
  void tick(Clock::time_point now);
  // When the pending Esc or sequence is settled if no key comes.
  std::optional<Clock::time_point> deadline() const;
  std::optional<int> take();

 private:
  void settle_as_typed();

  enum class State { idle, after_esc, in_sequence } state_ = State::idle;
  std::string pending_;  // bytes after Esc that may still be a sequence
  Clock::time_point deadline_{};
  std::deque<int> ready_;
};

}  // namespace btrt
