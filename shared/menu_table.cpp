// Menu tables: filling, choosing and running a program's menu rows.
#include "shared/menu_table.h"

#include <cassert>
#include <cctype>

#include "btrt/screen.h"

namespace bt {

void MenuTable::fill(btrt::TextTable& table) const {
  table.fill("");
  table[5] = title;
  for (const MenuRow& row : rows) {
    // The drawing moves the bar by the letter in the text, the dispatch by
    // the row's: they must be one letter.
    assert(row.hot_letter == btrt::hot_letter(row.text));
    if (row.number >= 0 && static_cast<std::size_t>(row.number) < table.size())
      table[static_cast<std::size_t>(row.number)] = row.text;
  }
}

const MenuRow* MenuTable::chosen(std::string_view answer) const {
  for (const MenuRow& row : rows) {
    if (answer == std::to_string(row.number)) return &row;
    if (row.hot_letter != 0 && answer.size() == 1 &&
        std::toupper(static_cast<unsigned char>(answer[0])) ==
            std::toupper(static_cast<unsigned char>(row.hot_letter)))
      return &row;
  }
  return nullptr;
}

std::string MenuTable::ask(Context& ctx, int& position) const {
  auto& b = ctx.block;
  std::string choice = btrt::menu(ctx.ui, b.text_table, last_entry, screen_id, position, b.version);
  b.key = choice;
  return choice;
}

std::optional<Outcome> MenuTable::dispatch(Context& ctx, std::string_view answer) const {
  const MenuRow* row = chosen(answer);
  if (!row) return std::nullopt;
  if (!row->action) {
    not_available(ctx, item_label(row->text));
    return std::nullopt;
  }
  return row->action();
}

}  // namespace bt
