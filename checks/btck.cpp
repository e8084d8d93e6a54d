// The check program's menu: the two print formats and the last check number;
// a choice leads to the entry screen and from there to the run.
#include "checks/btck.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "checks/check_run.h"
#include "checks/entry_screen.h"
#include "shared/menu_table.h"
#include "shared/report_channel.h"

namespace bt::btck {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCK") != Start::run) return Outcome::start_fresh();
  int position = 0;
  // The entry screen, then the run in the format chosen.
  const auto checks_in = [&ctx](PrintFormat format) {
    return [&ctx, format] {
      bool alignment_printed = false;
      if (entry_screen(ctx, alignment_printed) == EntryEnd::print)
        check_run(ctx, format, run_settings(ctx.block.text_table), alignment_printed);
    };
  };
  // The formats have no hot letter: only their numbers choose them.
  const MenuTable menu{"<<< Write Checks / Check Stubs Menu >>>",
                       "W.0.0",
                       10,
                       {
                           {"Plain Paper", 0, 7, checks_in(PrintFormat::plain_paper)},
                           {"Nebs Product #9025", 0, 8, checks_in(PrintFormat::check_form)},
                       }};
  return menu_loop(
      ctx,
      [&]() -> std::optional<Outcome> {
        ctx.ui.cls();
        ctx.ui.term.show_cursor(false);
        menu.fill(b.text_table);
        btrt::text_at(ctx.ui, "Last check number: " + btrt::number_text(b.last_check_number), 16,
                      25, b.colours.text_colour);
        std::string choice = menu.ask(ctx, position);
        if (choice == "\x1b") return Outcome::hand_over("PAY");
        return menu.dispatch(ctx, choice);
      },
      [&] {
        // A printout cut short by an error is not sent on later.
        if (ctx.report_channel) ctx.report_channel->abandon();
      });
}

}  // namespace bt::btck
