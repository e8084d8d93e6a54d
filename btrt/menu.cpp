// The menu routine: a title and a column of items from the text table, a
// bar moved with the cursor keys, choice by Enter or by a typed letter.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "btrt/keys.h"
#include "btrt/screen.h"

namespace btrt {
namespace {

constexpr std::string_view menu_keys =
    " Select: <Up><Dn> <ENTER>   or the highlighted letter                 <Esc>ape ";
constexpr int title_entry = 5;
constexpr int first_item = 7;

struct MenuLayout {
  std::vector<int> items;  // entry numbers, in screen order
  int left = 1;            // column of the item texts
  int width = 0;           // longest item
};

MenuLayout layout_of(const TextTable& table, int item_count) {
  MenuLayout m;
  int last = std::min(item_count, std::min(static_cast<int>(table.size()) - 1, screen_rows - 1));
  for (int e = first_item; e <= last; ++e) {
    if (table[e].empty()) continue;
    m.items.push_back(e);
    m.width = std::max(m.width, static_cast<int>(table[e].size()));
  }
  m.left = std::max(2, (screen_cols - m.width) / 2 + 1);
  return m;
}

// The item with a blank either side so the bar stands clear of the text;
// the hot letter between "<" and ">" is picked out unless the bar is on it.
void draw_item(Ui& ui, const MenuLayout& m, const std::string& text, int row, bool current) {
  std::uint8_t normal = current ? ui.input_attr() : ui.attr(ui.colours.text_colour);
  std::uint8_t hot = current ? normal : ui.attr(ui.colours.highlight_colour);
  ui.term.put(row, m.left - 1, ' ', normal);
  for (int i = 0; i < m.width + 1; ++i) {
    unsigned char ch = i < static_cast<int>(text.size()) ? text[i] : ' ';
    bool is_hot =
        i > 0 && i + 1 < static_cast<int>(text.size()) && text[i - 1] == '<' && text[i + 1] == '>';
    ui.term.put(row, m.left + i, ch, is_hot ? hot : normal);
  }
}

// Entry whose hot letter is c, 0 when none.
int item_of_letter(const TextTable& table, const MenuLayout& m, char c) {
  for (int e : m.items)
    if (hot_letter(table[e]) == c) return e;
  return 0;
}

}  // namespace

char hot_letter(std::string_view item) {
  auto open = item.find('<');
  if (open == std::string_view::npos || open + 2 >= item.size() || item[open + 2] != '>') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(item[open + 1])));
}

std::string menu(Ui& ui, const TextTable& table, int item_count, std::string_view screen_id,
                 int& start_item, std::string_view version) {
  const MenuLayout m = layout_of(table, item_count);
  screen_title(ui, ui.colours.text_colour, version, screen_id);
  const std::string& title = table[title_entry];
  text_at(ui, title, title_entry,
          std::max(1, (screen_cols - static_cast<int>(title.size())) / 2 + 1),
          ui.colours.text_colour);
  key_help_line(ui, menu_keys);
  ui.term.show_cursor(false);

  int pos = 0;
  auto found = std::find(m.items.begin(), m.items.end(), start_item);
  if (found != m.items.end()) pos = static_cast<int>(found - m.items.begin());
  const int count = static_cast<int>(m.items.size());

  for (;;) {
    for (int i = 0; i < count; ++i) draw_item(ui, m, table[m.items[i]], m.items[i], i == pos);
    if (count > 0) start_item = m.items[pos];

    int k = ui.term.read_key();
    switch (k) {
      case key::up:
        pos = count ? (pos + count - 1) % count : 0;
        break;
      case key::down:
        pos = count ? (pos + 1) % count : 0;
        break;
      case key::home:
        pos = 0;
        break;
      case key::end:
        pos = std::max(0, count - 1);
        break;
      case key::esc:
        return "\x1b";
      case key::enter:
        if (count > 0) return std::to_string(m.items[pos]);
        break;
      default:
        if (k >= 32 && k < 127) {
          char c = static_cast<char>(std::toupper(k));
          if (int e = item_of_letter(table, m, c)) {
            start_item = e;
            draw_item(ui, m, table[m.items[pos]], m.items[pos], false);
            auto it = std::find(m.items.begin(), m.items.end(), e);
            draw_item(ui, m, table[e], e, true);
            pos = static_cast<int>(it - m.items.begin());
          }
          return std::string(1, c);
        }
        break;
    }
  }
}

}  // namespace btrt
