/*
 * Counts the records of both files, has archive_year keep them, then empties them. The order
 * matters: the counts must be taken while the records are still there, and any exception from
 * archive_year leaves before the loop that empties. An archive that exists already comes out as
 * ChoreRefused, other errors as they are.
 */
#include "pay/chores/new_year.h"

#include "btrt/file.h"
#include "shared/deposit_record.h"
#include "shared/payroll_record.h"
#include "shared/record_file.h"
#include "shared/year_archive.h"

namespace bt::pay {
namespace {

std::int64_t records_of(const std::string& path, std::size_t size) {
  if (!btrt::file_exists(path)) return 0;
  btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
  return record_count(f.length(), size);
}

}  // namespace

NewYearSummary start_new_year(const CompanyFiles& files, int year) {
  NewYearSummary s;
  s.paychecks = records_of(files.payroll, PayrollRecord::size);
  s.deposits = records_of(files.deposit, DepositRecord::size);
  try {
    s.archive = archive_year(files.dir, year, {files.payroll, files.deposit});
  } catch (const ArchiveExists& e) {
    throw ChoreRefused(std::string(e.what()) + "; nothing was changed");
  }
  // Emptied where the files are, a link kept as a link.
  for (const std::string* file : {&files.payroll, &files.deposit})
    btrt::write_file_atomic(written_path(*file), {});
  return s;
}

}  // namespace bt::pay
