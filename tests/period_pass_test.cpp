// The period pass: which paychecks each period and scope hands over, and
// how the pass ends early (the caller's answer, Esc between pieces).
#include "shared/period_pass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "btrt/run_error.h"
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

// A payroll file large enough to be looked at in mapped windows: 45,000
// paychecks (three windows, records lying across their edges) and half a
// record more.
class LargePassTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t records = 45'000;
  void SetUp() override {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records * P::size + 100);
    for (std::int64_t n = 1; n <= records; ++n) {
      P r = paycheck(static_cast<int>(n % 7) + 1, n % 3 ? "01-04-1991" : "07-05-1991");
      r.set(P::gross_pay, static_cast<float>(n));
      bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    P last = paycheck(1, "07-05-1991");
    bytes.insert(bytes.end(), last.bytes.begin(), last.bytes.begin() + 110);  // rounds up to one
    test::write_bytes(path, bytes);
  }
  // The record numbers, employees and pay handed over, in order.
  static std::vector<double> seen_by(const auto& pass) {
    std::vector<double> seen;
    EXPECT_TRUE(pass([&](std::int64_t n, const P& r) {
      seen.push_back(static_cast<double>(n));
      seen.push_back(r.get(P::employee_record_number));
      seen.push_back(r.get(P::gross_pay));
    }));
    return seen;
  }
  test::TempDir dir;
  std::string path = dir.file("PAYROLL.DAT");
};

TEST_F(LargePassTest, LookingInPlaceHandsOverWhatReadingDoes) {
  const PassScope scope{Period::quarter_of_year(3), 7};
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  ASSERT_TRUE(btrt::MappedWindow::possible(read_only));
  const auto in_place = seen_by([&](auto&& v) { return period_pass(read_only, scope, v); });
  PayrollFile writable = PayrollFile::open(path, btrt::File::Mode::read_write);
  const auto copied = seen_by([&](auto&& v) { return period_pass(writable, scope, v); });
  EXPECT_EQ(in_place.size(), 3u * (records / 3 + 1));
  EXPECT_EQ(in_place, copied);
  EXPECT_EQ(in_place.end()[-3], static_cast<double>(records + 1));  // the half record, blanks after
  EXPECT_EQ(in_place.end()[-1], 0.0);
}

TEST_F(LargePassTest, AFileCutShortWhileLookedAtIsAReadErrorNotACrash) {
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  int error = 0;
  std::int64_t last_seen = 0;
  try {
    period_pass(read_only, PassScope{Period::year(), 7}, [&](std::int64_t n, const P&) {
      last_seen = n;
      // Another program cuts the file to its first 100 paychecks.
      if (n == 200) {
        EXPECT_EQ(::truncate(path.c_str(), 100 * P::size), 0);
      }
    });
  } catch (const btrt::RunError& e) {
    error = e.number();
  }
  EXPECT_EQ(error, btrt::err::device_io_error);
  EXPECT_LT(last_seen, 20'000);  // ended with the first window
}

TEST_F(LargePassTest, AReadFaultStillFailsThePass) {
  btrt::set_fault_hook(
      [](btrt::FileOp op, const std::string&) { return op == btrt::FileOp::read ? EIO : 0; });
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  int error = 0;
  try {
    period_pass(read_only, PassScope{Period::year(), 7}, [](std::int64_t, const P&) {});
  } catch (const btrt::RunError& e) {
    error = e.number();
  }
  btrt::set_fault_hook(nullptr);
  EXPECT_EQ(error, btrt::error_number_for_errno(EIO));
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// The same pass cut into runs side by side: each run's records put one
// after another are the one pass's, whatever the number of runs.
TEST_F(LargePassTest, RunsSideBySideHandOverWhatOnePassDoes) {
  const PassScope scope{Period::quarter_of_year(3), 7};
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  const auto one = seen_by([&](auto&& v) { return period_pass(read_only, scope, v); });
  for (std::size_t parts : {1u, 2u, 3u, 4u}) {
    std::vector<std::vector<double>> runs(parts);
    ASSERT_TRUE(period_pass_in_parts(read_only, scope, parts,
                                     [&](std::size_t k, std::int64_t n, const P& r) {
                                       runs[k].push_back(static_cast<double>(n));
                                       runs[k].push_back(r.get(P::employee_record_number));
                                       runs[k].push_back(r.get(P::gross_pay));
                                     }));
    std::vector<double> joined;
    for (const auto& run : runs) {
      EXPECT_FALSE(run.empty()) << parts;
      joined.insert(joined.end(), run.begin(), run.end());
    }
    EXPECT_EQ(joined, one) << parts;
  }
}

// A visitor ending its run ends them all; a stop is asked on this thread
// alone; a read failing in a run fails the pass, as a file cut short does.
TEST_F(LargePassTest, RunsSideBySideEndAndFailAsOnePass) {
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  std::atomic<std::int64_t> seen{0};
  EXPECT_FALSE(period_pass_in_parts(read_only, PassScope{Period::year(), 7}, 3,
                                    [&](std::size_t k, std::int64_t, const P&) {
                                      ++seen;
                                      return k != 1;
                                    }));
  EXPECT_LT(seen.load(), records);

  PassScope asked{Period::year(), 7};
  std::vector<std::thread::id> askers;
  asked.stop = [&] {
    askers.push_back(std::this_thread::get_id());
    return false;
  };
  EXPECT_TRUE(
      period_pass_in_parts(read_only, asked, 3, [](std::size_t, std::int64_t, const P&) {}));
  ASSERT_FALSE(askers.empty());
  for (auto id : askers) EXPECT_EQ(id, std::this_thread::get_id());

  btrt::set_fault_hook(
      [](btrt::FileOp op, const std::string&) { return op == btrt::FileOp::read ? EIO : 0; });
  int error = 0;
  try {
    period_pass_in_parts(read_only, PassScope{Period::year(), 7}, 3,
                         [](std::size_t, std::int64_t, const P&) {});
  } catch (const btrt::RunError& e) {
    error = e.number();
  }
  btrt::set_fault_hook(nullptr);
  EXPECT_EQ(error, btrt::error_number_for_errno(EIO));

  // Another program cuts the file to its first 100 paychecks once every
  // run has looked at its first: what the runs read after is missing.
  error = 0;
  std::atomic<bool> cut{false};
  try {
    period_pass_in_parts(read_only, PassScope{Period::year(), 7}, 3,
                         [&](std::size_t k, std::int64_t, const P&) {
                           if (k == 0 && !cut) {
                             EXPECT_EQ(::truncate(path.c_str(), 100 * P::size), 0);
                             cut = true;
                           }
                           while (!cut) std::this_thread::yield();
                         });
  } catch (const btrt::RunError& e) {
    error = e.number();
  }
  EXPECT_EQ(error, btrt::err::device_io_error);
}

// The pass with each paycheck prepared ahead on helpers: the paychecks,
// their rows and their order are the one pass's, for every kind of scope.
TEST_F(LargePassTest, PreparedAheadHandsOverWhatOnePassDoes) {
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  PassScope through{Period::up_to("01-04-1991"), 7};
  through.left_out = 30'001;
  PassScope range{Period::year(), 7};
  range.first_record = 1'000;
  range.last_record = 40'000;
  for (const PassScope& scope :
       {PassScope{Period::quarter_of_year(3), 7}, PassScope{Period::year(), 7}, through, range}) {
    const auto one = seen_by([&](auto&& v) { return period_pass(read_only, scope, v); });
    const auto ahead = [&] {
      std::vector<double> seen;
      EXPECT_TRUE(period_pass_prepared<double>(
          read_only, scope, [](const P& r, double& row) { row = 2 * r.get(P::gross_pay); },
          [&](std::int64_t n, const P& r, const double& row) {
            EXPECT_EQ(row, 2 * r.get(P::gross_pay));
            seen.push_back(static_cast<double>(n));
            seen.push_back(r.get(P::employee_record_number));
            seen.push_back(r.get(P::gross_pay));
          }));
      return seen;
    };
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(ahead(), one);
    EXPECT_EQ(test::on_one_processor(ahead), one);
  }
}

// Ending it: the visitor's answer, a stop (asked on this thread alone), a
// read that fails and a file cut short while it is read.
TEST_F(LargePassTest, PreparedAheadEndsAndFailsAsOnePass) {
  btrt::File read_only = btrt::File::open(path, btrt::File::Mode::read_only);
  const auto prepare = [](const P&, int& row) { row = 1; };
  std::int64_t seen = 0;
  EXPECT_FALSE(period_pass_prepared<int>(read_only, PassScope{Period::year(), 7}, prepare,
                                         [&](std::int64_t n, const P&, const int&) {
                                           ++seen;
                                           return n < 20'000;
                                         }));
  EXPECT_EQ(seen, 20'000);

  PassScope asked{Period::year(), 7};
  int asks = 0;
  std::vector<std::thread::id> askers;
  asked.stop = [&] {
    askers.push_back(std::this_thread::get_id());
    return ++asks == 3;
  };
  seen = 0;
  EXPECT_FALSE(period_pass_prepared<int>(read_only, asked, prepare,
                                         [&](std::int64_t, const P&, const int&) { ++seen; }));
  EXPECT_GT(seen, 0);
  EXPECT_LT(seen, records);
  for (auto id : askers) EXPECT_EQ(id, std::this_thread::get_id());

  const auto error_of = [&](auto&& visit) {
    try {
      period_pass_prepared<int>(read_only, PassScope{Period::year(), 7}, prepare, visit);
    } catch (const btrt::RunError& e) {
      return e.number();
    }
    return 0;
  };
  btrt::set_fault_hook(
      [](btrt::FileOp op, const std::string&) { return op == btrt::FileOp::read ? EIO : 0; });
  const int failed = error_of([](std::int64_t, const P&, const int&) {});
  btrt::set_fault_hook(nullptr);
  EXPECT_EQ(failed, btrt::error_number_for_errno(EIO));

  // Another program cuts the file to its first 100 paychecks while the
  // first piece is looked at: the pieces read after it are missing.
  std::int64_t last_seen = 0;
  EXPECT_EQ(error_of([&](std::int64_t n, const P&, const int&) {
              if (n == 1) {
                EXPECT_EQ(::truncate(path.c_str(), 100 * P::size), 0);
              }
              last_seen = n;
            }),
            btrt::err::device_io_error);
  EXPECT_LT(last_seen, 20'000);
}

}  // namespace
}  // namespace bt
