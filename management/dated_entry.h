// What a dated list (birthdays, hire dates, raises) says about one employee:
// the date as shown, how long ago it was, the note and whether the line is
// highlighted. Pure, so the rules can be checked against any today.
#pragma once

#include <string>
#include <string_view>

#include "management/date_difference.h"

namespace bt::btmg {

enum class DatedList { birthday, hire_date, raise };

enum class Highlight {
  none,                  // the report colour
  bright,                // bright_colour on the background the line has
  bright_on_background,  // bright_colour on screen_background
};

struct DatedEntry {
  std::string date_text;  // empty when no date is entered
  Elapsed elapsed;
  std::string note = " ";
  Highlight highlight = Highlight::none;
  // The line shows the years, months and days unless all three are 0.
  bool figures() const { return !elapsed.zero(); }
};

// date: the record's YYMMDD text.
DatedEntry dated_entry(DatedList list, std::string_view date, Today today);

}  // namespace bt::btmg
