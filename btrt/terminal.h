// The screen device: a 25x80 grid of cells (code page 437 byte + attribute)
// that the library routines draw into, and a keyboard. Backends decide how
// the grid reaches a person (ncurses) or a test (the virtual terminal).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace btrt {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;

// Attribute byte as on the PC: foreground 0-15 in the low nibble, background
// 0-7 in the high one.
constexpr std::uint8_t make_attr(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4));
}
constexpr int attr_fg(std::uint8_t a) { return a & 0x0F; }
constexpr int attr_bg(std::uint8_t a) { return (a >> 4) & 0x07; }

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t attr = make_attr(7, 0);
  bool operator==(const Cell&) const = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Rows and columns count from 1; writes outside the screen are dropped.
  void put(int row, int col, unsigned char ch, std::uint8_t attr);
  void write(int row, int col, std::string_view text, std::uint8_t attr);
  void set_attr(int row, int col, std::uint8_t attr);
  const Cell& at(int row, int col) const;
  void clear(std::uint8_t attr);

  void set_cursor(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }
  void show_cursor(bool on) { cursor_visible_ = on; }
  // Insert mode shows a block cursor, overtype a line (as on the PC).
  void cursor_block(bool on) { cursor_block_ = on; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }

  // Blocks until a key is pressed; the screen is shown first.
  virtual int read_key() = 0;
  // A key that is waiting, without blocking.
  virtual std::optional<int> poll_key() = 0;
  // Makes the grid visible now (long passes call it between records).
  virtual void present() {}
  // Gives the device back to the shell (before a hand-over or a message).
  virtual void suspend() {}

  // The screen as 25 lines of UTF-8 text, trailing blanks removed.
  std::string snapshot() const;
  std::string row_text(int row) const;  // raw code page 437 bytes of one row

 protected:
  std::array<std::array<Cell, screen_cols>, screen_rows> grid_{};
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  bool cursor_block_ = false;
};

}  // namespace btrt
