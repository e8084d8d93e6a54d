// Writing the demo company. Its settings are a commented company.toml that
// shows every setting; its employees cover the cases the tax rules tell
// apart (New York City and Yonkers residents, other states, a county tax, a
// salaried employee, advance EIC, inactive and former employees).
#include "pay/demo.h"
#include "pay/new_company.h"
#include "pay/standard_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "pay/settings.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace bt::pay {
namespace {

using standard_files::print_folder;
// Writes a complete sample company into a directory that holds none yet. write_demo_company asks
// first whether the directory is taken, then lays down the employee, payroll, setup and deposit
// files, the print folder and the settings. The fixed tables demo_employees and demo_deposits
// supply the contents, with record_of turning each employee into a stored record. The tables and
// the settings text depend on each other: the settings decide, for instance, whether a deduction
// is an amount or a fraction. A failure on the way removes the files written so far and passes the
// error on.
constexpr const char* employee_file = standard_files::employee;
constexpr const char* payroll_file = standard_files::payroll;
constexpr const char* company_file = standard_files::company;
constexpr const char* deposit_file = standard_files::deposit;

constexpr std::string_view settings_text =
    R"(# Company settings of BRISKTALLY: Brisk Demo Manufacturing Co., a demo
# company for trying the package. Every setting is shown with its value;
# a setting left out takes its standard value.

[company]
name = "Brisk Demo Manufacturing Co."   # first heading line of reports and stubs
address1 = "250 West 39th Street"       # street address
address2 = ""                           # second address line, empty when none
city = "NEW YORK"                       # in capitals: the city tax rules compare names exactly
state = "NY"                            # two-letter state code of the company
zip = "10018"                           # ZIP code
federal_id = "13-1234567"               # federal employer identification number
state_account = "12-34567"              # state employer (unemployment insurance) account number
locality_name = "NYC"                   # locality printed on the W-2
state_option = "5"                      # "5": each employee's state of residence sets his state tax; "": the company's state

[payroll]
pay_periods = 52             # company pay frequency: 52, 26, 24, 12, 4, 2, 1 or 365 pay periods a year
overtime_factor = 1.5        # overtime rate = regular rate x this factor
minimum_wage = 3.80          # federal minimum wage in January 1991 (4.25 from 1 April 1991)
k401_option = ""             # "1": an employee's 401(K) figure is a percent of gross pay; "": an amount
negative_net_option = ""     # "1": a negative net pay is left as computed; "": deductions and taxes give way
rounding_option = ""         # "1": federal tax in whole dollars, "2": state tax, "3": both, "": cents
today = "01-15-1991"         # today's date for the demo (MM-DD-YYYY); leave out to take the clock's
payroll_date = "01-15-1991"  # payroll date the programs offer first; leave out for today

[rates]
ss_employee_rate = 0.062        # social security, employee share (a fraction: 0.062 is 6.2 %)
ss_employer_rate = 0.062        # social security, employer share (fraction)
ss_wage_base = 53400            # social security wage base per employee, 1991
hi_employee_rate = 0.0145       # Medicare, employee share (fraction)
hi_employer_rate = 0.0145       # Medicare, employer share (fraction)
hi_wage_base = 125000           # Medicare wage base per employee, 1991
ui_rate = 2.7                   # employer's New York unemployment insurance rate (percent)
ui_wage_base = 7000             # New York unemployment insurance wage base per employee
sdi_employee_rate = 0.5         # New York disability insurance, employee (percent of wages)
sdi_wage_base = 31.20           # New York: the employee's yearly disability maximum (0.60 a week)
sdi_employer_rate = 0           # employer disability rate (percent); New York employers insure privately
sdi_employer_wage_base = 0      # wage limit of the employer disability contribution
state_rate2 = 0                 # employee unemployment insurance rate (percent); none in New York
ui_employee_wage_base = 0       # wage base of the employee unemployment insurance

[names]
deductions = ["Health Ins", "Union Dues", "Loan", "Savings", "Garnish.", "Other"]  # deductions 1-6, 10 characters at most
deduction_types = ["", "", "", "1"]   # deductions 1-4: "1" = the employee's figure is a fraction of gross pay
extra_pay = ["Bonus", "Commission"]   # captions of the two other earnings

)";

// One row of the table below, with defaults for whatever a row leaves out. The rows use designated
// initialisers, which C++ accepts only in the order of declaration, so moving a member here means
// moving it in the rows as well.
struct DemoEmployee {
  const char* last = "";
  const char* first = "";
  const char* initial = "";
  // Social security numbers are not issued with a leading 9, so the 987 numbers of the table
  // belong to nobody.
  const char* ssn = "";
  const char* street = "";
  const char* city = "";
  const char* state = "";
  const char* zip = "";
  float piece_rate = 0;
  float hourly_rate = 0;
  // For a salaried employee this is filled and the hourly rate stays 0. The table has one such
  // row: 38500.00 over 26 pay periods is 1480.77 for each.
  float annual_salary = 0;
  float additional_federal = 0;
  float cafeteria = 0;
  float deductions[4] = {};  // health insurance, union dues, loan, savings (a fraction)
  // An amount in dollars, because k401_option is empty in the settings above. With "1" there, the
  // 25.00 of a row would mean 25 percent of gross pay.
  float k401 = 0;
  // Pay periods in a year. The default is weekly, like pay_periods in the settings; a row names it
  // only when it differs.
  std::int16_t pay_frequency = 52;
  // A percentage, but its base depends on the state: 0.6 in the Indiana row is a tax of 0.6 %,
  // whereas 50.0 in the Maryland row is half of the state tax.
  float local_tax_rate = 0;
  // "1" is active and "0" inactive. Inactive covers both leave and departure, which the
  // termination date tells apart.
  const char* status = "1";
  std::int16_t federal_allowances = 0;
  std::int16_t state_allowances = 0;
  const char* advance_eic = "0";
  const char* marital = "S";
  // The state's filing status is kept apart from the federal marital status because states have
  // codes of their own: the New Jersey row is "M" for the federal tax and "B" here.
  const char* filing = "S";
  // Numbers from 555-0100 to 555-0199 are set aside for fictional use, which is why the rows stay
  // within that range.
  const char* phone = "";
  const char* emergency_phone = "";
  // Dates of the employee rows are six digits, year first: "480322" is 22 March 1948. The settings
  // use MM-DD-YYYY instead, so the two forms must not be mixed.
  const char* birth = "";
  const char* hire = "";
  const char* raise = "";
  // Empty as long as the person is employed. The row on leave has status "0" without a date here;
  // the row of the former employee has both.
  const char* termination = "";
  const char* termination_reason = "";
  const char* education = "";
  const char* spouse = "";
};

// Record numbers are the employee numbers, in this order.
// clang-format off
const DemoEmployee demo_employees[] = {
    {.last = "Caruso", .first = "Thomas", .initial = "J", .ssn = "987-65-4320",
     .street = "412 West 46th Street", .city = "NEW YORK", .state = "NY", .zip = "10036",
     .hourly_rate = 11.50f, .deductions = {12.50f, 6.00f, 0, 0},
     .federal_allowances = 3, .state_allowances = 3, .marital = "M", .filing = "M",
     .phone = "212-555-0142", .emergency_phone = "212-555-0143",
     .birth = "480322", .hire = "780612", .raise = "900701", .education = "2", .spouse = "Angela"},
    {.last = "Delgado", .first = "Maria", .initial = "L", .ssn = "987-65-4321",
     .street = "85 Clinton Street", .city = "BROOKLYN", .state = "NY", .zip = "11201",
     .hourly_rate = 8.75f, .deductions = {12.50f, 6.00f, 0, 0},
     .federal_allowances = 1, .state_allowances = 1,
     .phone = "718-555-0117", .emergency_phone = "718-555-0118",
     .birth = "670204", .hire = "890911", .raise = "900915", .education = "3"},
    // Saves 5 % of his gross pay (deduction 4 is a fraction of gross).
    {.last = "Kowalski", .first = "Edward", .initial = "R", .ssn = "987-65-4322",
     .street = "27 Palisade Avenue", .city = "YONKERS", .state = "NY", .zip = "10701",
     .hourly_rate = 13.20f, .deductions = {25.00f, 6.00f, 0, 0.05f}, .k401 = 25.00f,
     .federal_allowances = 2, .state_allowances = 2, .marital = "M", .filing = "M",
     .phone = "914-555-0160", .emergency_phone = "914-555-0161",
     .birth = "520117", .hire = "810302", .raise = "900302", .education = "2", .spouse = "Helen"},
    // Salaried, paid every other week.
    {.last = "Chen", .first = "Linda", .initial = "W", .ssn = "987-65-4323",
     .street = "310 West 14th Street", .city = "NEW YORK", .state = "NY", .zip = "10014",
     .annual_salary = 38500.00f, .cafeteria = 20.00f, .deductions = {25.00f, 0, 0, 0},
     .k401 = 50.00f, .pay_frequency = 26, .federal_allowances = 1, .state_allowances = 1,
     .phone = "212-555-0175", .emergency_phone = "201-555-0176",
     .birth = "610928", .hire = "880104", .raise = "910102", .education = "5"},
    // Has an advance earned income credit certificate on file.
    {.last = "Washington", .first = "James", .initial = "A", .ssn = "987-65-4324",
     .street = "1120 Fulton Street", .city = "BROOKLYN", .state = "NY", .zip = "11216",
     .hourly_rate = 6.25f, .deductions = {0, 6.00f, 0, 0},
     .federal_allowances = 2, .state_allowances = 2, .advance_eic = "1",
     .phone = "718-555-0133", .emergency_phone = "718-555-0134",
     .birth = "650130", .hire = "900820", .education = "1"},
    // On leave: inactive, but still employed.
    {.last = "O'Brien", .first = "Susan", .initial = "M", .ssn = "987-65-4325",
     .street = "604 West 112th Street", .city = "NEW YORK", .state = "NY", .zip = "10025",
     .hourly_rate = 9.40f, .deductions = {12.50f, 6.00f, 0, 0}, .status = "0",
     .federal_allowances = 1, .state_allowances = 1, .marital = "M", .filing = "M",
     .phone = "212-555-0188", .emergency_phone = "212-555-0189",
     .birth = "580711", .hire = "850415", .raise = "890601", .education = "2", .spouse = "Kevin"},
    // Left on 30 November 1990 for a new position.
    {.last = "Feldman", .first = "Robert", .initial = "I", .ssn = "987-65-4326",
     .street = "1650 York Avenue", .city = "NEW YORK", .state = "NY", .zip = "10128",
     .hourly_rate = 12.00f, .deductions = {12.50f, 6.00f, 0, 0}, .status = "0",
     .federal_allowances = 1, .state_allowances = 1,
     .phone = "212-555-0121", .emergency_phone = "212-555-0122",
     .birth = "550503", .hire = "860210", .raise = "891015", .termination = "901130",
     .termination_reason = "1", .education = "4"},
    {.last = "Hughes", .first = "Karen", .initial = "E", .ssn = "987-65-4327",
     .street = "845 South Figueroa Street", .city = "Los Angeles", .state = "CA", .zip = "90017",
     .hourly_rate = 10.80f, .deductions = {25.00f, 0, 0, 0},
     .federal_allowances = 1, .state_allowances = 1,
     .phone = "213-555-0109", .emergency_phone = "213-555-0110",
     .birth = "640212", .hire = "890605", .raise = "900605", .education = "4"},
    // Indiana county tax of 0.6 %.
    {.last = "Miller", .first = "David", .initial = "P", .ssn = "987-65-4328",
     .street = "3310 North Meridian Street", .city = "Indianapolis", .state = "IN", .zip = "46208",
     .hourly_rate = 9.90f, .deductions = {25.00f, 0, 0, 0}, .local_tax_rate = 0.6f,
     .federal_allowances = 4, .state_allowances = 4, .marital = "M", .filing = "M",
     .phone = "317-555-0152", .emergency_phone = "317-555-0153",
     .birth = "500809", .hire = "870921", .raise = "900921", .education = "2", .spouse = "Carol"},
    // Baltimore City: a county tax of 50 % of the state tax.
    {.last = "Johnson", .first = "Patricia", .initial = "A", .ssn = "987-65-4329",
     .street = "1404 Eutaw Place", .city = "Baltimore", .state = "MD", .zip = "21217",
     .hourly_rate = 10.25f, .deductions = {12.50f, 0, 0, 0}, .local_tax_rate = 50.0f,
     .federal_allowances = 1, .state_allowances = 1,
     .phone = "301-555-0194", .emergency_phone = "301-555-0195",
     .birth = "690110", .hire = "880516", .raise = "900516", .education = "3"},
    // New Jersey table B (married); repays a loan and has extra federal tax withheld.
    {.last = "Russo", .first = "Michael", .initial = "T", .ssn = "987-65-4330",
     .street = "212 Montgomery Street", .city = "Jersey City", .state = "NJ", .zip = "07302",
     .hourly_rate = 14.75f, .additional_federal = 10.00f, .deductions = {25.00f, 6.00f, 25.00f, 0},
     .federal_allowances = 2, .state_allowances = 2, .marital = "M", .filing = "B",
     .phone = "201-555-0127", .emergency_phone = "201-555-0128",
     .birth = "570208", .hire = "830103", .raise = "900103", .education = "2", .spouse = "Donna"},
    // Paid by the hour at the minimum wage plus a rate per piece.
    {.last = "Ruiz", .first = "Angela", .ssn = "987-65-4331",
     .street = "3585 Broadway", .city = "NEW YORK", .state = "NY", .zip = "10031",
     .piece_rate = 0.42f, .hourly_rate = 3.80f, .deductions = {0, 6.00f, 0, 0},
     .phone = "212-555-0166", .birth = "710125", .hire = "900105", .education = "1"},
};
// clang-format on

EmployeeRecord record_of(const DemoEmployee& e, std::int16_t number) {
  // Starting from a blank record gives the fields that are not set below a defined content.
  EmployeeRecord r = EmployeeRecord::blank();
  using E = EmployeeRecord;
  // number has to be the record's position in the file as well, which write_employees ensures by
  // passing the same value to both.
  r.set(E::employee_number, number);
  r.set(E::last_name, e.last);
  r.set(E::first_name, e.first);
  r.set(E::middle_initial, e.initial);
  r.set(E::social_security_number, e.ssn);
  r.set(E::street_address, e.street);
  r.set(E::city, e.city);
  r.set(E::state_code, e.state);
  r.set(E::zip_code, e.zip);
  r.set(E::piece_rate, e.piece_rate);
  r.set(E::regular_rate, e.hourly_rate);
  r.set(E::annual_salary, e.annual_salary);
  r.set(E::additional_federal, e.additional_federal);
  // No demo employee has extra state tax withheld, so this is the same for all rows and not part
  // of the table. The FICA exemption and unemployment codes further down are fixed in the same
  // way.
  r.set(E::additional_state, 0.0f);
  r.set(E::cafeteria_plan, e.cafeteria);
  // The array counts from 0 and the record from 1, so deductions[3] becomes deduction4, the one
  // that deduction_types marks as a fraction of gross pay. A row with 0.05 there and 13.20 an hour
  // saves 26.40 of the 528.00 for 40 hours.
  r.set(E::deduction1, e.deductions[0]);
  r.set(E::deduction2, e.deductions[1]);
  r.set(E::deduction3, e.deductions[2]);
  r.set(E::deduction4, e.deductions[3]);
  r.set(E::k401_plan, e.k401);
  r.set(E::pay_frequency, e.pay_frequency);
  r.set(E::local_tax_rate, e.local_tax_rate);
  r.set(E::fica_exemption, "0");
  r.set(E::unemployment_code, "0");
  r.set(E::status, e.status);
  r.set(E::federal_allowances, e.federal_allowances);
  r.set(E::state_allowances, e.state_allowances);
  r.set(E::advance_eic, e.advance_eic);
  r.set(E::federal_marital_status, e.marital);
  r.set(E::state_filing_status, e.filing);
  r.set(E::telephone, e.phone);
  r.set(E::emergency_telephone, e.emergency_phone);
  r.set(E::birth_date, e.birth);
  r.set(E::hire_date, e.hire);
  r.set(E::last_raise_date, e.raise);
  r.set(E::termination_date, e.termination);
  r.set(E::termination_reason, e.termination_reason);
  r.set(E::education_level, e.education);
  r.set(E::spouse_name, e.spouse);
  return r;
}

// One deposit. Kind and quarter are text of a single digit, as the record's digit fields take
// them, and not numbers.
struct DemoDeposit {
  float amount;
  const char* kind;
  const char* quarter;
};

// Deposits made in the first weeks of 1991.
const DemoDeposit demo_deposits[] = {
    {1250.00f, "1", "1"},  // federal: income tax, social security and Medicare
    {56.00f, "2", "1"},    // FUTA
    {310.00f, "3", "1"},   // New York income tax
    {189.00f, "8", "1"},   // New York unemployment insurance
};

// Writes the rows in table order. Inserting a row in the middle therefore changes the number of
// every employee after it; a new one belongs at the end.
void write_employees(const std::string& path) {
  EmployeeFile f = EmployeeFile::open(path);
  std::int16_t n = 0;
  for (const auto& e : demo_employees) {
    // Counted up before the write, so the first row becomes record 1 and the last of the twelve
    // record 12.
    ++n;
    f.write(n, record_of(e, n));
  }
  f.sync();
}

// Here append chooses the place of each record, so the deposits keep the order of the table
// without a counter.
void write_deposits(const std::string& path) {
  DepositFile f = DepositFile::open(path);
  for (const auto& d : demo_deposits) {
    DepositRecord r = DepositRecord::blank();
    r.set(DepositRecord::amount, d.amount);
    r.set(DepositRecord::kind_digit, d.kind);
    r.set(DepositRecord::quarter_digit, d.quarter);
    f.append(r);
  }
  f.sync();
}

// Four blank setup records; record 4 starts the check numbers at 1000.
void write_company_setup(const std::string& path) {
  {
    // The block ends the life of f before update_company_head opens the same path again, so the
    // blanks are synced and the handle is gone by then.
    btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
    // The fill is the blank character and not zero bytes, for four whole records in one write, so
    // the file has its full length before the head is changed.
    std::vector<std::uint8_t> blanks(4 * CompanyHead::record_length, ' ');
    f.write_at(0, blanks);
    f.sync();
  }
  update_company_head(path, [](CompanyHead& head) {
    // The number is stored as a float, which holds whole numbers exactly up to 16777216. The empty
    // date beside it means that no check has been written yet.
    head.set(CompanyHead::last_check_number, 1000.0f);
    head.set(CompanyHead::last_check_date, "");
  });
}

void make_folder(const std::string& path) {
  // The mode gives the folder to its owner alone. A folder that is there already is accepted, so
  // only other failures of mkdir are raised.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    btrt::throw_os_error(errno, "mkdir", path);
}

}  // namespace

void write_demo_company(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string found;
  // An empty answer means the directory is free. The check stands before make_company_dir and
  // outside the try block, so a refusal neither changes what is there nor starts the clean-up
  // below.
  if (std::string why = company_dir_taken(dir, &found); !why.empty()) {
    // found decides how the refusal ends: when nothing is named the message asks for another
    // directory, otherwise it says that what is there will not be overwritten.
    if (found.empty())
      throw DemoRefused(why + "; the demo company needs a directory of its own.");
    throw DemoRefused(why + "; the demo company is not written over it.");
  }
  make_company_dir(dir);

  const std::string base = dir + "/";
  std::vector<std::string> written;
  try {
    // Each path is noted before its file is written, so that a file left half done by a failure is
    // removed too.
    written.push_back(base + employee_file);
    write_employees(base + employee_file);
    written.push_back(base + payroll_file);
    // Opened and closed without a record: the demo company starts with an empty payroll, and its
    // first paychecks come from the user.
    PayrollFile::open(base + payroll_file).close();
    written.push_back(base + company_file);
    write_company_setup(base + company_file);
    written.push_back(base + deposit_file);
    write_deposits(base + deposit_file);
    make_folder(base + print_folder);
    // The settings come last: a directory without them is no company yet.
    written.push_back(base + settings_file_name);
    // settings_text ends with a blank line, so the device settings that every new company shares
    // begin on a line of their own.
    const std::string settings = std::string(settings_text) + std::string(standard_device_settings);
    btrt::write_file_atomic(base + settings_file_name,
                            std::span(reinterpret_cast<const std::uint8_t*>(settings.data()),
                                      settings.size()));
  } catch (...) {
    // The form with an error code does not throw, so a file that was noted but never created is no
    // problem and the other paths still get their turn. Only the noted files go; the directory and
    // the print folder stay.
    for (const auto& p : written) fs::remove(p, ec);
    // Passes on the original exception with its type, so the caller reports the cause and not the
    // clean-up.
    throw;
  }
}

}  // namespace bt::pay
