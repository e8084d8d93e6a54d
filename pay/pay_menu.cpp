// The main menu of the package.
#include "pay/pay_menu.h"

#include <string>

#include "btrt/screen.h"
#include "btrt/util.h"

namespace bt::pay {
namespace {

constexpr int item_count = 9;

void fill_menu(SharedBlock& b) {
  auto& t = b.text_table;
  t.fill("");
  t[5] = "<<< BRISKTALLY PAYROLL >>>";
  t[7] = "<C>ompute Payroll";
  t[8] = "<W>rite Checks";
  t[9] = "<R>eports";
  t[14] = "Last check number:" + btrt::number_text(b.last_check_number);
  t[15] = "Payroll date:      " + btrt::date_text(b.payroll_date);
}

std::optional<Outcome> program_for(SharedBlock& b, const std::string& choice) {
  const char* program = nullptr;
  if (choice == "7" || choice == "C")
    program = "BTCP";
  else if (choice == "8" || choice == "W")
    program = "BTCK";
  else if (choice == "9" || choice == "R")
    program = "BTRP";
  if (!program) return std::nullopt;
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
    fill_menu(b);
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
