// The time calculator of the hours fields: worked periods given as start
// and end times on a 12-hour clock, added up in hours and hundredths.
#pragma once

#include "btrt/ui.h"

namespace bt::btcp {

// One worked period from start sh:sm to end eh:em: an end before the start
// lies after noon. Minutes count in hundredths of an hour, rounded.
float worked_period(int sh, int sm, int eh, int em);

// Shows the calculator over the entry screen and answers the cumulative
// hours when the user leaves it with Esc (0 when nothing was computed).
float time_calculator(btrt::Ui& ui, const btrt::Colours& colours);

}  // namespace bt::btcp
