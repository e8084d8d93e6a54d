// The state quarterly return of BTQR: the quarter and state screen, the
// totaling, the return and the wage listing on the screen or on paper as
// one printout.
#pragma once

#include <cstddef>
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
// printed on "1" or "(" as one printout without a key line. On paper the
// listing's rows are made on helper threads rows_a_batch at a time (0: one
// at a time as they are written).
inline constexpr std::size_t listing_rows_a_batch = 1024;
StateReturnEnd show_state_return(Context& ctx, const StateReturn& t,
                                 std::string_view destination = "",
                                 std::size_t rows_a_batch = listing_rows_a_batch);

}  // namespace bt::btqr
