#include "pay/chores/json_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace bt::pay {
namespace {

constexpr std::size_t piece_size = 128 << 10;

// Text that the library writes as it is: printable ASCII less the quote and
// the backslash. Eight bytes at a time: every name and key of a listing is
// looked at, some thirty a paycheck.
bool plain(std::string_view s) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  // Whether any byte of w is below n (n at most 128).
  const auto any_below = [](std::uint64_t w, std::uint64_t n) {
    return (w - ones * n) & ~w & highs;
  };
  const auto odd = [&](std::uint64_t w) {
    return any_below(w, 0x20) | (((w + ones) | w) & highs) |  // below a blank, or 0x7f and up
           any_below(w ^ (ones * '"'), 1) | any_below(w ^ (ones * '\\'), 1);
  };
  const std::size_t n = s.size();
  if (n < 8) {
    for (unsigned char c : s)
      if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
    return true;
  }
  std::uint64_t w;
  std::size_t i = 0;
  for (; i + 8 < n; i += 8) {
    std::memcpy(&w, s.data() + i, sizeof w);
    if (odd(w)) return false;
  }
  // The last eight, some of them looked at already.
  std::memcpy(&w, s.data() + n - 8, sizeof w);
  return odd(w) == 0;
}

// The text of a short string without a call: two overlapping copies.
void copy_text(char* out, std::string_view s) {
  const std::size_t n = s.size();
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, s.data(), sizeof head);
    std::memcpy(&tail, s.data() + n - 8, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + n - 8, &tail, sizeof tail);
  } else if (n > 16 && n <= 32) {
    char head[16], tail[16];
    std::memcpy(head, s.data(), sizeof head);
    std::memcpy(tail, s.data() + n - 16, sizeof tail);
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + n - 16, tail, sizeof tail);
  } else {
    std::memcpy(out, s.data(), n);
  }
}

// Blanks enough for any depth the reports' figures reach, copied whole.
constexpr std::size_t blank_run = 32;
constexpr char blanks[blank_run + 1] = "                                ";

std::size_t number_chars(char* first, char* last, double d) {
  return static_cast<std::size_t>(nlohmann::detail::to_chars(first, last, d) - first);
}

}  // namespace

JsonText::JsonText(Write write, std::size_t piece)
    : write_(std::move(write)), buffer_(piece ? piece : piece_size) {}

JsonText::Number& JsonText::number_slot(std::uint64_t bits) {
  if (numbers_.empty()) {
    Number zero;
    zero.size =
        static_cast<std::uint8_t>(number_chars(zero.text, zero.text + sizeof zero.text, 0.0));
    numbers_.assign(std::size_t{1} << number_bits, zero);
  }
  return numbers_[(bits * 0x9e3779b97f4a7c15u) >> (64 - number_bits)];
}

void JsonText::hand_on(std::size_t n) {
  write_(std::string_view(buffer_.data(), used_));
  used_ = 0;
  if (n > buffer_.size()) buffer_.resize(n);
}

void JsonText::put(std::string_view s) {
  std::memcpy(room(s.size()), s.data(), s.size());
  used_ += s.size();
}

void JsonText::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  const std::size_t indent = 2 * filled_.size();
  char* out = room(std::max(indent, blank_run) + 2);
  if (filled_.back()) *out++ = ',';
  *out++ = '\n';
  // A fixed run in one copy: the blanks past the indent are overwritten next.
  if (indent <= blank_run)
    std::memcpy(out, blanks, blank_run);
  else
    std::memset(out, ' ', indent);
  used_ = static_cast<std::size_t>(out + indent - buffer_.data());
  filled_.back() = true;
}

JsonText& JsonText::known_key(Name name) {
  if (filled_.empty() || after_key_) return key(name.text());
  plain_key(name.text());
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  if (!filled_.empty() && !after_key_ && plain(name)) {
    plain_key(name);
    return *this;
  }
  before_value();
  string(name);
  char* out = room(2);
  out[0] = ':';
  out[1] = ' ';
  used_ += 2;
  after_key_ = true;
  return *this;
}

// A plain name inside an object, as nearly every key is: the comma, the
// indent, the name and its colon in one piece of room.
void JsonText::plain_key(std::string_view name) {
  const std::size_t indent = 2 * filled_.size();
  char* out = room(std::max(indent, blank_run) + name.size() + 6);
  if (filled_.back()) *out++ = ',';
  *out++ = '\n';
  if (indent <= blank_run)
    std::memcpy(out, blanks, blank_run);
  else
    std::memset(out, ' ', indent);
  out += indent;
  *out++ = '"';
  copy_text(out, name);
  out += name.size();
  *out++ = '"';
  *out++ = ':';
  *out++ = ' ';
  used_ = static_cast<std::size_t>(out - buffer_.data());
  filled_.back() = true;
  after_key_ = true;
}

void JsonText::open(char bracket) {
  before_value();
  put(std::string_view(&bracket, 1));
  filled_.push_back(false);
}

void JsonText::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  const std::size_t indent = 2 * filled_.size();
  char* out = room(indent + 2);
  if (filled) {
    *out++ = '\n';
    std::memset(out, ' ', indent);
    out += indent;
  }
  *out++ = bracket;
  used_ = static_cast<std::size_t>(out - buffer_.data());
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
  if (!plain(s)) {
    // Escapes and invalid UTF-8 (rare in a payroll's names): the library's
    // own text of the string.
    put(nlohmann::json(std::string(s))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  quoted(s);
}

void JsonText::quoted(std::string_view s) {
  char* out = room(s.size() + 2);
  *out++ = '"';
  copy_text(out, s);
  out += s.size();
  *out++ = '"';
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

void JsonText::value(std::string_view s) {
  before_value();
  string(s);
}

bool JsonText::value_if_plain(std::string_view s) {
  if (!plain(s)) return false;
  before_value();
  quoted(s);
  return true;
}

void JsonText::value(bool b) {
  before_value();
  put(b ? "true" : "false");
}

void JsonText::value(double d) {
  before_value();
  if (!std::isfinite(d)) return put("null");
  const auto bits = std::bit_cast<std::uint64_t>(d);
  Number& n = number_slot(bits);
  if (n.bits != bits) {
    // The library's own shortest round-trip text of a double.
    char text[64];
    const std::size_t size = number_chars(text, text + sizeof text, d);
    if (size > sizeof n.text) return put(std::string_view(text, size));
    n.bits = bits;
    n.size = static_cast<std::uint8_t>(size);
    std::memcpy(n.text, text, size);
  }
  // The whole slot in one copy: the bytes past the text are overwritten next.
  std::memcpy(room(sizeof n.text), n.text, sizeof n.text);
  used_ += n.size;
}

void JsonText::money(double d) {
  // Below 10^13 a number of whole cents has at most 15 digits, so no shorter
  // decimal reads back as the same double and the shortest text is the cents'
  // own digits; the quotient check keeps every other double (and -0) on the
  // general way.
  if (!(std::fabs(d) < 1e13)) return value(d);
  // Most boxes of a form are empty: 0 is its own text (-0 is not).
  if (d == 0 && !std::signbit(d)) {
    before_value();
    std::memcpy(room(3), "0.0", 3);
    used_ += 3;
    return;
  }
  const double scaled = d * 100;
  const auto c = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  if (c == 0 || static_cast<double>(c) / 100 != d) return value(d);
  before_value();
  char* out = room(24);
  if (c < 0) *out++ = '-';
  const auto u = static_cast<std::uint64_t>(c < 0 ? -c : c);
  out = std::to_chars(out, out + 20, u / 100).ptr;
  const auto part = static_cast<unsigned>(u % 100);
  *out++ = '.';
  *out++ = static_cast<char>('0' + part / 10);
  if (part % 10) *out++ = static_cast<char>('0' + part % 10);
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

void JsonText::value(std::int64_t n) {
  before_value();
  char* out = room(24);
  used_ = static_cast<std::size_t>(std::to_chars(out, out + 24, n).ptr - buffer_.data());
}

void JsonText::value(std::uint64_t n) {
  before_value();
  char* out = room(24);
  used_ = static_cast<std::size_t>(std::to_chars(out, out + 24, n).ptr - buffer_.data());
}

void JsonText::continue_object(std::size_t depth) {
  filled_.assign(depth, true);
  after_key_ = false;
}

void JsonText::end_object_with(std::string_view rest) {
  put(rest);
  filled_.pop_back();
}

void JsonText::flush() {
  if (used_ == 0) return;
  write_(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

void JsonText::members(std::string_view text) {
  if (text.empty()) return;
  if (!filled_.back() && text.front() == ',') text.remove_prefix(1);
  filled_.back() = true;
  if (text.size() < buffer_.size()) return put(text);
  flush();
  write_(text);
}

void JsonText::finish() {
  put("\n");
  write_(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

}  // namespace bt::pay
