// The state quarterly return of BTQR: the quarter and state screen, the
// totaling, the return and the wage listing on the screen or on paper as
// one printout.
#pragma once

#include <string_view>

#include "quarterly/state_return.h"
#include "shared/program.h"
#include "shared/report_run.h"

namespace bt::btqr {

// How the run ended: back to the tax reports menu, or (Esc in the wage
// listing) to the return program named in the shared block.
enum class StateReturnEnd { to_reports, to_return_program };

// The input screen, the totaling and the pages, until the user leaves.
StateReturnEnd run_state_return(Context& ctx);

// The return and the listing on the screen ("") with their key lines, or
// printed on "1" or "(" as one printout without a key line.
StateReturnEnd show_state_return(Context& ctx, const StateReturn& t,
                                 std::string_view destination = "");

}  // namespace bt::btqr
