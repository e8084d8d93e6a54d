// Fuzz target: the check run journal, read by read_check_run_journal and
// mended by mend_check_run over a small company the file layer keeps in
// memory. The input after its first byte is the journal; the first byte
// picks the payroll file's end (whole, or a last paycheck cut short in one
// of three places) and which of the job's file, the job's temporary and a
// journal temporary are there. Whatever the journal:
// - one the reader refuses is named, with its line, and the mend leaves it
//   and every file as they were;
// - a finished run changes record 4's last check number, to the journal's,
//   and nothing else;
// - an undone run changes only the written mark and check number of
//   paychecks the journal names that are still of its date and employee,
//   each put back as the journal says; the payroll file never grows but to
//   pad a last paycheck cut short, and a file of whole records stays whole;
// - the journal and the temporaries are gone, the job's own file kept.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "fuzz/fuzz_util.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/payroll_record.h"

namespace {

using bt::fuzz::require;

using P = bt::PayrollRecord;
using bt::fuzz::Bytes;

const std::string dir = "/fuzz-company/";
const std::string payroll = dir + "PAYROLL.DAT";
const std::string company = dir + "COMPANY.DAT";
const std::string job = dir + "print/job-19910115-093000-1.txt";

using bt::fuzz::memory_file;

P paycheck(std::int16_t employee, const char* date, bool written, float number) {
  P r = P::blank();
  r.set(P::employee_record_number, employee);
  r.set(P::check_date, date);
  r.set(P::check_written, written ? "Y" : "N");
  r.set(P::check_number, number);
  r.set(P::gross_pay, 250.0f);
  return r;
}

// Paychecks of 01-15-1991 marked by a run, one of another date, a deleted
// one, one not yet written; then perhaps a last one cut short: after its
// check number, before it, or too short to count.
Bytes payroll_file(int end) {
  std::vector<P> records = {
      paycheck(1, "01-15-1991", true, 1001), paycheck(2, "01-15-1991", true, 1002),
      paycheck(3, "01-08-1991", true, 990),  paycheck(2, "01-15-1991", true, 1003),
      paycheck(3, "01-15-1991", false, 0),   paycheck(1, "01-15-1991", true, 1004)};
  records[3].mark_deleted(P::deleted_from_menu);
  Bytes out;
  for (const auto& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  static constexpr std::size_t cut[] = {0, 160, 120, 50};
  out.resize(out.size() - (cut[end] ? P::size - cut[end] : 0));
  return out;
}

Bytes company_file() {
  Bytes out(4 * bt::CompanyHead::record_length);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>('a' + i % 26);
  return out;
}

bool mark_byte(std::size_t at) {
  return at == P::check_written.offset ||
         (at >= P::check_number.offset && at < P::check_number.offset + 4);
}

void check_undone(const bt::CheckRunJournal& j, const Bytes& before, const Bytes& after,
                  const bt::Mended& m) {
  const std::int64_t count = bt::record_count(before.size(), P::size);
  const std::size_t padded = static_cast<std::size_t>(count) * P::size;
  require(after.size() >= before.size() && after.size() <= std::max(before.size(), padded));
  if (before.size() % P::size == 0) require(after.size() == before.size());

  // Each record as the mend read it (cut short: padded with blanks), and
  // the paycheck lines that name it and are still its run's.
  const P blank = P::blank();
  auto record = [&](std::int64_t n) {
    P r = blank;
    for (std::size_t i = 0; i < P::size; ++i) {
      const std::size_t at = static_cast<std::size_t>(n - 1) * P::size + i;
      if (at < before.size()) r.bytes[i] = before[at];
    }
    return r;
  };
  std::vector<std::vector<const bt::CheckRunJournal::Paycheck*>> named(
      static_cast<std::size_t>(count) + 1);
  for (const auto& p : j.paychecks) {
    if (p.record > count) continue;
    const P r = record(p.record);
    if (r.get(P::employee_record_number) == p.employee && r.view(P::check_date) == j.payroll_date)
      named[static_cast<std::size_t>(p.record)].push_back(&p);
  }

  int changed = 0;
  for (std::int64_t n = 1; n <= count; ++n) {
    const P was = record(n);
    P now = blank;
    const std::size_t from = static_cast<std::size_t>(n - 1) * P::size;
    for (std::size_t i = 0; i < P::size && from + i < after.size(); ++i)
      now.bytes[i] = after[from + i];
    const auto& lines = named[static_cast<std::size_t>(n)];
    if (lines.empty()) {
      // Not the run's: not a byte of it changed.
      for (std::size_t i = 0; i < P::size && from + i < after.size(); ++i)
        require(from + i < before.size() && after[from + i] == before[from + i]);
      continue;
    }
    for (std::size_t i = 0; i < P::size; ++i)
      if (!mark_byte(i)) require(now.bytes[i] == was.bytes[i]);
    // The last line naming it is what it holds now.
    const auto& p = *lines.back();
    require(now.bytes[P::check_written.offset] == p.written);
    require(
        std::equal(p.number.begin(), p.number.end(), now.bytes.begin() + P::check_number.offset));
    changed += now != was;
  }
  require(m.paychecks >= changed && m.paychecks <= static_cast<int>(j.paychecks.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  btrt::memory_files::use(true);
  btrt::memory_files::put(payroll, payroll_file(pick & 3));
  btrt::memory_files::put(company, company_file());
  if (pick & 4) btrt::memory_files::put(job, Bytes{'c', 'h', 'e', 'c', 'k', 's'});
  if (pick & 8) btrt::memory_files::put(job + ".tmp", Bytes{});
  const std::string path = bt::check_run_journal_path(payroll);
  if (pick & 16) btrt::memory_files::put(path + ".tmp", Bytes{'x'});
  btrt::memory_files::put(path, {data + 1, size - 1});

  const Bytes payroll_before = *memory_file(payroll), company_before = *memory_file(company),
              journal_before = *memory_file(path);
  const std::optional<Bytes> job_before = memory_file(job),
                             job_tmp_before = memory_file(job + ".tmp");

  std::optional<bt::CheckRunJournal> j;
  std::string refused;
  try {
    j = bt::read_check_run_journal(path);
    require(j.has_value());
  } catch (const bt::JournalDamaged& e) {
    refused = e.what();
    require(refused.starts_with(path + " line "));
  }

  const bt::Mended m = bt::mend_check_run(payroll, company);
  require(!memory_file(path + ".tmp"));
  require(m.line().size() <= 80);
  if (!j) {
    require(m.kind == bt::Mended::Kind::unreadable && m.why == refused && !m.line().empty());
    require(*memory_file(path) == journal_before && *memory_file(payroll) == payroll_before &&
            *memory_file(company) == company_before);
    require(memory_file(job) == job_before && memory_file(job + ".tmp") == job_tmp_before);
    return 0;
  }

  require(!memory_file(path));
  require(memory_file(job) == job_before);
  if (!j->job.empty()) require(!memory_file(j->job + ".tmp"));
  if (j->job != job) require(memory_file(job + ".tmp") == job_tmp_before);
  require(m.payroll_date == j->payroll_date && m.job == j->job);
  const Bytes payroll_after = *memory_file(payroll), company_after = *memory_file(company);

  const bool finished = j->sent || (j->printed && !j->job.empty() && memory_file(j->job));
  if (finished) {
    require(m.kind == bt::Mended::Kind::finished);
    require(payroll_after == payroll_before);
    constexpr std::size_t number_at = 3 * bt::CompanyHead::record_length + 5;
    for (std::size_t i = 0; i < company_after.size(); ++i)
      if (i < number_at || i >= number_at + 4) require(company_after[i] == company_before[i]);
    const float number = bt::read_company_head(company).get(bt::CompanyHead::last_check_number);
    require(number == j->last_check_number && m.last_check_number == number);
    require(bt::usable_last_check_number(number));
    return 0;
  }
  require(m.kind == bt::Mended::Kind::undone);
  require(m.maybe_sent == (j->printed && j->job.empty()));
  require(company_after == company_before);
  check_undone(*j, payroll_before, payroll_after, m);
  return 0;
}
