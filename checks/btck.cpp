// The check program's menu: the two print formats and the last check number;
// a choice leads to the entry screen and from there to the run.
#include "checks/btck.h"

#include "btrt/screen.h"
#include "btrt/util.h"
#include "checks/check_run.h"
#include "checks/entry_screen.h"
#include "shared/report_channel.h"

namespace bt::btck {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCK") != Start::run) return Outcome::start_fresh();
  int position = 0;
  return menu_loop(
      ctx,
      [&]() -> std::optional<Outcome> {
        ctx.ui.cls();
        ctx.ui.term.show_cursor(false);
        bool alignment_printed = false;
        auto& t = b.text_table;
        fill_menu(t, "<<< Write Checks / Check Stubs Menu >>>",
                  {"Plain Paper", "Nebs Product #9025"});
        btrt::text_at(ctx.ui, "Last check number: " + btrt::number_text(b.last_check_number), 16,
                      25, b.colours.text_colour);
        std::string choice = btrt::menu(ctx.ui, t, 10, "W.0.0", position, b.version);
        b.key = choice;
        if (choice == "\x1b") return Outcome::hand_over("PAY");
        if (choice != "7" && choice != "8") return std::nullopt;
        const auto format = choice == "7" ? PrintFormat::plain_paper : PrintFormat::check_form;
        if (entry_screen(ctx, alignment_printed) == EntryEnd::print)
          check_run(ctx, format, run_settings(t), alignment_printed);
        return std::nullopt;
      },
      [&] {
        // A printout cut short by an error is not sent on later.
        if (ctx.report_channel) ctx.report_channel->abandon();
      });
}

}  // namespace bt::btck
