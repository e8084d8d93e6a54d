// The shared block: the values PAY fills and every program reads and may
// change, kept unchanged while control passes from program to program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "btrt/ui.h"

namespace bt {

constexpr const char* package_version = "4.00j";

// start_token values.
constexpr std::int16_t token_menu_system = 11;
constexpr std::int16_t token_back_from_returns = 14;

struct SharedBlock {
  // Rates and wage bases (ss_* and hi_* rates are fractions such as 0.062;
  // the others are percents, or amounts per hour where a state says so).
  float ui_wage_base = 0;
  float ui_rate = 0;
  float sdi_employee_rate = 0;
  float sdi_wage_base = 0;
  float state_rate2 = 0;
  float ui_employee_wage_base = 0;
  float sdi_employer_rate = 0;
  float sdi_employer_wage_base = 0;
  float ss_wage_base = 53400;
  float ss_employee_rate = 0.062f;
  float ss_employer_rate = 0.062f;
  float hi_employee_rate = 0.0145f;
  float hi_employer_rate = 0.0145f;
  double hi_wage_base = 125000;
  float overtime_factor = 1.5f;
  float minimum_wage = 3.80f;

  std::string company_file_name;
  std::string deposit_file_name;
  std::string state_option;
  std::string return_kind;
  std::string payroll_date;
  std::string payroll_file_name;
  std::string employee_file_name;
  std::string company_name;
  std::string company_address1;
  std::string company_address2;
  std::string company_city;
  std::string company_state;
  std::string company_zip;
  std::string federal_id;
  std::string state_account;
  std::string locality_name;
  std::string deduction_name1, deduction_name2, deduction_name3, deduction_name4,
      deduction_name5;
  std::string extra_pay_name2;
  std::string extra_pay_name1;
  std::string deduction_name6;
  std::string today_date;

  std::int16_t start_token = 0;
  std::int16_t condensed_code = 15;
  std::int16_t normal_print_code = 18;
  std::int16_t printer_width = 1;

  std::string key;
  std::string version;
  btrt::TextTable text_table{};

  std::string k401_option;
  std::string negative_net_option;
  std::string rounding_option;
  std::int16_t pay_periods = 52;
  std::string return_program;
  float last_check_number = 0;
  std::string deduction_type1, deduction_type2, deduction_type3, deduction_type4;

  // alt_colours and the colour attributes.
  btrt::Colours colours;

  // Further fields of the package's own: where the company lives, how the
  // printer is reached, and what the state return screen last used.
  std::string company_dir;
  std::string printer_device;   // "file", "pdf" or "command"
  std::string printer_target;   // print folder, or the command line
  std::string return_quarter;   // quarter digit last used on the state return
  std::string return_state;     // state code last used on the state return
};

}  // namespace bt
