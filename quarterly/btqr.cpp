// The quarterly-returns program. Until its returns are offered it hands
// control straight back to the tax reports menu, as it does for a local return.
#include "quarterly/btqr.h"

namespace bt::btqr {

Outcome run(Context& ctx) {
  auto& b = ctx.block;
  if (common_startup(b, "BTQR") != Start::run) return Outcome::start_fresh();
  b.start_token = token_back_from_returns;
  return Outcome::hand_over("BTRP");
}

}  // namespace bt::btqr
