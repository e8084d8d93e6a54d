// A data file of fixed-length records numbered from 1, without header.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "btrt/file.h"
#include "btrt/in_parts.h"
#include "btrt/read_ahead.h"
#include "btrt/run_error.h"
#include "btrt/util.h"

namespace bt {

// Record count of a file: its length divided by the record length, rounded
// to the nearest whole number (a half counts up).
constexpr std::int64_t record_count(std::uint64_t length, std::size_t record_length) {
  return static_cast<std::int64_t>((length + record_length / 2) / record_length);
}

// Records per read of a pass: about 106 KB of payroll records. A buffer
// this small comes from the heap the process already has and stays in the
// processor's cache between the read and the look at its records; one of
// several hundred KB is mapped afresh from the kernel in every process and
// its first pass pays for every page.
constexpr std::size_t scan_chunk_records = 512;

namespace detail {

// Records first..last read a piece at a time into a buffer.
// With the file's length when the pass began, bytes missing before it are a
// read error (the file was cut short while it was read), as they are to a
// mapped window; without, they read as blanks.
template <typename R, typename Visit>
bool scan_copied(btrt::File& file, std::int64_t first, std::int64_t last, Visit& visit,
                 std::size_t chunk_records, std::uint64_t length = 0) {
  // No bigger than the records asked for: a small file is not read into a
  // buffer made for a large one.
  std::vector<R> chunk(static_cast<std::size_t>(std::min<std::int64_t>(
      last - first + 1, static_cast<std::int64_t>(std::max<std::size_t>(chunk_records, 1)))));
  const R blank = R::blank();
  for (std::int64_t at = first; at <= last;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(last - at + 1, static_cast<std::int64_t>(chunk.size())));
    std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(chunk.data()), want * R::size);
    const auto offset = static_cast<std::uint64_t>(at - 1) * R::size;
    const std::size_t got = file.read_at(offset, bytes);
    if (length > offset && got < std::min<std::uint64_t>(bytes.size(), length - offset))
      throw btrt::RunError(btrt::err::device_io_error,
                           "read: " + file.path() + ": the file was cut short while it was read");
    for (std::size_t k = got; k < bytes.size(); ++k) bytes[k] = blank.bytes[k % R::size];
    for (std::size_t i = 0; i < want; ++i)
      if (!visit(at + static_cast<std::int64_t>(i), chunk[i])) return false;
    at += static_cast<std::int64_t>(want);
  }
  return true;
}

// Bytes of a mapped window: big enough that mapping costs nothing beside
// the looking, small enough that the pages in memory stay few.
constexpr std::size_t scan_window_bytes = std::size_t{4} << 20;

// Records first..last of a file open read-only, looked at where the
// kernel keeps them, a window at a time; what is not whole in the file
// (the end of a file cut short) is read as usual.
template <typename R, typename Visit>
bool scan_mapped(btrt::File& file, std::int64_t first, std::int64_t last, Visit& visit,
                 std::size_t chunk_records) {
  constexpr auto window_records = static_cast<std::int64_t>(scan_window_bytes / R::size);
  const std::uint64_t length = file.length();
  btrt::MappedWindow window;
  for (std::int64_t at = first; at <= last;) {
    const auto offset = static_cast<std::uint64_t>(at - 1) * R::size;
    const auto whole = length > offset ? static_cast<std::int64_t>((length - offset) / R::size) : 0;
    const std::int64_t n = std::min({last - at + 1, window_records, whole});
    if (n <= 0 || !window.map(file, offset, static_cast<std::size_t>(n) * R::size)) {
      window.unmap();
      return scan_copied<R>(file, at, last, visit, chunk_records);
    }
    const auto* records = reinterpret_cast<const R*>(window.data());
    for (std::int64_t i = 0; i < n; ++i) {
      if (!visit(at + i, records[i])) {
        window.check();
        return false;
      }
    }
    window.check();
    at += n;
  }
  return true;
}

// Below this many records a pass reads them as usual.
constexpr std::int64_t scan_mapped_least = 4096;

}  // namespace detail

// Calls visit(n, record) for records first..last of an open file of R
// records, reading chunk_records at a time rather than record by record;
// bytes past the end of the file read as the record's blanks and zeros.
// Stops early when visit answers false, and then answers false. A large
// file open read-only is looked at in place (see btrt::MappedWindow) when
// visit takes its records as const.
template <typename R, typename Visit>
bool scan_records(btrt::File& file, std::int64_t first, std::int64_t last, Visit&& visit,
                  std::size_t chunk_records = scan_chunk_records) {
  static_assert(sizeof(R) == R::size, "a record type holds only its bytes");
  if (first < 1) first = 1;
  if (last < first) return true;
  if constexpr (std::is_invocable_v<Visit&, std::int64_t, const R&>) {
    if (last - first + 1 >= detail::scan_mapped_least && btrt::MappedWindow::possible(file))
      return detail::scan_mapped<R>(file, first, last, visit, chunk_records);
  }
  return detail::scan_copied<R>(file, first, last, visit, chunk_records);
}

// A pass whose sums go in record order on one thread, with what each
// record's share of the work needs of that record alone made ahead on
// helpers: from this many records on (7 MB of payroll records), with a
// processor to spare, in pieces of 1024 records, by up to four helpers.
constexpr std::int64_t scan_prepared_least = 32768;
constexpr std::size_t scan_prepared_records = 1024;
constexpr unsigned scan_prepared_helpers = 4;

// Helpers for a pass of n records (see scan_prepared): none for a small
// pass, nor on fewer than three processors: one helper reading and
// preparing every piece alone is slower than this thread passing the file
// by itself (116 against 90 ms on two processors, for the period totals of
// 1.7 million paychecks).
inline unsigned prepared_helpers(std::int64_t n) {
  if (n < scan_prepared_least) return 0;
  const unsigned helpers = btrt::helper_threads(scan_prepared_helpers);
  return helpers >= 2 ? helpers : 0;
}

// Records first..last read ahead on `helpers` threads (see btrt::ReadAhead)
// in pieces; on the thread that read a piece, prepare(n, record, row)
// makes each record's Row and answers whether the record is wanted at
// all; then, here and in record order, visit(n, record, row) is handed
// every record wanted with its row, and may answer false to end the pass
// (the call then answers false); stop, when given, is asked here before
// each piece is looked at, and true ends the pass the same way. prepare
// must depend on nothing but the record: it runs for pieces ahead of
// visit, on other threads. Records past the end of the file read as
// blanks; bytes missing before the length the file had when the pass began
// are a read error (57), as is a read that fails, thrown here when its
// piece's turn comes.
template <typename R, typename Row, typename Prepare, typename Visit>
bool scan_prepared(btrt::File& file, std::int64_t first, std::int64_t last, unsigned helpers,
                   Prepare&& prepare, Visit&& visit, const std::function<bool()>* stop = nullptr) {
  static_assert(sizeof(R) == R::size, "a record type holds only its bytes");
  if (first < 1) first = 1;
  if (last < first) return true;
  // What the helpers made of each slot's piece: the records wanted (by
  // their place in the piece) and their rows, and the piece's records when
  // it ends in records the file does not hold whole.
  struct Made {
    std::vector<std::uint32_t> at;
    std::vector<Row> rows;
    std::vector<R> filled;
    const R* records = nullptr;  // the piece's, in its slot or in filled
    std::size_t count = 0;
  };
  std::array<Made, btrt::ReadAhead::slot_count> made;
  constexpr std::size_t piece_records = scan_prepared_records;
  const auto records_of = [](const btrt::ReadAhead::Piece& p, Made& m) -> const R* {
    const std::size_t whole = p.read.size() / R::size;
    const std::size_t wanted = p.wanted / R::size;
    if (whole == wanted) return reinterpret_cast<const R*>(p.read.data());
    m.filled.assign(wanted, R::blank());
    std::copy(p.read.begin(), p.read.end(), reinterpret_cast<std::uint8_t*>(m.filled.data()));
    return m.filled.data();
  };
  btrt::ReadAhead ahead(
      file, static_cast<std::uint64_t>(first - 1) * R::size,
      static_cast<std::uint64_t>(last - first + 1) * R::size, piece_records * R::size, helpers,
      file.length(), [&](const btrt::ReadAhead::Piece& p) {
        Made& m = made[p.slot];
        const std::size_t wanted = p.wanted / R::size;
        if (m.rows.size() < wanted) {
          m.rows.resize(wanted);
          m.at.resize(wanted);
        }
        const R* records = m.records = records_of(p, m);
        const auto n0 = static_cast<std::int64_t>(p.offset / R::size) + 1;
        std::size_t count = 0;
        for (std::size_t i = 0; i < wanted; ++i) {
          if (!prepare(n0 + static_cast<std::int64_t>(i), records[i], m.rows[count])) continue;
          m.at[count++] = static_cast<std::uint32_t>(i);
        }
        m.count = count;
      });
  for (auto piece = ahead.next(); piece.wanted > 0; piece = ahead.next()) {
    if (stop && (*stop)()) return false;
    Made& m = made[piece.slot];
    const R* records = m.records;
    const auto n0 = static_cast<std::int64_t>(piece.offset / R::size) + 1;
    for (std::size_t j = 0; j < m.count; ++j) {
      const std::uint32_t i = m.at[j];
      if (!visit(n0 + i, records[i], m.rows[j])) return false;
    }
  }
  return true;
}

// Records a part of a pass cut into parts holds at least (7 MB of payroll
// records): below that, the threads cost more than they save.
constexpr std::int64_t scan_part_least = 32768;
// Parts a pass is cut into at most: past four the memory, not the
// processors, sets the pace.
constexpr unsigned scan_parts_most = 4;

// Records first..last cut into `parts` runs one after another, each run
// read a piece at a time on a thread of its own, run 0 on this one:
// visit(k, n, record) is called for the records of run k in order, the
// runs side by side, so what visit keeps it keeps for each run apart and
// the caller puts the runs together in run order afterwards. visit
// answering false ends every run where it is, and then the call answers
// false. A read that fails in a run, or finds the file cut short since the
// pass began, is thrown after all runs have ended, the lowest run's first.
template <typename R, typename Visit>
bool scan_records_in_parts(btrt::File& file, std::int64_t first, std::int64_t last,
                           std::size_t parts, Visit&& visit,
                           std::size_t chunk_records = scan_chunk_records) {
  if (first < 1) first = 1;
  if (last < first) return true;
  const std::int64_t n = last - first + 1;
  parts = std::clamp<std::size_t>(parts, 1, static_cast<std::size_t>(n));
  if (parts == 1)
    return scan_records<R>(
        file, first, last,
        [&visit](std::int64_t m, const R& r) { return visit(std::size_t{0}, m, r); },
        chunk_records);
  // Read, not mapped: runs side by side that map and unmap windows of one
  // file have every processor of the process told to forget each window
  // unmapped, and wait for them all.
  const std::uint64_t length = file.length();
  std::atomic<bool> ended{false};
  btrt::run_in_parts(parts, [&](std::size_t k) {
    const std::int64_t a =
        first + n * static_cast<std::int64_t>(k) / static_cast<std::int64_t>(parts);
    const std::int64_t b =
        first + n * static_cast<std::int64_t>(k + 1) / static_cast<std::int64_t>(parts) - 1;
    auto each = [&](std::int64_t m, const R& r) {
      if (ended.load(std::memory_order_relaxed)) return false;
      if (!visit(k, m, r)) {
        ended.store(true, std::memory_order_relaxed);
        return false;
      }
      return true;
    };
    detail::scan_copied<R>(file, a, b, each, chunk_records, length);
  });
  return !ended.load();
}

template <typename R>
class RecordFile {
 public:
  RecordFile() = default;
  // Random access: a missing file is created empty, readable by its owner only.
  static RecordFile open(const std::string& path,
                         btrt::File::Mode mode = btrt::File::Mode::create) {
    RecordFile f;
    f.file_ = btrt::File::open(path, mode);
    return f;
  }

  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return file_.path(); }
  std::int64_t count() { return record_count(file_.length(), R::size); }

  // Record n (from 1). Bytes past the end of the file (a partial last record,
  // or a record beyond it) read as the record's blanks and zeros.
  R read(std::int64_t n) {
    check_number(n);
    R r = R::blank();
    R got;
    std::size_t k = file_.read_at(offset(n), got.bytes);
    for (std::size_t i = 0; i < k; ++i) r.bytes[i] = got.bytes[i];
    return r;
  }
  // Calls visit(n, record) for records first..last in order, reading the
  // file in large pieces (see scan_records); stops early when visit answers
  // false. Answers false when it was stopped.
  template <typename Visit>
  bool scan(std::int64_t first, std::int64_t last, Visit&& visit,
            std::size_t chunk_records = scan_chunk_records) {
    return scan_records<R>(file_, first, last, std::forward<Visit>(visit), chunk_records);
  }

  // One write of the whole record.
  void write(std::int64_t n, const R& r) {
    check_number(n);
    file_.write_at(offset(n), r.bytes);
  }
  // Records first, first + 1, ... in one write.
  void write_run(std::int64_t first, std::span<const R> records) {
    static_assert(sizeof(R) == R::size, "a record type holds only its bytes");
    check_number(first);
    file_.write_at(offset(first), std::span(reinterpret_cast<const std::uint8_t*>(records.data()),
                                            records.size() * R::size));
  }
  // Writes r as record count + 1 and answers its number.
  std::int64_t append(const R& r) {
    std::int64_t n = count() + 1;
    write(n, r);
    return n;
  }
  void sync() { file_.sync(); }
  void close() { file_.close(); }

 private:
  void check_number(std::int64_t n) const {
    if (n < 1)
      throw btrt::RunError(btrt::err::bad_record_number,
                           "record " + std::to_string(n) + " of " + file_.path());
  }
  static std::uint64_t offset(std::int64_t n) {
    return static_cast<std::uint64_t>(n - 1) * R::size;
  }
  btrt::File file_;
};

// Every record of a file, read in large pieces; a missing file has none.
template <typename R>
std::vector<R> read_all_records(const std::string& path) {
  std::vector<R> records;
  if (!btrt::file_exists(path)) return records;
  auto f = RecordFile<R>::open(path, btrt::File::Mode::read_only);
  const std::int64_t n = f.count();
  records.reserve(static_cast<std::size_t>(n));
  f.scan(1, n, [&](std::int64_t, const R& r) {
    records.push_back(r);
    return true;
  });
  return records;
}

// Replaces the file by these records as one atomic write: a reader sees the
// old file or the new one, never a mix.
template <typename R>
void write_all_records(const std::string& path, const std::vector<R>& records) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(records.size() * R::size);
  for (const auto& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  btrt::write_file_atomic(path, bytes);
}

}  // namespace bt
