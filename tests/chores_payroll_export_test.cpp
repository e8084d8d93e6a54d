// Payroll export: every field with its record number, amounts in cents, the
// period options, and deleted paychecks left out unless asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "chores_test_util.h"
#include "pay/chores/columns.h"
#include "pay/chores/csv.h"
#include "pay/chores/payroll_export.h"
#include "pay/chores/sample_company.h"
#include "shared/payroll_record.h"

namespace bt::pay::test {
namespace {

using P = PayrollRecord;
using K = PayrollPeriod::Kind;

// Runs the payroll export on company files built for each test and compares the CSV it writes with
// expected cells. The fixture starts from a sample company of 15 paychecks, and rows() passes an
// export through a string stream and the CSV parser, so row 0 is the header and paychecks start at
// row 1. The larger tests replace the payroll file with their own records and keep those records
// in memory to work out what the export must say. The last test reads the raw text instead,
// because parsing would hide the quoting it checks.
class PayrollExportTest : public ChoresTest {
 protected:
  void SetUp() override {
    // Paychecks of 01-04, 01-11, 01-18, 01-25 and 02-01-1991 for 3 employees.
    write_sample_company(dir, 3, 5);
    files = company_files(dir);
  }
  // The stream is read while the OutputFile still exists, so export_payroll must have passed on
  // all its text by the time it returns.
  std::vector<CsvRow> rows(const PayrollPeriod& p) {
    std::ostringstream out;
    OutputFile o("", out);
    export_payroll(files, p, o);
    return parse_csv(out.str());
  }
  // Lists the record numbers exported, without the header row; an empty list means that no
  // paycheck matched the period.
  std::vector<std::string> numbers(const PayrollPeriod& p) {
    std::vector<std::string> n;
    auto r = rows(p);
    for (std::size_t i = 1; i < r.size(); ++i) n.push_back(r[i].cells[0]);
    return n;
  }
};

TEST_F(PayrollExportTest, EveryFieldWithAmountsInCents) {
  auto r = rows(PayrollPeriod{});
  ASSERT_EQ(r.size(), 16u);
  std::map<std::string, std::string> first;
  for (std::size_t k = 0; k < r[0].cells.size(); ++k) first[r[0].cells[k]] = r[1].cells[k];
  EXPECT_EQ(r[0].cells.size(), 51u);
  EXPECT_EQ(r[0].cells.front(), "record_number");
  EXPECT_EQ(r[0].cells.back(), "reserved_text");
  // The amounts agree with each other: 40 hours at 5.5 give 220.00, one overtime hour adds 8.25,
  // and 228.25 less 54.58 taxes and the 10.00 deduction leaves 163.67. Amounts have two decimals,
  // while hours and rates have only the digits they need.
  const std::map<std::string, std::string> expected = {
      {"record_number", "1"},       {"employee_record_number", "1"},
      {"check_date", "01-04-1991"}, {"social_security_number", "900-00-0001"},
      {"check_written", "Y"},       {"regular_hours", "40"},
      {"overtime_hours", "1"},      {"regular_rate", "5.5"},
      {"overtime_rate", "8.25"},    {"regular_pay", "220.00"},
      {"overtime_pay", "8.25"},     {"gross_pay", "228.25"},
      {"federal_tax", "27.39"},     {"employee_sdi", "0.60"},
      {"total_taxes", "54.58"},     {"deduction1", "10.00"},
      {"net_pay", "163.67"},        {"tips", "0.00"},
      {"weeks_worked", "1"},        {"check_number", "0"},
      {"state_code", "NY"},         {"pay_periods", "52"},
      {"reserved_text", ""},
  };
  for (const auto& [column, value] : expected) EXPECT_EQ(first[column], value) << column;
}

TEST_F(PayrollExportTest, APeriodChoosesItsPaychecks) {
  using V = std::vector<std::string>;
  // Records are stored date by date, three to a date, so the second date holds records 4 to 6 and
  // the only February date, the fifth, holds 13 to 15.
  EXPECT_EQ(numbers({K::date, "01-11-1991", 0, false}), (V{"4", "5", "6"}));
  EXPECT_EQ(numbers({K::month, "", 2, false}), (V{"13", "14", "15"}));
  EXPECT_EQ(numbers({K::quarter, "", 1, false}).size(), 15u);
  EXPECT_TRUE(numbers({K::quarter, "", 2, false}).empty());
  EXPECT_TRUE(numbers({K::date, "01-12-1991", 0, false}).empty());
}

TEST_F(PayrollExportTest, DeletedPaychecksOnlyWithAll) {
  {
    // The inner scope ends the use of this file before the export opens it.
    PayrollFile f = PayrollFile::open(files.payroll, btrt::File::Mode::read_write);
    P r = f.read(2);
    r.mark_deleted(P::deleted_from_menu);
    f.write(2, r);
  }
  EXPECT_EQ(numbers({}).size(), 14u);
  // January has four dates of three paychecks, 12 in all, less the deleted one.
  EXPECT_EQ(numbers({K::month, "", 1, false}).size(), 11u);
  auto all = rows({K::year, "", 0, true});
  ASSERT_EQ(all.size(), 16u);
  // Row 2 is record 2. Marking it deleted replaced its stored date, so the original date cannot be
  // expected here.
  EXPECT_EQ(all[2].cells[2], "13-13-91");
  EXPECT_EQ(all[2].cells[1], "1");
}

// A file of many runs of records, read and formatted a run at a time: the
// paychecks of the period come out once each, in the order of the file,
// with the numbers of their records, past every run's end and a partial
// last record.
TEST_F(PayrollExportTest, AFileOfManyRunsComesOutInItsOrder) {
  std::vector<P> records;
  for (int i = 1; i <= 20011; ++i) {
    P r = P::blank();
    const int month = 1 + i % 12;
    char date[11];
    std::snprintf(date, sizeof date, "%02d-04-1991", month);
    r.set(P::check_date, date);
    // The remainder keeps the number within 16 bits however many records the loop makes.
    r.set(P::employee_record_number, static_cast<std::int16_t>(i % 32000));
    // Quarters are exact in a single, so each net pay identifies its record without rounding
    // noise.
    r.set(P::net_pay, static_cast<float>(i) / 4);
    if (i % 7 == 0) r.mark_deleted(P::deleted_from_menu);
    records.push_back(r);
  }
  write_all_records(files.payroll, records);
  // A last record cut short reads as a blank one past its bytes.
  {
    btrt::File f = btrt::File::open(files.payroll, btrt::File::Mode::read_write);
    P r = P::blank();
    r.set(P::check_date, "03-04-1991");
    r.set(P::net_pay, 1.25f);
    // Only 200 bytes go to the file, but the whole record joins the expected ones. The date and
    // net pay must therefore lie within those 200 bytes, or the comparison below would fail.
    f.write_at(records.size() * P::size, std::span(r.bytes.data(), 200));
    records.push_back(r);
  }
  // Each period is paired with a separate rule for the records it should give. The rule gets the
  // month a record had before any deletion mark, so it must test for deletion itself.
  const struct {
    PayrollPeriod period;
    bool (*wants)(int month, bool deleted);
  } cases[] = {
      {{}, [](int, bool deleted) { return !deleted; }},
      {{K::year, "", 0, true}, [](int, bool) { return true; }},
      {{K::month, "", 3, false}, [](int m, bool deleted) { return m == 3 && !deleted; }},
      {{K::date, "05-04-1991", 0, false}, [](int m, bool deleted) { return m == 5 && !deleted; }},
  };
  for (const auto& c : cases) {
    const auto r = rows(c.period);
    std::size_t at = 1;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The short last record follows neither pattern of the loop above: as number 20012 it would
      // be given month 9, but it was written with month 3 and is not deleted.
      const bool deleted = i + 1 < records.size() && (i + 1) % 7 == 0;
      const int month = i + 1 < records.size() ? 1 + static_cast<int>((i + 1) % 12) : 3;
      if (!c.wants(month, deleted)) continue;
      ASSERT_LT(at, r.size());
      ASSERT_EQ(r[at].cells[0], std::to_string(i + 1));
      ASSERT_EQ(r[at].cells[48], cents_text(records[i].get(P::net_pay))) << i;
      ++at;
    }
    // Catches rows left over after the last expected paycheck.
    EXPECT_EQ(at, r.size());
  }
}

// Many different singles, some sharing a remembered slot: every cell is
// the text the one cents rounding and the shortest single text give.
TEST_F(PayrollExportTest, EverySingleAsItsOwnFormattingGivesIt) {
  // Near half cents that a single cannot hold exactly, negative zero, values close to the smallest
  // and largest singles, and the two that are not finite numbers.
  const float odd[] = {0.005f,
                       -0.005f,
                       2.675f,
                       -0.0f,
                       1e-7f,
                       123456.785f,
                       3.4e38f,
                       -1.5e-45f,
                       std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()};
  std::vector<P> records;
  for (int i = 0; i < 6000; ++i) {
    P r = P::blank();
    r.set(P::check_date, "01-04-1991");
    r.set(P::employee_record_number, static_cast<std::int16_t>(1 + i % 3));
    const float v = i < 10 ? odd[i] : static_cast<float>(i) * 0.37f - 700.0f;
    r.set(P::gross_pay, v);
    // Scales by 1 to 64, so net pay differs from gross in most records. For 3.4e38, at i = 6, the
    // factor 64 overflows to infinity.
    r.set(P::net_pay, std::ldexp(v, i % 7));
    r.set(P::regular_hours, v / 3.0f);
    records.push_back(r);
  }
  write_all_records(files.payroll, records);
  const auto r = rows(PayrollPeriod{});
  ASSERT_EQ(r.size(), records.size() + 1);
  std::map<std::string, std::size_t> at;
  for (std::size_t k = 0; k < r[0].cells.size(); ++k) at[r[0].cells[k]] = k;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& cells = r[i + 1].cells;
    // The expected text comes from the stored field, not from v, so only the formatting is
    // compared.
    ASSERT_EQ(cells[at["gross_pay"]], cents_text(records[i].get(P::gross_pay))) << i;
    ASSERT_EQ(cells[at["net_pay"]], cents_text(records[i].get(P::net_pay))) << i;
    ASSERT_EQ(cells[at["regular_hours"]], exact_text(records[i].get(P::regular_hours))) << i;
  }
}

// Stored texts of every kind: each cell is what value_text and csv_field
// give for it, byte for byte, quoted, guarded and converted as they are.
TEST_F(PayrollExportTest, EveryStoredTextAsItsOwnFormattingGivesIt) {
  const std::string texts[] = {
      "",           "   ",     "plain",     "=SUM(A1)",     "+1",
      "-5",         "@x",      "'quoted",   " lead",        "a,b",
      "say \"hi\"", "\"",      "M\x81ller", "tab\there",    "cr\rlf\n",
      "bell\x07",   "del\x7F", "nul\0mid",  "end\0\0",      std::string(12, '\0'),
      "\xFF\xFE",   " =lead",  "=a,\"b\"",  "12 chars lon",
  };
  std::vector<P> records;
  for (const auto& t : texts) {
    P r = P::blank();
    r.set(P::check_date, "01-04-1991");
    r.set(P::employee_record_number, 1);
    // Copies raw bytes with no limit of its own, so a text added to the list must fit in
    // reserved_text.
    std::copy(t.begin(), t.end(), r.bytes.begin() + P::reserved_text.offset);
    // The social security number takes at most 11 bytes; "12 chars lon" is cut to "12 chars lo"
    // there.
    std::copy(t.begin(), t.begin() + std::min<std::size_t>(t.size(), 11),
              r.bytes.begin() + P::social_security_number.offset);
    records.push_back(r);
  }
  write_all_records(files.payroll, records);
  std::ostringstream text;
  OutputFile o("", text);
  export_payroll(files, PayrollPeriod{}, o);
  const std::string out = text.str();
  // At the start of each pass, at is on the newline before the record's line. Splitting at
  // newlines would not work, because a quoted cell can contain one.
  std::size_t at = out.find('\n');
  for (const P& r : records) {
    const std::string ssn = csv_field(value_text(field_value(r, P::social_security_number)));
    const std::string last = csv_field(value_text(field_value(r, P::reserved_text)));
    // The social security number is the fourth cell of its line, the text the last.
    const std::string start =
        "\n" + std::to_string(&r - records.data() + 1) + ",1,01-04-1991," + ssn + ",";
    ASSERT_EQ(out.compare(at, start.size(), start), 0) << out.substr(at, 80);
    // The search starts after the social security cell, which holds the same text and could
    // otherwise match first.
    at = out.find("," + last + "\n", at + start.size());
    ASSERT_NE(at, std::string::npos) << last;
    // Moves from the comma over the cell to its closing newline: 6 places for a cell of 5
    // characters.
    at += last.size() + 1;
  }
  // The last newline must also be the last byte, so nothing follows the final record.
  EXPECT_EQ(at, out.size() - 1);
}

}  // namespace
}  // namespace bt::pay::test
