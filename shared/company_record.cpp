// Read-modify-write of company setup record 4.
#include "shared/company_record.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "btrt/file.h"

namespace bt {
namespace {

constexpr std::uint64_t head_offset = (CompanyHead::record_number - 1) * CompanyHead::record_length;
constexpr std::uint64_t whole_length = CompanyHead::record_number * CompanyHead::record_length;

}  // namespace

CompanyHead read_company_head(const std::string& path) {
  CompanyHead head;
  // Reading needs no write access (a read-only disk) and creates nothing:
  // a missing file reads as zeros, as an empty one does.
  if (!btrt::path_info(path).exists) return head;
  btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
  f.read_at(head_offset, head.bytes);
  return head;
}

void update_company_head(const std::string& path, const std::function<void(CompanyHead&)>& change) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
  const std::uint64_t length = f.length();
  if (length >= whole_length) {
    CompanyHead head;
    f.read_at(head_offset, head.bytes);
    change(head);
    f.write_at(head_offset, head.bytes);
    f.sync();
    return;
  }
  // The missing part, to the end of record 4, is written in one piece
  // together with the changed head: a crash leaves the file as it was or
  // whole.
  const std::uint64_t from = std::min(length, head_offset);
  std::vector<std::uint8_t> piece(whole_length - from, ' ');
  const std::size_t held = f.read_at(from, piece);
  CompanyHead head;
  const std::size_t at = head_offset - from;
  std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(at), CompanyHead::size,
              head.bytes.begin());
  // A last check number the file did not hold starts at 0.
  if (from + held < head_offset + CompanyHead::last_check_number.offset + 4)
    head.set(CompanyHead::last_check_number, 0.0f);
  change(head);
  std::copy(head.bytes.begin(), head.bytes.end(), piece.begin() + static_cast<std::ptrdiff_t>(at));
  f.write_at(from, piece);
  f.sync();
}

bool usable_last_check_number(float v) {
  return std::isfinite(v) && v >= 0 && v <= highest_check_number && v == std::floor(v);
}

}  // namespace bt
