// Key script parsing and delivery.
#include "btrt/virtual_terminal.h"

#include <stdexcept>
#include <string>

#include "btrt/keys.h"

namespace btrt {

void VirtualTerminal::type(std::string_view script) {
  // Belongs to the next key only and is not kept between calls: a {poll} ending one script does
  // not mark the first key of the next.
  bool next_during_work = false;
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '{') {
      if (i + 1 < script.size() && script[i + 1] == '{') {
        keys_.push_back({'{', next_during_work});
        next_during_work = false;
        ++i;
        continue;
      }
      // A script that throws here or on an unknown name leaves the keys before the fault queued.
      auto close = script.find('}', i);
      if (close == std::string_view::npos)
        throw std::invalid_argument("key script: unclosed { at " + std::to_string(i));
      std::string_view name = script.substr(i + 1, close - i - 1);
      i = close;
      if (name == "poll") {
        next_during_work = true;
        continue;
      }
      auto code = key::from_name(name);
      if (!code) throw std::invalid_argument("key script: unknown key {" + std::string(name) + "}");
      keys_.push_back({*code, next_during_work});
    } else {
      // Through unsigned char, characters above 127 keep positive codes even where char is signed.
      keys_.push_back({static_cast<unsigned char>(c), next_during_work});
    }
    next_during_work = false;
  }
}

int VirtualTerminal::read_key() {
  if (keys_.empty()) throw ScriptExhausted();
  int code = keys_.front().code;
  keys_.pop_front();
  ++keys_read_;
  return code;
}

std::optional<int> VirtualTerminal::poll_key() {
  // Looks at the front key only, so a {poll} key behind an ordinary one waits until read_key() has
  // taken that one.
  if (keys_.empty() || !keys_.front().during_work) return std::nullopt;
  return read_key();
}

}  // namespace btrt
