// The summary-reports menu.
#include "summary/btsm.h"

#include "btrt/screen.h"
#include "shared/menu_table.h"
#include "summary/summary_page.h"
#include "summary/work_record_page.h"

namespace bt::btsm {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  // Any other answer from the start-up ends the run before a menu is drawn.
  if (common_startup(b, "BTSM") != Start::run) return Outcome::start_fresh();
  // Kept outside the lambda, which runs once per turn, so what ask() leaves here is still there at
  // the next turn.
  int position = 0;
  const MenuTable menu{
      "<<< Summary Reports >>>",
      "Y.0.0",
      13,
      {
          {"<P>ay", 'P', 7, [&ctx] { run_summary(ctx, SummaryKind::pay); }},
          {"<H>ours", 'H', 8, [&ctx] { run_summary(ctx, SummaryKind::hours); }},
          {"<D>eduction", 'D', 9, [&ctx] { run_summary(ctx, SummaryKind::deduction); }},
          {"<T>ax", 'T', 10, [&ctx] { run_summary(ctx, SummaryKind::tax); }},
          {"<M>iscellaneous", 'M', 11, [&ctx] { run_summary(ctx, SummaryKind::miscellaneous); }},
          {"<C>onsolidated", 'C', 12, [&ctx] { run_summary(ctx, SummaryKind::consolidated); }},
          {"<E>mployee Detail", 'E', 13, [&ctx] { employee_work_record(ctx); }},
      }};
  // One turn of the menu. Esc comes back from ask() as a string of one character and is caught
  // before dispatch(), which handles the rows' keys.
  return menu_loop(ctx, [&]() -> std::optional<Outcome> {
    ctx.ui.cls();
    menu.fill(b.text_table);
    std::string choice = menu.ask(ctx, position);
    if (choice == "\x1b") return Outcome::hand_over("BTRP");
    return menu.dispatch(ctx, choice);
  });
}

}  // namespace bt::btsm
