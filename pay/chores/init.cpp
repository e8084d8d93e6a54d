// A new company. The settings file carries every setting the package reads,
// each with the 1991 standard value and a line saying what it does, so that
// the file itself is the form the user fills in.
#include "pay/chores/init.h"

#include <filesystem>
#include <vector>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "pay/chores/company_files.h"
#include "pay/new_company.h"
#include "pay/settings.h"
#include "pay/standard_settings.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

using standard_files::print_folder;
// Names relative to the company directory; init_company puts dir and a slash in front of them.
constexpr const char* employee_file = standard_files::employee;
constexpr const char* payroll_file = standard_files::payroll;
constexpr const char* company_file = standard_files::company;
constexpr const char* deposit_file = standard_files::deposit;

// The text ends just after the [company] header, so whatever is appended next becomes a key of
// that table. initial_settings_text relies on this for the name and state lines.
constexpr const char* settings_head =
    R"(# Company settings of BRISKTALLY. Fill in your company below: its name,
# address and identification numbers, its state's unemployment and
# disability rates, and the names of its deductions. Every setting is shown
# with its standard value for 1991; a setting left out takes that value.
# Texts are plain ASCII, between double quotes.

[company]
)";

// Opens with the remaining [company] keys and so must follow the name and state lines directly,
// before another table header. In this raw string a closing parenthesis followed at once by a
// double quote ends the literal, so the help texts must not contain that pair.
constexpr const char* settings_rest = R"(address1 = ""                # street address
address2 = ""                # second address line, empty when none
city = ""                    # in capitals: the city tax rules compare names exactly ("NEW YORK")
zip = ""                     # ZIP code
federal_id = ""              # federal employer identification number
state_account = ""           # state employer (unemployment insurance) account number
locality_name = ""           # locality printed on the W-2
state_option = ""            # "5": each employee's state of residence sets his state tax; "": the company's state

[payroll]
pay_periods = 52             # company pay frequency: 52, 26, 24, 12, 4, 2, 1 or 365 pay periods a year
overtime_factor = 1.5        # overtime rate = regular rate x this factor
minimum_wage = 4.25          # federal minimum wage from 1 April 1991 (3.80 before)
k401_option = ""             # "1": an employee's 401(K) figure is a percent of gross pay; "": an amount
negative_net_option = ""     # "1": a negative net pay is left as computed; "": deductions and taxes give way
rounding_option = ""         # "1": federal tax in whole dollars, "2": state tax, "3": both, "": cents
# today = "01-15-1991"       # a fixed today's date (MM-DD-YYYY); left out, the clock's date is taken
# payroll_date = "01-15-1991"  # payroll date the programs offer first; left out, today

[rates]
ss_employee_rate = 0.062        # social security, employee share (a fraction: 0.062 is 6.2 %)
ss_employer_rate = 0.062        # social security, employer share (fraction)
ss_wage_base = 53400            # social security wage base per employee, 1991
hi_employee_rate = 0.0145       # Medicare, employee share (fraction)
hi_employer_rate = 0.0145       # Medicare, employer share (fraction)
hi_wage_base = 125000           # Medicare wage base per employee, 1991
ui_rate = 0                     # employer's state unemployment insurance rate (percent), from the state's notice
ui_wage_base = 0                # state unemployment insurance wage base per employee
sdi_employee_rate = 0           # employee disability insurance (percent of wages), in states that have it
sdi_wage_base = 0               # employee disability insurance wage base (New York: the yearly maximum, 31.20)
sdi_employer_rate = 0           # employer disability rate (percent; a rate per hour in "WA")
sdi_employer_wage_base = 0      # wage limit of the employer disability contribution
state_rate2 = 0                 # employee unemployment insurance rate (percent), in states that have it
ui_employee_wage_base = 0       # wage base of the employee unemployment insurance

[names]
deductions = ["", "", "", "", "", ""]  # names of deductions 1-6, 10 characters at most ("Health Ins")
deduction_types = ["", "", "", ""]     # deductions 1-4: "1" = the employee's figure is a fraction of gross pay
extra_pay = ["", ""]                   # captions of the two other earnings ("Bonus")

)";

// Pads on the right only and never cuts: text already at or past width comes back unchanged.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Escapes just the quote and the backslash, so A "B" Co becomes "A \"B\" Co". Control characters
// would pass through as they are; check_options refuses them in a name beforehand.
std::string toml_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void check_options(const InitOptions& o) {
  if (o.name.empty() || o.name.size() > 40)
    throw ChoreRefused("the company name must be 1 to 40 characters long");
  // Read as unsigned, each byte of a UTF-8 accented letter is 128 or more and fails the upper
  // bound. Line breaks fail the lower one, which keeps the name on its single line of the settings
  // file.
  for (unsigned char c : o.name)
    if (c < 32 || c > 126)
      throw ChoreRefused(
          "the company name must be plain printable characters "
          "(letters, digits, punctuation)");
  // The length is tested first, so state_code_check sees two-character strings only; its answer
  // "ER" marks a code it does not accept.
  if (o.state.size() != 2 || btrt::state_code_check(o.state) == "ER")
    throw ChoreRefused("\"" + o.state + "\" is not a two-letter state code such as NY");
}

// A view, not a copy: the string must outlive the use of the span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Four blank setup records; record 4 has no check number and no date yet.
std::vector<std::uint8_t> company_setup_bytes() {
  std::vector<std::uint8_t> bytes(4 * CompanyHead::record_length, ' ');
  CompanyHead head;
  // Record numbers count from 1, so record 4 starts 3 * record_length bytes in. Copying the blanks
  // into head first keeps every field not set below blank, and bytes of the record past
  // CompanyHead::size stay blank in the buffer.
  std::copy_n(bytes.begin() + (CompanyHead::record_number - 1) * CompanyHead::record_length,
              CompanyHead::size, head.bytes.begin());
  head.set(CompanyHead::last_check_number, 0.0f);
  head.set(CompanyHead::last_check_date, "");
  std::copy(head.bytes.begin(), head.bytes.end(),
            bytes.begin() + (CompanyHead::record_number - 1) * CompanyHead::record_length);
  return bytes;
}

}  // namespace

// Does not validate: init_company runs check_options first, and another caller has to do the same.
std::string initial_settings_text(const InitOptions& o) {
  std::string text = settings_head;
  // With the blank before the #, the comment lands in the same column as those in settings_rest.
  // The default name gives 20 characters, filled up to 28; a 40-character name gives at least 49
  // and its comment simply follows after one blank.
  text +=
      padded("name = " + toml_string(o.name), 28) + " # first heading line of reports and stubs\n";
  // Writes the code as state_code_check returns it, not as it was typed.
  text += padded("state = " + toml_string(btrt::state_code_check(o.state)), 28) +
          " # two-letter state code of the company\n";
  text += settings_rest;
  // Comes after the [names] table, so a key ahead of the first table header in this text would be
  // read as part of [names].
  text += standard_device_settings;
  return text;
}

// Both refusals, for bad options and for a directory already taken, come before the first change
// on disk. From the try block on, each path is noted so that a failure can undo the work.
void init_company(const std::string& dir, const InitOptions& options) {
  namespace fs = std::filesystem;
  check_options(options);
  std::error_code ec;
  std::string found;
  // An empty answer means the directory is free. Otherwise found may name the file that shows a
  // company is there; when it is empty, the reason itself is the message.
  if (std::string why = company_dir_taken(dir, &found); !why.empty()) {
    if (found.empty()) throw ChoreRefused(why);
    throw ChoreRefused(dir + " already holds a company (" + found +
                       " is there); nothing was written");
  }
  make_company_dir(dir);

  const std::string base = dir + "/";
  std::vector<std::string> written;
  bool made_folder = false;
  try {
    for (const char* name : {employee_file, payroll_file, deposit_file}) {
      // Noted before the file is opened, so that one left by a failed create is removed too.
      written.push_back(base + name);
      btrt::File::open(base + name, btrt::File::Mode::create).close();
    }
    written.push_back(base + company_file);
    btrt::write_file_atomic(base + company_file, company_setup_bytes());
    // A print folder already there is kept, and made_folder stays false so that the clean-up
    // leaves it alone.
    if (!fs::is_directory(base + print_folder, ec)) {
      fs::create_directory(base + print_folder, ec);
      if (ec) btrt::throw_os_error(ec.value(), "mkdir", base + print_folder);
      made_folder = true;
      fs::permissions(base + print_folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // The settings come last: a directory without them is no company yet.
    written.push_back(base + settings_file_name);
    // The temporary string lives until the end of this full expression, so the span stays valid
    // throughout the call.
    btrt::write_file_atomic(base + settings_file_name, bytes_of(initial_settings_text(options)));
  } catch (...) {
    // With ec given, remove reports failure instead of throwing, and a path that was never created
    // is no error. The loop therefore reaches every entry and the first exception survives to be
    // rethrown.
    for (const auto& p : written) fs::remove(p, ec);
    if (made_folder) fs::remove(base + print_folder, ec);
    throw;
  }
}

}  // namespace bt::pay
