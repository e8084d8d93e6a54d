// Text routines: printed names, centring, trimming and searching fixed-width
// fields, and the words shown for pay frequencies and state codes.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "btrt/util.h"

namespace btrt {
namespace {

// Blanks and zero bytes both count as padding; a tab or any other control character is content and
// stays.
bool is_pad(char c) {
  return c == ' ' || c == '\0';
}

// The result points into the caller's characters and must not outlive them. A field of nothing but
// padding gives an empty view; blanks in front stay.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_pad(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string full_name(std::string_view first, std::string_view initial, std::string_view last) {
  std::string out;
  full_name(first, initial, last, out);
  return out;
}

// The three parts must not be views into out: it is overwritten with the first name before the
// initial and last name are read.
void full_name(std::string_view first, std::string_view initial, std::string_view last,
               std::string& out) {
  std::string_view f = trimmed(first);
  std::string_view i = trimmed(initial);
  std::string_view l = trimmed(last);
  // Without a first name a lone initial would read as a first name.
  if (f.empty()) {
    out.assign(l);
    return;
  }
  out.assign(f);
  if (!i.empty()) {
    out += ' ';
    out += i;
    // "Q" becomes "Q.", while an initial stored as "Q." does not get a second period.
    if (i.back() != '.') out += '.';
  }
  if (!l.empty()) {
    out += ' ';
    out += l;
  }
}

std::string centre_text(std::string_view text, int width) {
  std::string_view t = trimmed(text);
  int len = static_cast<int>(t.size());
  // A text too wide comes back with its trailing padding. Without this return the negative
  // difference would turn into a huge blank count below.
  if (len > width) return std::string(text);
  // An odd gap leaves the spare column on the right: 3 characters in 80 columns get 77 / 2 = 38
  // blanks in front.
  return std::string(static_cast<std::size_t>((width - len) / 2), ' ') + std::string(t);
}

int trimmed_length(std::string_view text) {
  return static_cast<int>(trimmed(text).size());
}

std::string trim_right(std::string_view text) {
  return std::string(trimmed(text));
}

std::string_view trimmed_right(std::string_view text) {
  return trimmed(text);
}

int cut(std::string_view text, int start, unsigned char ch) {
  // A start below 1 searches from the first character. The result counts from the beginning of
  // text, not from start: "A-B-C" searched for "-" from 3 gives 4.
  std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return 0;
  std::size_t at = text.find(static_cast<char>(ch), from);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

std::string upper_case(std::string_view text) {
  std::string out(text);
  // ASCII only: the code-page letters above 127 are left as they are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string pay_frequency_text(int periods_per_year) {
  switch (periods_per_year) {
    case 26:
      return "Bi-Weekly";
    case 24:
      return "Semi-Monthly";
    case 12:
      return "Monthly";
    case 4:
      return "Quarterly";
    case 2:
      return "Semi-Annually";
    case 1:
      return "Annually";
    case 365:
      return "Daily";
    default:
      return "Weekly";  // 52, and any other count is taken as weekly
  }
}

std::string state_code_check(std::string_view code) {
  static constexpr std::array<std::string_view, 54> codes = {
      "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA",
      "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT",
      "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR", "RI",
      "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY"};
  // The binary search below needs sorted codes, so one added out of order stops the build.
  static_assert(std::is_sorted(codes.begin(), codes.end()));
  std::string_view c = trimmed(code);
  while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
  // Padding goes before the lookup, so " ny " is found as "NY"; an all-blank field becomes empty
  // and ends as "ER".
  std::string up = upper_case(c);
  if (std::binary_search(codes.begin(), codes.end(), std::string_view(up))) return up;
  return "ER";
}

}  // namespace btrt
