// Fuzz target: the pay run journal, read and completed by mend_pay_run over
// a small company the file layer keeps in memory. The first byte picks the
// payroll file (three paychecks, with a last one cut short that counts or
// that does not, or none at all), a leftover journal temporary, and how the
// journal is made: the rest as its bytes, or a journal the writer makes from
// the rest (a date, a place, a few paychecks), perhaps with one byte
// damaged after. A journal is completed or refused with a reason, and:
// - refused, nothing changes and the journal stays;
// - completed, the payroll file gets the journal's paychecks where it says
//   and nothing else changes, record 4 gets the last check date and nothing
//   else, a file of whole records stays whole, and completing it again
//   gives the same bytes;
// - what the writer made is completed when its place is where a run of this
//   payroll file appends, and refused once a byte of it is damaged.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "btrt/file.h"
#include "fuzz/fuzz_util.h"
#include "shared/company_record.h"
#include "shared/pay_run_journal.h"
#include "shared/payroll_record.h"

namespace {

using bt::fuzz::require;

using P = bt::PayrollRecord;
using bt::fuzz::Bytes;

const std::string dir = "/fuzz-company/";
const std::string payroll = dir + "PAYROLL.DAT";
const std::string company = dir + "COMPANY.DAT";

using bt::fuzz::memory_file;

Bytes payroll_file(int variant) {
  Bytes out;
  for (std::int16_t e = 1; e <= 3; ++e) {
    P r = P::blank();
    r.set(P::employee_record_number, e);
    r.set(P::check_date, "01-08-1991");
    r.set(P::gross_pay, 100.0f * e);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  // A last paycheck cut short: long enough to count as a record, or not.
  if (variant == 1) out.resize(out.size() + 120, 'p');
  if (variant == 2) out.resize(out.size() + 50, 'p');
  return out;
}

Bytes company_file() {
  Bytes out(4 * bt::CompanyHead::record_length);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>('A' + i % 26);
  return out;
}

// What the writer makes from the input, and the byte damaged after, if any.
struct Made {
  bt::PayRunJournal journal;
  std::optional<std::size_t> damaged_at;
  Bytes written;  // before the damage
};

Made make_journal(FuzzedDataProvider& in, const std::string& path, std::uint64_t end) {
  Made m;
  auto& j = m.journal;
  j.last_check_date = in.ConsumeBool() ? "01/15/1991" : in.ConsumeRandomLengthString(16);
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      j.offset = end;
      break;
    case 1:
      j.offset = in.ConsumeIntegralInRange<std::uint64_t>(0, 6) * P::size;
      break;
    case 2:
      j.offset = in.ConsumeIntegralInRange<std::uint64_t>(0, 6 * P::size);
      break;
    default:
      j.offset = in.ConsumeIntegral<std::uint64_t>();
      break;
  }
  const int n = in.ConsumeIntegralInRange(0, 3);
  const bool damage = in.ConsumeIntegralInRange(0, 3) == 0;
  const std::size_t damage_at = in.ConsumeIntegral<std::uint16_t>();
  const auto damage_by = static_cast<std::uint8_t>(in.ConsumeIntegralInRange(1, 255));
  for (int k = 0; k < n; ++k) {
    P r = P::blank();
    const Bytes b = in.ConsumeBytes<std::uint8_t>(P::size);
    std::copy(b.begin(), b.end(), r.bytes.begin());
    j.paychecks.push_back(r);
  }
  bt::write_pay_run_journal(path, j);
  m.written = *memory_file(path);
  if (damage) {
    Bytes bytes = m.written;
    m.damaged_at = damage_at % bytes.size();
    bytes[*m.damaged_at] ^= damage_by;
    btrt::memory_files::put(path, bytes);
  }
  return m;
}

bool is_hex_letter(std::uint8_t c) {
  return std::isxdigit(c) && std::isalpha(c);
}

// The journal's paychecks put where it says, as a run writes them.
Bytes applied(const std::optional<Bytes>& before, const bt::PayRunJournal& j) {
  Bytes out = before.value_or(Bytes{});
  if (j.paychecks.empty()) return out;
  const std::size_t end = j.offset + j.paychecks.size() * P::size;
  if (out.size() < end) out.resize(end, 0);
  for (std::size_t k = 0; k < j.paychecks.size(); ++k)
    std::copy(j.paychecks[k].bytes.begin(), j.paychecks[k].bytes.end(),
              out.begin() + static_cast<std::ptrdiff_t>(j.offset + k * P::size));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  btrt::memory_files::use(true);
  const int variant = (pick >> 1) & 3;
  if (variant != 3) btrt::memory_files::put(payroll, payroll_file(variant));
  btrt::memory_files::put(company, company_file());
  const std::string path = bt::pay_run_journal_path(payroll);
  if (pick & 8) btrt::memory_files::put(path + ".tmp", Bytes{'x'});

  const std::optional<Bytes> payroll_before = memory_file(payroll);
  const Bytes company_before = *memory_file(company);
  // Where a run of this payroll file appends.
  const std::uint64_t end =
      payroll_before ? bt::record_count(payroll_before->size(), P::size) * P::size : 0;

  std::optional<Made> made;
  if (pick & 1) {
    FuzzedDataProvider in(data + 1, size - 1);
    made = make_journal(in, path, end);
  } else {
    btrt::memory_files::put(path, {data + 1, size - 1});
  }
  const Bytes journal_before = *memory_file(path);

  const bt::PayRunMended m = bt::mend_pay_run(payroll, company);
  require(!memory_file(path + ".tmp"));
  require(m.line().size() <= 80);
  if (m.kind == bt::PayRunMended::Kind::unreadable) {
    require(!m.why.empty() && !m.line().empty());
    require(memory_file(payroll) == payroll_before && *memory_file(company) == company_before);
    require(memory_file(path) == journal_before);
    if (made && !made->damaged_at) {
      const auto& j = made->journal;
      require(j.last_check_date.find('\n') != std::string::npos || j.offset % P::size != 0 ||
              j.offset > end);
    }
    return 0;
  }
  require(m.kind == bt::PayRunMended::Kind::completed);
  require(!memory_file(path));
  const std::optional<Bytes> payroll_after = memory_file(payroll);
  const Bytes company_after = *memory_file(company);

  // Record 4's last check date (bytes 11-20) and nothing else.
  constexpr std::size_t date_at = 3 * bt::CompanyHead::record_length + 11;
  for (std::size_t i = 0; i < company_after.size(); ++i)
    if (i < date_at || i >= date_at + 10) require(company_after[i] == company_before[i]);
  if (!payroll_before || payroll_before->size() % P::size == 0)
    require(!payroll_after || payroll_after->size() % P::size == 0);
  if (payroll_before) require(payroll_after && payroll_after->size() >= payroll_before->size());

  if (made) {
    // Damage the checksum cannot see: a hex digit of the checksum in the
    // other case, the same number.
    if (made->damaged_at) {
      const std::size_t at = *made->damaged_at;
      const std::uint8_t was = made->written[at], now = journal_before[at];
      require(is_hex_letter(was) && is_hex_letter(now) && std::tolower(was) == std::tolower(now));
    }
    const auto& j = made->journal;
    require(m.paychecks == j.paychecks.size() && m.last_check_date == j.last_check_date);
    require(j.offset <= end);
    const Bytes expected = applied(payroll_before, j);
    require(payroll_after.value_or(Bytes{}) == expected);
    require(payroll_after.has_value() == (payroll_before.has_value() || !j.paychecks.empty()));
    if (!j.last_check_date.empty())
      require(bt::read_company_head(company).view(bt::CompanyHead::last_check_date) ==
              (j.last_check_date + std::string(10, ' ')).substr(0, 10));
    else
      require(company_after == company_before);
  }

  // Done again, as after a crash before the journal's removal: the same.
  btrt::memory_files::put(path, journal_before);
  const bt::PayRunMended again = bt::mend_pay_run(payroll, company);
  require(again.kind == bt::PayRunMended::Kind::completed);
  require(memory_file(payroll) == payroll_after && *memory_file(company) == company_after);
  return 0;
}
