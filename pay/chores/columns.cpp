// Checking a CSV cell against its column, and the texts values export as.
#include "pay/chores/columns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "btrt/util.h"
#include "pay/chores/stored_text.h"

namespace bt::pay {
namespace {

// Both paths, check_amount and store_plain_cell, compare the magnitude against this with >, so
// 9999999 itself still passes. A single holds every whole number up to 16777216 exactly, so the
// limit is not blurred by rounding.
constexpr double largest_amount = 9999999;

// The result is a view into the caller's text, good only as long as that text is. Nothing but
// blanks and tabs is taken off, and a cell of only those comes back empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The cell as a message quotes it: long ones cut short.
std::string quoted(std::string_view cell) {
  // A cell of 41 characters or more shows its first 37 and three dots, so at most 40 characters
  // stand between the quotes.
  if (cell.size() > 40) return "\"" + std::string(cell.substr(0, 37)) + "...\"";
  return "\"" + std::string(cell) + "\"";
}

std::string expected(const std::string& what, std::string_view cell) {
  return "expected " + what + ", not " + quoted(cell);
}

std::string one_of(const std::vector<std::string>& items) {
  std::string s = "one of ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last item gets " or ", the ones between a comma: the codes A and B with the word blank
    // read as: one of "A", "B" or blank.
    if (i > 0) s += i + 1 == items.size() ? " or " : ", ";
    s += items[i];
  }
  return s;
}

// std::get throws when the field is not a TextField, so check_text, and check_name through it,
// need a column over a text field.
std::size_t width_of(const Field& f) {
  return std::get<TextField>(f).width;
}

// Where a check puts the value and the reason.
struct Into {
  // Both members are references, so an Into is handed on by value and every copy still writes to
  // the caller's value and reason. An empty reason means success, which is why check_cell clears
  // it before anything else.
  Value& value;
  std::string& why;
  bool ok() const { return why.empty(); }
};

// Answers false so that a check can refuse in one return statement. The value is not reset here
// and may hold a half-made text after a refusal.
bool fail(Into out, std::string why) {
  out.why = std::move(why);
  return false;
}

// The value as a text, keeping the room of the text it held before.
std::string& text_in(Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return v.emplace<std::string>();
}

// The text is copied into the value, so a view of a local string, such as the code in the state
// check, may be passed.
bool pass(Into out, std::string_view text) {
  text_in(out.value).assign(text);
  return true;
}

// True for an empty text as well, so callers that need a digit must test for emptiness themselves.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool valid_yymmdd(std::string_view s) {
  if (s.size() != 6 || !all_digits(s)) return false;
  // Six zeros are taken before the calendar is asked, since month 0 and day 0 would fail every
  // later test.
  if (s == "000000") return true;
  // Every month of every year has its first 28 days; only the others need
  // the calendar.
  const int month = (s[2] - '0') * 10 + (s[3] - '0');
  const int day = (s[4] - '0') * 10 + (s[5] - '0');
  if (month >= 1 && month <= 12 && day >= 1 && day <= 28) return true;
  // YYMMDD as the MM-DD-19YY the date check reads.
  const char date[] = {s[2], s[3], '-', s[4], s[5], '-', '1', '9', s[0], s[1]};
  // 920229 becomes 02-29-1992, which only the calendar can settle. The array has no terminating
  // zero, hence the view with an explicit length; the century is always taken as 19.
  return btrt::valid_date(std::string_view(date, sizeof date));
}

// Two capitals that the state check takes as they are: looked up in a
// table the check itself filled once, not compared with every state.
bool capital_state_code(std::string_view s) {
  // Filled on the first call and only read afterwards; the language makes that first fill happen
  // once even when several threads arrive together.
  static const std::array<bool, 26 * 26> codes = [] {
    std::array<bool, 26 * 26> t{};
    for (char a = 'A'; a <= 'Z'; ++a)
      for (char b = 'A'; b <= 'Z'; ++b) {
        const char code[] = {a, b};
        const std::string_view v(code, 2);
        t[static_cast<std::size_t>((a - 'A') * 26 + (b - 'A'))] = btrt::state_code_check(v) == v;
      }
    return t;
  }();
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  // The order of the tests matters: the length before the characters are read, and the capitals
  // before the index is formed, which keeps it within 0 to 675. NY is 13 * 26 + 24 = 362.
  return s.size() == 2 && capital(s[0]) && capital(s[1]) &&
         codes[static_cast<std::size_t>((s[0] - 'A') * 26 + (s[1] - 'A'))];
}

bool check_text(const Column& c, std::string_view cell, Into out) {
  // A reference to the string inside the value: stored_text writes straight into it, and the loop
  // below then shortens it in place without a copy.
  std::string& bytes = text_in(out.value);
  if (!stored_text(cell, bytes, out.why)) return fail(out, quoted(cell) + " " + out.why);
  while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.pop_back();
  const std::size_t width = width_of(c.field);
  // Measured on the stored bytes after trailing blanks and zero bytes are gone, so blanks at the
  // end never make a cell too long.
  if (bytes.size() > width)
    return fail(out, quoted(cell) + " is " + std::to_string(bytes.size()) + " characters long; " +
                         c.name + " holds " + std::to_string(width));
  return true;
}

// The programs take a record whose last name is blank or begins with a blank
// for an unused one: such a name would make the employee vanish from them.
bool check_name(const Column& c, std::string_view cell, Into out) {
  if (trimmed(cell).empty())
    return fail(out, "a value is required: a record without a " + c.name + " counts as unused");
  // check_text runs first, so a name that cannot be stored or is too long keeps that reason, and
  // the blank in front is reported only for a name that is otherwise good. Reading the front is
  // allowed because an empty cell was refused above.
  if (check_text(c, cell, out) && cell.front() == ' ')
    return fail(out, quoted(cell) + " begins with a blank, and a record whose " + c.name +
                         " does counts as unused");
  return out.ok();
}

// A plain decimal of at most seven digits before and after the point
// ("12.50", "-3", "+0.05"), as from_chars reads it: the digits as a whole
// number over a power of ten, divided in double and then rounded to a
// single. That whole number and the power are so small that the quotient in
// double can never sit on the other side of a halfway point between two
// singles from the exact one, so the single is the correctly rounded one.
// Answers false for any other text, which goes the long way.
bool plain_decimal(std::string_view s, float& f) {
  static constexpr double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) i = 1;
  std::uint32_t whole = 0;
  std::size_t digits = 0, decimals = 0;
  const std::size_t first = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<std::uint32_t>(s[i] - '0');
    if (++digits > 7) return false;
  }
  // No digit before the point, as in an empty text, a lone sign or ".5": left to the long way.
  if (i == first) return false;
  if (i < s.size()) {
    if (s[i] != '.') return false;
    const std::size_t point = ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      whole = whole * 10 + static_cast<std::uint32_t>(s[i] - '0');
      if (++decimals > 7) return false;
    }
    // A point with nothing after it, or anything left over behind the decimals, such as an
    // exponent, is not a plain decimal.
    if (i == point || i != s.size()) return false;
  }
  if (whole > 9999999) return false;
  // For "12.50" the digits make 1250 with two decimals, and 1250 / 100 gives 12.5; "-3" has no
  // decimals, is divided by 1 and gets its sign on the next line.
  const double v = static_cast<double>(whole) / powers[decimals];
  f = static_cast<float>(negative ? -v : v);
  return true;
}

bool check_amount(std::string_view cell, bool allow_negative, Into out) {
  std::string_view s = trimmed(cell);
  // A blank cell skips the parsing below and keeps this zero, so blank means an amount of 0.
  float f = 0;
  if (!s.empty() && !plain_decimal(s, f)) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), f, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12abc" would otherwise pass as 12.
    bool whole_text = res.ptr == s.data() + s.size() && res.ec == std::errc();
    // from_chars takes no leading plus, so the text is tried again without it. A second sign is
    // ruled out first, or "+-5" would be read as -5.
    if (!whole_text && s.front() == '+' && s.size() > 1 && s[1] != '-' && s[1] != '+') {
      s.remove_prefix(1);
      res = std::from_chars(s.data(), s.data() + s.size(), f, std::chars_format::general);
      whole_text = res.ptr == s.data() + s.size() && res.ec == std::errc();
    }
    // The finite test is needed because from_chars also reads words such as "inf" and "nan" as
    // numbers.
    if (!whole_text || !std::isfinite(f))
      return fail(out, expected("a number such as 12.50", cell));
  }
  if (!allow_negative && f < 0) return fail(out, expected("a number that is not negative", cell));
  if (std::fabs(f) > largest_amount)
    return fail(out, expected("a number of at most 9999999", cell));
  out.value = f;
  return true;
}

}  // namespace

Check text() {
  return Check{};
}
Check name() {
  Check c;
  c.kind = Check::Kind::name;
  return c;
}
// The codes are copied into strings of the check. Blank need not be listed: check_cell accepts it
// for every code column.
Check code(std::initializer_list<const char*> codes) {
  Check c;
  c.kind = Check::Kind::code;
  for (const char* s : codes) c.codes.emplace_back(s);
  return c;
}
static Check of_kind(Check::Kind k) {
  Check c;
  c.kind = k;
  return c;
}
Check yymmdd() {
  return of_kind(Check::Kind::yymmdd);
}
Check state() {
  return of_kind(Check::Kind::state);
}
Check letter() {
  return of_kind(Check::Kind::letter);
}
Check amount() {
  return of_kind(Check::Kind::amount);
}
Check signed_amount() {
  return of_kind(Check::Kind::signed_amount);
}
// Both ends are included. The number ends up in 16 bits, so the range must lie within -32768 to
// 32767; a blank cell counts as 0 and passes only when the range includes 0.
Check whole(int lo, int hi) {
  Check c = of_kind(Check::Kind::whole);
  c.lo = lo;
  c.hi = hi;
  return c;
}
Check choice(std::initializer_list<int> choices) {
  Check c = of_kind(Check::Kind::choice);
  c.choices = choices;
  return c;
}
// The function gets the cell without its guarding apostrophe but with its blanks. It must leave
// the reason empty to accept, and it must not be an empty std::function, as calling one throws.
Check custom(std::function<Checked(std::string_view cell)> check) {
  Check c = of_kind(Check::Kind::custom);
  c.check_custom = std::move(check);
  return c;
}

Checked check_cell(const Column& c, std::string_view cell) {
  Checked out;
  // A refusal may leave a partial text in the value; it is reset here so that the returned Checked
  // carries only the reason.
  if (!check_cell(c, cell, out.value, out.why)) out.value = Value{};
  return out;
}

// Writes into a value and reason the caller can use again for the next cell, which saves
// allocations. After false only the reason counts; the value may be old or half written.
bool check_cell(const Column& c, std::string_view cell, Value& value, std::string& why) {
  why.clear();
  const Into out{value, why};
  using K = Check::Kind;
  const bool number = c.check.kind == K::amount || c.check.kind == K::signed_amount ||
                      c.check.kind == K::whole || c.check.kind == K::choice;
  // Only texts are exported with a guarding apostrophe, so only they lose one here; an apostrophe
  // in front of a number stays and makes the cell fail.
  if (!number) cell = unguarded(cell);
  const std::string_view s = trimmed(cell);
  switch (c.check.kind) {
    case K::text:
      return check_text(c, cell, out);
    case K::name:
      return check_name(c, cell, out);
    case K::code: {
      // The codes are a letter or a digit each, as a rule: one compare a code.
      const auto is = [&](const std::string& code) {
        return s.size() == 1 ? code.size() == 1 && code[0] == s[0] : code == s;
      };
      if (s.empty() || std::any_of(c.check.codes.begin(), c.check.codes.end(), is))
        return pass(out, s);
      std::vector<std::string> items;
      for (const auto& code : c.check.codes) items.push_back("\"" + code + "\"");
      items.emplace_back("blank");
      return fail(out, expected(one_of(items), cell));
    }
    case K::yymmdd:
      if (s.empty() || valid_yymmdd(s)) return pass(out, s);
      return fail(out, expected("a date YYMMDD such as 910115 (or blank)", cell));
    case K::state: {
      if (s.empty()) return pass(out, "");
      std::string code = btrt::state_code_check(s);
      // What is stored is the code the state check answers, not the cell as typed; the answer "ER"
      // is its refusal. The length test keeps any cell that is not two characters out.
      if (s.size() == 2 && code != "ER") return pass(out, code);
      return fail(out, expected("a two-letter state code such as NY (or blank)", cell));
    }
    case K::letter:
      if (s.empty() || (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z')) return pass(out, s);
      return fail(out, expected("one capital letter (or blank)", cell));
    case K::amount:
      return check_amount(cell, false, out);
    case K::signed_amount:
      return check_amount(cell, true, out);
    case K::whole:
    case K::choice: {
      const bool is_choice = c.check.kind == K::choice;
      // Spelt out only for a refusal: most cells pass.
      auto what = [&] {
        if (!is_choice)
          return "a whole number from " + std::to_string(c.check.lo) + " to " +
                 std::to_string(c.check.hi);
        std::vector<std::string> items;
        for (int v : c.check.choices) items.push_back(std::to_string(v));
        return one_of(items);
      };
      // A blank would be read as 0 below, so a choice column refuses it here, even when 0 is one
      // of the choices.
      if (s.empty() && is_choice) return fail(out, expected(what(), cell));
      int v = 0;
      if (!s.empty()) {
        std::string_view digits = s.front() == '+' ? s.substr(1) : s;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The empty test catches a lone plus, and the end pointer catches "3.0", where reading
        // stops at the point.
        if (digits.empty() || res.ptr != digits.data() + digits.size() || res.ec != std::errc())
          return fail(out, expected(what(), cell));
      }
      bool fits = is_choice ? std::find(c.check.choices.begin(), c.check.choices.end(), v) !=
                                  c.check.choices.end()
                            : v >= c.check.lo && v <= c.check.hi;
      if (!fits) return fail(out, expected(what(), cell));
      // The narrowing loses nothing as long as the column's range or choices fit 16 bits.
      out.value = static_cast<std::int16_t>(v);
      return true;
    }
    case K::custom: {
      Checked custom = c.check.check_custom(cell);
      out.value = std::move(custom.value);
      out.why = std::move(custom.why);
      return out.ok();
    }
  }
  return fail(out, "cannot be read");
}

namespace {

// The bytes of a field as RecordBytes writes them.
void put_text(std::span<std::uint8_t> record, TextField f, std::string_view v) {
  // A text longer than the field is cut at its width without a word, so the width must have been
  // checked before; a shorter one is filled up with blanks, which wipes out any older, longer
  // text.
  const std::size_t n = std::min(v.size(), f.width);
  std::uint8_t* to = record.data() + f.offset;
  for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<std::uint8_t>(v[i]);
  for (std::size_t i = n; i < f.width; ++i) to[i] = ' ';
}
void put_single(std::span<std::uint8_t> record, SingleField f, float v) {
  auto u = std::bit_cast<std::uint32_t>(v);
  // Lowest byte first, whatever the machine's own order: 1.0 has the bits 3F800000 and is stored
  // as 00 00 80 3F.
  for (std::size_t i = 0; i < 4; ++i, u >>= 8)
    record[f.offset + i] = static_cast<std::uint8_t>(u & 0xFF);
}
void put_whole(std::span<std::uint8_t> record, Int16Field f, std::int16_t v) {
  // Going through the unsigned type keeps the two's complement bits: -2 is FFFE and is stored as
  // FE FF.
  const auto u = static_cast<std::uint16_t>(v);
  record[f.offset] = static_cast<std::uint8_t>(u & 0xFF);
  record[f.offset + 1] = static_cast<std::uint8_t>(u >> 8);
}

}  // namespace

// Boils a column down to what store_plain_cell needs, so that the field and check are examined
// once a column instead of once a cell. A check that does not suit the type of its field gets the
// kind none, which sends every cell the long way.
PlainStore plain_store(const Column& c) {
  using K = Check::Kind;
  using P = PlainStore::Kind;
  PlainStore p;
  const auto* text = std::get_if<TextField>(&c.field);
  const auto* single = std::get_if<SingleField>(&c.field);
  const auto* whole = std::get_if<Int16Field>(&c.field);
  if (text) {
    p.offset = static_cast<std::uint16_t>(text->offset);
    p.width = static_cast<std::uint16_t>(text->width);
  } else if (single) {
    p.offset = static_cast<std::uint16_t>(single->offset);
  } else if (whole) {
    p.offset = static_cast<std::uint16_t>(whole->offset);
  }
  switch (c.check.kind) {
    case K::text:
      p.kind = text ? P::text : P::none;
      break;
    case K::name:
      p.kind = text ? P::name : P::none;
      break;
    case K::code:
      p.kind = text ? P::code : P::none;
      // Only codes of one character go into the table. A longer one is not found there, so its
      // cells take the long way and are compared in full by check_cell.
      for (const auto& code : c.check.codes)
        if (code.size() == 1) p.codes[static_cast<unsigned char>(code[0])] = true;
      break;
    case K::yymmdd:
      p.kind = text ? P::yymmdd : P::none;
      break;
    case K::state:
      p.kind = text ? P::state : P::none;
      break;
    case K::letter:
      p.kind = text ? P::letter : P::none;
      break;
    case K::amount:
      p.kind = single ? P::amount : P::none;
      break;
    case K::signed_amount:
      p.kind = single ? P::signed_amount : P::none;
      break;
    case K::whole:
      p.kind = whole ? P::whole : P::none;
      p.lo = c.check.lo;
      p.hi = c.check.hi;
      break;
    case K::choice:
      p.kind = whole ? P::choice : P::none;
      // This points into the column itself, so the column must outlive the PlainStore and stay
      // where it is.
      p.choices = &c.check.choices;
      break;
    case K::custom:
      break;
  }
  return p;
}

// The fresh bytes are the record as it stands before any cell is stored. With the blank mark set,
// put_fitting skips the filling up, so the result may be used only on records that begin with
// those bytes; older text in the field would show behind a shorter new one.
PlainStore plain_store(const Column& c, std::span<const std::uint8_t> fresh) {
  PlainStore p = plain_store(c);
  if (const auto* f = std::get_if<TextField>(&c.field); f && f->offset + f->width <= fresh.size())
    p.blank = std::all_of(fresh.begin() + static_cast<std::ptrdiff_t>(f->offset),
                          fresh.begin() + static_cast<std::ptrdiff_t>(f->offset + f->width),
                          [](std::uint8_t b) { return b == ' '; });
  return p;
}

namespace {

// A text the column's field holds as it is.
bool put_fitting(const PlainStore& p, std::string_view v, std::span<std::uint8_t> record) {
  // Tested before the first byte is written, so a text that is too long leaves the record
  // untouched.
  if (v.size() > p.width) return false;
  // Into a field that is blank already only the text itself goes.
  if (p.blank)
    std::copy(v.begin(), v.end(), record.begin() + p.offset);
  else
    put_text(record, TextField{p.offset, p.width}, v);
  return true;
}

// A text of printable ASCII is its own stored bytes; trailing blanks are
// no part of it.
bool put_plain_text(const PlainStore& p, std::string_view v, std::span<std::uint8_t> record) {
  // Bytes from 0x80 up are caught either way: where char is signed they are negative and below
  // 0x20, elsewhere they are above 0x7F. Such texts need the conversion in stored_text.
  for (char ch : v)
    if (ch < 0x20 || ch >= 0x7F) return false;
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return put_fitting(p, v, record);
}

// The whole number a cell spells as from_chars reads it; a few digits, as
// the cells of an export are, without it.
bool whole_number(std::string_view s, int& v) {
  // Four digits reach 9999 at most, far from overflowing an int. An empty text would come out as 0
  // here, so the callers deal with blank cells first.
  if (s.size() <= 4 && all_digits(s)) {
    v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return true;
  }
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  return res.ptr == s.data() + s.size() && res.ec == std::errc();
}

bool put_whole_number(const PlainStore& p, int v, std::span<std::uint8_t> record) {
  // The callers have already held the number against the column's range or choices; nothing is
  // checked here.
  put_whole(record, Int16Field{p.offset}, static_cast<std::int16_t>(v));
  return true;
}

}  // namespace

// The short way for the cells of an export. False does not mean the cell is wrong, only that it
// was not stored: the record is unchanged, and check_cell has to decide and give the reason.
bool store_plain_cell(const PlainStore& p, std::string_view cell, std::span<std::uint8_t> record) {
  using P = PlainStore::Kind;
  switch (p.kind) {
    case P::none:
      return false;
    case P::text:
      return put_plain_text(p, unguarded(cell), record);
    case P::name: {
      const std::string_view v = unguarded(cell);
      // The long way refuses both with a proper message.
      if (v.empty() || v.front() == ' ') return false;
      return put_plain_text(p, v, record);
    }
    case P::code: {
      const std::string_view s = trimmed(unguarded(cell));
      if (s.size() > 1 || (s.size() == 1 && !p.codes[static_cast<unsigned char>(s[0])]))
        return false;
      return put_fitting(p, s, record);
    }
    case P::yymmdd: {
      const std::string_view s = trimmed(unguarded(cell));
      if (!s.empty() && !valid_yymmdd(s)) return false;
      return put_fitting(p, s, record);
    }
    case P::letter: {
      const std::string_view s = trimmed(unguarded(cell));
      if (!s.empty() && (s.size() != 1 || s[0] < 'A' || s[0] > 'Z')) return false;
      return put_fitting(p, s, record);
    }
    case P::state: {
      // A code already in capitals is stored as it is; any other the long way.
      const std::string_view s = trimmed(unguarded(cell));
      if (!s.empty() && !capital_state_code(s)) return false;
      return put_fitting(p, s, record);
    }
    case P::amount:
    case P::signed_amount: {
      const std::string_view s = trimmed(cell);
      float f = 0;
      // A single digit, as most amounts of a file are, is its own value.
      if (s.size() == 1 && s[0] >= '0' && s[0] <= '9')
        f = static_cast<float>(s[0] - '0');
      else if (!s.empty() && !plain_decimal(s, f))
        return false;
      // The same limits as in check_amount, so the short way stores no amount the long way would
      // refuse for its sign or size.
      if ((p.kind == P::amount && f < 0) || std::fabs(f) > largest_amount) return false;
      put_single(record, SingleField{p.offset}, f);
      return true;
    }
    case P::whole: {
      const std::string_view s = trimmed(cell);
      int v = 0;
      // A blank cell leaves the zero above, which must still pass the range below, as in
      // check_cell.
      if (!s.empty() && !whole_number(s, v)) return false;
      if (v < p.lo || v > p.hi) return false;
      return put_whole_number(p, v, record);
    }
    case P::choice: {
      const std::string_view s = trimmed(cell);
      int v = 0;
      // The empty test must come first, since whole_number would take an empty text for 0.
      if (s.empty() || !whole_number(s, v) ||
          std::find(p.choices->begin(), p.choices->end(), v) == p.choices->end())
        return false;
      return put_whole_number(p, v, record);
    }
  }
  return false;
}

bool store_plain_cell(const Column& c, std::string_view cell, std::span<std::uint8_t> record) {
  // Works the column out anew on every call; for many cells of one column, keep a PlainStore and
  // use the other overload.
  return store_plain_cell(plain_store(c), cell, record);
}

// The value must hold the type that goes with the field: a string, a float or a 16-bit number.
// Otherwise std::get throws before a byte is written. Nothing checks that the field lies inside
// the record.
void set_field(std::span<std::uint8_t> record, const Field& f, const Value& v) {
  std::visit(
      [&](auto field) {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, TextField>)
          put_text(record, field, std::get<std::string>(v));
        else if constexpr (std::is_same_v<F, SingleField>)
          put_single(record, field, std::get<float>(v));
        else if constexpr (std::is_same_v<F, Int16Field>)
          put_whole(record, field, std::get<std::int16_t>(v));
      },
      f);
}

std::string exact_text(float v) {
  char buf[64];
  // Without a precision to_chars gives the fewest digits that read back as the same single, so an
  // exported amount comes in again unchanged; fixed keeps an exponent out of it.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string cents_text(double v) {
  // Most amounts of a paycheck are zero; they need no rounding.
  if (v == 0) return "0.00";
  char buf[64];
  auto res =
      std::to_chars(buf, buf + sizeof buf, btrt::round_cents(v), std::chars_format::fixed, 2);
  return std::string(buf, res.ptr);
}

std::string guarded(std::string text) {
  // Spreadsheets may take a cell that begins with one of these signs for a formula. The apostrophe
  // is in the list so that unguarded gives back the exact text: 'abc goes out as ''abc and loses
  // one apostrophe on the way in.
  if (!text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos)
    text.insert(text.begin(), '\'');
  return text;
}

std::string_view unguarded(std::string_view cell) {
  if (cell.starts_with('\'')) cell.remove_prefix(1);
  return cell;
}

std::string value_text(const Value& v) {
  // Guarded last, because the first character as shown decides. The numbers below go out bare, so
  // that -3 stays a number.
  if (const auto* s = std::get_if<std::string>(&v)) return guarded(shown_text(*s));
  if (const auto* f = std::get_if<float>(&v)) return exact_text(*f);
  return std::to_string(std::get<std::int16_t>(v));
}

// The pointer leads into the table and is good only while the table is unchanged. Names must match
// exactly, capitals included, and null means there is no such column.
const Column* find_column(const std::vector<Column>& table, std::string_view name) {
  for (const auto& c : table)
    if (c.name == name) return &c;
  return nullptr;
}

std::string column_names(const std::vector<Column>& table) {
  std::string s;
  for (const auto& c : table) {
    if (!s.empty()) s += ", ";
    s += c.name;
  }
  return s;
}

}  // namespace bt::pay
