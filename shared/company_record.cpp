// Read-modify-write of company setup record 4.
#include "shared/company_record.h"

#include <filesystem>

#include "btrt/file.h"

namespace bt {
namespace {

constexpr std::uint64_t head_offset =
    (CompanyHead::record_number - 1) * CompanyHead::record_length;

}  // namespace

CompanyHead read_company_head(const std::string& path) {
  CompanyHead head;
  // Reading needs no write access (a read-only disk) and creates nothing:
  // a missing file reads as zeros, as an empty one does.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return head;
  btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
  f.read_at(head_offset, head.bytes);
  return head;
}

void update_company_head(const std::string& path, const std::function<void(CompanyHead&)>& change) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
  CompanyHead head;
  f.read_at(head_offset, head.bytes);
  change(head);
  f.write_at(head_offset, head.bytes);
  f.sync();
}

}  // namespace bt
