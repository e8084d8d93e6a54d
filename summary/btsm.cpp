// The summary-reports menu.
#include "summary/btsm.h"

#include "btrt/screen.h"

namespace bt::btsm {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTSM") != Start::run) return Outcome::start_fresh();
  int position = 0;
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ctx.ui.cls();
    auto& t = b.text_table;
    fill_menu(t, "<<< Summary Reports >>>",
              {"<P>ay", "<H>ours", "<D>eduction", "<T>ax", "<M>iscellaneous", "<C>onsolidated",
               "<E>mployee Detail"});
    std::string choice = btrt::menu(ctx.ui, t, 13, "Y.0.0", position, b.version);
    b.key = choice;
    if (choice == "\x1b") return Outcome::hand_over("BTRP");
    if (int k = chosen_entry(choice, t, 7, 13)) not_available(ctx, item_label(t[k]));
    return std::nullopt;
  });
}

}  // namespace bt::btsm
