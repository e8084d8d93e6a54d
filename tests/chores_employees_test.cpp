// Employee import and export: quoted values and UTF-8 names, every kind of
// bad value refused with its line and column and nothing written, the round
// trip to the identical file, and --replace against the default update.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "chores_test_util.h"
#include "pay/chores/csv.h"
#include "pay/chores/employees.h"
#include "pay/chores/stored_text.h"
#include "shared/employee_record.h"

namespace bt::pay::test {
namespace {

using E = EmployeeRecord;

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

class EmployeesTest : public ChoresTest {
 protected:
  ImportSummary import(const std::string& csv, ImportMode mode = ImportMode::update) {
    return import_employees(files, csv, "staff.csv", mode);
  }
  // The refusal's message; fails the test when the import went through.
  std::string refusal(const std::string& csv, ImportMode mode = ImportMode::update) {
    try {
      import(csv, mode);
    } catch (const ChoreRefused& e) {
      return e.what();
    }
    ADD_FAILURE() << "import was not refused:\n" << csv;
    return "";
  }
  E record(std::int64_t n) {
    EmployeeFile f = EmployeeFile::open(files.employee, btrt::File::Mode::read_only);
    return f.read(n);
  }
  std::int64_t count() {
    return EmployeeFile::open(files.employee, btrt::File::Mode::read_only).count();
  }
  // Gives every record of the employee file maintenance bytes of its own.
  void mark_maintenance_bytes() {
    auto bytes = bt::test::bytes_of(files.employee);
    for (std::size_t r = 0; r < bytes.size() / E::size; ++r)
      for (std::size_t off : {156u, 159u, 228u, 231u, 246u, 263u, 311u})
        bytes[r * E::size + off] = static_cast<std::uint8_t>(0xA0 + r);
    bt::test::write_bytes(files.employee, bytes);
  }
};

constexpr const char* quoted_and_utf8 =
    "last_name,first_name,street_address,city,state_code,regular_rate,pay_frequency,status\n"
    "\"M\xC3\xBCller, Jr.\",Zo\xC3\xAB,\"12 \"\"Old\"\" Mill Road\",NEW YORK,ny,12.50,52,1\r\n"
    "Smith,John,\"1 Main St,\nApt 2\",BROOKLYN,NY,10,26,1\n";

TEST_F(EmployeesTest, QuotedCommasQuotesAndUtf8NamesAreStoredInThePcCharacterSet) {
  make_company();
  // A line break inside quotes reaches the text check, which refuses it on the row's line.
  std::string msg = refusal(quoted_and_utf8);
  EXPECT_NE(
      msg.find("staff.csv line 3, column street_address: \"1 Main St,\nApt 2\" holds a line break"),
      std::string::npos)
      << msg;

  std::string csv = quoted_and_utf8;
  csv.replace(csv.find(",\nApt 2"), 7, ", Apt 2");
  ImportSummary s = import(csv);
  EXPECT_EQ(s.added, 2);
  EXPECT_EQ(s.records, 2);
  E r = record(1);
  EXPECT_EQ(r.get(E::employee_number), 1);
  EXPECT_EQ(r.get(E::last_name), padded("M\x81ller, Jr.", 25));  // u with diaeresis is byte 0x81
  EXPECT_EQ(r.get(E::first_name), padded("Zo\x89", 15));         // e with diaeresis is 0x89
  EXPECT_EQ(r.get(E::street_address), padded("12 \"Old\" Mill Road", 25));
  EXPECT_EQ(r.get(E::state_code), "NY");
  EXPECT_FLOAT_EQ(r.get(E::regular_rate), 12.5f);
  EXPECT_EQ(r.get(E::pay_frequency), 52);
  // Fields left out are blank or zero, the maintenance bytes zero.
  EXPECT_EQ(r.get(E::hire_date), "      ");
  EXPECT_EQ(r.get(E::federal_allowances), 0);
  EXPECT_EQ(r.bytes[156], 0);
  EXPECT_EQ(r.bytes[263], 0);
  EXPECT_EQ(record(2).get(E::street_address), padded("1 Main St, Apt 2", 25));
  EXPECT_EQ(record(2).get(E::employee_number), 2);

  // Exported, the names come back as UTF-8.
  std::string out = exported(export_employees);
  EXPECT_NE(out.find("\"M\xC3\xBCller, Jr.\",Zo\xC3\xAB,,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"12 \"\"Old\"\" Mill Road\""), std::string::npos) << out;
}

TEST_F(EmployeesTest, ACharacterOutsideThePcCharacterSetRefusesTheRow) {
  make_demo();
  const auto before = bt::test::bytes_of(files.employee);
  std::string msg = refusal(
      "last_name,first_name,pay_frequency,status\n"
      "Nowak,\xC5\x81ukasz,52,1\n"      // L with stroke: not in the set
      "Price,Euro \xE2\x82\xAC,52,1\n"  // the euro sign: neither
      "Bad,\xFF\xFE,52,1\n");           // not UTF-8 at all
  EXPECT_NE(msg.find("staff.csv line 2, column first_name: \"\xC5\x81ukasz\" holds the character "
                     "\xC5\x81 (U+0141), which the data files cannot store"),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("line 3, column first_name"), std::string::npos) << msg;
  EXPECT_NE(msg.find("(U+20AC)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("line 4, column first_name: \"\xFF\xFE\" is not UTF-8 text"),
            std::string::npos)
      << msg;
  EXPECT_EQ(bt::test::bytes_of(files.employee), before);
}

TEST_F(EmployeesTest, ABadRowWritesNothingAndTheMessageNamesLineAndColumn) {
  make_demo();
  const auto before = bt::test::bytes_of(files.employee);
  std::string msg = refusal(
      "employee_number,last_name,hire_date,pay_frequency,status\n"
      "1,Caruso,780612,52,1\n"
      "2,Delgado,13/01/90,52,1\n"
      "\n"
      "3,Kowalski,810302,52,Y\n");
  EXPECT_NE(msg.find("staff.csv line 3, column hire_date: expected a date YYMMDD such as 910115 "
                     "(or blank), not \"13/01/90\""),
            std::string::npos)
      << msg;
  EXPECT_NE(
      msg.find("staff.csv line 5, column status: expected one of \"1\", \"0\" or blank, not \"Y\""),
      std::string::npos)
      << msg;
  EXPECT_NE(msg.find("Nothing was imported: " + files.employee + " is unchanged."),
            std::string::npos);
  EXPECT_EQ(bt::test::bytes_of(files.employee), before);
  EXPECT_FALSE(std::filesystem::exists(files.employee + ".tmp"));
}

TEST_F(EmployeesTest, EveryFieldChecksItsValues) {
  make_company();
  struct Case {
    const char* column;
    const char* value;
    const char* why;  // empty: accepted
  };
  const Case cases[] = {
      {"middle_initial", "JQ", "\"JQ\" is 2 characters long; middle_initial holds 1"},
      {"last_name", "Abcdefghijklmnopqrstuvwxyz", "is 26 characters long; last_name holds 25"},
      {"last_name", "", "a value is required: a record without a last_name counts as unused"},
      {"last_name", "   ", "a value is required"},
      {"last_name", " Smith", "\" Smith\" begins with a blank"},
      {"state_code", "XX", "expected a two-letter state code such as NY (or blank)"},
      {"state_code", "pr", ""},
      {"pay_frequency", "0", "expected one of 52, 26, 24, 12, 4, 2, 1, 365 or 360, not \"0\""},
      {"pay_frequency", "360", ""},
      {"federal_allowances", "100", "expected a whole number from 0 to 99"},
      {"state_allowances", "1.5", "expected a whole number from 0 to 99"},
      {"federal_allowances", "-1", "expected a whole number from 0 to 99"},
      {"regular_rate", "-1", "expected a number that is not negative"},
      {"regular_rate", "12,50", "expected a number such as 12.50"},
      {"regular_rate", "nan", "expected a number such as 12.50"},
      {"annual_salary", "1e12", "expected a number of at most 9999999"},
      {"deduction4", "0.05", ""},
      {"birth_date", "910230", "expected a date YYMMDD"},
      {"birth_date", "9101", "expected a date YYMMDD"},
      {"birth_date", "920229", ""},
      {"termination_date", "000000", ""},
      {"unemployment_code", "4", "expected one of \"0\", \"1\", \"2\", \"3\" or blank"},
      {"fica_exemption", "Y", "expected one of \"0\", \"1\" or blank"},
      {"federal_marital_status", "m", "expected one of \"M\", \"S\" or blank"},
      {"state_filing_status", "ab", "expected one capital letter (or blank)"},
      {"termination_reason", "7",
       "expected one of \"1\", \"2\", \"3\", \"4\", \"5\", \"6\" or blank"},
      {"education_level", "8", "or blank, not \"8\""},
      {"employee_number", "0", "expected a whole number from 1 to 32767 (or blank)"},
      {"employee_number", "40000", "expected a whole number from 1 to 32767 (or blank)"},
  };
  for (const auto& c : cases) {
    const bool last_name = std::string(c.column) == "last_name";
    std::string csv = std::string(last_name ? "" : "last_name,") + c.column +
                      ",pay_frequency,status\n" + (last_name ? "" : "Smith,") + "\"" + c.value +
                      "\"," + (std::string(c.column) == "pay_frequency" ? "" : "52,") + "1\n";
    if (std::string(c.column) == "pay_frequency")
      csv = "last_name,pay_frequency,status\nSmith," + std::string(c.value) + ",1\n";
    if (*c.why == 0) {
      EXPECT_NO_THROW(import(csv, ImportMode::replace)) << c.column << "=" << c.value;
      continue;
    }
    std::string msg = refusal(csv);
    EXPECT_NE(msg.find(std::string("line 2, column ") + c.column + ": "), std::string::npos)
        << c.column << ": " << msg;
    EXPECT_NE(msg.find(c.why), std::string::npos) << c.column << "=" << c.value << ": " << msg;
  }
}

// Amounts read exactly as from_chars reads them, the plain decimals of the
// quick way and the rest alike, bit for bit.
TEST_F(EmployeesTest, AmountsReadAsTheNumberTheyWrite) {
  const Column& rate = *find_column(employee_columns(), "regular_rate");
  for (const char* text : {"0", "12.50", "+5", "0.1", "0.7", "9999999.4", "9999999", "9999998.5",
                           "1234.567", "0.0000001", "00000012.50", "0000000000001", "3.4028235",
                           "1e3", "12.", ".5", "1.00000005", "8388608.5", "  7.25\t"}) {
    Checked c = check_cell(rate, text);
    ASSERT_TRUE(c.ok()) << text << ": " << c.why;
    const std::string_view s =
        std::string_view(text).substr(0, std::string_view(text).find_last_not_of(" \t") + 1);
    const std::string_view t = s.substr(s.find_first_not_of(" \t"));
    const std::string_view digits = t.front() == '+' ? t.substr(1) : t;
    float expected = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(c.value)),
              std::bit_cast<std::uint32_t>(expected))
        << text;
  }
  for (const char* text : {"-1", "1.2.3", "12,5", "+-1", "- 1", "0x10", "1 2"})
    EXPECT_FALSE(check_cell(rate, text).ok()) << text;
}

// The quick way for plain cells stores what the check's value stores, byte
// for byte, in every column; whatever it does not take is left to the check.
TEST_F(EmployeesTest, APlainCellIsStoredAsItsCheckedValue) {
  const std::string cells[] = {
      "",
      " ",
      "Smith",
      " Smith",
      "Smith  ",
      "'=x",
      "''",
      "O'Brien",
      "\t",
      "Zo\xC3\xAB",
      "12.50",
      "-1",
      "+5",
      "1e3",
      "-0",
      "0",
      "52",
      "360",
      "7",
      "M",
      "m",
      "A",
      "ab",
      "910115",
      "910230",
      "000000",
      "1",
      "99",
      "100",
      "+1",
      "NY",
      "ny",
      " DC ",
      "ZZ",
      "'PR",
      "1 \"Main\" St",
      std::string(30, 'x'),
      "9999999",
      "10000000",
      " 3 ",
      "4\t",
      "a,b",
      "'",
  };
  int plain = 0;
  for (const Column& column : employee_columns()) {
    if (std::holds_alternative<std::monostate>(column.field)) continue;
    for (const std::string& cell : cells) {
      E quick = E::blank();
      E checked = E::blank();
      if (!store_plain_cell(column, cell, quick)) {
        EXPECT_EQ(quick.bytes, checked.bytes) << column.name << "=" << cell;
        continue;
      }
      ++plain;
      const Checked c = check_cell(column, cell);
      ASSERT_TRUE(c.ok()) << column.name << "=" << cell << ": " << c.why;
      set_field(checked, column.field, c.value);
      EXPECT_EQ(quick.bytes, checked.bytes) << column.name << "=" << cell;
    }
  }
  EXPECT_GT(plain, 300);
}

// A file read in pieces of a few bytes, rows cut anywhere, imports as the
// whole text does.
TEST_F(EmployeesTest, AnImportReadInSmallPiecesWritesTheSameFile) {
  make_demo();
  mark_maintenance_bytes();
  const auto original = bt::test::bytes_of(files.employee);
  // And a new employee whose address holds a comma, a quote and a line break.
  std::vector<std::string> row(employee_columns().size());
  row[1] = "Newman";
  row[5] = "1 \"Main\" St, Apt 2";
  row[20] = "26";
  row[24] = "1";
  const std::string csv = exported(export_employees) + "\r\n" + csv_line(row);
  import(csv, ImportMode::update);
  const auto whole = bt::test::bytes_of(files.employee);
  for (std::size_t size : {1u, 2u, 7u}) {
    bt::test::write_bytes(files.employee, original);
    std::size_t at = 0;
    import_employees(
        files,
        [&](char* buf, std::size_t room) {
          const std::size_t n = std::min({size, room, csv.size() - at});
          std::copy_n(csv.data() + at, n, buf);
          at += n;
          return n;
        },
        "staff.csv", ImportMode::update);
    EXPECT_EQ(bt::test::bytes_of(files.employee), whole) << size;
  }
}

TEST_F(EmployeesTest, AWrongHeaderOrRowShapeIsRefused) {
  make_company();
  struct Case {
    const char* csv;
    const char* why;
  };
  const Case cases[] = {
      {"", "staff.csv is empty: it needs a header row naming the columns."},
      {"last_name,pay_frequency,status\n", "staff.csv has a header but no rows."},
      {"last_name,salary,pay_frequency,status\nSmith,1,52,1\n",
       "staff.csv line 1: \"salary\" is not a column here (the columns are employee_number, "
       "last_name, first_name,"},
      {"last_name,pay_frequency\nSmith,52\n", "staff.csv line 1: the column status is missing"},
      {"last_name,status,pay_frequency,status\nSmith,1,52,1\n",
       "line 1: the column status is there twice"},
      {"last_name,pay_frequency,status\nSmith,52\n",
       "staff.csv line 2: 2 values, but the header has 3 columns"},
      {"last_name,pay_frequency,status\n\"Smith,52,1\n",
       "staff.csv line 2: a quoted value is not closed"},
      {"last_name,pay_frequency,status\nSm\"ith,52,1\n",
       "staff.csv line 2: a quote inside a value that does not begin with one"},
      {"employee_number,last_name,pay_frequency,status\n4,Smith,52,1\n\n4,Jones,52,1\n",
       "staff.csv line 4, column employee_number: number 4 is on line 2 already"},
  };
  for (const auto& c : cases) {
    std::string msg = refusal(c.csv);
    EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
  }
  EXPECT_EQ(std::filesystem::file_size(files.employee), 0u);
}

// A NUL in the file no longer ends the message before its reason, and an
// escape is not handed to the terminal.
TEST_F(EmployeesTest, AFilesControlBytesAreShownInItsRefusal) {
  make_company();
  using namespace std::string_literals;
  const std::string nul = refusal("last_name,bo\0nus,pay_frequency,status\nSmith,1,52,1\n"s);
  EXPECT_NE(nul.find("staff.csv line 1: \"bo\\x00nus\" is not a column here"), std::string::npos)
      << nul;
  EXPECT_NE(nul.find("Nothing was imported: "), std::string::npos) << nul;
  const std::string esc =
      refusal("employee_number,last_name,hire_date,pay_frequency,status\n1,Caruso,\x1b[2J,52,1\n");
  EXPECT_NE(esc.find("not \"\\x1b[2J\""), std::string::npos) << esc;
  EXPECT_EQ(esc.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(files.employee), 0u);
}

TEST_F(EmployeesTest, ExportThenImportGivesTheIdenticalFile) {
  make_demo();
  mark_maintenance_bytes();
  const auto original = bt::test::bytes_of(files.employee);
  const std::string csv = exported(export_employees);

  for (ImportMode mode : {ImportMode::update, ImportMode::replace}) {
    ImportSummary s = import(csv, mode);
    EXPECT_EQ(s.updated, 12);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(bt::test::bytes_of(files.employee), original);
  }
  // The header is every field once, in record order.
  std::string header;
  for (const auto& c : employee_columns()) header += (header.empty() ? "" : ",") + c.name;
  EXPECT_EQ(csv.substr(0, csv.find('\n')), header);
}

TEST_F(EmployeesTest, TextsThatASpreadsheetWouldRunAreGuardedOnTheWayOutAndBackIn) {
  make_company();
  // The stored text, and the cell the export writes for it.
  struct Case {
    const char* stored;
    const char* cell;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1-2", "'+1-2"},
      {"-Smith", "'-Smith"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"'t Hooft", "''t Hooft"},
      {"''", "'''"},
      {"O'Brien", "O'Brien"},
      {"Smith=", "Smith="},
  };
  std::string csv = "employee_number,last_name,city,regular_rate,pay_frequency,status\n";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    csv += std::to_string(i + 1) + "," + cases[i].cell + "," + cases[i].cell + ",-0,52,1\n";
  import(csv, ImportMode::replace);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(record(static_cast<std::int64_t>(i + 1)).get(E::last_name),
              padded(cases[i].stored, 25));
    EXPECT_EQ(record(static_cast<std::int64_t>(i + 1)).get(E::city), padded(cases[i].stored, 25));
  }
  // Every cell goes out as it came in; the numbers keep their sign unguarded.
  const std::string out = exported(export_employees);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NE(out.find("\n" + std::to_string(i + 1) + "," + cases[i].cell + ",,,,," +
                       cases[i].cell + ",,,0,-0,"),
              std::string::npos)
        << cases[i].cell << "\n"
        << out;
  const auto bytes = bt::test::bytes_of(files.employee);
  import(out, ImportMode::replace);
  EXPECT_EQ(bt::test::bytes_of(files.employee), bytes);
}

TEST_F(EmployeesTest, AnExportLeavesOutNoRecordThatHoldsData) {
  make_demo();
  auto bytes = bt::test::bytes_of(files.employee);
  // Record 3 loses its name but keeps SSN and rates; record 13 is all
  // zeros, record 14 all blanks past its number: unused numbers.
  std::fill_n(bytes.begin() + 2 * E::size + E::last_name.offset, 25, ' ');
  bytes.resize(14 * E::size, 0);
  std::fill(bytes.begin() + 13 * E::size + 2, bytes.end(), ' ');
  bt::test::write_bytes(files.employee, bytes);
  const E three = record(3);
  ASSERT_TRUE(three.is_empty());
  ASSERT_NE(three.get(E::social_security_number), padded("", 11));

  const std::string csv = exported(export_employees);
  std::vector<std::string> numbers;
  for (std::size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1)
    numbers.push_back(csv.substr(at, csv.find(',', at) - at));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                               "11", "12"}));
  EXPECT_NE(csv.find("\n3,,"), std::string::npos);
  EXPECT_NE(csv.find(shown_text(three.get(E::social_security_number))), std::string::npos);

  // Re-importing it stops at that row instead of losing him.
  for (ImportMode mode : {ImportMode::update, ImportMode::replace}) {
    const std::string msg = refusal(csv, mode);
    EXPECT_NE(msg.find("staff.csv line 4, column last_name: a value is required"),
              std::string::npos)
        << msg;
    EXPECT_EQ(bt::test::bytes_of(files.employee), bytes);
  }
}

TEST_F(EmployeesTest, AnImportWritesThroughASymbolicLinkAndKeepsIt) {
  make_demo();
  namespace fs = std::filesystem;
  const std::string elsewhere = tmp.file("elsewhere");
  fs::create_directory(elsewhere);
  fs::rename(files.employee, elsewhere + "/STAFF.DAT");
  // The company's file is a link to a link to the file kept elsewhere.
  fs::create_symlink(elsewhere + "/STAFF.DAT", elsewhere + "/CURRENT.DAT");
  fs::create_symlink("../elsewhere/CURRENT.DAT", files.employee);

  import("employee_number,last_name,pay_frequency,status\n2,Delgado-Ruiz,52,1\n");
  EXPECT_TRUE(fs::is_symlink(files.employee));
  EXPECT_TRUE(fs::is_symlink(elsewhere + "/CURRENT.DAT"));
  EXPECT_EQ(record(2).get(E::last_name), padded("Delgado-Ruiz", 25));
  EXPECT_EQ(fs::file_size(elsewhere + "/STAFF.DAT"), 12 * E::size);
  EXPECT_FALSE(fs::exists(elsewhere + "/STAFF.DAT.tmp"));
  // What an interrupted import left there goes with the next chore.
  write_text(elsewhere + "/STAFF.DAT.tmp", "every SSN");
  EXPECT_EQ(run_pay({"export-employees", dir, tmp.file("x.csv")}).status, exit_ok);
  EXPECT_FALSE(fs::exists(elsewhere + "/STAFF.DAT.tmp"));

  // An export into a link writes the file it leads to.
  fs::create_symlink(elsewhere + "/staff.csv", tmp.file("out.csv"));
  std::ostringstream none;
  OutputFile out(tmp.file("out.csv"), none);
  EXPECT_EQ(export_employees(files, out), 12);
  EXPECT_TRUE(fs::is_symlink(tmp.file("out.csv")));
  EXPECT_TRUE(read_text(elsewhere + "/staff.csv").starts_with("employee_number,"));

  // Links that lead round are refused and nothing is written.
  fs::remove(files.employee);
  fs::create_symlink("EMPLOYEE.DAT", files.employee);
  EXPECT_NE(refusal("last_name,pay_frequency,status\nSmith,52,1\n").find("leads round in a loop"),
            std::string::npos);
}

// A file of thousands of employees is read beside the rows: each row, in
// whatever order it comes, gets its own record and keeps that record's
// bytes of the maintenance program; a fault reading the file is what the
// import tells, before anything the rows say, and nothing is written.
TEST_F(EmployeesTest, ALargeFileIsReadBesideTheRows) {
  make_company();
  constexpr int n = 6000;
  const std::string head = "employee_number,last_name,first_name,pay_frequency,status\n";
  std::string csv = head;
  for (int i = 1; i <= n; ++i) csv += std::to_string(i) + ",Old" + std::to_string(i) + ",,52,1\n";
  import(csv);
  mark_maintenance_bytes();
  const auto original = bt::test::bytes_of(files.employee);

  std::string reversed = head;
  for (int i = n; i >= 1; --i)
    reversed += std::to_string(i) + ",Row" + std::to_string(i) + ",Zed,26,1\n";
  reversed += ",Newman,Nora,26,1\n";
  const ImportSummary s = import(reversed);
  EXPECT_EQ(s.updated, n);
  EXPECT_EQ(s.added, 1);
  const auto now = bt::test::bytes_of(files.employee);
  ASSERT_EQ(now.size(), (n + 1) * E::size);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    E r;
    std::copy_n(now.begin() + static_cast<std::ptrdiff_t>(i * E::size), E::size, r.bytes.begin());
    ASSERT_EQ(r.get(E::last_name), padded("Row" + std::to_string(i + 1), 25)) << i;
    ASSERT_EQ(r.get(E::first_name), padded("Zed", 15)) << i;
    for (std::size_t off : {156u, 228u, 246u, 311u})
      ASSERT_EQ(r.bytes[off], original[i * E::size + off]) << i << " " << off;
  }
  EXPECT_EQ(record(n + 1).get(E::last_name), padded("Newman", 25));

  bt::test::write_bytes(files.employee, original);
  const std::string employee_file = files.employee;
  btrt::set_fault_hook([employee_file](btrt::FileOp op, const std::string& path) {
    return op == btrt::FileOp::read && path == employee_file ? EIO : 0;
  });
  std::string told;
  try {
    // The bad row first: no row then waits for a record.
    import(head + "x,Bad,,52,1\n" + reversed.substr(head.size()));
  } catch (const btrt::RunError& e) {
    told = e.what();
  } catch (const ChoreRefused& e) {
    told = std::string("refused: ") + e.what();
  }
  btrt::set_fault_hook({});
  EXPECT_NE(told.find(employee_file), std::string::npos) << told;
  EXPECT_EQ(told.find("refused"), std::string::npos) << told;
  EXPECT_EQ(bt::test::bytes_of(files.employee), original);
}

// Rows in any order, over several runs of rows checked apart, with numbers
// left out and rows without one, write the file the same rows in the order
// of their numbers write.
TEST_F(EmployeesTest, RowsInAnyOrderWriteTheFileTheRowsInOrderWrite) {
  make_company();
  constexpr int n = 5000;
  std::string head =
      "employee_number,last_name,first_name,city,regular_rate,pay_frequency,status\n";
  std::string csv = head;
  for (int i = 1; i <= n; ++i)
    csv += std::to_string(i) + ",Old" + std::to_string(i) + ",,,1,52,1\n";
  import(csv);
  mark_maintenance_bytes();
  const auto original = bt::test::bytes_of(files.employee);

  std::vector<std::string> rows;
  for (int i = 1; i <= n + 41; ++i)
    if (i % 7 != 0)  // these numbers no row gives
      rows.push_back(std::to_string(i) + ",\"New, " + std::to_string(i) +
                     "\",Ann,\"\"\"Q\"\" Town\"," + std::to_string(i % 50) + ".25,26,1\n");
  std::vector<std::string> shuffled = rows;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  const std::string unnumbered = ",Newman,Nora,,0,12,1\n,Newer,Ned,,0,12,1\n";
  const auto joined = [&](const std::vector<std::string>& v) {
    std::string text = head;
    for (const auto& r : v) text += r;
    return text + unnumbered;
  };
  for (ImportMode mode : {ImportMode::update, ImportMode::replace}) {
    bt::test::write_bytes(files.employee, original);
    const ImportSummary in_order = import(joined(rows), mode);
    const auto expected = bt::test::bytes_of(files.employee);
    bt::test::write_bytes(files.employee, original);
    const ImportSummary any_order = import(joined(shuffled), mode);
    EXPECT_EQ(bt::test::bytes_of(files.employee), expected);
    EXPECT_EQ(any_order.updated, in_order.updated);
    EXPECT_EQ(any_order.added, in_order.added);
    EXPECT_EQ(any_order.records, n + 43);
    // Number 7: the old record in an update, a gap in a replace; the rows
    // without a number follow the highest given.
    const E seven = record(7);
    if (mode == ImportMode::update)
      EXPECT_TRUE(
          std::equal(seven.bytes.begin(), seven.bytes.end(), original.begin() + 6 * E::size));
    else
      EXPECT_TRUE(seven.is_empty());
    EXPECT_EQ(record(8).get(E::last_name), padded("New, 8", 25));
    EXPECT_EQ(record(8).bytes[311], original[7 * E::size + 311]);
    EXPECT_EQ(record(n + 42).get(E::last_name), padded("Newman", 25));
    EXPECT_EQ(record(n + 43).get(E::employee_number), n + 43);
  }
}

// The problems of rows checked in different runs come in the order of their
// lines, numbered as the file numbers them; a quote out of place in a later
// run is the one thing told.
TEST_F(EmployeesTest, ProblemsOfRowsFarApartAreListedInTheOrderOfTheirLines) {
  make_demo();
  const auto before = bt::test::bytes_of(files.employee);
  std::string csv = "employee_number,last_name,state_code,pay_frequency,status\n";
  std::size_t line = 1;
  std::vector<std::string> expected;
  for (int i = 1; i <= 6000; ++i) {
    ++line;
    if (i == 3000) {
      // A value over two lines (refused as a text, the row counts from its first).
      csv += "3000,\"Two\nLines\",NY,52,1\n";
      expected.push_back("staff.csv line " + std::to_string(line) + ", column last_name");
      ++line;
      continue;
    }
    const bool bad = i % 250 == 0;
    csv += std::to_string(i) + ",Name" + std::to_string(i) + "," + (bad ? "XX" : "NY") + ",52,1\n";
    if (bad) expected.push_back("staff.csv line " + std::to_string(line) + ", column state_code");
  }
  csv += "12,Again,NY,52,1\n";
  ++line;
  const std::string msg = refusal(csv);
  std::size_t at = 0;
  for (std::size_t k = 0; k < listed_problems; ++k) {
    const std::size_t found = msg.find(expected[k] + ": ", at);
    ASSERT_NE(found, std::string::npos) << expected[k] << "\n" << msg;
    at = found + 1;
  }
  EXPECT_NE(msg.find("... and " + std::to_string(expected.size() + 1 - listed_problems) +
                     " more.\nNothing was imported"),
            std::string::npos)
      << msg;

  std::string duplicate = csv.substr(0, csv.find("250,"));
  duplicate += "40,Again,NY,52,1\n";
  EXPECT_NE(refusal(duplicate).find("line 251, column employee_number: number 40 is on line 41 "
                                    "already"),
            std::string::npos);

  std::string quoted = csv;
  quoted.insert(quoted.find("\n5900,") + 1, "5899,Bad\"Quote,NY,52,1\n");
  const std::string quote_msg = refusal(quoted);
  EXPECT_TRUE(quote_msg.starts_with("staff.csv line 5902: a quote inside a value")) << quote_msg;
  EXPECT_EQ(quote_msg.find("column"), std::string::npos) << quote_msg;
  EXPECT_EQ(bt::test::bytes_of(files.employee), before);
}

// The new file is written while the rows are read; a fault writing it is
// told only when every row passed, and a refused row is told before it.
TEST_F(EmployeesTest, AFaultWritingTheFileComesAfterTheRowsRefusals) {
  make_demo();
  const auto before = bt::test::bytes_of(files.employee);
  std::string good = "employee_number,last_name,pay_frequency,status\n";
  for (int i = 1; i <= 3000; ++i)
    good += std::to_string(i) + ",Name" + std::to_string(i) + ",52,1\n";
  const std::string bad = good + "3001,Last,7,1\n";
  const std::string temporary = files.employee + ".tmp";
  for (btrt::FileOp op : {btrt::FileOp::open, btrt::FileOp::write, btrt::FileOp::sync}) {
    btrt::set_fault_hook([&](btrt::FileOp o, const std::string& path) {
      return o == op && path == temporary ? ENOSPC : 0;
    });
    const std::string msg = refusal(bad);
    EXPECT_NE(msg.find("staff.csv line 3002, column pay_frequency"), std::string::npos) << msg;
    std::string told;
    try {
      import(good);
    } catch (const btrt::RunError& e) {
      told = e.what();
    }
    btrt::set_fault_hook({});
    EXPECT_NE(told.find(temporary), std::string::npos) << told;
    EXPECT_EQ(bt::test::bytes_of(files.employee), before);
    EXPECT_FALSE(std::filesystem::exists(temporary));
  }
}

TEST_F(EmployeesTest, UpdateKeepsTheOtherRecordsAndReplaceKeepsOnlyTheRows) {
  make_demo();
  mark_maintenance_bytes();
  const auto original = bt::test::bytes_of(files.employee);
  const std::string csv =
      "employee_number,last_name,first_name,pay_frequency,status\n"
      "2,Delgado-Ruiz,Maria,52,1\n"
      ",Newman,Alfred,26,1\n";

  ImportSummary s = import(csv);
  EXPECT_EQ(s.updated, 1);
  EXPECT_EQ(s.added, 1);
  ASSERT_EQ(count(), 13);
  auto now = bt::test::bytes_of(files.employee);
  // Records 1 and 3 to 12 are untouched; record 2 has the new name and keeps
  // the bytes of the maintenance program; the new record 13 has zeros there.
  for (std::size_t n : {1u, 3u, 12u})
    EXPECT_TRUE(std::equal(original.begin() + (n - 1) * E::size, original.begin() + n * E::size,
                           now.begin() + (n - 1) * E::size))
        << "record " << n;
  E two = record(2);
  EXPECT_EQ(two.get(E::last_name), padded("Delgado-Ruiz", 25));
  EXPECT_EQ(two.get(E::city), padded("", 25));  // a column left out is blank
  EXPECT_EQ(two.bytes[156], 0xA1);
  EXPECT_EQ(two.bytes[311], 0xA1);
  E thirteen = record(13);
  EXPECT_EQ(thirteen.get(E::last_name), padded("Newman", 25));
  EXPECT_EQ(thirteen.get(E::employee_number), 13);
  EXPECT_EQ(thirteen.bytes[228], 0);

  bt::test::write_bytes(files.employee, original);
  s = import(csv, ImportMode::replace);
  EXPECT_EQ(s.updated, 1);
  EXPECT_EQ(s.added, 1);
  ASSERT_EQ(count(), 3);
  EXPECT_TRUE(record(1).is_empty());  // the gap before number 2
  EXPECT_EQ(record(1).bytes[156], 0);
  EXPECT_EQ(record(2).get(E::last_name), padded("Delgado-Ruiz", 25));
  EXPECT_EQ(record(2).bytes[231], 0xA1);
  // The unnumbered row is a new employee, whoever had number 3 before.
  EXPECT_EQ(record(3).get(E::last_name), padded("Newman", 25));
  EXPECT_EQ(record(3).bytes[231], 0);
}

}  // namespace
}  // namespace bt::pay::test
