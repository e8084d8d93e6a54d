// Read-modify-write of company setup record 4.
#include "shared/company_record.h"

#include "btrt/file.h"

namespace bt {
namespace {

constexpr std::uint64_t head_offset =
    (CompanyHead::record_number - 1) * CompanyHead::record_length;

}  // namespace

CompanyHead read_company_head(const std::string& path) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::create);
  CompanyHead head;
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
