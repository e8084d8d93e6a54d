// Education levels and termination reasons in words.
#include "management/code_texts.h"

#include <array>

#include "btrt/util.h"

namespace bt::btmg {

// Turns stored codes into the words the lists print, with one blank for a code outside the range.
// Education codes are matched as a single character, so "4" gives index 3, "College graduate",
// while termination reasons go by numeric value.
std::string education_text(std::string_view code) {
  static constexpr std::array<const char*, 7> texts = {"Did not complete high school",
                                                       "High school graduate",
                                                       "1 to 4 years college",
                                                       "College graduate",
                                                       "Masters Degree",
                                                       "Doctors Degree",
                                                       "Other"};
  if (code.size() == 1 && code[0] >= '1' && code[0] <= '7') return texts[code[0] - '1'];
  return " ";
}

std::string termination_reason_text(std::string_view code) {
  static constexpr std::array<const char*, 6> texts = {
      "Resigned - new position", "Transferred", "Retired", "Fired", "Layoff", "Other"};
  const double v = btrt::text_value(code);
  // The value must equal a whole number from 1 to 6: 3 gives "Retired", while 2.5 matches nothing
  // and falls through to the blank.
  for (int n = 1; n <= 6; ++n)
    if (v == n) return texts[static_cast<std::size_t>(n - 1)];
  return " ";
}

}  // namespace bt::btmg
