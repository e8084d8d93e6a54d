// The JSON text of pay report, written as it is made: byte for byte the
// library's dump(2) with invalid UTF-8 replaced, whatever the tree holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "btrt/util.h"
#include "pay/chores/json_text.h"

namespace {

using bt::pay::JsonText;
using nlohmann::ordered_json;

void put(JsonText& out, const ordered_json& j) {
  switch (j.type()) {
    case ordered_json::value_t::object:
      out.begin_object();
      for (const auto& [k, v] : j.items()) {
        out.key(k);
        put(out, v);
      }
      out.end_object();
      break;
    case ordered_json::value_t::array:
      out.begin_array();
      for (const auto& v : j) put(out, v);
      out.end_array();
      break;
    case ordered_json::value_t::string:
      out.value(j.get_ref<const std::string&>());
      break;
    case ordered_json::value_t::boolean:
      out.value(j.get<bool>());
      break;
    case ordered_json::value_t::number_integer:
      out.value(j.get<std::int64_t>());
      break;
    case ordered_json::value_t::number_unsigned:
      out.value(j.get<std::uint64_t>());
      break;
    case ordered_json::value_t::number_float:
      out.value(j.get<double>());
      break;
    default:
      FAIL() << "no such value in the figures";
  }
}

std::string written(const ordered_json& j, std::size_t* pieces = nullptr) {
  std::string text;
  JsonText out([&](std::string_view piece) {
    text += piece;
    if (pieces) ++*pieces;
  });
  put(out, j);
  out.finish();
  return text;
}

std::string dumped(const ordered_json& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

TEST(JsonText, WritesWhatTheLibraryDumps) {
  const double inf = std::numeric_limits<double>::infinity();
  const ordered_json cases[] = {
      ordered_json::object(),
      ordered_json::array(),
      {{"a", ordered_json::array()}, {"b", ordered_json::object()}, {"c", {1, {2, 3}, {{"d", 4}}}}},
      // Doubles: the shortest text that reads back, ".0" on whole numbers,
      // exponents past 15 digits and below 1e-4, NaN and infinity as null.
      {0.0,
       -0.0,
       1.0,
       0.1,
       0.01,
       1234.56,
       -98765.43,
       1e-4,
       1e-5,
       1e15,
       1e16,
       1e17,
       123456789012.34,
       0.1f,
       1.005f,
       5e-324,
       std::numeric_limits<double>::max(),
       std::nan(""),
       inf,
       -inf},
      // The same doubles again, as a payroll's amounts come back.
      {0.1, 1234.56, -0.0, 0.0, 0.1, 1234.56, -0.0, 0.0, 1e16, 1e16},
      {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, 0, 32767,
       std::numeric_limits<std::uint64_t>::max(), true, false},
      // Strings: escapes, control characters, UTF-8 kept, invalid UTF-8
      // replaced; names and keys alike.
      {{"", "plain"},
       {"quote\"back\\slash", "tab\tnew\nline\rform\fback\b"},
       {"\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac"},
       {"bad \xff\xfe", "cut \xc3"},
       {"\xe2\x82", "mid \xc3 x \xf0\x9f\x98"}},
  };
  for (const auto& j : cases) EXPECT_EQ(written(j), dumped(j)) << dumped(j);
}

// Names and keys are looked at several bytes at a time: a character that
// needs the library's text is seen at any place in a string of any length,
// and the deepest indents come out whole.
TEST(JsonText, AnOddCharacterAnywhereInAString) {
  const char odd[] = {'\x00', '\x1f', '"', '\\', '\x7f', '\x80', '\xc3', '\xff'};
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char c : odd) {
        std::string s(size, 'a' + static_cast<char>(size % 26));
        s[at] = c;
        const ordered_json j = {{s, s}, {"k", {s}}};
        ASSERT_EQ(written(j), dumped(j)) << size << " " << at << " " << int(c);
      }
    }
    const std::string plain(size, ' ' + static_cast<char>(size));
    const ordered_json j = {{plain, plain}};
    ASSERT_EQ(written(j), dumped(j)) << size;
  }
  ordered_json deep = 1.5;
  for (int depth = 0; depth < 24; ++depth) deep = {{"level", deep}, {"and", {depth}}};
  EXPECT_EQ(written(deep), dumped(deep));
}

TEST(JsonText, HandsOnALongTextInPiecesThatJoinToTheWhole) {
  ordered_json rows = ordered_json::array();
  for (int i = 0; i < 20000; ++i)
    rows.push_back({{"employee", i}, {"name", "EMPLOYEE " + std::to_string(i)}, {"pay", i * 1.25}});
  const ordered_json j = {{"report", "detail"}, {"rows", rows}};
  std::size_t pieces = 0;
  EXPECT_EQ(written(j, &pieces), dumped(j));
  EXPECT_GT(pieces, 2u);
}

// Names known when the program is built are written as any other name,
// inside objects at any depth and in the odd places a caller may put one.
TEST(JsonText, KnownNamesAsAnyName) {
  std::string known, any;
  JsonText a([&](std::string_view piece) { known += piece; });
  JsonText b([&](std::string_view piece) { any += piece; });
  a.known_key("top").begin_object();
  b.key("top").begin_object();
  a.known_member("one", 1);
  b.member("one", 1);
  a.known_key("inner").begin_array();
  b.key("inner").begin_array();
  a.begin_object();
  b.begin_object();
  a.known_member("deep name", "x");
  b.member("deep name", "x");
  a.known_key("empty").known_key("twice");
  b.key("empty").key("twice");
  a.value(2.5);
  b.value(2.5);
  for (JsonText* j : {&a, &b}) {
    j->end_object();
    j->end_array();
    j->end_object();
    j->finish();
  }
  EXPECT_EQ(known, any);
  EXPECT_NE(known.find("\"deep name\": \"x\""), std::string::npos);
}

// Members made apart (as helper threads make runs of rows) and taken in
// turn are the text of the same members written in one place: the first
// loses the comma it was made with, an empty run changes nothing, and a run
// past the size of a piece comes out whole.
TEST(JsonText, MembersMadeApartAsIfWrittenInPlace) {
  const auto row = [](JsonText& j, int i) {
    j.begin_object();
    j.member("employee", i);
    j.member("name", i % 7 ? "Plain, Name" : "Esc\"aped\n");
    j.key("pay").money(i * 1.25);
    j.end_object();
  };
  const std::vector<std::vector<int>> cases = {
      {}, {0}, {0, 0}, {3, 0, 2}, {0, 1, 0, 5000, 1}, {1, 1, 1, 1, 1, 1, 1, 1}};
  for (const auto& runs : cases) {
    std::string whole, apart;
    JsonText one([&](std::string_view piece) { whole += piece; });
    JsonText main([&](std::string_view piece) { apart += piece; });
    for (JsonText* j : {&one, &main}) {
      j->begin_object();
      j->member("report", "summary");
      j->key("employees").begin_array();
    }
    int next = 0;
    for (int size : runs) {
      std::string text;
      JsonText helper([&](std::string_view piece) { text += piece; });
      helper.continue_object(2);
      for (int k = 0; k < size; ++k, ++next) {
        row(one, next);
        row(helper, next);
      }
      helper.flush();
      main.members(text);
    }
    for (JsonText* j : {&one, &main}) {
      j->end_array();
      j->member("after", 1);
      j->end_object();
      j->finish();
    }
    EXPECT_EQ(apart, whole) << runs.size() << " runs";
    EXPECT_TRUE(ordered_json::accept(apart));
  }
}

// An amount rounded to cents is written from its whole cents: the text is
// the double's own, for every cent to a thousand dollars, rounded half cents,
// singles, negatives, the largest amounts either side of the limit and the
// doubles that are no whole number of cents.
TEST(JsonText, MoneyIsTheTextOfItsDouble) {
  std::vector<double> amounts;
  for (int c = -100000; c <= 100000; ++c) amounts.push_back(c / 100.0);
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    // Cents of every size up to past the limit, as rounding makes them.
    const double scale = std::pow(10.0, static_cast<double>(next() % 17));
    const double raw = static_cast<double>(next() % 1000000007) / 1000000007.0 * scale;
    amounts.push_back(btrt::round_cents(raw));
    amounts.push_back(-btrt::round_cents(raw));
    amounts.push_back(btrt::round_cents(static_cast<float>(raw)));
    amounts.push_back(btrt::round_cents(std::floor(raw) + 0.005));
    amounts.push_back(static_cast<double>(next() % 1000000000000000u) / 100);
    amounts.push_back(raw);
  }
  for (const double big : {1e13, 1e13 - 0.01, 99999999999.99, 9999999999999.99, 1e15, 1e16})
    for (const double d : {big, -big, std::nextafter(big, 0.0), std::nextafter(big, 2 * big)})
      amounts.push_back(d);
  for (const double d : {0.0, -0.0, 0.001, 0.005, 1.0 / 3, std::nan(""),
                         std::numeric_limits<double>::infinity(), 5e-324})
    amounts.push_back(d);
  std::string by_money, by_value;
  JsonText money([&](std::string_view piece) { by_money += piece; });
  JsonText value([&](std::string_view piece) { by_value += piece; });
  money.begin_array();
  value.begin_array();
  for (const double d : amounts) {
    money.money(d);
    value.value(d);
  }
  money.end_array();
  value.end_array();
  money.finish();
  value.finish();
  ASSERT_EQ(by_money.size(), by_value.size());
  EXPECT_TRUE(by_money == by_value);
}

// Objects whose members after the first were made by other writers (as a
// report's forms are, on helper threads) and put in place in order: the
// whole text is the one the library dumps, odd strings, doubles, nested and
// empty objects in the rests included.
TEST(JsonText, ObjectsFinishedByOtherWriters) {
  ordered_json forms = ordered_json::array();
  for (int i = 0; i < 3000; ++i) {
    ordered_json rest = {
        {"name", i % 7 == 0 ? "caf\xc3\xa9 \"" + std::to_string(i) + "\"" : "PLAIN"},
        {"amount", i * 0.37},
        {"boxes", {{"a", i}, {"b", ordered_json::object()}, {"c", {1, 2}}}}};
    forms.push_back({{"number", i + 1}});
    for (const auto& [k, v] : rest.items()) forms.back()[k] = v;
  }
  const ordered_json doc = {{"report", "forms"}, {"forms", forms}, {"after", true}};

  std::string text;
  JsonText whole([&](std::string_view piece) { text += piece; });
  std::string rests;
  JsonText other([&](std::string_view piece) { rests += piece; }, 256);
  whole.begin_object();
  whole.member("report", "forms");
  whole.key("forms").begin_array();
  for (const ordered_json& f : forms) {
    rests.clear();
    other.continue_object(3);
    bool first = true;
    for (const auto& [k, v] : f.items()) {
      if (!std::exchange(first, false)) {
        other.key(k);
        put(other, v);
      }
    }
    other.end_object();
    other.flush();
    whole.begin_object();
    whole.member("number", f.at("number").get<int>());
    whole.end_object_with(rests);
  }
  whole.end_array();
  whole.member("after", true);
  whole.end_object();
  whole.finish();
  EXPECT_EQ(text, dumped(doc));
}

// A text written as it is stored is the text value() writes of it, and
// any other is left to value().
TEST(JsonText, PlainValuesAsTheyAre) {
  for (const std::string s :
       {"", "PLAIN TEXT 12", "quote\"", "back\\", "tab\t", "caf\xc3\xa9", "\x7f"}) {
    std::string by_plain, by_value;
    JsonText a([&](std::string_view piece) { by_plain += piece; });
    JsonText b([&](std::string_view piece) { by_value += piece; });
    a.begin_array();
    b.begin_array();
    const bool plain = a.value_if_plain(s);
    b.value(s);
    if (!plain) a.value(s);  // nothing was written: the value goes as usual
    a.end_array();
    b.end_array();
    a.finish();
    b.finish();
    EXPECT_EQ(by_plain, by_value) << s;
    EXPECT_EQ(plain, s.find_first_of("\"\\\t\x7f\xc3") == std::string::npos) << s;
  }
}

}  // namespace
