// Fuzz target: the key-script parser of the virtual terminal, and beside it
// the decoding of what a real terminal delivers (escape sequences and the
// Esc-digit rule), which reads bytes from outside just the same. The first
// byte picks which. A script is refused whole with std::invalid_argument or
// read; its keys then come out one by one, the {poll} ones to poll_key too,
// and the script ends with ScriptExhausted, never a hang.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "btrt/key_decode.h"
#include "btrt/keys.h"
#include "btrt/virtual_terminal.h"
#include "fuzz/fuzz_util.h"

namespace {

using bt::fuzz::require;

void script(std::string_view text) {
  btrt::VirtualTerminal vt;
  try {
    vt.type(text);
  } catch (const std::invalid_argument&) {
    return;
  }
  // Never more keys than characters.
  std::size_t keys = 0;
  for (;;) {
    const auto polled = vt.poll_key();
    int code = 0;
    if (polled) {
      code = *polled;
    } else {
      try {
        code = vt.read_key();
      } catch (const btrt::ScriptExhausted&) {
        break;
      }
    }
    require(!btrt::key::name(code).empty());
    require(++keys <= text.size());
  }
  require(vt.script_done());
  require(vt.keys_read() == static_cast<int>(keys));
}

void terminal_bytes(std::string_view bytes) {
  (void)btrt::decode_sequence(bytes);
  btrt::EscDecoder d;
  auto now = btrt::EscDecoder::Clock::time_point{};
  std::size_t out = 0;
  for (unsigned char c : bytes) {
    // A byte below 8 stands for a pause long enough to settle what is pending.
    if (c < 8) {
      now += std::chrono::milliseconds(40 * c);
      d.tick(now);
    } else if (auto k = btrt::decode_char(c)) {
      d.feed(*k, now);
    }
    now += std::chrono::milliseconds(1);
    while (d.take()) ++out;
  }
  now += btrt::esc_window * 2;
  d.tick(now);
  while (d.take()) ++out;
  require(!d.deadline());
  require(out <= bytes.size() * 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1)
    terminal_bytes(text);
  else
    script(text);
  return 0;
}
