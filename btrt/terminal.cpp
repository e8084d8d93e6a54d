// Cell grid shared by every backend.
#include "btrt/terminal.h"

#include "btrt/cp437.h"

namespace btrt {

void Terminal::put(int row, int col, unsigned char ch, std::uint8_t attr) {
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return;
  grid_[row - 1][col - 1] = Cell{ch, attr};
}

// Text past column 80 is cut off by put, not wrapped: five characters from column 78 leave three.
// unsigned char keeps codes above 127 from turning negative.
void Terminal::write(int row, int col, std::string_view text, std::uint8_t attr) {
  for (unsigned char c : text) put(row, col++, c, attr);
}

void Terminal::set_attr(int row, int col, std::uint8_t attr) {
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return;
  grid_[row - 1][col - 1].attr = attr;
}

const Cell& Terminal::at(int row, int col) const {
  // One shared blank cell, so the reference stays valid for positions off the screen; for those on
  // it, the reference follows later changes to the grid.
  static const Cell outside{};
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return outside;
  return grid_[row - 1][col - 1];
}

void Terminal::clear(std::uint8_t attr) {
  for (auto& r : grid_)
    for (auto& c : r) c = Cell{' ', attr};
}

std::string Terminal::row_text(int row) const {
  std::string s;
  for (int c = 1; c <= screen_cols; ++c) s += static_cast<char>(at(row, c).ch);
  return s;
}

std::string Terminal::snapshot() const {
  std::string out;
  for (int r = 1; r <= screen_rows; ++r) {
    std::string line = row_text(r);
    // Trimmed while each character is still one byte: "AB" and 78 blanks give last 1 and keep 2
    // bytes, and a blank row gives npos and is emptied.
    auto last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    out += cp437_to_utf8(line);
    out += '\n';
  }
  return out;
}

}  // namespace btrt
