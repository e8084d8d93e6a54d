// The employee file's 312-byte record; its record number is the employee
// number. Bytes no field names belong to the employee maintenance program and
// are kept as they are.
#pragma once

#include <array>

#include "shared/record.h"
#include "shared/record_file.h"

namespace bt {

struct EmployeeRecord : RecordBytes<312> {
  static constexpr Int16Field employee_number{0};
  static constexpr TextField last_name{2, 25};
  static constexpr TextField first_name{27, 15};
  static constexpr TextField middle_initial{42, 1};
  static constexpr TextField social_security_number{43, 11};
  static constexpr TextField street_address{54, 25};
  static constexpr TextField city{79, 25};
  static constexpr TextField state_code{104, 2};
  static constexpr TextField zip_code{106, 10};
  static constexpr SingleField piece_rate{116};
  static constexpr SingleField regular_rate{120};
  static constexpr SingleField annual_salary{124};
  static constexpr SingleField additional_federal{128};
  static constexpr SingleField additional_state{132};
  static constexpr SingleField cafeteria_plan{136};
  static constexpr SingleField deduction1{140};
  static constexpr SingleField deduction2{144};
  static constexpr SingleField deduction3{148};
  static constexpr SingleField deduction4{152};
  static constexpr SingleField k401_plan{160};
  static constexpr Int16Field pay_frequency{164};
  static constexpr SingleField local_tax_rate{166};
  static constexpr TextField fica_exemption{170, 1};
  static constexpr TextField unemployment_code{171, 1};
  static constexpr TextField status{172, 1};
  static constexpr Int16Field federal_allowances{173};
  static constexpr Int16Field state_allowances{175};
  static constexpr TextField advance_eic{177, 1};
  static constexpr TextField federal_marital_status{178, 1};
  static constexpr TextField state_filing_status{179, 1};
  static constexpr TextField telephone{180, 12};
  static constexpr TextField emergency_telephone{192, 12};
  static constexpr TextField birth_date{204, 6};
  static constexpr TextField hire_date{210, 6};
  static constexpr TextField last_raise_date{216, 6};
  static constexpr TextField termination_date{222, 6};
  static constexpr TextField termination_reason{229, 2};
  static constexpr TextField education_level{247, 1};
  static constexpr TextField spouse_name{248, 15};

  static constexpr std::array<TextField, 26> text_fields{
      last_name,         first_name,         middle_initial, social_security_number,
      street_address,    city,               state_code,     zip_code,
      fica_exemption,    unemployment_code,  status,         advance_eic,
      federal_marital_status, state_filing_status, telephone, emergency_telephone,
      birth_date,        hire_date,          last_raise_date, termination_date,
      termination_reason, education_level,   spouse_name,    TextField{228, 1},
      TextField{231, 16}, TextField{263, 49}};

  // Texts blank, numbers zero.
  static EmployeeRecord blank();

  // "DELETED" in the first seven characters of the last name.
  bool is_deleted() const;
  // A last name whose first character has a code of 32 or less.
  bool is_empty() const;
  // Termination date with a numeric value above 0.
  bool is_former() const;
  std::string display_name() const;  // first, initial, last, as printed
  void display_name(std::string& out) const;  // the same into out, keeping its room
};

using EmployeeFile = RecordFile<EmployeeRecord>;

}  // namespace bt
