/*
 * Keeps a copy of one screen row while a message covers it; show restores first, so the copy does
 * not pick up its own earlier message.
 */
#include "btrt/row_message.h"

#include <algorithm>

namespace btrt {

void RowMessage::show(std::string_view text, int col, int colour) {
  restore();
  for (int c = 1; c <= screen_cols; ++c) saved_[static_cast<std::size_t>(c - 1)] = ui_.term.at(row_, c);
  shown_ = true;
  // A text of 75 characters can start no further right than column 6.
  col = std::clamp(col, 1, std::max(1, screen_cols - static_cast<int>(text.size()) + 1));
  text_at(ui_, text, row_, col, colour);
}

void RowMessage::restore() {
  if (!shown_) return;
  for (int c = 1; c <= screen_cols; ++c) {
    const Cell& cell = saved_[static_cast<std::size_t>(c - 1)];
    ui_.term.put(row_, c, cell.ch, cell.attr);
  }
  shown_ = false;
}

}  // namespace btrt
