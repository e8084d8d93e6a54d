// The journal is a short text head and the paychecks' bytes. The head
// carries a checksum of everything after it, so that a journal damaged on
// the disk is never taken for a run to complete.
#include "shared/pay_run_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "btrt/file.h"
#include "shared/company_record.h"

namespace bt {
namespace {

constexpr const char* journal_name = "PAYRUN.JNL";
constexpr std::string_view first_line = "BRISKTALLY pay run journal 1";

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// One running hash over the head and then the data, with no mark between them. Any change to the
// constants or the order makes journals already on disk fail their check.
std::uint64_t fnv1a(std::string_view head, const std::uint8_t* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : head) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// Both the writer and parse() hash this text. parse() rebuilds it from the values it read, so a
// head that spells a number differently, such as "offset 007" for 7, fails the checksum.
std::string facts(const PayRunJournal& j) {
  return "date " + j.last_check_date + "\noffset " + std::to_string(j.offset) + "\nrecords " +
         std::to_string(j.paychecks.size()) + "\n";
}

// Reads the head line by line from bytes it only refers to, so they must outlive it. After the
// last head line, at() is where the paychecks begin.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool line(std::string& out) {
    for (std::size_t i = at_; i < bytes_.size(); ++i) {
      if (bytes_[i] != '\n') continue;
      out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), i - at_);
      at_ = i + 1;
      return true;
    }
    // Text without a closing newline is no line, so a head cut short fails here and at_ stays
    // where it was.
    return false;
  }
  bool fact(std::string_view name, std::string& value) {
    std::string l;
    // The length test comes first so that l[name.size()] exists. The value itself may be empty:
    // "date " is a valid line for a run without a check date.
    if (!line(l) || l.size() <= name.size() || l.compare(0, name.size(), name) != 0 ||
        l[name.size()] != ' ')
      return false;
    value = l.substr(name.size() + 1);
    return true;
  }
  std::size_t at() const { return at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

bool number_of(const std::string& text, std::uint64_t& v, int base = 10) {
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  // The whole text must be used up: "12x" stops early and is refused, as is a number too large for
  // 64 bits.
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

// Thrown by parse() and caught in mend_pay_run(), which passes the reason on to the user's line.
struct Damaged {
  std::string why;
};

PayRunJournal parse(const std::vector<std::uint8_t>& bytes) {
  Reader in(bytes);
  std::string l, date, offset, records, check;
  if (!in.line(l) || l != first_line) throw Damaged{"not a pay run journal"};
  if (!in.fact("date", date) || !in.fact("offset", offset) || !in.fact("records", records) ||
      !in.fact("check", check))
    throw Damaged{"its head is incomplete"};
  PayRunJournal j;
  j.last_check_date = date;
  std::uint64_t n = 0, sum = 0;
  if (!number_of(offset, j.offset) || !number_of(records, n) || !number_of(check, sum, 16))
    throw Damaged{"its head holds a value that is no number"};
  const std::size_t body = in.at();
  const std::size_t held = bytes.size() - body;
  // Compared by division: a count whose product with the record length
  // wraps around could match the bytes there are.
  if (held % PayrollRecord::size != 0 || held / PayrollRecord::size != n)
    throw Damaged{"it holds " + std::to_string(held) + " bytes of paychecks, not " +
                  (n <= std::numeric_limits<std::uint64_t>::max() / PayrollRecord::size
                       ? std::to_string(n * PayrollRecord::size)
                       : std::to_string(n) + " paychecks' worth")};
  // The count has been matched with the bytes held by now, so a damaged head cannot ask for more
  // memory than the journal's own size calls for.
  j.paychecks.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(body + k * PayrollRecord::size),
                PayrollRecord::size, j.paychecks[k].bytes.begin());
  if (fnv1a(facts(j), bytes.data() + body, bytes.size() - body) != sum)
    throw Damaged{"its checksum does not match"};
  // Paychecks written from the middle of a record would shift against the ones already in the
  // file.
  if (j.offset % PayrollRecord::size != 0) throw Damaged{"its offset splits a paycheck"};
  return j;
}

}  // namespace

void remove_pay_run_journal(const std::string& path) {
  btrt::remove_file(path);
  // A journal that came back after a crash would write its paychecks over
  // those of a later run.
  if (btrt::memory_files::in_use()) return;
  const std::string dir = directory_of(path);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The journal lies in the payroll file's own directory, so mend_pay_run() finds it from that path
// alone. A bare file name gives a bare journal name, in the current directory.
std::string pay_run_journal_path(const std::string& payroll_file) {
  return directory_of(payroll_file) + journal_name;
}

// mend_pay_run() completes a run from this file alone, so it has to be written before
// apply_pay_run() touches the payroll.
void write_pay_run_journal(const std::string& path, const PayRunJournal& j) {
  std::vector<std::uint8_t> body;
  body.reserve(j.paychecks.size() * PayrollRecord::size);
  for (const auto& r : j.paychecks) body.insert(body.end(), r.bytes.begin(), r.bytes.end());
  char sum[24];
  // Sixteen hex digits with leading zeros, which parse() reads back in base 16.
  std::snprintf(sum, sizeof sum, "%016llx",
                static_cast<unsigned long long>(fnv1a(facts(j), body.data(), body.size())));
  const std::string head = std::string(first_line) + "\n" + facts(j) + "check " + sum + "\n";
  std::vector<std::uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  btrt::write_file_atomic(path, bytes);
}

// Can be repeated: the paychecks go to a fixed offset instead of being appended, so a second pass
// writes the same bytes over the first.
void apply_pay_run(const std::string& payroll_file, const std::string& company_file,
                   const PayRunJournal& j) {
  if (!j.paychecks.empty()) {
    btrt::File f = btrt::File::open(payroll_file, btrt::File::Mode::create);
    std::vector<std::uint8_t> body;
    body.reserve(j.paychecks.size() * PayrollRecord::size);
    for (const auto& r : j.paychecks) body.insert(body.end(), r.bytes.begin(), r.bytes.end());
    f.write_at(j.offset, body);
    // The paychecks are synced before the company head takes the new check date, so the date does
    // not get ahead of them.
    f.sync();
  }
  if (!j.last_check_date.empty())
    update_company_head(company_file, [&](CompanyHead& h) {
      h.set(CompanyHead::last_check_date, j.last_check_date);
    });
}

std::string PayRunMended::line() const {
  std::string text;
  switch (kind) {
    case Kind::nothing:
      break;
    case Kind::completed:
      text = "The pay run of " + last_check_date +
             " was cut short and is completed: " + std::to_string(paychecks) + " paychecks.";
      break;
    case Kind::unreadable:
      text = std::string("The pay run journal ") + journal_name + " cannot be read: " + why + ".";
      break;
  }
  // Cut to the 80 columns of a screen line, since the reason can be of some length.
  return text.substr(0, 80);
}

// Works in a fixed order: apply, then remove the journal. A stop between the two leaves the
// journal, and the next call applies it again with the same result. An unreadable journal stays on
// disk, so each later call reports it again.
PayRunMended mend_pay_run(const std::string& payroll_file, const std::string& company_file) {
  const std::string path = pay_run_journal_path(payroll_file);
  PayRunMended m;
  // A journal cut short while it was written never took effect.
  if (btrt::file_exists(path + ".tmp")) btrt::remove_file(path + ".tmp");
  if (!btrt::file_exists(path)) return m;
  PayRunJournal j;
  try {
    // Only damage found by parse() is turned into a result here; a failure to read the file goes
    // on to the caller.
    j = parse(btrt::read_whole_file(path));
  } catch (const Damaged& d) {
    m.kind = PayRunMended::Kind::unreadable;
    m.why = d.why;
    return m;
  }
  // A run appends where the payroll file's records end, and the file only
  // grows until the run is whole: a place further out would leave a hole of
  // zeros that reads as paychecks, or a file of terabytes.
  const std::uint64_t end =
      btrt::file_exists(payroll_file)
          ? static_cast<std::uint64_t>(
                PayrollFile::open(payroll_file, btrt::File::Mode::read_only).count()) *
                PayrollRecord::size
          : 0;
  // With 10 records in the payroll file, a run starting after record 10 has written nothing yet,
  // and one starting after record 8 is partly or wholly written; both are completed. A start after
  // record 11 is refused. A missing payroll file ends at 0, so just a run from offset 0 passes.
  if (j.offset > end) {
    m.kind = PayRunMended::Kind::unreadable;
    m.why = "it begins past the payroll's end";
    return m;
  }
  apply_pay_run(payroll_file, company_file, j);
  remove_pay_run_journal(path);
  m.kind = PayRunMended::Kind::completed;
  m.last_check_date = j.last_check_date;
  // Counts the whole run, including paychecks that had reached the file before it was cut short.
  m.paychecks = j.paychecks.size();
  return m;
}

}  // namespace bt
