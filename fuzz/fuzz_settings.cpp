// Fuzz target: the company settings reader. Each input is company.toml of a
// company folder that the file layer keeps in memory, read by load_settings
// exactly as PAY reads it. A file is either refused with a SettingsError
// that names it, or it gives a block whose values all lie in the ranges the
// reader promises, and which the block file keeps unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "btrt/file.h"
#include "fuzz/fuzz_util.h"
#include "pay/settings.h"
#include "shared/block_store.h"

namespace {

using bt::fuzz::require;

bool printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c > 126) return false;
  return true;
}

void check_block(const bt::SharedBlock& b) {
  for (float v : {b.ui_wage_base, b.ui_rate, b.sdi_employee_rate, b.sdi_wage_base, b.state_rate2,
                  b.ui_employee_wage_base, b.sdi_employer_rate, b.sdi_employer_wage_base,
                  b.ss_wage_base, b.ss_employee_rate, b.ss_employer_rate, b.hi_employee_rate,
                  b.hi_employer_rate, b.overtime_factor, b.minimum_wage})
    require(std::isfinite(v) && v >= 0);
  require(std::isfinite(b.hi_wage_base) && b.hi_wage_base >= 0);
  require(b.ss_employee_rate <= 1 && b.hi_employee_rate <= 1);
  bool listed = false;
  for (int p : {52, 26, 24, 12, 4, 2, 1, 365}) listed = listed || b.pay_periods == p;
  require(listed);
  require(b.printer_width >= 1 && b.printer_width <= 3);
  require(b.start_token == bt::token_menu_system);
  for (const std::string* t :
       {&b.company_name,     &b.company_address1,   &b.company_address2,  &b.company_city,
        &b.company_state,    &b.company_zip,        &b.federal_id,        &b.state_account,
        &b.locality_name,    &b.deduction_name1,    &b.deduction_name2,   &b.deduction_name3,
        &b.deduction_name4,  &b.deduction_name5,    &b.deduction_name6,   &b.extra_pay_name1,
        &b.extra_pay_name2,  &b.employee_file_name, &b.payroll_file_name, &b.company_file_name,
        &b.deposit_file_name})
    require(printable(*t));
  for (const std::string* f :
       {&b.employee_file_name, &b.payroll_file_name, &b.company_file_name, &b.deposit_file_name})
    require(!f->empty() && f->find('/') == std::string::npos);

  const auto bytes = bt::encode_block(b);
  const auto back = bt::decode_block(bytes);
  require(back && bt::encode_block(*back) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The company folder is kept in memory by the file layer.
  btrt::memory_files::use(true);
  const std::string dir = "/fuzz-company";
  const std::string path = dir + "/" + bt::pay::settings_file_name;
  btrt::memory_files::put(path, {data, size});
  try {
    check_block(bt::pay::load_settings(dir, [] { return std::time_t{663897600}; }));
  } catch (const bt::pay::SettingsError& e) {
    require(std::string(e.what()).starts_with(path));
  }
  return 0;
}
