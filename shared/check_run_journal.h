// The check run's journal. A run's written marks, check numbers, print job
// and last check number belong together: the journal, written whole and
// flushed before the first mark, says what the run may change and how it
// stood, so that a run cut short (a crash, a failing printer or disk) is
// undone, or finished once its job exists, and never leaves marks that say
// checks were printed that no one has.
//
// The order of a run: journal (paychecks of the date with their old marks
// and numbers, the job's file) -> marks and numbers, flushed -> journal again
// with the run's numbers -> the job finished under its file name (the
// commit; for a printer without a job file, the journal's "sent" line once
// the printer took the job) -> company record 4 -> journal removed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bt {

struct CheckRunJournal {
  // A paycheck the run may mark, with its bytes before the run.
  struct Paycheck {
    std::int64_t record = 0;
    std::int16_t employee = 0;
    std::uint8_t written = 'N';            // the check-written byte
    std::array<std::uint8_t, 4> number{};  // the check number's single
  };
  std::string payroll_date;
  std::string job;  // the job's file; empty for a printer that writes none
  std::vector<Paycheck> paychecks;

  // Written once every mark of the run is on the disk.
  bool printed = false;
  int checks = 0;
  float first_number = 0;
  float last_number = 0;
  float last_check_number = 0;  // what record 4 gets
  // The job went to a printer without a job file, which took it.
  bool sent = false;
};

class JournalDamaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The journal beside the payroll file.
std::string check_run_journal_path(const std::string& payroll_file);

// Replaces the journal by j in one atomic, flushed write.
void write_check_run_journal(const std::string& path, const CheckRunJournal& j);
// The journal, when there is one; throws JournalDamaged when it cannot be
// taken for one.
std::optional<CheckRunJournal> read_check_run_journal(const std::string& path);

struct Mended {
  enum class Kind { nothing, undone, finished, unreadable };
  Kind kind = Kind::nothing;
  std::string payroll_date;
  int paychecks = 0;            // paychecks whose marks were put back (undone)
  bool maybe_sent = false;      // undone, though a printer command may have had the job
  float last_check_number = 0;  // record 4's after finishing
  std::string job;
  std::string why;  // unreadable: what is wrong
  // One line for the screen (at most 80 characters).
  std::string line() const;
};

// Finds a journal beside the payroll file and mends its run: a run whose job
// exists (or was taken by the printer) is finished (record 4 gets its last
// check number), any other run is undone (each paycheck still of the run's
// date and employee gets its old mark and number back; a held or partial
// job file is removed). The journal is removed when done; an unreadable one
// is left. The file layer's errors (RunError) go to the caller, with the
// journal still there.
Mended mend_check_run(const std::string& payroll_file, const std::string& company_file);

}  // namespace bt
