// Reading company.toml: the standard values, the fixed day, and every kind
// of mistake refused with its file, line and setting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "pay/settings.h"
#include "shared/company_record.h"

namespace bt::pay {
namespace {

namespace fs = std::filesystem;

constexpr const char* base_settings = "[company]\nname = \"Test Co.\"\nstate = \"ny\"\n";

// 15 March 1991, noon, local time.
std::time_t march_15() {
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so 91 and 2 mean March 1991.
  tm.tm_year = 91;
  tm.tm_mon = 2;
  tm.tm_mday = 15;
  // Noon keeps the moment well away from midnight, where an hour's shift could change the day.
  tm.tm_hour = 12;
  // A negative value lets mktime find out whether daylight saving time applies.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Each test writes its own company.toml in a fresh directory, and load() reads it with march_15 as
// the clock.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pay_settings_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The unnamed stream closes at the end of the statement, so the text is on disk before load()
  // reads it. A second write replaces the whole file.
  void write(const std::string& text) { std::ofstream(dir + "/company.toml") << text; }
  SharedBlock load() { return load_settings(dir, march_15); }
  // Gives the message of the refusal, or "(accepted)", which equals no expected message, so a
  // mistake let through fails the comparison. Exceptions of other types are not caught and fail
  // the test too.
  std::string error_of(const std::string& text) {
    write(text);
    try {
      load();
    } catch (const SettingsError& e) {
      return e.what();
    }
    return "(accepted)";
  }

  std::string dir;
};

// Only a name and a state are given, so the other values checked here are the defaults or come
// from the clock and the directory.
TEST_F(SettingsTest, SmallestFileGivesTheStandardValues) {
  write(base_settings);
  SharedBlock b = load();
  EXPECT_EQ(b.company_name, "Test Co.");
  EXPECT_EQ(b.company_state, "NY");
  EXPECT_EQ(b.start_token, 11);
  EXPECT_EQ(b.version, "4.00j");
  // The directory is stored in normal form, without redundant "." or ".." parts, and the printer
  // target is built on it.
  EXPECT_EQ(b.company_dir, fs::path(dir).lexically_normal().string());
  EXPECT_EQ(b.today_date, "03-15-1991");
  // With no payroll date in the file it takes today's date, here from the clock.
  EXPECT_EQ(b.payroll_date, "03-15-1991");
  EXPECT_EQ(b.employee_file_name, "EMPLOYEE.DAT");
  EXPECT_EQ(b.payroll_file_name, "PAYROLL.DAT");
  EXPECT_EQ(b.company_file_name, "COMPANY.DAT");
  EXPECT_EQ(b.deposit_file_name, "DEPOSIT.DAT");
  EXPECT_FLOAT_EQ(b.ss_employee_rate, 0.062f);
  EXPECT_FLOAT_EQ(b.ss_wage_base, 53400);
  EXPECT_FLOAT_EQ(b.hi_employer_rate, 0.0145f);
  EXPECT_DOUBLE_EQ(b.hi_wage_base, 125000);
  EXPECT_FLOAT_EQ(b.overtime_factor, 1.5f);
  EXPECT_FLOAT_EQ(b.minimum_wage, 4.25f);
  EXPECT_EQ(b.pay_periods, 52);
  EXPECT_EQ(b.printer_width, 1);
  EXPECT_EQ(b.condensed_code, 15);
  EXPECT_EQ(b.normal_print_code, 18);
  EXPECT_EQ(b.printer_device, "file");
  EXPECT_EQ(b.printer_target, b.company_dir + "/print");
  // Compared with a default Colours and not with a number, so the test follows a change of the
  // standard colours.
  EXPECT_EQ(b.colours.text_colour, btrt::Colours{}.text_colour);
  // Without a COMPANY.DAT there is no last check, and the number is 0.
  EXPECT_EQ(b.last_check_number, 0);
  EXPECT_EQ(b.deduction_name1, "");
  EXPECT_EQ(b.state_option, "");
  // Reading settings creates no data file.
  EXPECT_FALSE(fs::exists(dir + "/COMPANY.DAT"));
}

TEST_F(SettingsTest, TodayFixesTheDateAndPayrollDateFollowsIt) {
  // A fixed day overrides the clock, which still says 15 March.
  write(std::string(base_settings) + "[payroll]\ntoday = \"01-15-1991\"\n");
  SharedBlock b = load();
  EXPECT_EQ(b.today_date, "01-15-1991");
  EXPECT_EQ(b.payroll_date, "01-15-1991");

  // A TOML date is taken too; the payroll date may differ from today.
  write(std::string(base_settings) +
        "[payroll]\ntoday = 1991-02-01\npayroll_date = \"01-31-1991\"\n");
  b = load();
  EXPECT_EQ(b.today_date, "02-01-1991");
  EXPECT_EQ(b.payroll_date, "01-31-1991");
}

// Every value differs from its default where one exists, so a setting that is read but not stored
// shows up in the checks.
TEST_F(SettingsTest, EverySettingReachesTheBlock) {
  // The address and the other first keys stand before any new header, so they join the [company]
  // table that base_settings opened.
  write(std::string(base_settings) +
        "address1 = \"1 Main St\"\ncity = \"NEW YORK\"\nzip = \"10001\"\nfederal_id = \"13-1\"\n"
        "state_account = \"9\"\nlocality_name = \"NYC\"\nstate_option = \"5\"\n"
        "[payroll]\npay_periods = 26\novertime_factor = 2\nminimum_wage = 3.80\n"
        "k401_option = \"1\"\nnegative_net_option = \"1\"\nrounding_option = \"3\"\n"
        "[rates]\nui_rate = 2.7\nui_wage_base = 7000\nsdi_employee_rate = 0.5\nsdi_wage_base = "
        "31.20\n"
        "state_rate2 = 0.1\nui_employee_wage_base = 8000\nsdi_employer_rate = 0.3\n"
        "sdi_employer_wage_base = 9000\nss_wage_base = 51300\n"
        "[names]\ndeductions = [\"Health Ins\", \"Union Dues\"]\ndeduction_types = [\"\", \"1\"]\n"
        "extra_pay = [\"Bonus\", \"Commission\"]\n"
        "[printer]\nwidth = 3\ndevice = \"command\"\ncommand = [\"lp\", \"-d\", \"office\"]\n"
        "[colours]\nscreen_background = 0\nalt_colours = 1\nbox_colour = 31\n"
        "[files]\nemployee = \"EMP91.DAT\"\n");
  SharedBlock b = load();
  EXPECT_EQ(b.company_city, "NEW YORK");
  EXPECT_EQ(b.state_option, "5");
  EXPECT_EQ(b.pay_periods, 26);
  EXPECT_FLOAT_EQ(b.overtime_factor, 2);
  EXPECT_FLOAT_EQ(b.minimum_wage, 3.80f);
  EXPECT_EQ(b.rounding_option, "3");
  EXPECT_FLOAT_EQ(b.sdi_wage_base, 31.20f);
  EXPECT_FLOAT_EQ(b.ss_wage_base, 51300);
  EXPECT_EQ(b.deduction_name2, "Union Dues");
  // Two deduction names are given, and the places after them stay empty.
  EXPECT_EQ(b.deduction_name3, "");
  EXPECT_EQ(b.deduction_type2, "1");
  EXPECT_EQ(b.extra_pay_name1, "Bonus");
  EXPECT_EQ(b.extra_pay_name2, "Commission");
  EXPECT_EQ(b.printer_width, 3);
  EXPECT_EQ(b.printer_device, "command");
  // The command's words are joined with the character 0x1F, so a word may contain blanks and still
  // be split off correctly. In this literal the escape ends at the "o" because that is no hex
  // digit; a word starting with a to f or a digit would run into it.
  EXPECT_EQ(b.printer_target, "lp\x1f-d\x1foffice");
  EXPECT_EQ(b.colours.screen_background, 0);
  EXPECT_EQ(b.colours.alt_colours, 1);
  EXPECT_EQ(b.colours.box_colour, 31);
  EXPECT_EQ(b.employee_file_name, "EMP91.DAT");
}

// Each case's last line is the bad one.
struct BadSetting {
  // Added after base_settings; the line end after it comes from the loop.
  const char* extra;
  const char* message;  // after "<file> line N: "
};

TEST_F(SettingsTest, MistakesNameTheLineAndTheSetting) {
  // Rates under ss_ are fractions, so 6.2 is refused as a percent, while ui_rate is given in
  // percent and 2.7 is accepted elsewhere. The address is 41 characters, one over the limit. The
  // last case names a file equal to the default employee file, so defaults count in the check for
  // equal names.
  const BadSetting cases[] = {
      {"[rates]\nss_wage_base = \"53400\"", "setting rates.ss_wage_base: expected a number"},
      {"[rates]\nss_employee_rate = 6.2",
       "setting rates.ss_employee_rate: expected a fraction such as 0.062, not a percent"},
      {"[rates]\nui_rate = -1", "setting rates.ui_rate: expected a number that is not negative"},
      {"[rates]\nhi_wage_base = inf", "setting rates.hi_wage_base: expected a finite number"},
      {"[rates]\nsdi_wage_base = nan", "setting rates.sdi_wage_base: expected a finite number"},
      {"[rates]\nfuta_rate = 0.008", "setting rates.futa_rate: unknown setting"},
      {"nmae = \"Typo Co.\"", "setting company.nmae: unknown setting"},
      {"[company_info]", "setting company_info: unknown setting"},
      {"state_option = \"4\"", "setting company.state_option: expected one of \"\" or \"5\""},
      {"zip = 10001", "setting company.zip: expected a text"},
      {"address1 = \"12345678901234567890123456789012345678901\"",
       "setting company.address1: expected a text of at most 40 characters"},
      {"city = \"Caf\xc3\xa9\"",
       "setting company.city: expected plain printable characters (letters, digits, punctuation)"},
      {"[payroll]\npay_periods = 50",
       "setting payroll.pay_periods: expected one of 52, 26, 24, 12, 4, 2, 1 or 365"},
      {"[payroll]\ntoday = \"02-30-1991\"", "setting payroll.today: expected a date MM-DD-YYYY"},
      {"[payroll]\npayroll_date = \"1/15/91\"",
       "setting payroll.payroll_date: expected a date MM-DD-YYYY"},
      {"[payroll]\nrounding_option = \"4\"",
       "setting payroll.rounding_option: expected one of \"\", \"0\", \"1\", \"2\" or \"3\""},
      {"[names]\ndeductions = [\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\"]",
       "setting names.deductions: expected at most 6 texts"},
      {"[names]\nextra_pay = \"Bonus\"", "setting names.extra_pay: expected an array of texts"},
      {"[names]\ndeduction_types = [\"2\"]",
       "setting names.deduction_types: expected texts \"1\" (a fraction of gross pay) or \"\" (a "
       "fixed amount)"},
      {"[printer]\nwidth = 4", "setting printer.width: expected a whole number from 1 to 3"},
      {"[printer]\ndevice = \"lpt1\"",
       "setting printer.device: expected one of \"file\", \"pdf\" or \"command\""},
      {"[printer]\ndevice = \"command\"",
       "setting printer.command: required when printer.device is \"command\""},
      {"[printer]\ncommand = []",
       "setting printer.command: expected the command and its arguments, such as [\"lp\"]"},
      {"[colours]\nscreen_background = 9",
       "setting colours.screen_background: expected a whole number from 0 to 7"},
      {"[colours]\ntext_colour = 128",
       "setting colours.text_colour: expected a whole number from 0 to 127"},
      {"[colours]\nscreen_foreground = 1.5",
       "setting colours.screen_foreground: expected a whole number from 0 to 15"},
      {"[files]\npayroll = \"EMPLOYEE.DAT\"",
       "setting files.payroll: expected a file name different from files.employee"},
  };
  for (const auto& c : cases) {
    std::string extra = c.extra;
    int line = 4 + static_cast<int>(std::count(extra.begin(), extra.end(), '\n'));
    // The whole message is compared, so a change of wording in the settings reader needs a change
    // in the table too.
    std::string expected = dir + "/company.toml line " + std::to_string(line) + ": " + c.message;
    EXPECT_EQ(error_of(std::string(base_settings) + extra + "\n"), expected) << c.extra;
  }
}

TEST_F(SettingsTest, FileNamesStayInsideTheCompanyDirectory) {
  for (const char* name : {"../EMPLOYEE.DAT", "data/EMPLOYEE.DAT", "/etc/passwd", "..",
                           ".pay-block", "", "company.toml"}) {
    std::string expected = dir +
                           "/company.toml line 5: setting files.employee: expected a plain file "
                           "name inside the company directory";
    EXPECT_EQ(error_of(std::string(base_settings) + "[files]\nemployee = \"" + name + "\"\n"),
              expected)
        << name;
  }
}

TEST_F(SettingsTest, SyntaxErrorsMissingFileAndMissingSettings) {
  std::string e = error_of(std::string(base_settings) + "[rates]\nss_wage_base = 53400 53400\n");
  // Only the start is compared, since the rest is the wording of the syntax error. rfind with
  // position 0 tries a match at the very beginning and nowhere else.
  EXPECT_EQ(e.rfind(dir + "/company.toml line 5: ", 0), 0u) << e;

  fs::remove(dir + "/company.toml");
  try {
    load();
    FAIL() << "a missing file was accepted";
  } catch (const SettingsError& err) {
    // No line can be named when there is no file, so the message has the path alone.
    EXPECT_STREQ(err.what(), (dir + "/company.toml: file not found").c_str());
  }

  // A missing setting has no line of its own either, so the number is left out.
  EXPECT_EQ(error_of("[company]\nname = \"X\"\n"),
            dir + "/company.toml: setting company.state: missing");
  // Both the name and the state are missing here, and the name is the one reported.
  EXPECT_EQ(error_of("[payroll]\npay_periods = 26\n"),
            dir + "/company.toml: setting company.name: missing");
}

TEST_F(SettingsTest, TheMistakeNearestTheTopIsReported) {
  // Tables are not read in file order; the report still names line 2.
  std::string e = error_of("[rates]\nui_rate = \"x\"\n[company]\nname = \"X\"\nstate = \"ZZ\"\n");
  EXPECT_EQ(e, dir + "/company.toml line 2: setting rates.ui_rate: expected a number");
}

// The number is kept as a float in the company file, so it can hold values that are no check
// number; those are read as 0.
TEST_F(SettingsTest, LastCheckNumberComesFromCompanyRecord4) {
  write(base_settings);
  const std::string company = dir + "/COMPANY.DAT";
  // Stores the value and loads again. COMPANY.DAT does not exist before the first call, so the
  // update has to create it.
  auto with_number = [&](float v) {
    update_company_head(company, [v](CompanyHead& h) { h.set(CompanyHead::last_check_number, v); });
    return load().last_check_number;
  };
  EXPECT_FLOAT_EQ(with_number(1234), 1234);
  // NaN is false in every ordered comparison, so a test for negative numbers alone would let it
  // pass.
  EXPECT_FLOAT_EQ(with_number(std::nanf("")), 0);
  // Infinity is not negative, so it also needs a check of its own.
  EXPECT_FLOAT_EQ(with_number(INFINITY), 0);
  EXPECT_FLOAT_EQ(with_number(-5), 0);
}

}  // namespace
}  // namespace bt::pay
