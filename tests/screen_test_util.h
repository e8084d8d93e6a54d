// A virtual terminal that keeps the screen as it was at every key wait, and a
// way to take one line out of a snapshot.
#pragma once

#include <string>
#include <vector>

#include "btrt/virtual_terminal.h"

namespace btrt::test {

struct RecordingTerminal : VirtualTerminal {
  std::vector<std::string> seen;
  int read_key() override {
    seen.push_back(snapshot());
    return VirtualTerminal::read_key();
  }
};

// Row (from 1) of a snapshot, without its line end.
inline std::string line(const std::string& snapshot, int row) {
  std::size_t at = 0;
  for (int r = 1; r < row; ++r) at = snapshot.find('\n', at) + 1;
  return snapshot.substr(at, snapshot.find('\n', at) - at);
}

}  // namespace btrt::test
