// The employee columns and the employee import and export. The bytes of a
// record that no field names belong to the employee maintenance program:
// an import keeps them from the record it replaces.
#include "pay/chores/employees.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "pay/chores/csv.h"
#include "pay/chores/csv_import.h"
#include "shared/employee_record.h"

namespace bt::pay {
namespace {

using E = EmployeeRecord;

struct ByteRange {
  std::size_t offset, width;
};
constexpr ByteRange maintenance_bytes[] = {{156, 4}, {228, 1}, {231, 16}, {263, 49}};

constexpr std::int64_t largest_employee_number = 32767;

// Threads beside the reading one that check the rows of a large CSV.
constexpr unsigned import_helpers = 4;

// Texts blank, numbers zero, the maintenance bytes zero.
E new_record() {
  E r = E::blank();
  for (auto b : maintenance_bytes) r.fill(b.offset, b.offset + b.width - 1, 0);
  return r;
}

// Whether the export carries a record: every byte past the employee number
// is a zero or a blank only in a number never used (a gap, or a file grown
// with zeros). A blank last name alone does not make a record unused for
// the export: an employee with his SSN or rates and no name goes out, and
// the import then refuses his row until it has a name, so that an export
// and re-import never drop him unseen.
bool holds_data(const E& r) {
  constexpr std::size_t past_number = E::employee_number.offset + 2;
  return std::any_of(r.bytes.begin() + past_number, r.bytes.end(),
                     [](std::uint8_t b) { return b != 0 && b != ' '; });
}

// The old records where they lie: the employee file mapped into memory,
// its pages the kernel's own, or read whole where it cannot be mapped (a
// file kept in memory for a test). Bytes past the end of the file (a
// partial last record) read as the record's blanks and zeros, as every
// scan reads them.
class OldRecords {
 public:
  explicit OldRecords(const std::string& path) {
    if (!btrt::file_exists(path)) return;
    file_ = btrt::File::open(path, btrt::File::Mode::read_only);
    const std::uint64_t length = file_.length();
    count_ = record_count(length, E::size);
    size_ = static_cast<std::size_t>(length);
    if (count_ == 0) return;
    if (btrt::MappedWindow::possible(file_) && window_.map(file_, 0, size_)) {
      data_ = window_.data();
      return;
    }
    read_.resize(size_);
    read_.resize(file_.read_at(0, read_));
    size_ = read_.size();
    data_ = read_.data();
  }

  std::int64_t count() const { return count_; }

  // Records from..to (from 1), whole ones as the file holds them.
  std::span<const std::uint8_t> whole(std::int64_t from, std::int64_t to) const {
    const std::size_t begin = static_cast<std::size_t>(from - 1) * E::size;
    const std::size_t end = std::min(static_cast<std::size_t>(to) * E::size, size_);
    return {data_ + begin, end / E::size * E::size - begin};
  }
  // Record n where it lies, or nullptr for a partial last one.
  const std::uint8_t* whole_record(std::int64_t n) const {
    const std::size_t end = static_cast<std::size_t>(n) * E::size;
    return end <= size_ ? data_ + end - E::size : nullptr;
  }
  // Record n, also the partial last one.
  void read(std::int64_t n, std::span<std::uint8_t> out) const {
    const std::size_t begin = static_cast<std::size_t>(n - 1) * E::size;
    const std::size_t got = std::min(E::size, size_ - std::min(size_, begin));
    std::copy_n(data_ + begin, got, out.begin());
    if (got < E::size) {
      const E blank = E::blank();
      std::copy(blank.bytes.begin() + static_cast<std::ptrdiff_t>(got), blank.bytes.end(),
                out.begin() + static_cast<std::ptrdiff_t>(got));
    }
  }
  // Throws when the file was cut short under the mapping.
  void check() const { window_.check(); }

 private:
  btrt::File file_;
  btrt::MappedWindow window_;
  std::vector<std::uint8_t> read_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::int64_t count_ = 0;
};

// The new employee file, written record by record as the rows come, a
// piece at a time into a temporary that takes the file's place once every
// row has passed. A fault writing it is told only when no row is refused,
// as when the file was written after the rows were all read.
class NewRecords {
 public:
  explicit NewRecords(const std::string& path) {
    try {
      target_ = written_path(path);
      out_.emplace(target_);
    } catch (...) {
      failed_ = std::current_exception();
    }
    buffer_.reserve(buffer_size);
  }
  NewRecords(const NewRecords&) = delete;
  NewRecords& operator=(const NewRecords&) = delete;

  std::int64_t count() const { return count_; }

  void put(std::span<const std::uint8_t> record) {
    buffer_.insert(buffer_.end(), record.begin(), record.end());
    ++count_;
    if (buffer_.size() >= buffer_size) flush();
  }
  // Whole records as they are, a long run straight from where it lies.
  void put_run(std::span<const std::uint8_t> records) {
    count_ += static_cast<std::int64_t>(records.size() / E::size);
    if (records.size() < buffer_size) {
      buffer_.insert(buffer_.end(), records.begin(), records.end());
      if (buffer_.size() >= buffer_size) flush();
      return;
    }
    flush();
    append(records);
  }
  // A record put before, once more: record n (from 1) over its place.
  // Such records wait until the end and then go over their places a stretch
  // of the file at a time, so that rows in any order cost a few writes.
  void put_over(std::int64_t n, std::span<const std::uint8_t> record) {
    if (over_.empty()) over_.reserve(static_cast<std::size_t>(largest_employee_number));
    std::copy(record.begin(), record.end(), over_.emplace_back(n, E{}).second.bytes.begin());
  }
  // Syncs the file and renames it into place.
  void finish() {
    flush();
    write_over();
    throw_failure();
    out_->finish();
  }
  void throw_failure() const {
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  static constexpr std::size_t buffer_size = 416 * E::size;  // about 128 KB
  static constexpr std::uint64_t writeback_step = 2 << 20;
  static constexpr std::size_t stretch = 416;  // records: about 128 KB

  void flush() {
    append(buffer_);
    buffer_.clear();
  }
  void write_over() {
    if (over_.empty()) return;
    // Every record they go over is in the file, not in the buffer.
    flush();
    std::sort(over_.begin(), over_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < over_.size();) {
      // The records of a stretch, those between them as the file has them.
      const std::int64_t first = over_[i].first;
      std::size_t j = i;
      while (j < over_.size() && over_[j].first < first + static_cast<std::int64_t>(stretch)) ++j;
      const auto count = static_cast<std::size_t>(over_[j - 1].first - first + 1);
      run_.resize(count * E::size);
      if (j - i < count) read_at(first, run_);
      for (std::size_t k = i; k < j; ++k)
        std::copy(over_[k].second.bytes.begin(), over_[k].second.bytes.end(),
                  run_.begin() + static_cast<std::ptrdiff_t>(
                                     static_cast<std::size_t>(over_[k].first - first) * E::size));
      write_at(first, run_);
      i = j;
    }
    over_.clear();
  }
  void read_at(std::int64_t n, std::span<std::uint8_t> records) {
    if (failed_) return;
    try {
      if (out_->read_at(static_cast<std::uint64_t>(n - 1) * E::size, records) != records.size())
        btrt::throw_os_error(EIO, "read", target_ + ".tmp");
    } catch (...) {
      failed_ = std::current_exception();
    }
  }
  void write_at(std::int64_t n, std::span<const std::uint8_t> records) {
    if (failed_) return;
    try {
      out_->write_at(static_cast<std::uint64_t>(n - 1) * E::size, records);
    } catch (...) {
      failed_ = std::current_exception();
    }
  }
  void append(std::span<const std::uint8_t> bytes) {
    if (failed_ || bytes.empty()) return;
    try {
      out_->append(bytes);
    } catch (...) {
      failed_ = std::current_exception();
      return;
    }
    // Only to have the kernel start writing the pages out while the rows
    // are read, so that the sync before the rename finds little left.
    out_->start_write_out(writeback_step);
  }

  std::string target_;
  std::optional<btrt::AtomicFileWriter> out_;
  std::vector<std::pair<std::int64_t, E>> over_;
  std::vector<std::uint8_t> run_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t count_ = 0;
  std::exception_ptr failed_;
};

}  // namespace

const std::vector<Column>& employee_columns() {
  static const std::vector<Column> columns = {
      BT_COLUMN(E, employee_number, whole(1, largest_employee_number)),
      BT_COLUMN(E, last_name, name(), true),
      BT_COLUMN(E, first_name, text()),
      BT_COLUMN(E, middle_initial, text()),
      BT_COLUMN(E, social_security_number, text()),
      BT_COLUMN(E, street_address, text()),
      BT_COLUMN(E, city, text()),
      BT_COLUMN(E, state_code, state()),
      BT_COLUMN(E, zip_code, text()),
      BT_COLUMN(E, piece_rate, amount()),
      BT_COLUMN(E, regular_rate, amount()),
      BT_COLUMN(E, annual_salary, amount()),
      BT_COLUMN(E, additional_federal, amount()),
      BT_COLUMN(E, additional_state, amount()),
      BT_COLUMN(E, cafeteria_plan, amount()),
      BT_COLUMN(E, deduction1, amount()),
      BT_COLUMN(E, deduction2, amount()),
      BT_COLUMN(E, deduction3, amount()),
      BT_COLUMN(E, deduction4, amount()),
      BT_COLUMN(E, k401_plan, amount()),
      BT_COLUMN(E, pay_frequency, choice({52, 26, 24, 12, 4, 2, 1, 365, 360}), true),
      BT_COLUMN(E, local_tax_rate, amount()),
      BT_COLUMN(E, fica_exemption, code({"0", "1"})),
      BT_COLUMN(E, unemployment_code, code({"0", "1", "2", "3"})),
      BT_COLUMN(E, status, code({"1", "0"}), true),
      BT_COLUMN(E, federal_allowances, whole(0, 99)),
      BT_COLUMN(E, state_allowances, whole(0, 99)),
      BT_COLUMN(E, advance_eic, code({"0", "1"})),
      BT_COLUMN(E, federal_marital_status, code({"M", "S"})),
      BT_COLUMN(E, state_filing_status, letter()),
      BT_COLUMN(E, telephone, text()),
      BT_COLUMN(E, emergency_telephone, text()),
      BT_COLUMN(E, birth_date, yymmdd()),
      BT_COLUMN(E, hire_date, yymmdd()),
      BT_COLUMN(E, last_raise_date, yymmdd()),
      BT_COLUMN(E, termination_date, yymmdd()),
      BT_COLUMN(E, termination_reason, code({"1", "2", "3", "4", "5", "6"})),
      BT_COLUMN(E, education_level, code({"1", "2", "3", "4", "5", "6", "7"})),
      BT_COLUMN(E, spouse_name, text()),
  };
  return columns;
}

ImportSummary import_employees(const CompanyFiles& files, const CsvSource& csv,
                               const std::string& source, ImportMode mode) {
  // Read before any row, so that a fault of the employee file is told first.
  const OldRecords old(files.employee);
  const std::int64_t old_count = old.count();

  ImportPlan plan;
  plan.columns = &employee_columns();
  plan.number_column = "employee_number";
  plan.numbers_after = mode == ImportMode::update ? old_count : 0;
  plan.largest_number = largest_employee_number;
  plan.source = source;
  plan.target = files.employee;

  ImportSummary summary;
  const E fresh = new_record();
  NewRecords out(files.employee);
  // The records up to n that no row gives: the old ones an update keeps,
  // gaps (as an unused number is) past them and in place of every other.
  const auto put_up_to = [&](std::int64_t n) {
    while (out.count() < n) {
      if (mode == ImportMode::update && out.count() < old_count) {
        const std::int64_t to = std::min(n, old_count);
        const auto run = old.whole(out.count() + 1, to);
        if (!run.empty()) out.put_run(run);
        if (out.count() < to) {
          E last;
          old.read(to, last.bytes);
          out.put(last.bytes);
        }
      } else {
        out.put(fresh.bytes);
      }
    }
  };
  std::vector<E> unnumbered;
  std::int64_t last = 0;  // the highest number a row gave
  // A row that gives its number stands for that record: the record there
  // is still the old one (each number is given once), whose bytes of the
  // maintenance program the row keeps. Done on the threads that check the
  // rows, which only read the old records.
  RowRecords records;
  records.fresh = fresh.bytes;
  records.numbered = [&old, old_count](std::int64_t n, std::span<std::uint8_t> r) {
    const auto keep = [&](const std::uint8_t* was) {
      for (auto b : maintenance_bytes)
        std::copy_n(was + b.offset, b.width, r.begin() + static_cast<std::ptrdiff_t>(b.offset));
    };
    if (n > old_count) {
    } else if (const std::uint8_t* was = old.whole_record(n)) {
      keep(was);
    } else {
      E partial;
      old.read(n, partial.bytes);
      keep(partial.bytes.data());
    }
    const auto u = static_cast<std::uint16_t>(n);
    r[E::employee_number.offset] = static_cast<std::uint8_t>(u & 0xFF);
    r[E::employee_number.offset + 1] = static_cast<std::uint8_t>(u >> 8);
  };
  const auto on_row = [&](const ImportRow& row) {
    if (!row.numbered) {
      // Past the largest number the import is refused anyway.
      if (unnumbered.size() < static_cast<std::size_t>(largest_employee_number)) {
        E& r = unnumbered.emplace_back();
        std::copy(row.record.begin(), row.record.end(), r.bytes.begin());
      }
      return;
    }
    if (row.number <= old_count)
      ++summary.updated;
    else
      ++summary.added;
    last = std::max(last, row.number);
    // A row for a number put out already (it came after a higher one) goes
    // over its place.
    if (row.number <= out.count()) return out.put_over(row.number, row.record);
    put_up_to(row.number - 1);
    out.put(row.record);
  };
  std::int64_t next = 0;
  try {
    next = read_import_rows(csv, plan, on_row, nullptr, &records, import_helpers);
  } catch (const btrt::RunError&) {
    // The file's fault came first, though it is told only now.
    out.throw_failure();
    throw;
  }

  put_up_to(mode == ImportMode::update ? std::max(old_count, last) : last);
  // The rows without a number follow the highest number given and every
  // old record an update keeps.
  for (E& r : unnumbered) {
    r.set(E::employee_number, static_cast<std::int16_t>(next++));
    out.put(r.bytes);
    ++summary.added;
  }
  summary.records = out.count();
  old.check();
  out.finish();
  return summary;
}

ImportSummary import_employees(const CompanyFiles& files, std::string_view csv,
                               const std::string& source, ImportMode mode) {
  return import_employees(files, text_source(csv), source, mode);
}

std::int64_t export_employees(const CompanyFiles& files, OutputFile& out) {
  const auto& columns = employee_columns();
  std::vector<std::string> cells;
  for (const auto& c : columns) cells.push_back(c.name);
  out.write(csv_line(cells));

  std::int64_t written = 0;
  const std::vector<E> records = read_all_records<E>(files.employee);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const E& r = records[i];
    if (!holds_data(r)) continue;
    cells.clear();
    for (const auto& c : columns) {
      if (c.name == "employee_number")
        cells.push_back(std::to_string(i + 1));
      else
        cells.push_back(value_text(field_value(r, c.field)));
    }
    out.write(csv_line(cells));
    ++written;
  }
  out.commit();
  return written;
}

}  // namespace bt::pay
