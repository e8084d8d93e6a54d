// Key decoding: the curses and escape-sequence tables, typed characters, and
// the Esc rule with its time window.
#include "btrt/key_decode.h"

#include <gtest/gtest.h>

#include <vector>

#include "btrt/keys.h"

namespace btrt {
namespace {

namespace cc = curses_code;

// Codes with no key of their own, such as F0, F11 and a window resize, must give nullopt and not a
// stray key. F1 to F10 is the range taken, and the terminal's find and select codes count as Home
// and End.
TEST(KeyDecode, CursesKeys) {
  struct Case {
    int code;
    std::optional<int> want;
  };
  const Case cases[] = {
      {cc::enter, key::enter},  {cc::btab, key::backtab}, {cc::backspace, key::backspace},
      {cc::up, key::up},        {cc::down, key::down},    {cc::left, key::left},
      {cc::right, key::right},  {cc::ppage, key::pgup},   {cc::npage, key::pgdn},
      {cc::home, key::home},    {cc::end, key::end},      {cc::find, key::home},
      {cc::select, key::end},   {cc::ic, key::ins},       {cc::dc, key::del},
      {cc::f(1), key::f1},      {cc::f(2), key::f2},      {cc::f(3), key::f3},
      {cc::f(9), key::f9},      {cc::f(10), key::f10},    {cc::f(11), std::nullopt},
      {cc::f(0), std::nullopt}, {cc::b2, std::nullopt},   {cc::resize, std::nullopt},
      {01000, std::nullopt},  // a key curses made up from an extended description
  };
  // The failing code is printed in octal, the base in which the table writes 01000.
  for (const auto& c : cases)
    EXPECT_EQ(decode_curses_key(c.code), c.want) << "code 0" << std::oct << c.code;
}

// Carriage return and line feed both count as Enter, and 8 and 127 both as Backspace, since
// terminals differ in what they send. A character the code page lacks becomes '?', while a control
// code with no key gives nullopt.
TEST(KeyDecode, TypedCharacters) {
  struct Case {
    char32_t ch;
    std::optional<int> want;
  };
  const Case cases[] = {
      {U'\r', key::enter},  {U'\n', key::enter},   {27, key::esc},    {U'\t', key::tab},
      {8, key::backspace},  {127, key::backspace}, {U' ', ' '},       {U'a', 'a'},
      {U'~', '~'},          {U'{', '{'},           {3, std::nullopt}, {26, std::nullopt},
      {0, std::nullopt},  // Ctrl-C, Ctrl-Z, NUL
      {U'é', 0x82},         {U'½', 0xAB},          {U'═', 0xCD},      {U'\u00A0', 0xFF},
      {U'€', '?'},                                 // not in the code page
      {U'♪', std::nullopt}, {U'○', std::nullopt},  // glyphs of Enter and Tab
  };
  // The cast prints the character as a number; C++20 deletes stream output of char32_t to a narrow
  // stream.
  for (const auto& c : cases) EXPECT_EQ(decode_char(c.ch), c.want) << "U+" << std::hex << int(c.ch);
}

// The same key arrives in several spellings, for example F1 to F4 as ESC O P and on, or F3 as ESC
// [ [ C on the Linux console. A modifier (1;5A), an unknown number (99~) or an unknown final
// letter (E) gives nullopt, not the nearest key.
TEST(KeyDecode, EscapeSequences) {
  struct Case {
    const char* seq;
    std::optional<int> want;
  };
  const Case cases[] = {
      {"\x1b[1~", key::home},      {"\x1b[4~", key::end},      {"\x1b[H", key::home},
      {"\x1bOF", key::end},        {"\x1b[A", key::up},        {"\x1bOB", key::down},
      {"\x1b[5~", key::pgup},      {"\x1b[6~", key::pgdn},     {"\x1b[2~", key::ins},
      {"\x1b[3~", key::del},       {"\x1b[Z", key::backtab},   {"\x1bOP", key::f1},
      {"\x1b[12~", key::f2},       {"\x1b[21~", key::f10},     {"\x1b[[C", key::f3},
      {"\x1b[1;5A", std::nullopt}, {"\x1b[99~", std::nullopt}, {"\x1b[E", std::nullopt},
  };
  // The +1 skips the ESC byte, so a failure message does not send a live escape sequence to the
  // terminal.
  for (const auto& c : cases) EXPECT_EQ(decode_sequence(c.seq), c.want) << c.seq + 1;
}

// Feeds keys at the given milliseconds, ticks at `until`, and returns all
// keys the decoder gives.
struct Timed {
  int key;
  // Counted from the start time in run(), not from the key before.
  int at_ms;
};
std::vector<int> run(std::initializer_list<Timed> input, int until_ms) {
  EscDecoder d;
  // Times are made up from a fixed start, so nothing sleeps and the results do not hang on the
  // real clock.
  const auto t0 = EscDecoder::Clock::time_point{} + std::chrono::hours(1);
  std::vector<int> out;
  // One feed can release more than one key: 'x' after Esc gives Esc and then 'x'. So take() is
  // called until it gives nothing.
  auto drain = [&] {
    while (auto k = d.take()) out.push_back(*k);
  };
  for (const auto& i : input) {
    // No tick is sent between keys. A key that comes after the window must itself make the decoder
    // give up the pending Esc, as in the "digit too late" case.
    d.feed(i.key, t0 + std::chrono::milliseconds(i.at_ms));
    drain();
  }
  // Without this last tick a lone Esc would stay pending and be missing from the result.
  d.tick(t0 + std::chrono::milliseconds(until_ms));
  drain();
  return out;
}

TEST(EscDecoder, EscDigitRule) {
  // Used as at_ms below, so the cases rely on esc_window counting milliseconds.
  const int w = static_cast<int>(esc_window.count());
  struct Case {
    const char* what;
    std::vector<int> got;
    std::vector<int> want;
  };
  // The window's edge belongs to the digit: '9' at exactly w is still F9, and '0' at w + 1 is Esc
  // and then '0'. A '[' in the same millisecond as Esc opens a sequence, but one 50 ms later is a
  // typed key. An unknown sequence is swallowed up to its final letter, so the 'z' after it
  // survives alone.
  const Case cases[] = {
      {"Esc 0 is F10", run({{key::esc, 0}, {'0', 40}}, 1000), {key::f10}},
      {"Esc 2 is F2", run({{key::esc, 0}, {'2', 1}}, 1000), {key::f2}},
      {"Esc 9 is F9", run({{key::esc, 0}, {'9', w}}, 1000), {key::f9}},
      {"Esc x is both", run({{key::esc, 0}, {'x', 10}}, 1000), {key::esc, 'x'}},
      {"lone Esc", run({{key::esc, 0}}, w), {key::esc}},
      {"digit too late", run({{key::esc, 0}, {'0', w + 1}}, 1000), {key::esc, '0'}},
      {"Esc Esc 3", run({{key::esc, 0}, {key::esc, 5}, {'3', 10}}, 1000), {key::esc, key::f3}},
      {"Esc then arrow", run({{key::esc, 0}, {key::down, 5}}, 1000), {key::esc, key::down}},
      {"digits alone", run({{'1', 0}, {'0', 1}}, 1000), {'1', '0'}},
      {"undecoded Home", run({{key::esc, 0}, {'[', 0}, {'1', 0}, {'~', 0}}, 1000), {key::home}},
      {"Linux console F1", run({{key::esc, 0}, {'[', 0}, {'[', 0}, {'A', 0}}, 1000), {key::f1}},
      {"unknown sequence dropped",
       run({{key::esc, 0}, {'[', 0}, {'1', 0}, {';', 0}, {'5', 0}, {'A', 0}, {'z', 1}}, 1000),
       {'z'}},
      {"Esc [ typed", run({{key::esc, 0}, {'[', 50}}, 1000), {key::esc, '['}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A caller can sleep until deadline(), so it must be empty when no key is pending, or the caller
// would wake for nothing.
TEST(EscDecoder, WaitsOnlyWhileUndecided) {
  EscDecoder d;
  const auto t0 = EscDecoder::Clock::time_point{} + std::chrono::hours(1);
  d.feed('a', t0);
  EXPECT_FALSE(d.deadline());
  EXPECT_EQ(d.take(), 'a');
  d.feed(key::esc, t0);
  EXPECT_EQ(d.deadline(), t0 + esc_window);
  // One millisecond early the Esc must still be held, since a digit could yet turn it into a
  // function key.
  d.tick(t0 + esc_window - std::chrono::milliseconds(1));
  EXPECT_FALSE(d.take()) << "settled before the window closed";
  // A tick at exactly the deadline settles the Esc, although a digit fed at that same moment would
  // still join it. Feeding waiting keys before ticking therefore matters at the edge.
  d.tick(t0 + esc_window);
  EXPECT_EQ(d.take(), key::esc);
  EXPECT_FALSE(d.deadline());
}

}  // namespace
}  // namespace btrt
