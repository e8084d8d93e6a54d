// Company setup file (165-byte records). The programs touch only the first 21
// bytes of record 4: the last check number and the last check date.
#pragma once

#include <functional>
#include <string>

#include "shared/record.h"

namespace bt {

struct CompanyHead : RecordBytes<21> {
  static constexpr std::size_t record_length = 165;
  static constexpr std::int64_t record_number = 4;
  static constexpr SingleField last_check_number{5};
  static constexpr TextField last_check_date{11, 10};
};

// The 21 bytes of record 4 (zeros where the file is shorter).
CompanyHead read_company_head(const std::string& path);
// Reads the 21 bytes, lets change alter them, writes the 21 bytes back and
// flushes; bytes 21-164 and every other record are not touched. A missing
// file is created, as a random-access open does. A file too short to hold
// record 4 first gets its missing records as the setup part writes empty
// ones (blanks, last check number 0), so that it stays whole records.
void update_company_head(const std::string& path, const std::function<void(CompanyHead&)>& change);

// The highest check number the five-digit fields hold.
constexpr float highest_check_number = 99999;
// A last check number the programs may use: a whole number from 0 to
// 99,999 (not a NaN, an infinity, a fraction or a negative).
bool usable_last_check_number(float v);

}  // namespace bt
