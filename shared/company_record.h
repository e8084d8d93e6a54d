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
// file is created, as a random-access open does.
void update_company_head(const std::string& path, const std::function<void(CompanyHead&)>& change);

}  // namespace bt
