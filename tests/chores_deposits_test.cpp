// Deposit import and export: the free bytes as a text that loses nothing,
// the round trip to the identical file, and bad rows refused whole.
#include <gtest/gtest.h>

#include "chores_test_util.h"
#include "pay/chores/deposits.h"
#include "shared/deposit_record.h"

namespace bt::pay::test {
namespace {

using D = DepositRecord;

// Checks deposit import and export by comparing the CSV text and the raw bytes of the deposit
// file. Each test builds the demo company first, then changes the file by an import or by writing
// bytes directly, and reads it back. Export writes the free bytes as a text cell and import turns
// that cell back into bytes, so the two together must reproduce the file.
class DepositsTest : public ChoresTest {
 protected:
  ImportSummary import(const std::string& csv, ImportMode mode = ImportMode::update) {
    return import_deposits(files, csv, "deposits.csv", mode);
  }
  // Opens the file anew on each call, so it sees what the last import wrote. Numbers start at 1:
  // record 2 begins at byte 32.
  D record(std::int64_t n) {
    return DepositFile::open(files.deposit, btrt::File::Mode::read_only).read(n);
  }
};

TEST_F(DepositsTest, TheDemoDepositsExportWithEmptyFreeTexts) {
  make_demo();
  EXPECT_EQ(exported(export_deposits),
            "record_number,amount,kind,quarter,free\n"
            "1,1250,1,1,\n"
            "2,56,2,1,\n"
            "3,310,3,1,\n"
            "4,189,8,1,\n");
}

TEST_F(DepositsTest, FreeBytesTravelAsTextAndComeBackByteForByte) {
  make_demo();
  // A deposit-entry program's date and reference, blanks and a zero inside.
  auto bytes = bt::test::bytes_of(files.deposit);
  const std::string date = "01-15-1991 #42 ";
  std::copy(date.begin(), date.end(), bytes.begin());
  bytes[20] = 0xC4;  // a box-drawing line
  bytes[21] = 0;
  bytes[23] = 'R';
  bytes[24] = ' ';
  bt::test::write_bytes(files.deposit, bytes);

  const std::string csv = exported(export_deposits);
  EXPECT_NE(csv.find("1,1250,1,1,\"01-15-1991 #42 \xE2\x94\x80\xE2\x90\x80R \"\n"),
            std::string::npos)
      << csv;
  // The second pass imports over the result of the first; no reset is needed because that result
  // must already equal the starting bytes.
  for (ImportMode mode : {ImportMode::update, ImportMode::replace}) {
    ImportSummary s = import(csv, mode);
    EXPECT_EQ(s.updated, 4);
    EXPECT_EQ(bt::test::bytes_of(files.deposit), bytes);
  }
}

TEST_F(DepositsTest, AFreeTextASpreadsheetWouldRunIsGuarded) {
  make_demo();
  import("record_number,amount,kind,quarter,free\n1,-12.5,1,1,'=1+1\n2,5,1,1,'@ref\n",
         ImportMode::replace);
  // The leading apostrophe is only the guard: import drops it, so the first stored byte is the
  // sign itself, and export puts it back. The amount -12.5 is a number and goes out without one.
  EXPECT_EQ(record(1).bytes[0], '=');
  EXPECT_EQ(record(2).bytes[0], '@');
  EXPECT_EQ(exported(export_deposits),
            "record_number,amount,kind,quarter,free\n1,-12.5,1,1,'=1+1\n2,5,1,1,'@ref\n");
}

TEST_F(DepositsTest, RowsAreAddedOrReplacedAndFreeBytesKeptWithoutTheColumn) {
  make_demo();
  auto bytes = bt::test::bytes_of(files.deposit);
  bytes[32 + 3] = 'X';  // record 2 has free bytes of its own
  bt::test::write_bytes(files.deposit, bytes);

  // The second row leaves its number blank, so it goes after the four demo records and becomes
  // record 5.
  ImportSummary s = import("record_number,amount,kind,quarter\n2,60.25,2,1\n,-15.5,7,2\n");
  EXPECT_EQ(s.updated, 1);
  EXPECT_EQ(s.added, 1);
  EXPECT_EQ(s.records, 5);
  EXPECT_FLOAT_EQ(record(2).get(D::amount), 60.25f);
  EXPECT_EQ(record(2).bytes[3], 'X');
  EXPECT_EQ(record(5).kind(), 7);
  EXPECT_EQ(record(5).quarter(), 2);
  EXPECT_FLOAT_EQ(record(5).get(D::amount), -15.5f);
  EXPECT_EQ(record(5).bytes[0], 0);

  // With no record_number column, a replace numbers the rows from 1.
  s = import("amount,kind,quarter,free\n100,1,3,ref 12\n", ImportMode::replace);
  EXPECT_EQ(s.records, 1);
  EXPECT_EQ(record(1).quarter(), 3);
  const D one = record(1);
  EXPECT_EQ(std::string(one.bytes.begin(), one.bytes.begin() + 6), "ref 12");
  // A text shorter than the free bytes is filled up with zeros, not blanks.
  EXPECT_EQ(one.bytes[6], 0);
}

TEST_F(DepositsTest, ABadRowLeavesTheFileAsItWas) {
  make_demo();
  const auto before = bt::test::bytes_of(files.deposit);
  try {
    import(
        "amount,kind,quarter,free\n100,1,1,\nabc,1,1,\n5,X,5,\n7,1,1,"
        "\"123456789012345678901234567\"\n");
    FAIL() << "not refused";
  } catch (const ChoreRefused& e) {
    const std::string msg = e.what();
    EXPECT_NE(
        msg.find(
            "deposits.csv line 3, column amount: expected a number such as 12.50, not \"abc\""),
        std::string::npos)
        << msg;
    EXPECT_NE(msg.find("line 4, column kind:"), std::string::npos) << msg;
    EXPECT_NE(
        msg.find("line 4, column quarter: expected one of \"1\", \"2\", \"3\", \"4\" or blank"),
        std::string::npos)
        << msg;
    EXPECT_NE(
        msg.find("line 5, column free: \"123456789012345678901234567\" is 27 characters long; "
                 "free holds 26"),
        std::string::npos)
        << msg;
  }
  EXPECT_EQ(bt::test::bytes_of(files.deposit), before);
}

}  // namespace
}  // namespace bt::pay::test
