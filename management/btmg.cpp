// The management-reports menu: seven personnel lists, each run on a freshly
// opened employee file, and Esc back to the reports program.
#include "management/btmg.h"

#include "btrt/screen.h"
#include "management/personnel_lists.h"
#include "shared/menu_table.h"

namespace bt::btmg {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTMG") != Start::run) return Outcome::start_fresh();
  int position = 0;
  const auto list = [&](PersonnelList which) {
    return [&ctx, &position, which] {
      position = 0;  // after a list the menu starts again at its first item
      run_personnel_list(ctx, which);
    };
  };
  using L = PersonnelList;
  const MenuTable menu{"<<< Management Reports >>>",
                       "H.0.0",
                       13,
                       {
                           {"<A>ddress List", 'A', 7, list(L::address)},
                           {"<B>irthday Report", 'B', 8, list(L::birthday)},
                           {"<E>ducation Report", 'E', 9, list(L::education)},
                           {"<F>ormer Employees", 'F', 10, list(L::former_employees)},
                           {"<H>ire Date Report", 'H', 11, list(L::hire_date)},
                           {"<R>aise Report", 'R', 12, list(L::raise)},
                           {"<T>elephone List", 'T', 13, list(L::telephone)},
                       }};
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    // No file stays open here: a list's employee file closes with the list.
    ctx.ui.cls();
    menu.fill(b.text_table);
    std::string choice = menu.ask(ctx, position);
    if (choice == "\x1b") return Outcome::hand_over("BTRP");
    return menu.dispatch(ctx, choice);
  });
}

}  // namespace bt::btmg
