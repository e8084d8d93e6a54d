// The time calculator's box, its four clock fields and its sums.
#include "compute/time_calculator.h"

#include <array>
#include <cmath>
#include <string>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "compute/message_box.h"
#include "shared/format_pattern.h"

namespace bt::btcp {
namespace {

namespace key = btrt::key;

struct ClockField {
  int row;
  int col;
  int highest;  // 12 for an hour, 59 for a minute
  std::string_view refused;
};
constexpr std::string_view bad_hour = "Invalid Hour (0 - 12).";
constexpr std::string_view bad_minute = "Invalid Minute (0 - 59).";
constexpr std::array<ClockField, 4> clock_fields{{
    {12, 15, 12, bad_hour},    // start hour
    {12, 18, 59, bad_minute},  // start minute
    {13, 15, 12, bad_hour},    // end hour
    {13, 18, 59, bad_minute},  // end minute
}};

// The reason for a refused value borrows the key-help row: the calculator's
// box has no room of its own, and the row comes back with the next entry.
constexpr int reason_row = btrt::screen_rows;

constexpr float minutes_per_hour = 60;

}  // namespace

float worked_period(int sh, int sm, int eh, int em) {
  if (em < sm) {
    eh -= 1;
    em += 60;
  }
  if (eh < sh) eh += 12;
  const float fraction =
      std::floor(static_cast<float>(em - sm) / minutes_per_hour * 100 + 0.5f) / 100;
  return static_cast<float>(eh - sh) + fraction;
}

float time_calculator(btrt::Ui& ui, const btrt::Colours& c) {
  const int t = c.text_colour;
  btrt::box(ui, c.box_colour, 2, c.value_colour, 9, 1, 19, 30);
  btrt::text_at(ui, "Time Calculator", 10, 8, t);
  btrt::text_at(ui, "Start Time:", 12, 3, t);
  btrt::text_at(ui, "  End Time:", 13, 3, t);
  btrt::text_at(ui, "<ENTER> to Compute", 17, 3, t);
  btrt::text_at(ui, "<Esc>ape to Exit   ", 18, 3, c.highlight_colour);
  btrt::text_at(ui, "00:00", 12, 15, c.value_colour);
  btrt::text_at(ui, "00:00", 13, 15, c.value_colour);

  std::array<std::string, 4> values{"00", "00", "00", "00"};
  RowMessage reason(ui, reason_row);
  float cumulative = 0;
  std::size_t i = 0;
  for (;;) {
    const ClockField& f = clock_fields[i];
    const int code = btrt::field_editor(ui, values[i], f.row, f.col, 2, btrt::field_mode::text);
    reason.restore();
    if (code == key::esc) break;
    const double v = btrt::text_value(values[i]);
    if (v < 0 || v > f.highest) {  // edited again, the typed value kept
      reason.show(f.refused, 2, c.alert_colour);
      continue;
    }
    if (code == key::enter) {
      std::array<int, 4> n{};
      for (std::size_t k = 0; k < 4; ++k) n[k] = static_cast<int>(btrt::text_value(values[k]));
      const float period = worked_period(n[0], n[1], n[2], n[3]);
      cumulative = cumulative + period;
      btrt::text_at(ui, "Period  Cumulative", 15, 11, t);
      btrt::text_at(ui, "Worked: " + format_using(" ##.##       ##.##", {period, cumulative}), 16,
                    3, c.value_colour);
      values.fill("00");
      for (const ClockField& g : clock_fields)
        btrt::text_at(ui, "00", g.row, g.col, c.value_colour);
      i = 0;
    } else if (code == key::up || code == key::down) {
      i = (i + 2) % 4;
    } else if (code == key::backtab) {
      i = (i + 3) % 4;
    } else {
      i = (i + 1) % 4;
    }
  }
  ui.normal_colours();
  return cumulative;
}

}  // namespace bt::btcp
