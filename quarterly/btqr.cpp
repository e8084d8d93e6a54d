// The quarterly-returns program: the return the tax reports menu chose, then
// back to that menu. The state return is not in this release yet; a local
// return has nothing to show and goes straight back.
#include "quarterly/btqr.h"

#include "quarterly/form941_page.h"
#include "shared/report_channel.h"

namespace bt::btqr {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTQR") != Start::run) return Outcome::start_fresh();
  const auto back = [&] {
    b.start_token = token_back_from_returns;
    return Outcome::hand_over("BTRP");
  };
  if (b.return_kind == "Fed") {
    return menu_loop(
        ctx,
        [&]() -> std::optional<Outcome> {
          run_form941(ctx);
          return back();
        },
        [&] {
          // A printout cut short by the error is dropped; the prompt comes again.
          if (ctx.report_channel) ctx.report_channel->abandon();
        });
  }
  if (b.return_kind == "State") {
    ctx.ui.cls();
    not_available(ctx, "State Quarterly Return");
  }
  return back();
}

}  // namespace bt::btqr
