// The journal as a small text file, one fact a line, and the mending of an
// interrupted run from it. Amounts are kept as the bytes of their singles,
// so that putting them back restores exactly what was stored.
#include "shared/check_run_journal.h"

#include <bit>
#include <cstdio>
#include <sstream>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/company_record.h"
#include "shared/payroll_record.h"

namespace bt {
namespace {

constexpr const char* journal_name = "CHECKRUN.JNL";
// Compared whole when reading, so any change to this text makes journals already on disk count as
// damaged.
constexpr const char* first_line = "BRISKTALLY check run journal 1";

using P = PayrollRecord;

// Two lower-case digits a byte, high half first; unhex accepts no capitals, so the two must stay
// in step.
std::string hex(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// Lowest byte first: 1.0, whose bits are 3F800000, becomes "0000803f".
std::string single_hex(float v) {
  const auto u = std::bit_cast<std::uint32_t>(v);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                             static_cast<std::uint8_t>(u >> 16),
                             static_cast<std::uint8_t>(u >> 24)};
  return hex(b, 4);
}

// The text must be exactly two digits a byte. On a bad digit, out may already be partly filled, so
// callers drop it when this returns false.
bool unhex(std::string_view text, std::uint8_t* out, std::size_t n) {
  if (text.size() != 2 * n) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < n; ++i) {
    int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

bool single_of(std::string_view text, float& v) {
  std::uint8_t b[4];
  if (!unhex(text, b, 4)) return false;
  // The top byte is made unsigned before its shift, as it would otherwise run into the sign bit of
  // an int.
  v = std::bit_cast<float>(static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                                      (static_cast<std::uint32_t>(b[3]) << 24)));
  return true;
}

// Keeps the closing slash, so a name can be added directly: "data/x" gives "data/". A path without
// a slash gives an empty text, which means the current directory.
std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A print job's file as the file devices name it: .../job-*.txt or .pdf.
bool job_file_path(const std::string& path) {
  // Only the last part of the path is judged; the directories before it may have any name.
  const auto slash = path.find_last_of('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  return name.starts_with("job-") && (name.ends_with(".txt") || name.ends_with(".pdf")) &&
         name.find_first_of(" \t") == std::string_view::npos;
}

std::string number_words(float v) {
  return btrt::value_display_text(v);
}

}  // namespace

std::string check_run_journal_path(const std::string& payroll_file) {
  return directory_of(payroll_file) + journal_name;
}

// Writes the lines in the one order the reader takes them in full: paychecks before "printed",
// "sent" after it, "end" last. The job line is written even with no job, because the reader will
// not accept "end" without it.
void write_check_run_journal(const std::string& path, const CheckRunJournal& j) {
  std::string text = std::string(first_line) + "\n";
  text += "date " + j.payroll_date + "\n";
  text += "job" + (j.job.empty() ? std::string() : " " + j.job) + "\n";
  for (const auto& p : j.paychecks)
    text += "paycheck " + std::to_string(p.record) + " " + std::to_string(p.employee) + " " +
            hex(&p.written, 1) + " " + hex(p.number.data(), 4) + "\n";
  if (j.printed)
    text += "printed " + std::to_string(j.checks) + " " + single_hex(j.first_number) + " " +
            single_hex(j.last_number) + " " + single_hex(j.last_check_number) + "\n";
  if (j.sent) text += "sent\n";
  // Tells a whole journal from one that breaks off; without it the reader reports damage.
  text += "end\n";
  btrt::write_file_atomic(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A missing file is an ordinary answer and gives nothing; a file that is there but does not read
// as a journal throws JournalDamaged, so that the caller can tell the two apart.
std::optional<CheckRunJournal> read_check_run_journal(const std::string& path) {
  if (!btrt::file_exists(path)) return std::nullopt;
  const auto bytes = btrt::read_whole_file(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  CheckRunJournal j;
  std::string line;
  int n = 0;
  // Refers to n itself, so the message names the line being read when it is called.
  auto bad = [&](const std::string& what) {
    return JournalDamaged(path + " line " + std::to_string(n) + ": " + what);
  };
  // Date and job may come once each and must both have been seen before "end" counts.
  bool ended = false, dated = false, with_job = false;
  while (std::getline(in, line)) {
    ++n;
    if (ended) throw bad("text after the end");
    if (n == 1) {
      if (line != first_line) throw bad("not a check run journal");
      continue;
    }
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "date" && !dated) {
      words >> j.payroll_date;
      // The mend compares this date with the one in the payroll record, so it must have that
      // field's width.
      if (j.payroll_date.size() != P::check_date.width) throw bad("no payroll date");
      dated = true;
    } else if (word == "job" && !with_job) {
      // Cut from the raw line and not read as a word, so that blanks in a directory name survive:
      // the path starts after "job" and one blank, at position 4. A bare "job" gives an empty
      // name.
      j.job = line.size() > 4 ? line.substr(4) : "";
      // The mend removes the job's temporary: only a print job's name is
      // taken, never another file's.
      if (!j.job.empty() && !job_file_path(j.job)) throw bad("not a print job's file name");
      with_job = true;
    } else if (word == "paycheck" && !j.printed) {
      CheckRunJournal::Paycheck p;
      int employee = 0;
      std::string written, number;
      // The employee is read as an int and checked against 32767 first, because the field it goes
      // to has 16 bits.
      if (!(words >> p.record >> employee >> written >> number) || p.record < 1 || employee < 1 ||
          employee > 32767 || !unhex(written, &p.written, 1) || !unhex(number, p.number.data(), 4))
        throw bad("not a paycheck line");
      p.employee = static_cast<std::int16_t>(employee);
      j.paychecks.push_back(p);
    } else if (word == "printed" && !j.printed) {
      std::string first, last, last_check;
      // The last check number may be put into the company file by the mend, so an unusable one is
      // refused here, before anything is changed.
      if (!(words >> j.checks >> first >> last >> last_check) || j.checks < 1 ||
          !single_of(first, j.first_number) || !single_of(last, j.last_number) ||
          !single_of(last_check, j.last_check_number) ||
          !usable_last_check_number(j.last_check_number))
        throw bad("not a printed line");
      j.printed = true;
    } else if (word == "sent" && j.printed && !j.sent) {
      j.sent = true;
    } else if (word == "end" && dated && with_job) {
      ended = true;
    } else {
      throw bad("unexpected \"" + line.substr(0, 40) + "\"");
    }
  }
  if (!ended) throw bad("the journal ends early");
  return j;
}

// Gives the one line to show the user about a mend, empty when there was nothing to mend.
std::string Mended::line() const {
  std::string text;
  switch (kind) {
    case Kind::nothing:
      return {};
    case Kind::undone:
      text = "Interrupted check run of " + payroll_date +
             (maybe_sent ? " undone: none marked; see if it printed."
                         : " undone: no check of it is marked written.");
      break;
    case Kind::finished:
      text = "Interrupted check run of " + payroll_date + " finished: last check number " +
             number_words(last_check_number) + ".";
      break;
    case Kind::unreadable:
      text =
          "The check run journal " + std::string(journal_name) + " cannot be read: see pay check.";
      break;
  }
  // Cut to the width of an 80-column screen row.
  return text.substr(0, 80);
}

// Brings an interrupted run to one of two ends: finished, with the last check number set in the
// company file, or undone, with the paychecks put back as they were. The journal is removed only
// after that work. Both ways can be repeated without harm, so if the mend is itself cut off, the
// next call finds the journal and does it again.
Mended mend_check_run(const std::string& payroll_file, const std::string& company_file) {
  const std::string path = check_run_journal_path(payroll_file);
  Mended m;
  // A journal cut short while it was written never took effect.
  if (btrt::file_exists(path + ".tmp")) btrt::remove_file(path + ".tmp");
  std::optional<CheckRunJournal> j;
  try {
    j = read_check_run_journal(path);
  } catch (const JournalDamaged& e) {
    // Nothing is changed in this case and the journal stays where it is, so later calls report it
    // again.
    m.kind = Mended::Kind::unreadable;
    m.why = e.what();
    return m;
  }
  if (!j) return m;
  m.payroll_date = j->payroll_date;
  m.job = j->job;
  // A run counts as finished when the journal says so, or when its checks were printed to a job
  // whose file exists under its final name. Printed with that file absent, it is undone.
  const bool finished = j->sent || (j->printed && !j->job.empty() && btrt::file_exists(j->job));
  if (finished) {
    m.kind = Mended::Kind::finished;
    m.last_check_number = j->last_check_number;
    update_company_head(company_file, [&](CompanyHead& h) {
      h.set(CompanyHead::last_check_number, j->last_check_number);
    });
  } else {
    m.kind = Mended::Kind::undone;
    // With no job name there is no file to look for, so it cannot be told whether the checks came
    // out on paper.
    m.maybe_sent = j->printed && j->job.empty();
    if (btrt::file_exists(payroll_file)) {
      auto f = PayrollFile::open(payroll_file, btrt::File::Mode::read_write);
      const std::int64_t count = f.count();
      for (const auto& p : j->paychecks) {
        // The file may hold fewer records now than when the journal was written.
        if (p.record > count) continue;
        PayrollRecord r = f.read(p.record);
        // A paycheck changed since (deleted, or another date's now) is
        // no longer the run's.
        if (r.get(P::employee_record_number) != p.employee ||
            r.view(P::check_date) != j->payroll_date)
          continue;
        PayrollRecord old = r;
        // Only the written mark and the check number are put back; the other fields keep what the
        // record holds now.
        old.bytes[P::check_written.offset] = p.written;
        std::copy(p.number.begin(), p.number.end(), old.bytes.begin() + P::check_number.offset);
        // The run had not reached this paycheck, or an earlier mend has restored it. It is not
        // counted: with 10 paychecks listed and 4 of them changed, paychecks ends at 4.
        if (old == r) continue;
        f.write(p.record, old);
        ++m.paychecks;
      }
      // Must come before the journal is removed, since the old marks and numbers are taken from
      // there.
      f.sync();
    }
  }
  // The held name's placeholder, or a job cut short while it was written.
  if (!j->job.empty() && btrt::file_exists(j->job + ".tmp")) btrt::remove_file(j->job + ".tmp");
  // Last of all, as from here on the run can no longer be mended.
  btrt::remove_file(path);
  return m;
}

}  // namespace bt
