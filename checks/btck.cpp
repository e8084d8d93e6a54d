// The check program's menu.
#include "checks/btck.h"

#include "btrt/screen.h"
#include "btrt/util.h"

namespace bt::btck {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCK") != Start::run) return Outcome::start_fresh();
  int position = 0;
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ctx.ui.cls();
    ctx.ui.term.show_cursor(false);
    auto& t = b.text_table;
    fill_menu(t, "<<< Write Checks / Check Stubs Menu >>>", {"Plain Paper", "Nebs Product #9025"});
    btrt::text_at(ctx.ui, "Last check number: " + btrt::number_text(b.last_check_number), 16, 25,
                  b.colours.text_colour);
    std::string choice = btrt::menu(ctx.ui, t, 10, "W.0.0", position, b.version);
    b.key = choice;
    if (choice == "\x1b") return Outcome::hand_over("PAY");
    if (choice == "7" || choice == "8") not_available(ctx, "The check run");
    return std::nullopt;
  });
}

}  // namespace bt::btck
