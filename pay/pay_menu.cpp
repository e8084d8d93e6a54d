// The main menu of the package.
#include "pay/pay_menu.h"

#include <string>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/menu_table.h"

namespace bt::pay {
namespace {

// Runs on each pass of the menu loop, so the check number and date drawn come from the block as it
// is then.
void fill_texts(SharedBlock& b, const MenuTable& menu) {
  auto& t = b.text_table;
  menu.fill(t);
  t[14] = "Last check number:" + btrt::number_text(b.last_check_number);
  t[15] = "Payroll date:      " + btrt::date_text(b.payroll_date);
}

}  // namespace

Outcome run_pay_menu(Context& ctx) {
  auto& b = ctx.block;
  b.version = package_version;
  // Declared outside the loop's function so that the position survives from one pass to the next.
  int position = 0;
  // Builds the action for a menu entry. Choosing it starts nothing here: it returns a hand-over,
  // which run_pay carries out once the terminal is suspended. The action refers to b, which
  // outlives the menu.
  const auto program = [&b](const char* name) {
    return [&b, name] {
      // Whatever a program left in the token, the next one starts as a run
      // of the menu system.
      b.start_token = token_menu_system;
      return std::optional<Outcome>(Outcome::hand_over(name));
    };
  };
  const MenuTable menu{"<<< BRISKTALLY PAYROLL >>>",
                       "M.0.0",
                       9,
                       {
                           {"<C>ompute Payroll", 'C', 7, program("BTCP")},
                           {"<W>rite Checks", 'W', 8, program("BTCK")},
                           {"<R>eports", 'R', 9, program("BTRP")},
                       }};
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    fill_texts(b, menu);
    auto& ui = ctx.ui;
    ui.cls();
    btrt::text_at(ui, btrt::centre_text(b.company_name, btrt::screen_cols), 3, 1,
                  b.colours.text_colour);
    btrt::text_table_lines(ui, b.text_table, 14, 15, 28, b.colours.text_colour);
    std::string choice = menu.ask(ctx, position);
    // Esc arrives as the one-character text 1B hex and is answered before dispatch sees it.
    if (choice == "\x1b") return Outcome::end();
    return menu.dispatch(ctx, choice);
  });
}

}  // namespace bt::pay
