// The amount of a check spelled out in capital words for its payee line, or
// the void marker for an amount the form cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace bt::btck {

inline constexpr std::string_view void_marker = "*****VOID*****VOID*****VOID*****";

// The amount text (amount_words) of a check amount in dollars: rounded to
// whole cents first, then "ONE THOUSAND TWO HUNDRED THIRTY-FOUR DOLLARS AND
// 56 CENTS"; the text ends with a blank when no cents follow ("ONE DOLLAR ").
// Not above 0, or 99,999.995 and more: the void marker.
std::string amount_in_words(double amount);

}  // namespace bt::btck
