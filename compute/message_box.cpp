// Message boxes and row messages of the entry routine and the menu.
#include "compute/message_box.h"

#include <algorithm>

#include "btrt/screen.h"

namespace bt::btcp {

int message_box(btrt::Ui& ui, const std::vector<std::string>& lines) {
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  longest = std::min(longest, btrt::screen_cols - 2);
  // Half a column rounds up, as the left column of the box is worked out.
  const int left = std::max(1, (btrt::screen_cols - longest + 1) / 2);
  const int right = left + longest + 1;
  const int height = static_cast<int>(lines.size()) + 4;
  const int top = std::max(1, (btrt::screen_rows - height) / 2 + 1);
  const int bottom = top + height - 1;
  const auto& c = ui.colours;
  btrt::box(ui, c.box_colour, 2, c.message_colour, top, left, bottom, right);
  for (std::size_t i = 0; i < lines.size(); ++i)
    btrt::text_at(ui, lines[i].substr(0, static_cast<std::size_t>(longest)),
                  top + 2 + static_cast<int>(i), left + 1, c.message_colour);
  ui.term.show_cursor(false);
  return ui.term.read_key();
}

}  // namespace bt::btcp
