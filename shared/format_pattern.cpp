// The format-pattern engine: a pattern is parsed once into literal runs and
// fields, and each line fills the fields in turn with its values.
#include "shared/format_pattern.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "btrt/util.h"

namespace bt {
namespace {

using Item = FormatPattern::Item;
using Kind = FormatPattern::Kind;

// Half away from zero on the decimal value, through the one rounding routine:
// other decimal counts are scaled to cents and back.
double round_to(double amount, int decimals) {
  if (decimals <= 0) return btrt::round_dollars(amount);
  if (decimals == 2) return btrt::round_cents(amount);
  double scale = std::pow(10.0, std::abs(decimals - 2));
  return decimals > 2 ? btrt::round_cents(amount * scale) / scale
                      : btrt::round_cents(amount / scale) * scale;
}

// The digits of a magnitude rounded to whole dollars or cents, written
// backwards from end, as std::to_chars writes them: the rounding gives a
// whole number of units divided by their count in a dollar, the double
// nearest that decimal, and below 10^12 dollars the units are whole in a
// double and the double's text is the decimal's. Integers do it quicker than
// the general conversion, which was most of a row's time in a long listing.
std::string_view rounded_digits(char* end, double magnitude, int decimals) {
  auto units =
      static_cast<std::uint64_t>(std::llround(decimals == 2 ? magnitude * 100 : magnitude));
  char* p = end;
  if (decimals == 2) {
    p -= 3;
    p[2] = static_cast<char>('0' + units % 10);
    p[1] = static_cast<char>('0' + units / 10 % 10);
    p[0] = '.';
    units /= 100;
  }
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

// Digits of a magnitude with exactly `decimals` places (none when 0).
std::string fixed_digits(double magnitude, int decimals) {
  std::string buf(std::size_t{330} + static_cast<std::size_t>(decimals), '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed,
                           decimals);
  if (res.ec != std::errc()) return "0";
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  return buf;
}

std::string group_thousands(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void put_number(std::string& out, const Item& f, double value) {
  const int decimals = f.decimals < 0 ? 0 : f.decimals;
  const double shown = round_to(value, decimals);
  const bool negative = shown < 0;  // the rounding never yields -0

  // Formed in place: a report line has many numbers, and each of them
  // through texts of its own was most of a line's time.
  std::string digits_text;
  char buf[400];
  std::string_view digits;
  if ((decimals == 0 || decimals == 2) && std::fabs(shown) < 1e12) {
    digits = rounded_digits(buf + sizeof buf, std::fabs(shown), decimals);
  } else if (decimals <= 40) {
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(shown), std::chars_format::fixed, decimals);
    digits = res.ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))
                                   : std::string_view("0");
  } else {
    digits_text = fixed_digits(std::fabs(shown), decimals);
    digits = digits_text;
  }
  std::string_view whole = digits.substr(0, digits.find('.'));
  const std::string_view fraction_digits =
      f.decimals < 0 ? std::string_view() : digits.substr(whole.size() + (decimals > 0));
  const std::size_t fraction_size = f.decimals < 0 ? 0 : 1 + fraction_digits.size();

  std::string grouped;
  if (f.grouping) {
    grouped = group_thousands(whole);
    whole = grouped;
  }
  const std::size_t lead_size = (negative ? 1 : 0) + (f.dollar ? 1 : 0);
  const auto width = static_cast<std::size_t>(f.width);
  // A zero before the point is shown only where the field has room for it.
  if (whole == "0" && f.decimals >= 0 && lead_size + whole.size() + fraction_size > width)
    whole = {};

  const std::size_t body_size = lead_size + whole.size() + fraction_size;
  if (body_size > width)
    out += '%';
  else
    out.append(width - body_size, f.asterisks ? '*' : ' ');
  if (negative) out += '-';
  if (f.dollar) out += '$';
  out += whole;
  if (f.decimals >= 0) {
    out += '.';
    out += fraction_digits;
  }
}

void put_field(std::string& out, const Item& f, const PatternValue& v, std::size_t value_number,
               std::string_view pattern) {
  const bool wants_number = f.kind == Kind::number;
  if (wants_number != v.is_number()) {
    throw std::invalid_argument(
        "format pattern \"" + std::string(pattern) + "\": value " + std::to_string(value_number) +
        (v.is_number() ? " is a number for a text field"
                       : " is the text \"" + v.text() + "\" for a number field"));
  }
  if (wants_number) {
    put_number(out, f, v.number());
  } else if (f.kind == Kind::whole_text) {
    out += v.text();
  } else {
    const auto width = static_cast<std::size_t>(f.width);
    const std::string& t = v.text();
    out.append(t, 0, width);
    if (t.size() < width) out.append(width - t.size(), ' ');
  }
}

// The number field starting at p[i] ("#", ".#", "$$" or "**"), or none.
bool parse_number(std::string_view p, std::size_t& i, Item& f) {
  const std::size_t start = i;
  auto at = [&](std::size_t k) { return k < p.size() ? p[k] : '\0'; };
  f = Item{};
  f.kind = Kind::number;
  if (at(i) == '*' && at(i + 1) == '*') {
    f.asterisks = true;
    i += 2;
    if (at(i) == '$') {
      f.dollar = true;
      ++i;
    }
  } else if (at(i) == '$' && at(i + 1) == '$') {
    f.dollar = true;
    i += 2;
  } else if (!(at(i) == '#' || (at(i) == '.' && at(i + 1) == '#'))) {
    return false;
  }
  // Digit positions before the point; a comma among them asks for grouping
  // and counts as a position. A comma that ends the run is plain text.
  for (;;) {
    if (at(i) == '#') {
      ++i;
    } else if (at(i) == ',' && (at(i + 1) == '#' || at(i + 1) == ',' || at(i + 1) == '.')) {
      f.grouping = true;
      ++i;
    } else {
      break;
    }
  }
  if (at(i) == '.') {
    ++i;
    f.decimals = 0;
    while (at(i) == '#') {
      ++f.decimals;
      ++i;
    }
  }
  f.width = static_cast<int>(i - start);
  return true;
}

}  // namespace

FormatPattern::FormatPattern(std::string_view pattern) : text_(pattern) {
  const std::string_view p = text_;
  std::string literal;
  auto add_field = [&](Item f) {
    if (!literal.empty()) {
      Item lit;
      lit.literal = std::move(literal);
      items_.push_back(std::move(lit));
      literal.clear();
    }
    items_.push_back(std::move(f));
    ++field_count_;
  };

  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    Item f;
    if (c == '\\') {
      // Only blanks may stand between the two backslashes of a text field.
      std::size_t j = i + 1;
      while (j < p.size() && p[j] == ' ') ++j;
      if (j < p.size() && p[j] == '\\') {
        f.kind = Kind::text;
        f.width = static_cast<int>(j - i + 1);
        add_field(std::move(f));
        i = j + 1;
        continue;
      }
    } else if (c == '&') {
      f.kind = Kind::whole_text;
      add_field(std::move(f));
      ++i;
      continue;
    } else if (parse_number(p, i, f)) {
      add_field(std::move(f));
      continue;
    }
    literal += c;
    ++i;
  }
  if (!literal.empty()) {
    Item lit;
    lit.literal = std::move(literal);
    items_.push_back(std::move(lit));
  }
}

std::string FormatPattern::operator()(std::span<const PatternValue> values) const {
  std::string out;
  append_to(out, values);
  return out;
}

void FormatPattern::append_to(std::string& out, std::span<const PatternValue> values) const {
  if (field_count_ == 0) {
    if (!values.empty())
      throw std::invalid_argument("format pattern \"" + text_ + "\" has no field for its values");
    out += text_;
    return;
  }
  std::size_t next = 0;
  for (;;) {
    for (const Item& item : items_) {
      if (item.kind == Kind::literal) {
        out += item.literal;
        continue;
      }
      if (next == values.size()) return;
      put_field(out, item, values[next], next + 1, text_);
      ++next;
    }
    if (next == values.size()) return;
  }
}

std::string format_using(std::string_view pattern, std::span<const PatternValue> values) {
  return FormatPattern(pattern)(values);
}

}  // namespace bt
