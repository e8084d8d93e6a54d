// Key names for scripts and messages.
#include "btrt/keys.h"

#include <array>
#include <utility>

namespace btrt::key {
namespace {

struct Named {
  std::string_view name;
  int code;
};

// Searched both ways, by name and by code; F4 to F9 are left to the arithmetic in the two
// functions.
constexpr std::array<Named, 19> names{{
    {"Enter", enter},   {"Esc", esc},     {"Tab", tab},     {"BackTab", backtab},
    {"Bksp", backspace}, {"Up", up},      {"Down", down},   {"Left", left},
    {"Right", right},   {"Home", home},   {"End", end},     {"PgUp", pgup},
    {"PgDn", pgdn},     {"Ins", ins},     {"Del", del},     {"F1", f1},
    {"F2", f2},         {"F3", f3},       {"F10", f10},
}};

}  // namespace

std::optional<int> from_name(std::string_view n) {
  for (const auto& k : names)
    if (k.name == n) return k.code;
  // "F10" has three characters and comes from the table; "F7" gives function_key(7), which is -65,
  // and "F0" is refused.
  if (n.size() == 2 && n[0] == 'F' && n[1] >= '1' && n[1] <= '9') return function_key(n[1] - '0');
  return std::nullopt;
}

std::string name(int code) {
  for (const auto& k : names)
    if (k.code == code) return std::string(k.name);
  if (int f = function_number(code)) return "F" + std::to_string(f);
  // Space falls through to "#32", so it stays visible; from_name reads back neither that form nor
  // a single character.
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "#" + std::to_string(code);
}

}  // namespace btrt::key
