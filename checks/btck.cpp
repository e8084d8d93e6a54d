// The check program's menu: the two print formats and the last check number;
// a choice leads to the entry screen and from there to the run. At its start
// the program mends a check run that was cut short.
#include "checks/btck.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "checks/check_run.h"
#include "checks/entry_screen.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/menu_table.h"
#include "shared/report_channel.h"

namespace bt::btck {
namespace {

constexpr int message_row = 24;

std::string single_text(float v) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return "infinite";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Why the last check number cannot start a run's numbers ("" when it can):
// record 4's value, as stored, and the block's must both be whole numbers
// from 0 to 99,999.
std::string damaged_last_number(const SharedBlock& b) {
  const float stored = read_company_head(b.company_file_name).raw(CompanyHead::last_check_number);
  float bad = 0;
  if (!usable_last_check_number(stored))
    bad = stored;
  else if (!usable_last_check_number(b.last_check_number))
    bad = b.last_check_number;
  else
    return {};
  return "Last check number " + single_text(bad) + " is damaged: type the beginning check number.";
}

}  // namespace

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTCK") != Start::run) return Outcome::start_fresh();
  int position = 0;
  // The line under the menu: what the last run did, or what was mended.
  std::string message;
  // Until a mend has gone through, a journal may still hold a run to mend.
  bool journal_open = true;
  auto mend = [&] {
    const Mended m = mend_check_run(b.payroll_file_name, b.company_file_name);
    journal_open = m.kind == Mended::Kind::unreadable;
    if (m.kind == Mended::Kind::nothing) return;
    if (m.kind != Mended::Kind::unreadable)
      b.last_check_number =
          read_company_head(b.company_file_name).get(CompanyHead::last_check_number);
    message = m.line();
  };
  bool mend_tried = false;
  // The entry screen, then the run in the format chosen.
  const auto checks_in = [&](PrintFormat format) {
    return [&, format] {
      if (journal_open) {
        // A new run would take the place of a journal still needed.
        mend();
        if (journal_open) return;
      }
      bool alignment_printed = false;
      const std::string damaged = damaged_last_number(b);
      if (entry_screen(ctx, alignment_printed, damaged) == EntryEnd::print)
        message = check_run(ctx, format, run_settings(b.text_table), alignment_printed);
      else if (ctx.report_channel)
        ctx.report_channel->abandon();  // an alignment mark without a run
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
        if (!mend_tried) {
          mend_tried = true;
          mend();
        }
        menu.fill(b.text_table);
        btrt::text_at(ctx.ui, "Last check number: " + btrt::number_text(b.last_check_number), 16,
                      25, b.colours.text_colour);
        if (!message.empty())
          btrt::text_at(ctx.ui, btrt::centre_text(std::exchange(message, {}), btrt::screen_cols),
                        message_row, 1, b.colours.message_colour);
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
