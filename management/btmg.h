// BTMG: the program's run, from its start-up to the hand-over it asks for.
#pragma once

#include "shared/program.h"

namespace bt::btmg {

Outcome run(Context& ctx);

}  // namespace bt::btmg
