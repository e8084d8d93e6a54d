// The summary-reports menu.
#include "summary/btsm.h"

#include "btrt/screen.h"
#include "shared/menu_table.h"

namespace bt::btsm {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTSM") != Start::run) return Outcome::start_fresh();
  int position = 0;
  const MenuTable menu{"<<< Summary Reports >>>",
                       "Y.0.0",
                       13,
                       {
                           {"<P>ay", 'P', 7},
                           {"<H>ours", 'H', 8},
                           {"<D>eduction", 'D', 9},
                           {"<T>ax", 'T', 10},
                           {"<M>iscellaneous", 'M', 11},
                           {"<C>onsolidated", 'C', 12},
                           {"<E>mployee Detail", 'E', 13},
                       }};
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ctx.ui.cls();
    menu.fill(b.text_table);
    std::string choice = menu.ask(ctx, position);
    if (choice == "\x1b") return Outcome::hand_over("BTRP");
    return menu.dispatch(ctx, choice);
  });
}

}  // namespace bt::btsm
