#include "pay/chores/json_text.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace bt::pay {
namespace {

constexpr std::size_t piece_size = 128 << 10;

// Text that the library writes as it is: printable ASCII less the quote and
// the backslash.
bool plain(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
  return true;
}

}  // namespace

JsonText::JsonText(Write write) : write_(std::move(write)) {
  text_.reserve(piece_size + 4096);
}

void JsonText::flush_if_full() {
  if (text_.size() < piece_size) return;
  write_(text_);
  text_.clear();
}

void JsonText::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  text_ += filled_.back() ? ",\n" : "\n";
  filled_.back() = true;
  text_.append(2 * filled_.size(), ' ');
}

JsonText& JsonText::key(std::string_view name) {
  before_value();
  string(name);
  text_ += ": ";
  after_key_ = true;
  return *this;
}

void JsonText::open(char bracket) {
  before_value();
  text_ += bracket;
  filled_.push_back(false);
}

void JsonText::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled) {
    text_ += '\n';
    text_.append(2 * filled_.size(), ' ');
  }
  text_ += bracket;
  flush_if_full();
}

void JsonText::begin_object() {
  open('{');
}
void JsonText::end_object() {
  close('}');
}
void JsonText::begin_array() {
  open('[');
}
void JsonText::end_array() {
  close(']');
}

void JsonText::string(std::string_view s) {
  if (plain(s)) {
    text_ += '"';
    text_ += s;
    text_ += '"';
    return;
  }
  // Escapes and invalid UTF-8 (rare in a payroll's names): the library's own
  // text of the string.
  text_ +=
      nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonText::value(std::string_view s) {
  before_value();
  string(s);
}

void JsonText::value(bool b) {
  before_value();
  text_ += b ? "true" : "false";
}

void JsonText::value(double d) {
  before_value();
  if (!std::isfinite(d)) {
    text_ += "null";
    return;
  }
  // The library's own shortest round-trip text of a double.
  char buffer[64];
  char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
  text_.append(buffer, end);
}

void JsonText::value(std::int64_t n) {
  before_value();
  char buffer[24];
  text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}

void JsonText::value(std::uint64_t n) {
  before_value();
  char buffer[24];
  text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}

void JsonText::finish() {
  text_ += '\n';
  write_(text_);
  text_.clear();
}

}  // namespace bt::pay
