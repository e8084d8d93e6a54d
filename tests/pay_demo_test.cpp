// The demo company read back through the settings and the record files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "btrt/file.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

namespace fs = std::filesystem;

// Each test gets a temporary root of its own. The company directory below it is not made here, so
// write_demo_company has to create it together with its parent.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/pay_demo_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    dir = root + "/companies/demo";
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root, dir;
};

// For a text of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// empty. "NY  " finds index 1 and keeps two characters.
std::string trimmed(const std::string& s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(DemoTest, SettingsLoadWithTheDemoValues) {
  write_demo_company(dir);
  // The clock handed in stands at time 0, so the 1991 dates below can come only from the settings
  // the demo wrote.
  SharedBlock b = load_settings(dir, [] { return std::time_t{0}; });
  EXPECT_EQ(b.company_name, "Brisk Demo Manufacturing Co.");
  EXPECT_EQ(b.company_city, "NEW YORK");
  EXPECT_EQ(b.company_state, "NY");
  EXPECT_EQ(b.today_date, "01-15-1991");
  EXPECT_EQ(b.payroll_date, "01-15-1991");
  EXPECT_FLOAT_EQ(b.last_check_number, 1000);
  EXPECT_FLOAT_EQ(b.ui_rate, 2.7f);
  EXPECT_FLOAT_EQ(b.ui_wage_base, 7000);
  EXPECT_FLOAT_EQ(b.sdi_employee_rate, 0.5f);
  EXPECT_FLOAT_EQ(b.sdi_wage_base, 31.20f);
  EXPECT_FLOAT_EQ(b.ss_wage_base, 53400);
  EXPECT_EQ(b.deduction_name1, "Health Ins");
  EXPECT_EQ(b.deduction_name6, "Other");
  EXPECT_EQ(b.deduction_type4, "1");
  EXPECT_EQ(b.extra_pay_name2, "Commission");
  // The settings give an absolute target inside the company directory, and the demo must have made
  // that folder already.
  EXPECT_EQ(b.printer_target, b.company_dir + "/print");
  EXPECT_TRUE(fs::is_directory(dir + "/print"));
}

TEST_F(DemoTest, EmployeeFileHoldsTheTwelveCases) {
  write_demo_company(dir);
  EmployeeFile f = EmployeeFile::open(dir + "/EMPLOYEE.DAT", btrt::File::Mode::read_only);
  ASSERT_EQ(f.count(), 12);
  using E = EmployeeRecord;
  // A multiset keeps repeats, so it tells how many employees live in a place; the set below drops
  // them, so its size shows whether the numbers differ.
  std::multiset<std::string> places;
  std::set<std::string> ssns;
  int active = 0, eic = 0, salaried = 0, near_birthdays = 0;
  // Record numbers start at 1 and match the employee number stored in the record.
  for (std::int64_t n = 1; n <= 12; ++n) {
    E r = f.read(n);
    EXPECT_EQ(r.get(E::employee_number), n);
    EXPECT_FALSE(r.is_empty());
    places.insert(trimmed(r.get(E::city)) + "/" + r.get(E::state_code));
    ssns.insert(r.get(E::social_security_number));
    EXPECT_EQ(r.get(E::unemployment_code), "0");
    if (r.get(E::status) == "1") ++active;
    if (r.get(E::advance_eic) == "1") ++eic;
    if (r.get(E::annual_salary) > 0) {
      ++salaried;
      EXPECT_EQ(r.get(E::pay_frequency), 26);
    }
    std::string birth = r.get(E::birth_date);
    // Dates are stored as YYMMDD, so four characters from index 2 are month and day: "500120"
    // gives 120.
    int mmdd = std::stoi(birth.substr(2, 4));
    // From 15 January, the demo's payroll date, to 14 February. Both ends lie in one year, so a
    // plain comparison of month and day is enough.
    if (mmdd >= 115 && mmdd <= 214) ++near_birthdays;
    if (r.get(E::state_code) == "IN") {
      EXPECT_FLOAT_EQ(r.get(E::local_tax_rate), 0.6f);
    }
    if (r.is_former()) {
      EXPECT_EQ(r.get(E::termination_date), "901130");
      // The field is two characters wide and padded with a blank, and is compared here without
      // trimming.
      EXPECT_EQ(r.get(E::termination_reason), "1 ");
    }
  }
  EXPECT_EQ(ssns.size(), 12u);
  EXPECT_EQ(active, 10);  // one inactive, one former employee
  EXPECT_EQ(eic, 1);
  EXPECT_EQ(salaried, 1);
  EXPECT_GE(near_birthdays, 2);
  for (const char* place : {"BROOKLYN/NY", "YONKERS/NY", "NEW YORK/NY", "Los Angeles/CA",
                            "Indianapolis/IN", "Baltimore/MD", "Jersey City/NJ"})
    EXPECT_GE(places.count(place), 1u) << place;
  // Record 7 is the former employee, with a termination date. Record 6 is merely inactive and must
  // have none, so the two states stay distinct.
  EXPECT_EQ(f.read(7).get(E::termination_date), "901130");
  EXPECT_EQ(f.read(6).get(E::status), "0");
  EXPECT_EQ(trimmed(f.read(6).get(E::termination_date)), "");
}

TEST_F(DemoTest, OtherFilesAreReadyForAFirstPayroll) {
  write_demo_company(dir);
  EXPECT_EQ(fs::file_size(dir + "/PAYROLL.DAT"), 0u);
  // Four records of 165 bytes: the file has its full length before any payroll is run.
  EXPECT_EQ(fs::file_size(dir + "/COMPANY.DAT"), 4u * 165u);
  CompanyHead head = read_company_head(dir + "/COMPANY.DAT");
  EXPECT_FLOAT_EQ(head.get(CompanyHead::last_check_number), 1000);
  // No check has been written yet, so the date is ten blanks and not an empty text.
  EXPECT_EQ(head.get(CompanyHead::last_check_date), std::string(10, ' '));

  DepositTables t = read_deposit_tables(dir + "/DEPOSIT.DAT");
  EXPECT_DOUBLE_EQ(t.by_quarter[deposit_kind::federal][1], 1250.00);
  EXPECT_DOUBLE_EQ(t.by_quarter[deposit_kind::futa][1], 56.00);
  EXPECT_DOUBLE_EQ(t.by_quarter[deposit_kind::ui][1], 189.00);

  for (const char* name :
       {"company.toml", "EMPLOYEE.DAT", "PAYROLL.DAT", "COMPANY.DAT", "DEPOSIT.DAT"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0) << name;
    // The mask drops the file type bits. Payroll data must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST_F(DemoTest, ACompanyIsNeverWrittenOver) {
  write_demo_company(dir);
  // Taken before the second call, to show that a refused call leaves the existing bytes as they
  // were.
  auto before = btrt::read_whole_file(dir + "/EMPLOYEE.DAT");
  EXPECT_THROW(write_demo_company(dir), DemoRefused);
  EXPECT_EQ(btrt::read_whole_file(dir + "/EMPLOYEE.DAT"), before);

  // Data files without settings are somebody's company too.
  const std::string other = root + "/other";
  fs::create_directories(other);
  // 213 bytes is the length of one paycheck record. The file alone, without a company.toml, must
  // be enough to stop the demo.
  btrt::write_file_atomic(other + "/PAYROLL.DAT", std::vector<std::uint8_t>(213, 'x'));
  EXPECT_THROW(write_demo_company(other), DemoRefused);
  // The refusal has to come before the first write, or a half-made company would be left beside
  // the old data.
  EXPECT_FALSE(fs::exists(other + "/company.toml"));
  EXPECT_EQ(fs::file_size(other + "/PAYROLL.DAT"), 213u);
}

}  // namespace
}  // namespace bt::pay
