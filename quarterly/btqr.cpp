// The quarterly-returns program. Until its returns are offered it tells the
// user so and hands control back to the tax reports menu; a local return has
// nothing to show and goes straight back.
#include "quarterly/btqr.h"

#include <string_view>

namespace bt::btqr {
namespace {

// The menu item that chose the return, as the tax reports menu shows it.
std::string_view chosen_return(std::string_view kind) {
  if (kind == "Fed") return "Quarterly Return        Form 941";
  if (kind == "State") return "State Quarterly Return";
  return {};
}

}  // namespace

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTQR") != Start::run) return Outcome::start_fresh();
  if (const std::string_view what = chosen_return(b.return_kind); !what.empty()) {
    ctx.ui.cls();
    not_available(ctx, what);
  }
  b.start_token = token_back_from_returns;
  return Outcome::hand_over("BTRP");
}

}  // namespace bt::btqr
