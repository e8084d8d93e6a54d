// The compute program's message boxes: a few lines in a framed box just wide
// enough for the longest, centred on the screen, answered with one key; and
// the one-line reason shown under a field that refused what was typed.
#pragma once

#include <string>
#include <vector>

#include "btrt/row_message.h"
#include "btrt/screen.h"
#include "btrt/ui.h"

namespace bt::btcp {

// Shows the lines with a blank row above and below them and waits for a
// key; answers its code (btrt::key). The screen under the box is left as the
// box drew it: the caller redraws what it needs.
int message_box(btrt::Ui& ui, const std::vector<std::string>& lines);

using btrt::RowMessage;

}  // namespace bt::btcp
