// The columns of the CSV files: each is a field of a record type, named by
// the field's own name, with the check its values must pass. A record type's
// table lists its fields once; import, export and the help text all read it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/record.h"

namespace bt::pay {

// monostate: a column that is no single field (a record number, or bytes the
// importer puts together itself).
using Field = std::variant<std::monostate, TextField, SingleField, Int16Field>;
using Value = std::variant<std::string, float, std::int16_t>;  // stored bytes, single, integer

struct Check {
  enum class Kind {
    text,           // any text that fits the field
    name,           // a text that fits the field and neither is blank nor begins with a blank
    code,           // one of a few texts, or blank
    yymmdd,         // a personnel date, "000000" or blank
    state,          // a two-letter state code, or blank
    letter,         // one letter A to Z, or blank
    amount,         // a finite number from 0 to 9999999
    signed_amount,  // a finite number from -9999999 to 9999999
    whole,          // a whole number from lo to hi
    choice,         // one of a few whole numbers
    custom,         // checked by check_custom
  };
  Kind kind = Kind::text;
  std::vector<std::string> codes;  // code: the texts besides blank
  std::vector<int> choices;        // choice
  int lo = 0, hi = 0;              // whole
  std::function<struct Checked(std::string_view cell)> check_custom;
};

Check text();
Check name();
Check code(std::initializer_list<const char*> codes);
Check yymmdd();
Check state();
Check letter();
Check amount();
Check signed_amount();
Check whole(int lo, int hi);
Check choice(std::initializer_list<int> choices);
Check custom(std::function<struct Checked(std::string_view cell)> check);

struct Column {
  std::string name;
  Field field;
  Check check;
  bool required = false;  // the header must have it
};

// Names a record field once: the column's name is the field's name.
#define BT_COLUMN(Record, field, ...)  \
  ::bt::pay::Column {                  \
#field, Record::field, __VA_ARGS__ \
  }

// The value of a cell, checked against the column; the reason when it is
// refused ("expected a date YYMMDD such as 910115, not \"1/15/91\"").
struct Checked {
  Value value;
  std::string why;
  bool ok() const { return why.empty(); }
};
Checked check_cell(const Column& c, std::string_view cell);
// The same into value and why, whose texts keep their room from cell to
// cell; answers whether the cell passed.
bool check_cell(const Column& c, std::string_view cell, Value& value, std::string& why);

// How the plainest cells of a column are stored without a checked value of
// their own: a text of printable ASCII that fits, a plain decimal amount, a
// code, a whole number. Such a cell passes its check, and storing it so is
// storing its checked value; any other is left to check_cell. Worked out
// once for a column, so that each cell goes straight to its field.
struct PlainStore {
  enum class Kind : std::uint8_t {
    none,  // no cell of the column is stored so
    text,
    name,
    code,
    yymmdd,
    state,
    letter,
    amount,
    signed_amount,
    whole,
    choice,
  };
  Kind kind = Kind::none;
  std::uint16_t offset = 0, width = 0;
  bool blank = false;             // a text field the record holds blank before its cells
  std::array<bool, 256> codes{};  // code: the codes of one character
  int lo = 0, hi = 0;             // whole
  const std::vector<int>* choices = nullptr;
};
PlainStore plain_store(const Column& c);
// The same for records that hold fresh before their cells go into them.
PlainStore plain_store(const Column& c, std::span<const std::uint8_t> fresh);

// Stores a plain cell straight into its field of a record's bytes; answers
// false, storing nothing, for a cell that is not plain.
bool store_plain_cell(const PlainStore& p, std::string_view cell, std::span<std::uint8_t> record);
bool store_plain_cell(const Column& c, std::string_view cell, std::span<std::uint8_t> record);
template <std::size_t N>
bool store_plain_cell(const Column& c, std::string_view cell, RecordBytes<N>& r) {
  return store_plain_cell(c, cell, std::span<std::uint8_t>(r.bytes));
}

// A single as the shortest text that reads back as the same single, without
// exponent ("12.5", "38500", "-0", "nan").
std::string exact_text(float v);
// An amount in dollars and cents ("12.50"), after the one cents rounding.
std::string cents_text(double v);
// The text a value is exported as: texts in UTF-8 without trailing blanks
// and guarded, singles exact, integers as digits.
std::string value_text(const Value& v);

// A spreadsheet runs a cell that begins with "=", "+", "-", "@", a tab or a
// carriage return as a formula. An exported text that begins so gets a
// leading apostrophe, as spreadsheets mark a text typed in such a cell; so
// does a text that begins with an apostrophe itself, so that the import can
// take one leading apostrophe off every text cell and get the text back.
std::string guarded(std::string text);
std::string_view unguarded(std::string_view cell);

template <std::size_t N>
Value field_value(const RecordBytes<N>& r, const Field& f) {
  return std::visit(
      [&](auto field) -> Value {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, std::monostate>)
          return std::string();
        else if constexpr (std::is_same_v<F, SingleField>)
          return r.raw(field);
        else
          return r.get(field);
      },
      f);
}

// A checked value into its field of a record's bytes, as the record type
// stores it.
void set_field(std::span<std::uint8_t> record, const Field& f, const Value& v);
template <std::size_t N>
void set_field(RecordBytes<N>& r, const Field& f, const Value& v) {
  set_field(std::span<std::uint8_t>(r.bytes), f, v);
}

// The column called name, if the table has one.
const Column* find_column(const std::vector<Column>& table, std::string_view name);

// The names of a table, comma separated, for help texts.
std::string column_names(const std::vector<Column>& table);

}  // namespace bt::pay
