// Format patterns: the print-using notation every report line is built from.
// A pattern is literal text with fields in it; each field takes the next
// value of the line:
//   "#" runs     right-aligned number, "." places the point, "," before the
//                point groups thousands ("#########,.##");
//   "$$"         floating dollar sign before the first digit ("$$####.##");
//   "**", "**$"  asterisk fill, with a dollar sign for "**$" ("**$######.##");
//   "\  \"       left-aligned text as wide as the backslashes and the blanks
//                between them, cut or padded;
//   "&"          the whole text.
// Every other character is printed as it stands. More values than fields
// start the pattern again from its beginning; when the values run out the
// line ends just before the next field. A number too wide for its field is
// printed whole with "%" in front, never cut.
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace bt {

// One value of a line: a number or a text.
class PatternValue {
 public:
  template <typename T>
  requires std::is_arithmetic_v<T> &&
      (!std::is_same_v<T, bool>)&&(!std::is_same_v<T, char>)PatternValue(T number)
      : value_(static_cast<double>(number)) {}
  PatternValue(std::string text) : value_(std::move(text)) {}
  PatternValue(std::string_view text) : value_(std::string(text)) {}
  PatternValue(const char* text) : value_(std::string(text)) {}

  bool is_number() const { return std::holds_alternative<double>(value_); }
  double number() const { return std::get<double>(value_); }
  const std::string& text() const { return std::get<std::string>(value_); }

 private:
  std::variant<double, std::string> value_;
};

// A pattern parsed once, for the many lines a report writes with it.
class FormatPattern {
 public:
  // Any text is a pattern; characters that start no field are literal.
  explicit FormatPattern(std::string_view pattern);

  // The line for these values. Throws std::invalid_argument when a value's
  // kind does not match its field, or when values are given to a pattern
  // without fields.
  std::string operator()(std::span<const PatternValue> values) const;

  template <typename... Args>
  requires(std::constructible_from<PatternValue, const Args&>&&...) std::string operator()(
      const Args&... args) const {
    const std::array<PatternValue, sizeof...(Args)> values{PatternValue(args)...};
    return (*this)(std::span<const PatternValue>(values));
  }

  // The same line added to the end of out, for a caller that forms many
  // lines in one buffer.
  void append_to(std::string& out, std::span<const PatternValue> values) const;
  template <typename... Args>
  requires(std::constructible_from<PatternValue, const Args&>&&...) void append_to(
      std::string& out, const Args&... args) const {
    const std::array<PatternValue, sizeof...(Args)> values{PatternValue(args)...};
    append_to(out, std::span<const PatternValue>(values));
  }

  const std::string& text() const { return text_; }
  std::size_t field_count() const { return field_count_; }

  enum class Kind { literal, number, text, whole_text };
  struct Item {
    Kind kind = Kind::literal;
    std::string literal;  // Kind::literal
    int width = 0;        // characters of the field in the pattern
    int decimals = -1;    // digits after the point; -1 when there is no point
    bool grouping = false;
    bool dollar = false;
    bool asterisks = false;
  };

 private:
  std::string text_;
  std::vector<Item> items_;
  std::size_t field_count_ = 0;
};

// The line for pattern and values, without keeping the parsed pattern.
std::string format_using(std::string_view pattern, std::span<const PatternValue> values);
inline std::string format_using(std::string_view pattern,
                                std::initializer_list<PatternValue> values) {
  return format_using(pattern, std::span<const PatternValue>(values.begin(), values.size()));
}

}  // namespace bt
