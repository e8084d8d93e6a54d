// The four record files against small fixture files: field decoding, counts
// of files whose length is not a whole number of records, byte-exact
// rewrites, deleted payroll records, company record 4 and the deposit tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "test_util.h"

namespace bt {
namespace {

using test::bytes_of;
using test::copy_fixture;
using test::TempDir;

// Checks that fixed-length record files are counted, decoded and rewritten byte for byte, and that
// the employee list built from them comes out in the right order. A file test works in a temporary
// directory on a copied fixture or a new file, goes through read, set, write or append with record
// numbers from 1, and compares decoded fields or the raw bytes. The offsets in the byte
// comparisons restate the record layouts, so a layout change has to be made here too. The list
// tests compare record numbers, which tell entries apart even where names tie.
TEST(RecordCount, RoundsToTheNearestWholeRecord) {
  struct Case {
    std::uint64_t length;
    std::size_t record;
    std::int64_t count;
  };
  // A leftover of at least half a record counts as one. For 312 bytes the half is 156, so 155
  // extra bytes give 3 and 156 give 4; for 213 bytes it is 106.5, so 106 falls short and 107 goes
  // over.
  for (auto c : std::vector<Case>{{0, 312, 0},
                                  {3 * 312 + 100, 312, 3},
                                  {3 * 312 + 155, 312, 3},
                                  {3 * 312 + 156, 312, 4},
                                  {3 * 312 + 311, 312, 4},
                                  {2 * 213 + 106, 213, 2},
                                  {2 * 213 + 107, 213, 3},
                                  {31, 32, 1},
                                  {15, 32, 0}})
    EXPECT_EQ(record_count(c.length, c.record), c.count) << c.length << "/" << c.record;
}

TEST(EmployeeFile, DecodesFieldsByOffset) {
  TempDir dir;
  auto f = EmployeeFile::open(copy_fixture(dir, "employees.dat"));
  ASSERT_EQ(f.count(), 3);  // 3 x 312 + 100 bytes
  auto e = f.read(1);
  EXPECT_EQ(e.get(EmployeeRecord::employee_number), 1);
  // Text comes back at the full width of its field: 6 letters and 19 blanks make 25. Whoever
  // compares it has to trim it or take a prefix, as for the city.
  EXPECT_EQ(e.get(EmployeeRecord::last_name), "Abbott" + std::string(19, ' '));
  EXPECT_EQ(e.get(EmployeeRecord::city).substr(0, 8), "Brooklyn");
  EXPECT_FLOAT_EQ(e.get(EmployeeRecord::regular_rate), 9.5f);
  EXPECT_FLOAT_EQ(e.get(EmployeeRecord::piece_rate), 0.25f);
  EXPECT_FLOAT_EQ(e.get(EmployeeRecord::k401_plan), 3.0f);
  EXPECT_EQ(e.get(EmployeeRecord::pay_frequency), 52);
  EXPECT_EQ(e.get(EmployeeRecord::status), "1");
  EXPECT_EQ(e.get(EmployeeRecord::federal_marital_status), "M");
  EXPECT_EQ(e.get(EmployeeRecord::birth_date), "610214");
  EXPECT_EQ(e.display_name(), "Ann B. Abbott");
  EXPECT_FALSE(e.is_deleted());
  EXPECT_FALSE(e.is_former());
  EXPECT_TRUE(f.read(2).is_deleted());
  auto z = f.read(3);
  EXPECT_TRUE(z.is_former());
  EXPECT_EQ(z.get(EmployeeRecord::pay_frequency), 360);
  EXPECT_EQ(z.display_name(), "Carl Zimmer");
}

TEST(EmployeeFile, PartialAndMissingRecordsReadAsBlanksAndZeros) {
  TempDir dir;
  auto f = EmployeeFile::open(copy_fixture(dir, "employees.dat"));
  auto partial = f.read(4);  // only its first 100 bytes are in the file
  EXPECT_EQ(partial.get(EmployeeRecord::last_name).substr(0, 6), "Abbott");
  EXPECT_EQ(partial.get(EmployeeRecord::zip_code), std::string(10, ' '));
  // The rate starts at offset 120, past the 100 bytes held, so it reads as zero, as text out there
  // reads as blanks.
  EXPECT_EQ(partial.get(EmployeeRecord::regular_rate), 0.0f);
  // A record wholly past the end reads as a blank one and not as an error, so the end of the file
  // has to be found with count(). Record 0 throws, because numbering starts at 1.
  EXPECT_EQ(f.read(9), EmployeeRecord::blank());
  EXPECT_TRUE(EmployeeRecord::blank().is_empty());
  EXPECT_THROW(f.read(0), btrt::RunError);
}

TEST(RecordFiles, RewritingEveryRecordKeepsEveryByte) {
  TempDir dir;
  for (std::string name : {"employees.dat", "payroll_deleted.dat", "deposits.dat"}) {
    auto path = copy_fixture(dir, name);
    auto before = bytes_of(path);
    auto rewrite = [&](auto file) {
      // The division drops a partial last record: 1036 / 312 gives 3 for the employees. Writing
      // record 4 back as a whole record would lengthen the file.
      for (std::int64_t n = 1; n <= static_cast<std::int64_t>(before.size() / file.read(1).size); ++n)
        file.write(n, file.read(n));
    };
    if (name == "employees.dat") rewrite(EmployeeFile::open(path));
    if (name == "payroll_deleted.dat") rewrite(PayrollFile::open(path));
    if (name == "deposits.dat") rewrite(DepositFile::open(path));
    EXPECT_EQ(bytes_of(path), before) << name;
  }
}

TEST(RecordFiles, ChangingOneFieldChangesOnlyItsBytes) {
  TempDir dir;
  auto path = copy_fixture(dir, "employees.dat");
  auto before = bytes_of(path);
  auto f = EmployeeFile::open(path);
  auto e = f.read(1);
  e.set(EmployeeRecord::city, "Manhattan Beach and a name too long for the field");
  e.set(EmployeeRecord::regular_rate, 10.75f);
  f.write(1, e);
  auto after = bytes_of(path);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Record 1 starts at byte 0, so field offsets are file offsets here: 25 bytes of city from 79
    // and a 4-byte single from 120.
    bool in_city = i >= 79 && i < 104;
    bool in_rate = i >= 120 && i < 124;
    if (!in_city && !in_rate) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(f.read(1).get(EmployeeRecord::city), "Manhattan Beach and a nam");
  EXPECT_FLOAT_EQ(f.read(1).get(EmployeeRecord::regular_rate), 10.75f);
}

TEST(PayrollFile, NonFiniteSinglesCountAsZeroButStayStored) {
  TempDir dir;
  auto path = copy_fixture(dir, "payroll.dat");
  auto f = PayrollFile::open(path);
  ASSERT_EQ(f.count(), 3);
  auto r = f.read(2);
  EXPECT_EQ(r.get(PayrollRecord::gross_pay), 0.0f);
  EXPECT_EQ(r.get(PayrollRecord::net_pay), 0.0f);
  // get turns a value that is not finite into 0, while raw shows that the NaN is still stored. A
  // copy made field by field through get would lose it.
  EXPECT_TRUE(std::isnan(r.raw(PayrollRecord::gross_pay)));
  EXPECT_FLOAT_EQ(r.get(PayrollRecord::federal_tax), 12.5f);
  EXPECT_FLOAT_EQ(f.read(1).get(PayrollRecord::gross_pay), 415.63f);
  EXPECT_EQ(f.read(1).get(PayrollRecord::pay_periods), 52);
}

TEST(PayrollFile, DeletedRecordsAreKnownByMonth13) {
  struct Case {
    const char* date;
    bool deleted;
  };
  // The month alone decides, so day 13 in 12-13-1991 does not count. A leading blank does not hide
  // month 13, and text without a number gives month 0.
  for (auto c : std::vector<Case>{{"13-13-91", true},
                                  {"13-13-1991", true},
                                  {" 13-01-1991", true},
                                  {"12-13-1991", false},
                                  {"01-15-1991", false},
                                  {"", false},
                                  {"ab-cd-efgh", false}}) {
    auto r = PayrollRecord::blank();
    r.set(PayrollRecord::check_date, c.date);
    EXPECT_EQ(r.is_deleted(), c.deleted) << c.date;
  }
}

// The stored "MM-" form is read in place; every other text goes by its
// numeric value up to the first "-", and both must agree where they meet.
TEST(PayrollFile, MonthOfEveryFormOfCheckDate) {
  struct Case {
    const char* date;
    int month;
  };
  // The number ends at the first character that cannot belong to it: the slash in 07/04/1991
  // leaves 7. In -1-04-1991 nothing stands before the first dash, so the month is 0. Values
  // outside 1 to 12, such as 0, 99 and 123, come back as they are, so a caller has to check the
  // range before using one as an index.
  for (auto c : std::vector<Case>{{"01-04-1991", 1},
                                  {"12-27-1991", 12},
                                  {"00-01-1991", 0},
                                  {"99-01-1991", 99},
                                  {"13-13-91", 13},
                                  {"7-04-1991", 7},
                                  {" 7-04-1991", 7},
                                  {"07/04/1991", 7},
                                  {"1a-04-1991", 1},
                                  {"-1-04-1991", 0},
                                  {"12", 12},
                                  {"123-4-1991", 123},
                                  {"", 0},
                                  {"ab-cd-efgh", 0}}) {
    auto r = PayrollRecord::blank();
    r.set(PayrollRecord::check_date, c.date);
    EXPECT_EQ(r.month(), c.month) << c.date;
  }
}

TEST(PayrollFile, DeletingWritesThePatternAndAgainTheSame) {
  TempDir dir;
  auto path = copy_fixture(dir, "payroll.dat");
  auto f = PayrollFile::open(path);
  auto r = f.read(1);
  r.mark_deleted(PayrollRecord::deleted_from_menu);
  f.write(1, r);
  auto once = bytes_of(path);
  auto again = f.read(1);
  again.mark_deleted(PayrollRecord::deleted_from_menu);
  f.write(1, again);
  EXPECT_EQ(bytes_of(path), once);
  auto d = f.read(1);
  EXPECT_TRUE(d.is_deleted());
  EXPECT_EQ(d.get(PayrollRecord::employee_record_number), 1);
  EXPECT_EQ(d.get(PayrollRecord::check_date), "13-13-91  ");
  // The record number and the 10 characters of the date fill the first 12 of 213 bytes. The
  // amounts after them become spaces and not zero bytes, so is_deleted has to be asked before they
  // are used.
  for (std::size_t i = 12; i <= 212; ++i) EXPECT_EQ(d.bytes[i], ' ') << i;
}

TEST(PayrollFile, AppendGoesAfterTheLastRecordAndCreatesOwnerOnlyFiles) {
  TempDir dir;
  auto f = PayrollFile::open(dir.file("new.dat"));
  EXPECT_EQ(f.count(), 0);
  auto r = PayrollRecord::blank();
  r.set(PayrollRecord::check_date, "01-15-1991");
  EXPECT_EQ(f.append(r), 1);
  EXPECT_EQ(f.append(r), 2);
  EXPECT_EQ(f.count(), 2);
  // The word struct is needed because stat names both a type and a function. The mask 0777 below
  // keeps the permission bits and drops the file type.
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CompanyHead, UpdatesTouchOnlyTheirField) {
  TempDir dir;
  auto path = copy_fixture(dir, "company.dat");
  auto before = bytes_of(path);
  EXPECT_FLOAT_EQ(read_company_head(path).get(CompanyHead::last_check_number), 1000.0f);
  update_company_head(path, [](CompanyHead& h) { h.set(CompanyHead::last_check_number, 1003.0f); });
  update_company_head(path, [](CompanyHead& h) { h.set(CompanyHead::last_check_date, "01/15/1991"); });
  auto after = bytes_of(path);
  ASSERT_EQ(after.size(), before.size());
  // The head is in the fourth record of 165 bytes and so starts at byte 495. The updates own bytes
  // 500 to 503 for the number and 506 to 515 for the date, and the second must keep what the first
  // wrote.
  const std::size_t base = 3 * 165;
  for (std::size_t i = 0; i < after.size(); ++i) {
    bool owned = (i >= base + 5 && i < base + 9) || (i >= base + 11 && i < base + 21);
    if (!owned) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  auto head = read_company_head(path);
  EXPECT_FLOAT_EQ(head.get(CompanyHead::last_check_number), 1003.0f);
  EXPECT_EQ(head.get(CompanyHead::last_check_date), "01/15/1991");
}

TEST(CompanyHead, AShortFileGetsItsMissingRecordsBlank) {
  // Missing, empty, inside record 1, and ending inside record 4's head.
  const struct {
    bool exists;
    std::size_t length;
  } cases[] = {{false, 0}, {true, 0}, {true, 100}, {true, 500}};
  for (const auto& [exists, length] : cases) {
    TempDir dir;
    auto path = dir.file("setup.dat");
    std::vector<std::uint8_t> held(length, 'k');
    if (exists) test::write_bytes(path, held);
    EXPECT_EQ(read_company_head(path).get(CompanyHead::last_check_number), 0.0f);
    update_company_head(path, [](CompanyHead& h) { h.set(CompanyHead::last_check_date, "1-15-91"); });
    const auto bytes = bytes_of(path);
    ASSERT_EQ(bytes.size(), 4 * 165u) << length;
    // Four blank records, the held bytes laid over their start, then the two fields. With 500
    // bytes held the file ends 5 bytes into record 4, just where the check number begins, so held
    // bytes and fields do not overlap.
    std::vector<std::uint8_t> expected(4 * 165, ' ');
    std::copy(held.begin(), held.end(), expected.begin());
    // The last check number a short file did not hold starts at 0.
    const float zero = 0;
    std::memcpy(expected.data() + 3 * 165 + 5, &zero, 4);
    std::memcpy(expected.data() + 3 * 165 + 11, "1-15-91   ", 10);
    EXPECT_EQ(bytes, expected) << length;
  }
}

TEST(Deposits, TablesByKindAndQuarter) {
  TempDir dir;
  auto t = read_deposit_tables(copy_fixture(dir, "deposits.dat"));
  EXPECT_DOUBLE_EQ(t.kind_totals[1], 1000.0);
  // The first index is the kind, the second the quarter. There is a slot 0 for the quarter, but a
  // deposit with a blank quarter is not put there, as kind 8 shows below.
  EXPECT_DOUBLE_EQ(t.by_quarter[1][1], 1000.0);
  // Kinds 3 and 4 stay apart in the tables; the reports add them.
  EXPECT_DOUBLE_EQ(t.by_quarter[3][2] + t.by_quarter[4][2], 250.0);
  // A blank quarter digit counts in the kind total only.
  EXPECT_DOUBLE_EQ(t.kind_totals[8], 30.0);
  for (int q = 0; q <= 4; ++q) EXPECT_DOUBLE_EQ(t.by_quarter[8][q], 0.0);
  // A non-digit kind reads as kind 0, like a kind "0" deposit.
  EXPECT_DOUBLE_EQ(t.kind_totals[0], 87.0);
  EXPECT_DOUBLE_EQ(t.kind_totals[9], 9.0);

  auto futa = read_futa_deposits(copy_fixture(dir, "deposits.dat"));
  EXPECT_DOUBLE_EQ(futa.futa, 0.0);
  EXPECT_DOUBLE_EQ(futa.state_contributions, 30.0);

  // One quarter, indexed by kind: the 200 and 50 here make up the 250 above, and kind 1 is 0
  // because its whole 1000 lies in quarter 1.
  auto q2 = read_quarter_deposits(copy_fixture(dir, "deposits.dat"), 2);
  EXPECT_DOUBLE_EQ(q2[3], 200.0);
  EXPECT_DOUBLE_EQ(q2[4], 50.0);
  EXPECT_DOUBLE_EQ(q2[1], 0.0);
}

TEST(Deposits, MissingFileIsCreatedEmpty) {
  TempDir dir;
  // Reading has a side effect: the missing file is created, and the totals are 0 instead of an
  // error.
  auto t = read_deposit_tables(dir.file("deposits.dat"));
  for (double v : t.kind_totals) EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(btrt::file_exists(dir.file("deposits.dat")));
}

}  // namespace
}  // namespace bt

#include <random>

#include "btrt/util.h"
#include "shared/employee_list.h"

namespace bt {
namespace {

TEST(EmployeeList, LiveEmployeesInNameOrderWithTheirNumbers) {
  test::TempDir dir;
  auto f = EmployeeFile::open(dir.file("emp.dat"));
  struct Person {
    const char* last;
    const char* first;
  };
  // DELETED and the empty last name are left out, whatever the first name holds. The others keep
  // their file positions as numbers: Ann is 5, Zoe 4 and Carl 1.
  for (auto p : std::vector<Person>{{"zimmer", "Carl"}, {"DELETED", "x"}, {"", "Nobody"},
                                    {"Abbott", "Zoe"}, {"Abbott", "Ann"}}) {
    auto e = EmployeeRecord::blank();
    e.set(EmployeeRecord::last_name, p.last);
    e.set(EmployeeRecord::first_name, p.first);
    f.append(e);
  }
  auto list = build_employee_list(f);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name(), "Abbott, Ann");
  EXPECT_EQ(list[0].record(), 5);
  // 35 columns of name and 4 of right-aligned record number. The five digits of 32767 below must
  // still come back whole.
  EXPECT_EQ(list[0].text.size(), 39u);
  EXPECT_EQ(list[0].text.substr(35), "   5");
  EXPECT_EQ(list[1].record(), 4);
  EXPECT_EQ(list[2].name(), "zimmer, Carl");
  EXPECT_EQ(btrt::make_pick_entry("Far, Away", 32767).record(), 32767);
}

TEST(EmployeeList, OrderedByTheWholeUpperCasedNameTiesInFileOrder) {
  test::TempDir dir;
  auto f = EmployeeFile::open(dir.file("emp.dat"));
  struct Person {
    const char* last;
    const char* first;
  };
  // Alike in their first eight characters, differing only by case, a name
  // that is the start of another, and one beyond the entry's 35 characters.
  const std::vector<Person> people{{"Abbottson", "Zed"},  {"ABBOTTSON", "Ann"}, {"abbottson", "ann"},
                                   {"Ab", ""},            {"Abbottsonn", "B"},  {"Abbottso", ""},
                                   {"Mac", "Zoe"},        {"mac", "Al"},        {"Ab", "c"},
                                   {"Longname-Longname-Long", "Averylongfirstname"}};
  for (auto p : people) {
    auto e = EmployeeRecord::blank();
    e.set(EmployeeRecord::last_name, p.last);
    e.set(EmployeeRecord::first_name, p.first);
    f.append(e);
  }
  std::vector<int> records;
  for (const auto& entry : build_employee_list(f)) records.push_back(entry.record());
  // Records 4 and 9 lead because AB is the start of "AB, C". Records 2 and 3 are equal in upper
  // case and keep their file order, ahead of Zed in record 1. The comma sorts before letters, so
  // "ABBOTTSON, ZED" comes before "ABBOTTSONN, B" in record 5.
  EXPECT_EQ(records, (std::vector<int>{4, 9, 6, 2, 3, 1, 5, 10, 8, 7}));

  EmployeeListBuilder list(people.size());
  f.scan(1, f.count(), [&](std::int64_t i, const EmployeeRecord& e) {
    list.add(i, e);
    return true;
  });
  const auto entries = list.entries();
  ASSERT_EQ(entries.size(), people.size());
  EXPECT_EQ(entries[0].name, "Ab");
  // The builder's name is not cut at 35 characters: 22 of last name, a comma and a blank, and 15
  // of first name make 39.
  EXPECT_EQ(entries[7].name, "Longname-Longname-Long, Averylongfirstn");
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].record, records[i]);
}

// Names alike far into them, of every length about the sixteen bytes the
// sort looks at first, in a file out of order, in order, or in order but
// for its last: always the order of a stable sort of the upper-cased names.
TEST(EmployeeList, OrderIsAStableSortOfTheUpperCasedNames) {
  std::mt19937 rng(7);
  const std::string letters = "aAbB,-";
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    // 8 to 17 characters of a common start and up to 9 drawn letters put the differences on both
    // sides of byte sixteen. The fixed seed gives the same names in each run.
    std::string last = std::string("SMITHSON-JONES-XY").substr(0, 8 + rng() % 10);
    for (std::size_t k = rng() % 10; k > 0; --k) last += letters[rng() % letters.size()];
    names.push_back(last);
  }
  std::vector<std::string> in_order = names;
  std::sort(in_order.begin(), in_order.end(), [](const std::string& a, const std::string& b) {
    return btrt::upper_case(a) < btrt::upper_case(b);
  });
  std::vector<std::string> but_last = in_order;
  std::swap(but_last.front(), but_last.back());
  for (const auto* file : {&names, &in_order, &but_last}) {
    EmployeeListBuilder list(file->size()), kept(file->size());
    for (std::size_t i = 0; i < file->size(); ++i) {
      auto e = EmployeeRecord::blank();
      e.set(EmployeeRecord::last_name, (*file)[i]);
      // A first name would add to the sorted text and could undo the prepared order, so only the
      // shuffled file gets one, on the records whose index is not a multiple of 3.
      e.set(EmployeeRecord::first_name, file == &names && i % 3 ? "Al" : "");
      list.add(static_cast<std::int64_t>(i + 1), e);
      kept.add(static_cast<std::int64_t>(i + 1), e);
    }
    const auto entries = list.entries();
    std::vector<std::pair<std::string, int>> got;
    for (const auto& entry : entries) got.emplace_back(btrt::upper_case(entry.name), entry.record);
    ASSERT_EQ(got.size(), file->size());
    auto want = got;
    // Record numbers rise in file order, so sorting the pairs puts equal names in the order a
    // stable sort would keep.
    std::sort(want.begin(), want.end());  // by the name, then the record: file order
    EXPECT_EQ(got, want);
    // The same list with its names kept in one text.
    const ListedEmployees listed = kept.listed();
    ASSERT_EQ(listed.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(listed.record(i), entries[i].record);
      EXPECT_EQ(listed.name(i), entries[i].name);
    }
  }
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

TEST(RecordFiles, ScanReadsInPiecesLikeRecordByRecord) {
  test::TempDir dir;
  auto f = PayrollFile::open(test::copy_fixture(dir, "payroll.dat"));
  const std::int64_t n = f.count();  // the last record is partial
  // The chunks put the piece boundaries after each record, after record 2, and nowhere within the
  // three records. The partial last one must read as read() gives it in all three cases.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
    std::vector<std::int64_t> seen;
    EXPECT_TRUE(f.scan(1, n, [&](std::int64_t i, const PayrollRecord& r) {
      EXPECT_EQ(r, f.read(i)) << "record " << i << ", chunk " << chunk;
      seen.push_back(i);
      return true;
    }, chunk));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  }
  int visits = 0;
  // The callback returns true at the first visit and false at the second, which stops the scan
  // before record 3 and makes scan itself return false.
  EXPECT_FALSE(f.scan(1, n, [&](std::int64_t, const PayrollRecord&) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
}

}  // namespace
}  // namespace bt
