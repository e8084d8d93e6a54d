// The quarterly-returns program: the return the tax reports menu chose, then
// back to that menu. A local return has nothing to show and goes straight
// back.
#include "quarterly/btqr.h"

#include "quarterly/form941_page.h"
#include "quarterly/state_return_page.h"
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
    return menu_loop(
        ctx,
        [&]() -> std::optional<Outcome> {
          if (run_state_return(ctx) == StateReturnEnd::to_return_program &&
              !b.return_program.empty()) {
            b.start_token = token_back_from_returns;
            return Outcome::hand_over(b.return_program);
          }
          return back();
        },
        [&] {
          if (ctx.report_channel) ctx.report_channel->abandon();
        });
  }
  return back();
}

}  // namespace bt::btqr
