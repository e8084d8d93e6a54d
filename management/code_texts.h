// The texts of the employee record's education and termination-reason codes
// as the personnel lists print them.
#pragma once

#include <string>
#include <string_view>

namespace bt::btmg {

// Code "1" to "7"; any other character gives one blank.
std::string education_text(std::string_view code);
// Numeric value 1 to 6; any other value gives one blank.
std::string termination_reason_text(std::string_view code);

}  // namespace bt::btmg
