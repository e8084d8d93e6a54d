// The JSON text of pay report's figures, written as it is made: the same
// bytes as the JSON library's dump with an indent of 2 and invalid UTF-8
// replaced, without building the figures as objects first. A listing of
// every paycheck of a large company is so written at the speed of its pass,
// a piece at a time, and never held whole.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bt::pay {

class JsonText {
 public:
  using Write = std::function<void(std::string_view)>;
  // The text goes to write in pieces of about a hundred kilobytes, or of
  // piece bytes.
  explicit JsonText(Write write, std::size_t piece = 0);
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The name of the next member of an object.
  JsonText& key(std::string_view name);
  // A name written as it is, looked at once when the program is built: the
  // names of a form's members, written for every employee.
  class Name {
   public:
    consteval Name(const char* s) : text_(s) {
      for (char c : text_)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') throw "a name that needs escapes";
    }
    std::string_view text() const { return text_; }

   private:
    std::string_view text_;
  };
  JsonText& known_key(Name name);

  void value(std::string_view s);
  // The value s when it is written as it is (printable ASCII but the quote
  // and the backslash); false, having written nothing, for any other text.
  bool value_if_plain(std::string_view s);
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(bool b);
  void value(double d);
  void value(std::int64_t n);
  void value(std::uint64_t n);
  template <std::floating_point T>
  void value(T d) {
    value(static_cast<double>(d));
  }
  template <std::integral T>
  requires(!std::same_as<T, bool>) void value(T n) {
    if constexpr (std::is_signed_v<T>)
      value(static_cast<std::int64_t>(n));
    else
      value(static_cast<std::uint64_t>(n));
  }
  // An amount already rounded to cents: the same text as value(d), made from
  // its whole cents (most of a W-2's figures), other doubles as value(d).
  void money(double d);
  // A member: key(name) then value(v).
  template <typename T>
  void member(std::string_view name, const T& v) {
    key(name);
    value(v);
  }
  template <typename T>
  void known_member(Name name, const T& v) {
    known_key(name);
    value(v);
  }

  // The newline that ends the text, and what is left goes out.
  void finish();

  // Pieces of one text made by several writers (a report's forms or rows on
  // helper threads) and put in place in order: continue_object makes this
  // writer go on inside objects and arrays depth levels deep that have had
  // a member, so that what it writes next is what one writer would write
  // there, each element or member after its comma; end_object_with puts
  // such a writer's members and end of an object in place of the rest of
  // this writer's open object.
  void continue_object(std::size_t depth);
  void end_object_with(std::string_view rest);
  // What is kept so far goes out (without the end of finish).
  void flush();
  // Elements or members written by a writer that continue_object put at
  // the depth of the open array or object, each after its comma, put in
  // place after those written so far (the first of all without its comma);
  // a text longer than a piece is handed on as it is, without a copy.
  void members(std::string_view text);

 private:
  void before_value();
  void plain_key(std::string_view name);
  void open(char bracket);
  void close(char bracket);
  void string(std::string_view s);
  void quoted(std::string_view plain_text);
  // Room for n more bytes at the end of the text, handing on what is there
  // first if need be.
  char* room(std::size_t n) {
    if (used_ + n > buffer_.size()) hand_on(n);
    return buffer_.data() + used_;
  }
  void hand_on(std::size_t n);
  void put(std::string_view s);

  // The text of a double, remembered by its bits: a payroll's amounts come
  // back paycheck after paycheck, and the shortest round-trip text is the
  // dearest step of a value. A slot holds what the formatting gave.
  struct Number {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;
    char text[31] = {};
  };
  static constexpr int number_bits = 12;
  // The remembered texts, made when the first double is written (most
  // writers of a form's parts write only whole cents).
  Number& number_slot(std::uint64_t bits);

  Write write_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::vector<Number> numbers_;
  // For each open object or array: whether it has had a member yet.
  std::vector<char> filled_;
  bool after_key_ = false;
};

}  // namespace bt::pay
