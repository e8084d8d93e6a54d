// The field editor: one-line editing of a value in a fixed-width field,
// ending on a movement, confirm or function key that the caller acts on.
#include <algorithm>
#include <array>
#include <string>

#include "btrt/keys.h"
#include "btrt/row_message.h"
#include "btrt/screen.h"
#include "btrt/util.h"

namespace btrt {
namespace {

constexpr std::string_view invalid_date_text = "Invalid Date.";

// Code the editor answers for a key that ends editing, 0 for other keys.
int ending_code(int k) {
  switch (k) {
    case key::enter:
    case key::esc:
    case key::tab:
    case key::backtab:
    case key::up:
    case key::down:
    case key::pgup:
    case key::pgdn:
      return k;
    case key::f1:
    case key::f2:
    case key::f3:
    case key::f10:
      return 200 + key::function_number(k);
    default:
      return 0;
  }
}

bool typed_character(int k) {
  return (k >= 32 && k < 127) || (k >= 128 && k <= 255);
}

std::string without_trailing_blanks(const std::string& s) {
  auto last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// The field as a fixed row of width cells, blank-padded: what the user sees
// is exactly what is edited, and a full field is one without a trailing blank.
class Field {
 public:
  Field(Ui& ui, int row, int col, int width, const std::string& value)
      : ui_(ui), row_(row), col_(col), width_(width), cells_(value.substr(0, width)) {
    cells_.resize(width_, ' ');
  }

  // Edits until an ending key; answers its code.
  int edit() {
    ui_.term.show_cursor(true);
    for (;;) {
      show();
      int k = ui_.term.read_key();
      if (int code = ending_code(k)) return code;
      handle(k);
    }
  }

  std::string text() const { return without_trailing_blanks(cells_); }
  void set(const std::string& value) {
    cells_ = value.substr(0, width_);
    cells_.resize(width_, ' ');
    pos_ = 0;
    fresh_ = true;
  }

 private:
  void show() {
    ui_.term.write(row_, col_, cells_, ui_.input_attr());
    ui_.term.cursor_block(insert_);
    ui_.term.set_cursor(row_, std::min(col_ + pos_, screen_cols));
  }

  void handle(int k) {
    if (k == key::ins) {
      insert_ = !insert_;
      return;
    }
    if (typed_character(k)) {
      // The first key typed on an untouched field starts a new value, so
      // a figure is re-entered without clearing the old one first.
      if (fresh_ && pos_ == 0) cells_.assign(width_, ' ');
      fresh_ = false;
      type(static_cast<char>(k));
      return;
    }
    fresh_ = false;
    switch (k) {
      case key::left:
        pos_ = std::max(0, pos_ - 1);
        break;
      case key::right:
        pos_ = std::min(width_, pos_ + 1);
        break;
      case key::home:
        pos_ = 0;
        break;
      case key::end:
        pos_ = std::min(width_, static_cast<int>(text().size()));
        break;
      case key::del:
        erase_at(pos_);
        break;
      case key::backspace:
        if (pos_ > 0) erase_at(--pos_);
        break;
      default:
        break;
    }
  }

  void type(char c) {
    if (pos_ >= width_) return;
    if (insert_) {
      if (cells_.back() != ' ') return;
      cells_.insert(cells_.begin() + pos_, c);
      cells_.pop_back();
    } else {
      cells_[pos_] = c;
    }
    ++pos_;
  }

  void erase_at(int p) {
    if (p >= width_) return;
    cells_.erase(cells_.begin() + p);
    cells_.push_back(' ');
  }

  Ui& ui_;
  int row_, col_, width_;
  std::string cells_;
  int pos_ = 0;
  bool insert_ = false;
  bool fresh_ = true;
};

}  // namespace

int field_editor(Ui& ui, std::string& value, int row, int col, int width, int mode) {
  width = std::clamp(width, 1, std::max(1, screen_cols - col + 1));
  Field field(ui, row, col, width, value);
  // "Invalid Date." goes over whatever row 24 held.
  RowMessage message(ui, screen_rows - 1);
  int code = 0;
  std::string result;
  for (;;) {
    code = field.edit();
    message.restore();
    if (code == key::esc) {
      result = value;
      break;
    }
    result = field.text();
    if (mode != field_mode::date || result.empty()) break;
    std::string date = normalise_date(result);
    if (!date.empty()) {
      result = date;
      break;
    }
    message.show(invalid_date_text, col, ui.colours.alert_colour);
    field.set(result);
  }
  value = result;
  std::string shown = value.substr(0, width);
  shown.resize(width, ' ');
  ui.term.write(row, col, shown, ui.attr(ui.colours.value_colour));
  ui.term.cursor_block(false);
  ui.term.show_cursor(false);
  return code;
}

}  // namespace btrt
