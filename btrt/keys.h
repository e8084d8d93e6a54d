// Key codes as the programs see them: printable keys are their character code,
// extended keys are the negated scan code of the PC keyboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace btrt::key {

constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int esc = 27;
constexpr int backtab = -9;  // Shift+Tab
constexpr int f1 = -59;      // F1..F10 are -59..-68
constexpr int f2 = -60;
constexpr int f3 = -61;
constexpr int f9 = -67;
constexpr int f10 = -68;
constexpr int home = -71;
constexpr int up = -72;
constexpr int pgup = -73;
constexpr int left = -75;
constexpr int right = -77;
constexpr int end = -79;
constexpr int down = -80;
constexpr int pgdn = -81;
constexpr int ins = -82;
constexpr int del = -83;

// Function key number 1..10 of a code, or 0 when it is not a function key.
constexpr int function_number(int code) { return (code <= f1 && code >= f10) ? f1 - code + 1 : 0; }
constexpr int function_key(int n) { return f1 - (n - 1); }

// Names used by key scripts and documentation ("Enter", "F10", "PgUp", ...).
std::optional<int> from_name(std::string_view name);
std::string name(int code);

}  // namespace btrt::key
