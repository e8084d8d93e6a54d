// Key decoding tables and the Esc rule.
#include "btrt/key_decode.h"

#include <array>
#include <utility>

#include "btrt/cp437.h"
#include "btrt/keys.h"

namespace btrt {
namespace {

namespace cc = curses_code;

constexpr std::array<std::pair<int, int>, 24> curses_keys{{
    {cc::enter, key::enter},
    {cc::btab, key::backtab},
    {cc::backspace, key::backspace},
    {cc::up, key::up},
    {cc::down, key::down},
    {cc::left, key::left},
    {cc::right, key::right},
    {cc::home, key::home},
    {cc::end, key::end},
    {cc::ppage, key::pgup},
    {cc::npage, key::pgdn},
    {cc::ic, key::ins},
    {cc::dc, key::del},
    // xterm's description calls the Home and End of the editing block Find
    // and Select.
    {cc::find, key::home},
    {cc::select, key::end},
    {cc::beg, key::home},
    {cc::ll, key::end},
    // The keypad corners, for terminals that report them apart.
    {cc::a1, key::home},
    {cc::a3, key::pgup},
    {cc::c1, key::end},
    {cc::c3, key::pgdn},
    {cc::b2, 0},  // centre key: nothing
    {cc::f(0), 0},
    {cc::resize, 0},
}};

// Sequences of the common emulators and the Linux console, for terminals
// whose description does not list them (so curses hands us the bytes).
struct Sequence {
  std::string_view bytes;
  int code;
};
constexpr std::array<Sequence, 46> sequences{{
    {"\x1b[A", key::up},
    {"\x1b[B", key::down},
    {"\x1b[C", key::right},
    {"\x1b[D", key::left},
    {"\x1bOA", key::up},
    {"\x1bOB", key::down},
    {"\x1bOC", key::right},
    {"\x1bOD", key::left},
    {"\x1b[H", key::home},
    {"\x1b[F", key::end},
    {"\x1bOH", key::home},
    {"\x1bOF", key::end},
    {"\x1b[1~", key::home},
    {"\x1b[4~", key::end},
    {"\x1b[7~", key::home},
    {"\x1b[8~", key::end},
    {"\x1b[2~", key::ins},
    {"\x1b[3~", key::del},
    {"\x1b[5~", key::pgup},
    {"\x1b[6~", key::pgdn},
    {"\x1b[Z", key::backtab},
    {"\x1bOM", key::enter},
    {"\x1bOP", key::f1},
    {"\x1bOQ", key::f2},
    {"\x1bOR", key::f3},
    {"\x1bOS", key::function_key(4)},
    {"\x1b[11~", key::f1},
    {"\x1b[12~", key::f2},
    {"\x1b[13~", key::f3},
    {"\x1b[14~", key::function_key(4)},
    {"\x1b[15~", key::function_key(5)},
    {"\x1b[17~", key::function_key(6)},
    {"\x1b[18~", key::function_key(7)},
    {"\x1b[19~", key::function_key(8)},
    {"\x1b[20~", key::f9},
    {"\x1b[21~", key::f10},
    {"\x1b[[A", key::f1},
    {"\x1b[[B", key::f2},
    {"\x1b[[C", key::f3},
    {"\x1b[[D", key::function_key(4)},
    {"\x1b[[E", key::function_key(5)},
    {"\x1b[1P", key::f1},
    {"\x1b[1Q", key::f2},
    {"\x1b[1R", key::f3},
    {"\x1b[1S", key::function_key(4)},
    {"\x1b[E", 0},  // keypad centre
}};

// Escape sequences never run this long; a runaway one is given up.
constexpr std::size_t longest_sequence = 16;

}  // namespace

std::optional<int> decode_curses_key(int code) {
  for (const auto& [from, to] : curses_keys)
    if (from == code) return to ? std::optional<int>(to) : std::nullopt;
  for (int n = 1; n <= 10; ++n)
    if (code == cc::f(n)) return key::function_key(n);
  return std::nullopt;
}

std::optional<int> decode_char(char32_t ch) {
  switch (ch) {
    case U'\r':
    case U'\n':
      return key::enter;
    case U'\t':
      return key::tab;
    case 27:
      return key::esc;
    case 8:
    case 127:
      return key::backspace;
    default:
      break;
  }
  if (ch >= 32 && ch < 127) return static_cast<int>(ch);
  if (ch < 128) return std::nullopt;  // Ctrl-C, Ctrl-Z and the other controls
  unsigned char c = unicode_to_cp437(ch);
  // A glyph the code page keeps among its control codes (the musical note is
  // 13) must not turn into Enter or Backspace.
  if (c < 32 || c == 127) return std::nullopt;
  return c;
}

std::optional<int> decode_sequence(std::string_view seq) {
  for (const auto& s : sequences)
    if (s.bytes == seq) return s.code ? std::optional<int>(s.code) : std::nullopt;
  return std::nullopt;
}

void EscDecoder::feed(int k, Clock::time_point now) {
  if (state_ != State::idle && now > deadline_) settle_as_typed();
  switch (state_) {
    case State::idle:
      if (k == key::esc) {
        state_ = State::after_esc;
        deadline_ = now + esc_window;
      } else {
        ready_.push_back(k);
      }
      return;
    case State::after_esc:
      if (k >= '0' && k <= '9') {
        ready_.push_back(k == '0' ? key::f10 : key::function_key(k - '0'));
        state_ = State::idle;
      } else if (k == '[' || k == 'O') {
        pending_.assign(1, static_cast<char>(k));
        state_ = State::in_sequence;
        deadline_ = now + esc_window;
      } else {
        ready_.push_back(key::esc);
        state_ = State::idle;
        feed(k, now);  // kept for the next read, and may itself be an Esc
      }
      return;
    case State::in_sequence: {
      if (k < 0x20 || k > 0x7E) {
        settle_as_typed();
        feed(k, now);
        return;
      }
      pending_ += static_cast<char>(k);
      // The Linux console's F1..F5 are Esc [ [ letter: the second "[" is not
      // the end.
      bool final_byte = k >= 0x40 && k <= 0x7E && pending_ != "[[";
      if (final_byte) {
        // A sequence we do not know is dropped: handing its bytes on as keys
        // would make them an Esc and stray letters.
        if (auto code = decode_sequence("\x1b" + pending_)) ready_.push_back(*code);
        pending_.clear();
        state_ = State::idle;
      } else if (pending_.size() >= longest_sequence) {
        pending_.clear();
        state_ = State::idle;
      } else {
        deadline_ = now + esc_window;
      }
      return;
    }
  }
}

void EscDecoder::tick(Clock::time_point now) {
  if (state_ != State::idle && now >= deadline_) settle_as_typed();
}

std::optional<EscDecoder::Clock::time_point> EscDecoder::deadline() const {
  if (state_ == State::idle) return std::nullopt;
  return deadline_;
}

std::optional<int> EscDecoder::take() {
  if (ready_.empty()) return std::nullopt;
  int k = ready_.front();
  ready_.pop_front();
  return k;
}

// What was pending turns out to have been typed by a person: Esc, then the
// characters after it.
void EscDecoder::settle_as_typed() {
  ready_.push_back(key::esc);
  for (char c : pending_) ready_.push_back(static_cast<unsigned char>(c));
  pending_.clear();
  state_ = State::idle;
}

}  // namespace btrt
