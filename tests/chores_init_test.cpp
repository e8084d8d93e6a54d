// pay init: a company the package can start on at once, every setting
// shown, and a directory that already holds a company left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "chores_test_util.h"
#include "pay/settings.h"
#include "shared/company_record.h"

namespace bt::pay::test {
namespace {

namespace fs = std::filesystem;

class InitTest : public ChoresTest {};

// Collects the names on the left of " = ", one match to a line since multiline lets ^ match after
// each newline. The optional "# " makes a commented-out setting count as shown.
std::set<std::string> setting_names(const std::string& text) {
  std::set<std::string> names;
  std::regex key(R"(^#? ?([a-z_0-9]+) = )", std::regex::multiline);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator();
       ++it)
    names.insert((*it)[1]);
  return names;
}

TEST_F(InitTest, ANewCompanyLoadsWithTheStandardValuesAndEmptyFiles) {
  InitOptions o;
  // Both kinds of quote must survive being written to the settings file and read back.
  o.name = "O'Hare \"Supply\" Co.";
  o.state = "il";
  init_company(dir, o);
  SharedBlock b = load_settings(dir, [] { return std::time_t{0}; });
  EXPECT_EQ(b.company_name, "O'Hare \"Supply\" Co.");
  // Given as "il" above: the state comes back in capitals.
  EXPECT_EQ(b.company_state, "IL");
  EXPECT_EQ(b.pay_periods, 52);
  EXPECT_FLOAT_EQ(b.ss_wage_base, 53400);
  EXPECT_DOUBLE_EQ(b.hi_wage_base, 125000);
  EXPECT_FLOAT_EQ(b.minimum_wage, 4.25f);
  EXPECT_FLOAT_EQ(b.last_check_number, 0);
  for (const char* name : {"EMPLOYEE.DAT", "PAYROLL.DAT", "DEPOSIT.DAT"})
    EXPECT_EQ(fs::file_size(file(name)), 0u) << name;
  // 660 bytes, where the three files above start at zero length.
  EXPECT_EQ(fs::file_size(file("COMPANY.DAT")), 4u * 165u);
  EXPECT_EQ(read_company_head(file("COMPANY.DAT")).get(CompanyHead::last_check_date), "          ");
  EXPECT_TRUE(fs::is_directory(file("print")));
  // The mask drops the set-id and sticky bits, so this asks for exactly 0700: nothing for group or
  // others.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(InitTest, TheSettingsFileShowsEverySettingOfTheDemo) {
  init_company(dir, InitOptions{});
  const std::string demo_dir = tmp.file("demo");
  write_demo_company(demo_dir);
  auto shown = setting_names(read_text(file("company.toml")));
  auto demo = setting_names(read_text(demo_dir + "/company.toml"));
  // Without this floor, a pattern that matched nothing would leave the loop below empty and the
  // test passing.
  EXPECT_GE(demo.size(), 60u);
  // Checked one way only: the new file may show settings that the demo lacks.
  for (const auto& name : demo) EXPECT_TRUE(shown.count(name)) << name;
}

TEST_F(InitTest, ADirectoryWithACompanyOrBadOptionsIsRefused) {
  write_demo_company(dir);
  const std::string before = read_text(file("company.toml"));
  EXPECT_THROW(init_company(dir, InitOptions{}), ChoreRefused);
  EXPECT_EQ(read_text(file("company.toml")), before);

  // With the settings file gone, the data files alone must still cause the refusal.
  fs::remove(file("company.toml"));
  EXPECT_THROW(init_company(dir, InitOptions{}), ChoreRefused);  // the data files are still there

  const std::string other = tmp.file("other");
  EXPECT_THROW(init_company(other, InitOptions{"Co", "XX"}), ChoreRefused);
  EXPECT_THROW(init_company(other, InitOptions{std::string(41, 'a'), "NY"}), ChoreRefused);
  EXPECT_THROW(init_company(other, InitOptions{"Caf\xC3\xA9", "NY"}), ChoreRefused);
  // Checked after all three refusals: bad options must be caught before the directory is made.
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace bt::pay::test
