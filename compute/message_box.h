// The compute program's message boxes: a few lines in a framed box just wide
// enough for the longest, centred on the screen, answered with one key; and
// the one-line reason shown under a field that refused what was typed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "btrt/screen.h"
#include "btrt/ui.h"

namespace bt::btcp {

// Shows the lines with a blank row above and below them and waits for a
// key; answers its code (btrt::key). The screen under the box is left as the
// box drew it: the caller redraws what it needs.
int message_box(btrt::Ui& ui, const std::vector<std::string>& lines);

// A short message over one row of the screen, which gets its cells back
// once the field is edited again: the reason a value was refused stays in
// sight while the user corrects it, and leaves no mark afterwards.
class RowMessage {
 public:
  RowMessage(btrt::Ui& ui, int row) : ui_(ui), row_(row) {}
  RowMessage(const RowMessage&) = delete;
  RowMessage& operator=(const RowMessage&) = delete;

  void show(std::string_view text, int col, int colour);
  void restore();

 private:
  btrt::Ui& ui_;
  int row_;
  bool shown_ = false;
  std::array<btrt::Cell, btrt::screen_cols> saved_{};
};

}  // namespace bt::btcp
