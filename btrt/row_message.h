// A short message over one row of the screen, which gets its cells back once
// the field is edited again: the reason a value was refused stays in sight
// while the user corrects it, and leaves no mark afterwards.
#pragma once

#include <array>
#include <string_view>

#include "btrt/screen.h"
#include "btrt/ui.h"

namespace btrt {

class RowMessage {
 public:
  RowMessage(Ui& ui, int row) : ui_(ui), row_(row) {}
  RowMessage(const RowMessage&) = delete;
  RowMessage& operator=(const RowMessage&) = delete;

  void show(std::string_view text, int col, int colour);
  void restore();

 private:
  Ui& ui_;
  int row_;
  bool shown_ = false;
  std::array<Cell, screen_cols> saved_{};
};

}  // namespace btrt
