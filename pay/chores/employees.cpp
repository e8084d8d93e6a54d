// The employee columns and the employee import and export. The bytes of a
// record that no field names belong to the employee maintenance program:
// an import keeps them from the record it replaces.
#include "pay/chores/employees.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "btrt/file.h"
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
constexpr std::size_t maintenance_size = 4 + 1 + 16 + 49;

constexpr std::int64_t largest_employee_number = 32767;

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

// The old records, which the rows then replace in place: the one copy of
// the employee file the import holds. A large file is copied in by a
// helper thread while the rows are read and checked, so that the pages
// taken for it cost the rows no time; a row waits only for the record it
// stands for. A small one is read at once, before any row.
class EmployeeTable {
 public:
  explicit EmployeeTable(const std::string& path) {
    btrt::File file;
    if (btrt::file_exists(path)) {
      file = btrt::File::open(path, btrt::File::Mode::read_only);
      old_count_ = record_count(file.length(), E::size);
    }
    capacity_ = std::max<std::size_t>(static_cast<std::size_t>(old_count_),
                                      static_cast<std::size_t>(largest_employee_number));
    // Room for every number an import can give; pages are taken only as
    // records are put there.
    room_.reset(static_cast<E*>(std::malloc(capacity_ * sizeof(E))));
    if (!room_) throw std::bad_alloc();
    data_ = room_.get();
    size_ = static_cast<std::size_t>(old_count_);
    if (old_count_ == 0) return;
    if (old_count_ < read_aside_least) {
      read(file);
      return;
    }
    reader_ = std::thread([this, f = std::move(file)]() mutable {
      try {
        read(f);
      } catch (...) {
        {
          std::lock_guard lock(mutex_);
          failed_ = std::current_exception();
        }
        failing_.store(true, std::memory_order_release);
        read_.store(old_count_, std::memory_order_release);
      }
      read_.notify_all();
    });
  }
  ~EmployeeTable() {
    if (reader_.joinable()) reader_.join();
  }
  EmployeeTable(const EmployeeTable&) = delete;
  EmployeeTable& operator=(const EmployeeTable&) = delete;

  std::int64_t old_count() const { return old_count_; }
  std::size_t size() const { return size_; }
  // Record n (from 1), once it is read.
  E& at(std::size_t n) {
    if (static_cast<std::int64_t>(n) <= old_count_) wait_for(static_cast<std::int64_t>(n));
    return data_[n - 1];
  }
  // Past the old records only the import puts any.
  void resize(std::size_t n, const E& fresh) {
    for (std::size_t i = size_; i < n; ++i) data_[i] = fresh;
    size_ = n;
  }
  // Waits until the whole file is read; throws what its reading threw.
  void wait_all() {
    wait_for(old_count_);
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(mutex_);
    if (failed_) std::rethrow_exception(failed_);
  }
  std::span<const std::uint8_t> bytes() {
    wait_all();
    static_assert(sizeof(E) == E::size, "the records lie end to end as the file holds them");
    return std::span(reinterpret_cast<const std::uint8_t*>(data_), size_ * E::size);
  }

 private:
  static constexpr std::int64_t read_aside_least = 4096;
  static constexpr std::int64_t read_step = 512;

  // Straight into place a piece at a time, with neither a buffer nor a
  // mapping of its own; bytes past the end of the file (a partial last
  // record) read as the record's blanks and zeros, as every scan reads them.
  void read(btrt::File& f) {
    const E blank = E::blank();
    auto* bytes = reinterpret_cast<std::uint8_t*>(data_);
    for (std::int64_t at = 0; at < old_count_;) {
      const std::int64_t n = std::min(read_step, old_count_ - at);
      const std::span piece(bytes + at * E::size, static_cast<std::size_t>(n) * E::size);
      const std::size_t got = f.read_at(static_cast<std::uint64_t>(at) * E::size, piece);
      for (std::size_t k = got; k < piece.size(); ++k) piece[k] = blank.bytes[k % E::size];
      at += n;
      read_.store(at, std::memory_order_release);
      read_.notify_all();
    }
  }
  void wait_for(std::int64_t n) {
    for (std::int64_t got = read_.load(std::memory_order_acquire); got < n;
         got = read_.load(std::memory_order_acquire))
      read_.wait(got, std::memory_order_acquire);
    if (failing_.load(std::memory_order_acquire)) {
      std::lock_guard lock(mutex_);
      std::rethrow_exception(failed_);
    }
  }

  struct Free {
    void operator()(E* p) const { std::free(p); }
  };
  std::unique_ptr<E, Free> room_;  // freed also when the reading at once throws
  E* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
  std::int64_t old_count_ = 0;
  std::atomic<std::int64_t> read_{0};  // records read so far
  std::atomic<bool> failing_{false};   // the reading threw: failed_ is set
  std::mutex mutex_;
  std::exception_ptr failed_;
  std::thread reader_;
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
  EmployeeTable records(files.employee);
  const std::int64_t old_count = records.old_count();

  ImportPlan plan;
  plan.columns = &employee_columns();
  plan.number_column = "employee_number";
  plan.numbers_after = mode == ImportMode::update ? old_count : 0;
  plan.largest_number = largest_employee_number;
  plan.source = source;
  plan.target = files.employee;

  ImportSummary summary;
  const E fresh = new_record();
  std::vector<bool> given;  // by number: a row gave it
  std::vector<E> unnumbered;
  std::int64_t last = 0;  // the highest number a row gave
  // The plain cells of a row go straight into this record, the others
  // come as the row's values.
  E scratch = fresh;
  const CellStore store = [&](const Column& c, std::string_view cell) {
    return store_plain_cell(c, cell, scratch);
  };
  const auto on_row = [&](const ImportRow& row) {
    if (!row.numbered) {
      // Past the largest number the import is refused anyway.
      if (unnumbered.size() == static_cast<std::size_t>(largest_employee_number)) return;
      E& r = unnumbered.emplace_back(scratch);
      for (const auto& [column, value] : row.values) set_field(r, column->field, value);
      return;
    }
    const auto n = static_cast<std::size_t>(row.number);
    // A gap in the numbers becomes an empty record, as an unused number is.
    if (records.size() < n) records.resize(n, fresh);
    // Each number is given once: the record there is still the old one,
    // whose bytes of the maintenance program the row keeps.
    E& r = records.at(n);
    if (row.number <= old_count) {
      std::array<std::uint8_t, maintenance_size> kept;
      auto to = kept.begin();
      for (auto b : maintenance_bytes)
        to = std::copy_n(r.bytes.begin() + static_cast<std::ptrdiff_t>(b.offset), b.width, to);
      r = scratch;
      std::size_t at = 0;
      for (auto b : maintenance_bytes) {
        std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(at), b.width,
                    r.bytes.begin() + static_cast<std::ptrdiff_t>(b.offset));
        at += b.width;
      }
      ++summary.updated;
    } else {
      r = scratch;
      ++summary.added;
    }
    for (const auto& [column, value] : row.values) set_field(r, column->field, value);
    r.set(E::employee_number, static_cast<std::int16_t>(row.number));
    if (given.size() <= n) given.resize(n + 1);
    given[n] = true;
    last = std::max(last, row.number);
  };
  std::int64_t first_assigned = 0;
  try {
    first_assigned = read_import_rows(
        csv, plan,
        [&](const ImportRow& row) {
          on_row(row);
          scratch = fresh;
        },
        nullptr, store);
  } catch (...) {
    // A fault of the employee file is told before anything the rows say,
    // as when the file was read before them.
    records.wait_all();
    throw;
  }
  records.wait_all();

  std::int64_t next = first_assigned;
  for (E& r : unnumbered) {
    r.set(E::employee_number, static_cast<std::int16_t>(next));
    const auto n = static_cast<std::size_t>(next++);
    if (records.size() < n) records.resize(n, fresh);
    records.at(n) = r;
    ++summary.added;
  }
  if (mode == ImportMode::replace) {
    // The file holds the rows and nothing else: the numbers no row gave
    // or took are gaps.
    const auto end = static_cast<std::size_t>(std::max(last, next - 1));
    records.resize(end, fresh);
    given.resize(end + 1);
    for (std::size_t n = 1; n < static_cast<std::size_t>(first_assigned) && n <= end; ++n)
      if (!given[n]) records.at(n) = fresh;
  }
  summary.records = static_cast<std::int64_t>(records.size());

  btrt::write_file_atomic(written_path(files.employee), records.bytes());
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
