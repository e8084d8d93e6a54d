// Fuzz target: the record decoders of the four data files. The first byte
// picks the file (employee, payroll, company setup, tax deposit) and a
// parameter; the rest is the whole file, given to the file layer (kept in
// memory) and read back through the same readers the programs use. Every
// field of every record is decoded, and what the readers promise is checked:
// a stored NaN or infinite single reads as 0, digits read as 0 to 9, record
// counts round to the nearest record, a deleted record is recognised, and
// the update of company record 4 changes its two fields and nothing else.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "compute/ytd_pass.h"
#include "fuzz/fuzz_util.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_list.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"

namespace {

using bt::fuzz::require;

// The files are kept in memory by the file layer: the same readers and
// writers run, with no disk under them.
std::string write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  btrt::memory_files::use(true);
  const std::string path = "/fuzz/" + name;
  btrt::memory_files::put(path, {data, size});
  return path;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  const auto* bytes = btrt::memory_files::find(path);
  require(bytes != nullptr);
  return *bytes;
}

// Every text, single and integer field the record type names.
template <typename R>
void decode_fields(const R& r) {
  for (auto f : R::text_fields) require(r.get(f).size() == f.width);
  for (std::size_t off = 0; off + 4 <= R::size; ++off) {
    const float v = r.get(bt::SingleField{off});
    require(std::isfinite(v));
    const float raw = r.raw(bt::SingleField{off});
    if (std::isfinite(raw)) require(v == raw);
  }
}

template <typename R>
std::vector<R> read_all(bt::RecordFile<R>& file, std::size_t size) {
  const std::int64_t n = file.count();
  require(n == static_cast<std::int64_t>((size + R::size / 2) / R::size));
  std::vector<R> records;
  for (std::int64_t i = 1; i <= n + 1; ++i) records.push_back(file.read(i));
  return records;
}

void employees(const std::uint8_t* data, std::size_t size) {
  const std::string path = write_file("EMPLOYEE.DAT", data, size);
  auto file = bt::EmployeeFile::open(path);
  int live = 0;
  const auto records = read_all(file, size);
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    const auto& e = records[i];
    decode_fields(e);
    (void)e.get(bt::EmployeeRecord::employee_number);
    (void)e.get(bt::EmployeeRecord::federal_allowances);
    (void)e.is_former();
    (void)e.display_name();
    if (!e.is_empty() && !e.is_deleted()) ++live;
  }
  const auto list = bt::build_employee_list(file);
  require(static_cast<int>(list.size()) == live);
  for (const auto& entry : list) {
    const int n = entry.record();
    require(n >= 1 && n <= file.count());
    (void)entry.name();
  }
}

void payroll(const std::uint8_t* data, std::size_t size, std::uint8_t param) {
  const std::string path = write_file("PAYROLL.DAT", data, size);
  auto file = bt::PayrollFile::open(path);
  for (auto r : read_all(file, size)) {
    decode_fields(r);
    (void)r.get(bt::PayrollRecord::pay_periods);
    (void)r.is_deleted();
    r.mark_deleted(param & 1 ? bt::PayrollRecord::deleted_from_menu
                             : bt::PayrollRecord::deleted_on_screen);
    require(r.is_deleted());
    for (std::size_t i = 12; i < bt::PayrollRecord::size; ++i) require(r.bytes[i] == ' ');
  }
  static const char* const dates[] = {"12-31-1991", "01-15-1991", "06-30-1991", "13-13-91"};
  const auto ytd = bt::btcp::year_to_date_pass(path, param % 40, dates[param % 4]);
  for (int e = 0; e <= ytd.employee_count() + 1; ++e) {
    // The double sums of singles cannot overflow. The single sums (YC, YT)
    // can, on amounts near the largest single; the paycheck target feeds
    // such year-to-date figures to the computation, whose results stay finite.
    const auto t = ytd.of(e);
    require(std::isfinite(t.fica_wages) && std::isfinite(t.gross));
    (void)ytd.mark(e);
  }
}

void company(const std::uint8_t* data, std::size_t size, std::uint8_t param) {
  const std::string path = write_file("COMPANY.DAT", data, size);
  const auto head = bt::read_company_head(path);
  require(std::isfinite(head.get(bt::CompanyHead::last_check_number)));
  (void)head.get(bt::CompanyHead::last_check_date);

  // Record 4's update owns bytes 5-8 (number) or 11-20 (date) and keeps the rest.
  const bool number = param & 1;
  bt::update_company_head(path, [&](bt::CompanyHead& h) {
    if (number)
      h.set(bt::CompanyHead::last_check_number, 1234.0f);
    else
      h.set(bt::CompanyHead::last_check_date, "01/15/1991");
  });
  // A file shorter than four records is padded with blank records; a last
  // check number it did not hold whole starts at 0.
  const auto after = read_file(path);
  constexpr std::size_t at = 3 * bt::CompanyHead::record_length;
  constexpr std::size_t whole = bt::CompanyHead::record_number * bt::CompanyHead::record_length;
  require(after.size() == std::max<std::size_t>(size, whole));
  const bool number_held = size >= at + 9;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool in_number = i >= at + 5 && i < at + 9;
    const bool owned = number ? in_number : (i >= at + 11 && i < at + 21);
    if (owned) continue;
    if (in_number && !number_held)
      require(after[i] == 0);
    else
      require(after[i] == (i < size ? data[i] : ' '));
  }
  const auto reread = bt::read_company_head(path);
  if (number)
    require(reread.get(bt::CompanyHead::last_check_number) == 1234.0f);
  else
    require(reread.get(bt::CompanyHead::last_check_date) == "01/15/1991");
}

void deposits(const std::uint8_t* data, std::size_t size, std::uint8_t param) {
  const std::string path = write_file("DEPOSIT.DAT", data, size);
  auto file = bt::DepositFile::open(path);
  for (const auto& r : read_all(file, size)) {
    require(std::isfinite(r.get(bt::DepositRecord::amount)));
    require(r.kind() >= 0 && r.kind() <= 9);
    require(r.quarter() >= 0 && r.quarter() <= 9);
  }
  file.close();
  const auto tables = bt::read_deposit_tables(path);
  for (std::size_t k = 0; k < tables.kind_totals.size(); ++k) {
    require(std::isfinite(tables.kind_totals[k]));
    for (double q : tables.by_quarter[k]) require(std::isfinite(q));
  }
  const auto futa = bt::read_futa_deposits(path);
  require(std::isfinite(futa.futa) && std::isfinite(futa.state_contributions));
  for (double v : bt::read_quarter_deposits(path, param % 6)) require(std::isfinite(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::uint8_t param = static_cast<std::uint8_t>(pick >> 2);
  ++data;
  --size;
  switch (pick & 3) {
    case 0:
      employees(data, size);
      break;
    case 1:
      payroll(data, size, param);
      break;
    case 2:
      company(data, size, param);
      break;
    case 3:
      deposits(data, size, param);
      break;
  }
  return 0;
}
