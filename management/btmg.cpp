// The management-reports menu: seven personnel lists, each run on a freshly
// opened employee file, and Esc back to the reports program.
#include "management/btmg.h"

#include "btrt/screen.h"
#include "management/personnel_lists.h"

namespace bt::btmg {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTMG") != Start::run) return Outcome::start_fresh();
  int position = 0;
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    // No file stays open here: a list's employee file closes with the list.
    ctx.ui.cls();
    auto& t = b.text_table;
    fill_menu(t, "<<< Management Reports >>>",
              {"<A>ddress List", "<B>irthday Report", "<E>ducation Report", "<F>ormer Employees",
               "<H>ire Date Report", "<R>aise Report", "<T>elephone List"});
    std::string choice = btrt::menu(ctx.ui, t, 13, "H.0.0", position, b.version);
    b.key = choice;
    if (choice == "\x1b") return Outcome::hand_over("BTRP");
    if (int k = chosen_entry(choice, t, 7, 13)) {
      position = 0;  // after a list the menu starts again at its first item
      run_personnel_list(ctx, static_cast<PersonnelList>(k - 6));
    }
    return std::nullopt;
  });
}

}  // namespace bt::btmg
