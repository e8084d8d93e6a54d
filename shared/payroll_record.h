// The payroll file's 213-byte record, one per paycheck. Deleted records carry
// month 13 in their check date and are skipped by every reader.
#pragma once

#include <array>
#include <cstdint>

#include "shared/record.h"
#include "shared/record_file.h"

namespace bt {

struct PayrollRecord : RecordBytes<213> {
  static constexpr Int16Field employee_record_number{0};
  static constexpr TextField check_date{2, 10};
  static constexpr TextField social_security_number{12, 11};
  static constexpr TextField check_written{23, 1};
  static constexpr TextField reserved_flag1{24, 1};
  static constexpr TextField reserved_flag2{25, 1};
  static constexpr SingleField regular_hours{26};
  static constexpr SingleField overtime_hours{30};
  static constexpr SingleField pieces{34};
  static constexpr SingleField regular_rate{38};
  static constexpr SingleField overtime_rate{42};
  static constexpr SingleField piece_rate{46};
  static constexpr SingleField salary{50};
  static constexpr SingleField tips{54};
  static constexpr SingleField other_earnings1{58};
  static constexpr SingleField other_earnings2{62};
  static constexpr SingleField non_taxable_pay{66};
  static constexpr SingleField medicare_withheld{70};
  static constexpr SingleField tips_copy{74};
  static constexpr SingleField federal_tax{78};
  static constexpr SingleField state_tax{82};
  static constexpr SingleField social_security_withheld{86};
  static constexpr SingleField employee_sdi{90};
  static constexpr SingleField local_tax{94};
  static constexpr SingleField employee_ui{98};
  static constexpr SingleField advance_eic{102};
  static constexpr SingleField deduction1{106};
  static constexpr SingleField deduction2{110};
  static constexpr SingleField deduction3{114};
  static constexpr SingleField deduction4{118};
  static constexpr SingleField deduction5{122};
  static constexpr SingleField deduction6{126};
  static constexpr SingleField advance_wages{130};
  static constexpr SingleField advance_tips{134};
  static constexpr SingleField cafeteria_plan{138};
  static constexpr SingleField k401_plan{142};
  static constexpr SingleField fringe_benefits{146};
  static constexpr SingleField weeks_worked{150};
  static constexpr SingleField check_number{155};
  static constexpr SingleField meals_furnished{159};
  static constexpr TextField state_code{163, 2};
  static constexpr SingleField gross_pay{165};
  static constexpr SingleField regular_pay{169};
  static constexpr SingleField overtime_pay{173};
  static constexpr SingleField piece_pay{177};
  static constexpr SingleField total_taxes{181};
  static constexpr SingleField total_deductions{185};
  static constexpr SingleField net_pay{189};
  static constexpr Int16Field pay_periods{193};
  static constexpr TextField reserved_text{195, 12};

  static constexpr std::array<TextField, 7> text_fields{
      check_date, social_security_number, check_written, reserved_flag1,
      reserved_flag2, state_code, reserved_text};

  // Check-date forms of a deleted record.
  static constexpr const char* deleted_on_screen = "13-13-1991";
  static constexpr const char* deleted_from_menu = "13-13-91";

  static PayrollRecord blank();

  // Month (numeric value of the check date up to its first "-"). Every
  // pass asks it of every record: the stored "MM-" form is read in place,
  // any other text goes the long way.
  int month() const {
    const std::uint8_t* d = bytes.data() + check_date.offset;
    const unsigned tens = d[0] - unsigned{'0'}, ones = d[1] - unsigned{'0'};
    if (tens < 10 && ones < 10 && d[2] == '-') return static_cast<int>(tens * 10 + ones);
    return month_of_text();
  }
  bool is_deleted() const { return month() == 13; }
  // Employee record number 1, the given check date, bytes 12 to 212 blank.
  void mark_deleted(const char* date_form);

 private:
  int month_of_text() const;
};

using PayrollFile = RecordFile<PayrollRecord>;

}  // namespace bt
