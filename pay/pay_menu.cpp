// The main menu of the package.
#include "pay/pay_menu.h"

#include <string>

#include "btrt/screen.h"
#include "btrt/util.h"

namespace bt::pay {
namespace {

constexpr int item_count = 9;

void fill_texts(SharedBlock& b) {
  auto& t = b.text_table;
  fill_menu(t, "<<< BRISKTALLY PAYROLL >>>", {"<C>ompute Payroll", "<W>rite Checks", "<R>eports"});
  t[14] = "Last check number:" + btrt::number_text(b.last_check_number);
  t[15] = "Payroll date:      " + btrt::date_text(b.payroll_date);
}

std::optional<Outcome> program_for(SharedBlock& b, const std::string& choice) {
  static const char* const programs[] = {"BTCP", "BTCK", "BTRP"};
  int k = chosen_entry(choice, b.text_table, 7, item_count);
  if (k == 0) return std::nullopt;
  const char* program = programs[k - 7];
  // Whatever a program left in the token, the next one starts as a run of
  // the menu system.
  b.start_token = token_menu_system;
  return Outcome::hand_over(program);
}

}  // namespace

Outcome run_pay_menu(Context& ctx) {
  auto& b = ctx.block;
  b.version = package_version;
  int position = 0;
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    fill_texts(b);
    auto& ui = ctx.ui;
    ui.cls();
    btrt::text_at(ui, btrt::centre_text(b.company_name, btrt::screen_cols), 3, 1,
                  b.colours.text_colour);
    btrt::text_table_lines(ui, b.text_table, 14, 15, 28, b.colours.text_colour);
    std::string choice = btrt::menu(ui, b.text_table, item_count, "M.0.0", position, b.version);
    b.key = choice;
    if (choice == "\x1b") return Outcome::end();
    return program_for(b, choice);
  });
}

}  // namespace bt::pay
