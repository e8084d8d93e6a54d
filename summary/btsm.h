// BTSM: the program's run, from its start-up to the hand-over it asks for.
#pragma once

#include "shared/program.h"

namespace bt::btsm {

Outcome run(Context& ctx);

}  // namespace bt::btsm
