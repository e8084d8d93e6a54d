// The period pass: which paychecks each period and scope hands over, and
// how the pass ends early (the caller's answer, Esc between pieces).
#include "shared/period_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace bt {
namespace {

using P = PayrollRecord;

P paycheck(int employee, const char* date) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  return r;
}

// Records 1..12 over a year of two employees, with a deleted paycheck, a
// check date in the odd one-digit form and paychecks of no employee.
class PeriodPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    P deleted = paycheck(2, "04-05-1991");
    deleted.mark_deleted(P::deleted_from_menu);
    const std::vector<P> records = {
        paycheck(1, "01-04-1991"),   // 1
        paycheck(2, "01-04-1991"),   // 2
        paycheck(1, "03-29-1991"),   // 3
        paycheck(1, "04-05-1991"),   // 4
        deleted,                     // 5
        paycheck(0, "04-05-1991"),   // 6: no employee
        paycheck(3, "04-05-1991"),   // 7: beyond the employee file
        paycheck(2, "4-12-1991"),    // 8: April all the same
        paycheck(2, "06-28-1991"),   // 9
        paycheck(1, "07-05-1991"),   // 10
        paycheck(2, "12-27-1991"),   // 11
        paycheck(-1, "12-27-1991"),  // 12: no employee
    };
    std::vector<std::uint8_t> bytes;
    for (const P& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    test::write_bytes(path, bytes);
  }

  std::vector<std::int64_t> numbers(const PassScope& scope) {
    std::vector<std::int64_t> seen;
    EXPECT_TRUE(period_pass(path, scope, [&](std::int64_t n, const P&) { seen.push_back(n); }));
    return seen;
  }

  test::TempDir dir;
  std::string path = dir.file("PAYROLL.DAT");
};

using V = std::vector<std::int64_t>;

TEST_F(PeriodPassTest, EachPeriodHandsOverItsPaychecks) {
  struct Case {
    Period period;
    V want;
  } cases[] = {
      {Period::year(), {1, 2, 3, 4, 8, 9, 10, 11}},
      {Period::on("04-05-1991"), {4}},
      {Period::on("04-06-1991"), {}},
      {Period::up_to("04-05-1991"), {1, 2, 3, 4}},
      // Text order: the one-digit month sorts after every "0" month.
      {Period::up_to("06-30-1991"), {1, 2, 3, 4, 9}},
      {Period::month_of_year(4), {4, 8}},
      {Period::month_of_year(13), {}},
      {Period::quarter_of_year(1), {1, 2, 3}},
      {Period::quarter_of_year(2), {4, 8, 9}},
      {Period::quarter_of_year(4), {11}},
      {Period::quarter_of_year(5), {}},
  };
  for (const auto& c : cases) {
    PassScope scope{c.period, 2};
    EXPECT_EQ(numbers(scope), c.want)
        << static_cast<int>(c.period.kind) << " " << c.period.date << " " << c.period.number;
  }
}

TEST_F(PeriodPassTest, DeletedAndNoEmployeeRecordsOnlyWhenAskedFor) {
  PassScope scope{Period::year(), 2};
  scope.no_employee = true;
  EXPECT_EQ(numbers(scope), (V{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
  scope.deleted = true;
  EXPECT_EQ(numbers(scope).size(), 12u);
  // A deleted record has month 13: it is of no month and no date before it.
  scope.period = Period::month_of_year(4);
  EXPECT_EQ(numbers(scope), (V{4, 6, 7, 8}));
  scope.period = Period::up_to("12-31-1991");
  EXPECT_EQ(numbers(scope), (V{1, 2, 3, 4, 6, 7, 9, 10, 11, 12}));
  // One employee fewer in the file: employee 2's paychecks are of nobody.
  PassScope one{Period::year(), 1};
  EXPECT_EQ(numbers(one), (V{1, 3, 4, 10}));
  PassScope none{Period::year(), 0};
  EXPECT_TRUE(numbers(none).empty());
}

TEST_F(PeriodPassTest, TheRecordLeftOutIsNeverHandedOver) {
  PassScope scope{Period::month_of_year(1), 2};
  scope.left_out = 2;
  EXPECT_EQ(numbers(scope), V{1});
}

TEST_F(PeriodPassTest, ARangeOfRecordsReadsOnlyThose) {
  PassScope scope{Period::quarter_of_year(2), 2};
  scope.first_record = 5;
  scope.last_record = 8;
  EXPECT_EQ(numbers(scope), V{8});
  scope.first_record = 4;
  scope.last_record = 99;  // past the end: to the end
  EXPECT_EQ(numbers(scope), (V{4, 8, 9}));
}

TEST_F(PeriodPassTest, ThePieceSizeChangesNothing) {
  for (std::size_t chunk : {1u, 2u, 5u, 12u, 4096u}) {
    PassScope scope{Period::quarter_of_year(2), 2};
    scope.chunk_records = chunk;
    EXPECT_EQ(numbers(scope), (V{4, 8, 9})) << chunk;
  }
}

TEST_F(PeriodPassTest, StopIsAskedBeforeEachPieceAndEndsThePass) {
  PassScope scope{Period::year(), 2};
  scope.chunk_records = 5;
  int asked = 0;
  scope.stop = [&] { return ++asked == 2; };
  V seen;
  EXPECT_FALSE(period_pass(path, scope, [&](std::int64_t n, const P&) { seen.push_back(n); }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(seen, (V{1, 2, 3, 4}));  // the first piece, records 1..5

  // Never stopped: asked once per piece (12 records, pieces of 5).
  asked = 0;
  scope.stop = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(numbers(scope).size(), 8u);
  EXPECT_EQ(asked, 3);
}

TEST_F(PeriodPassTest, TheVisitorMayEndThePass) {
  V seen;
  EXPECT_FALSE(period_pass(path, PassScope{Period::year(), 2}, [&](std::int64_t n, const P&) {
    seen.push_back(n);
    return n < 3;
  }));
  EXPECT_EQ(seen, (V{1, 2, 3}));
}

TEST(DateKey, ComparesAsTheStoredTextSorts) {
  const char* dates[] = {"01-04-1991",       "01-04-1992", "01-05-1991", "12-27-1991",
                         "4-12-1991 ",       "13-13-91  ", "          ", "01-04-199\xff",
                         "\x80\x01-04-1991", "01-04-19",   "01-04-1991x"};
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const char* stored : dates) {
    P r = P::blank();
    r.set(P::check_date, stored);
    for (const char* key : dates) {
      const std::string_view k(key);
      EXPECT_EQ(sign(DateKey(k).compare(r)), sign(r.view(P::check_date).compare(k)))
          << '"' << stored << "\" against \"" << key << '"';
    }
  }
}

TEST_F(PeriodPassTest, AMissingFileHoldsNoPaychecks) {
  test::TempDir other;
  int calls = 0;
  PassScope everything{Period::year(), 2};
  everything.deleted = everything.no_employee = true;
  EXPECT_TRUE(
      period_pass(other.file("PAYROLL.DAT"), everything, [&](std::int64_t, const P&) { ++calls; }));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace bt
