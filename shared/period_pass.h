// The one pass over the payroll file that every report, run and chore stands
// on: it reads the file in large pieces, keeps the paychecks of a period and
// hands each to the caller, who adds up what it needs. Deleted records and
// records of no employee are decided here, once, for everybody; a caller
// that counts them in its totals says so.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "btrt/file.h"
#include "shared/payroll_record.h"
#include "shared/record_file.h"

namespace bt {

// Which paychecks, by check date. The dates are the stored ten-character
// text ("MM-DD-YYYY"); "through" compares that text as it sorts. Deleted
// records carry month 13 and so fall in no month or quarter.
struct Period {
  enum class Kind { year, date, month, quarter, through };
  Kind kind = Kind::year;
  std::string date;  // for date and through
  int number = 0;    // month 1-12 or quarter 1-4

  static Period year() { return {}; }
  static Period on(std::string d) { return {Kind::date, std::move(d), 0}; }
  static Period up_to(std::string d) { return {Kind::through, std::move(d), 0}; }
  static Period month_of_year(int m) { return {Kind::month, "", m}; }
  static Period quarter_of_year(int q) { return {Kind::quarter, "", q}; }

  // The month of a check date as PayrollRecord::month() reads it.
  static int month_of(const PayrollRecord& r) { return r.month(); }
};

// A check date text to compare stored check dates with, as their text
// sorts: a ten-character date is held as two numbers, so that a compare is
// two integer compares rather than a string compare; any other length is
// compared as text.
class DateKey {
 public:
  explicit DateKey(std::string_view date) : text_(date), whole_(date.size() == width) {
    if (whole_) split(reinterpret_cast<const std::uint8_t*>(date.data()), high_, low_);
  }
  // Below zero, zero or above zero as the record's check date sorts before,
  // with or after this date.
  int compare(const PayrollRecord& r) const {
    if (!whole_) return r.view(PayrollRecord::check_date).compare(text_);
    std::uint64_t high;
    std::uint16_t low;
    split(r.bytes.data() + PayrollRecord::check_date.offset, high, low);
    if (high != high_) return high < high_ ? -1 : 1;
    return low == low_ ? 0 : low < low_ ? -1 : 1;
  }
  bool same(const PayrollRecord& r) const { return compare(r) == 0; }

 private:
  static constexpr std::size_t width = PayrollRecord::check_date.width;
  static_assert(width == 10);
  // The bytes in order as one number of 8 and one of 2.
  static void split(const std::uint8_t* d, std::uint64_t& high, std::uint16_t& low) {
    high = 0;
    for (int i = 0; i < 8; ++i) high = high << 8 | d[i];
    low = static_cast<std::uint16_t>(d[8] << 8 | d[9]);
  }
  std::string_view text_;
  bool whole_;
  std::uint64_t high_ = 0;
  std::uint16_t low_ = 0;
};

// Records per read (see scan_chunk_records).
constexpr std::size_t period_pass_chunk = scan_chunk_records;

// What a pass hands over besides the period.
struct PassScope {
  PassScope() = default;
  // Paychecks of employee numbers 1..employees belong to an employee.
  explicit PassScope(Period p, std::int64_t employees = 0)
      : period(std::move(p)), employee_count(employees) {}

  Period period;
  std::int64_t employee_count = 0;
  bool deleted = false;       // also records marked deleted (month 13)
  bool no_employee = false;   // also records whose employee number is outside 1..employee_count
  std::int64_t left_out = 0;  // a record never handed over (the one being changed); 0 = none
  // Asked before each piece is looked at; true ends the pass there (Esc).
  std::function<bool()> stop;
  std::size_t chunk_records = period_pass_chunk;
  // Only the records first_record..last_record (0: to the end of the file),
  // for a caller that already knows where the paychecks it wants lie.
  std::int64_t first_record = 1;
  std::int64_t last_record = 0;

  std::int64_t last_of(std::int64_t count) const {
    return last_record > 0 ? std::min(last_record, count) : count;
  }
};

namespace detail {

// The scope's choices as plain values, the period's kind fixed at compile
// time: the test of a record is a few compares the loop keeps in registers.
template <Period::Kind K>
struct Filter {
  explicit Filter(const PassScope& s)
      : date(s.period.date),
        number(s.period.number),
        employee_count(s.employee_count),
        left_out(s.left_out),
        deleted(s.deleted),
        no_employee(s.no_employee) {}

  bool wants(std::int64_t n, const PayrollRecord& r) const {
    using Kind = Period::Kind;
    if (n == left_out) return false;
    if constexpr (K == Kind::date) {
      if (!date.same(r)) return false;
    } else if constexpr (K == Kind::through) {
      if (date.compare(r) > 0) return false;
    }
    if constexpr (K == Kind::month || K == Kind::quarter) {
      const int month = Period::month_of(r);
      if (month == 13 && !deleted) return false;
      if constexpr (K == Kind::month) {
        if (month != number) return false;
      } else {
        if (month < 1 || month > 12 || (month - 1) / 3 + 1 != number) return false;
      }
    } else {
      if (!deleted && Period::month_of(r) == 13) return false;
    }
    if (no_employee) return true;
    const int e = r.get(PayrollRecord::employee_record_number);
    return e >= 1 && e <= employee_count;
  }

  DateKey date;
  int number;
  std::int64_t employee_count;
  std::int64_t left_out;
  bool deleted;
  bool no_employee;
};

template <Period::Kind K, typename Scan, typename Visit>
bool filtered_pass(std::int64_t count, Scan& scan, const PassScope& scope, Visit& visit) {
  // A small file needs no buffer of a full piece.
  const auto chunk = std::clamp<std::int64_t>(
      count, 1, static_cast<std::int64_t>(std::max<std::size_t>(scope.chunk_records, 1)));
  const Filter<K> filter(scope);
  const std::function<bool()>* stop = scope.stop ? &scope.stop : nullptr;
  return scan(
      count,
      [&visit, filter, stop, chunk](std::int64_t n, const PayrollRecord& r) {
        if (stop && (n - 1) % chunk == 0 && (*stop)()) return false;
        if (!filter.wants(n, r)) return true;
        if constexpr (std::is_same_v<
                          std::invoke_result_t<Visit&, std::int64_t, const PayrollRecord&>, bool>)
          return visit(n, r);
        else
          visit(n, r);
        return true;
      },
      static_cast<std::size_t>(chunk));
}

template <typename Scan, typename Visit>
bool period_pass_over(std::int64_t count, Scan&& scan, const PassScope& scope, Visit&& visit) {
  using Kind = Period::Kind;
  switch (scope.period.kind) {
    case Kind::year:
      return filtered_pass<Kind::year>(count, scan, scope, visit);
    case Kind::date:
      return filtered_pass<Kind::date>(count, scan, scope, visit);
    case Kind::month:
      return filtered_pass<Kind::month>(count, scan, scope, visit);
    case Kind::quarter:
      return filtered_pass<Kind::quarter>(count, scan, scope, visit);
    case Kind::through:
      return filtered_pass<Kind::through>(count, scan, scope, visit);
  }
  return true;
}

}  // namespace detail

// Hands visit(n, record) every record of the open payroll file that the
// scope wants, in record order (count = the file's length / 213, rounded).
// visit may answer false to end the pass. Answers true when the pass
// reached the end of the file, false when visit or scope.stop ended it.
template <typename Visit>
bool period_pass(btrt::File& payroll, const PassScope& scope, Visit&& visit) {
  return detail::period_pass_over(
      record_count(payroll.length(), PayrollRecord::size),
      [&](std::int64_t count, auto&& each, std::size_t chunk) {
        return scan_records<PayrollRecord>(payroll, scope.first_record, scope.last_of(count), each,
                                           chunk);
      },
      scope, visit);
}

// Parts a pass over count records is cut into (see period_pass_in_parts):
// one for each processor the process may run on, up to four, and none
// for a small file.
inline std::size_t pass_parts(std::int64_t count) {
  return btrt::parts_for(count, scan_part_least, scan_parts_most);
}

namespace detail {

template <Period::Kind K, typename Visit>
bool filtered_parts(btrt::File& payroll, std::int64_t count, const PassScope& scope,
                    std::size_t parts, Visit& visit) {
  const auto chunk = static_cast<std::int64_t>(std::max<std::size_t>(scope.chunk_records, 1));
  const Filter<K> filter(scope);
  const std::function<bool()>* stop = scope.stop ? &scope.stop : nullptr;
  return scan_records_in_parts<PayrollRecord>(
      payroll, scope.first_record, scope.last_of(count), parts,
      [&visit, &filter, stop, chunk](std::size_t k, std::int64_t n, const PayrollRecord& r) {
        // Only this thread asks: a stop may look at the keyboard.
        if (k == 0 && stop && (n - 1) % chunk == 0 && (*stop)()) return false;
        if (!filter.wants(n, r)) return true;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::size_t, std::int64_t,
                                                          const PayrollRecord&>,
                                     bool>)
          return visit(k, n, r);
        else
          visit(k, n, r);
        return true;
      },
      static_cast<std::size_t>(chunk));
}

}  // namespace detail

// period_pass cut into `parts` runs of the file side by side (see
// scan_records_in_parts): visit(k, n, record) is handed the records of run
// k that the scope wants, in record order within the run, each run on a
// thread of its own, so a caller keeps what it adds up for each run apart
// and puts the runs together in run order. scope.stop is asked by run 0
// alone, on this thread, and ends every run.
template <typename Visit>
bool period_pass_in_parts(btrt::File& payroll, const PassScope& scope, std::size_t parts,
                          Visit&& visit) {
  using Kind = Period::Kind;
  const std::int64_t count = record_count(payroll.length(), PayrollRecord::size);
  switch (scope.period.kind) {
    case Kind::year:
      return detail::filtered_parts<Kind::year>(payroll, count, scope, parts, visit);
    case Kind::date:
      return detail::filtered_parts<Kind::date>(payroll, count, scope, parts, visit);
    case Kind::month:
      return detail::filtered_parts<Kind::month>(payroll, count, scope, parts, visit);
    case Kind::quarter:
      return detail::filtered_parts<Kind::quarter>(payroll, count, scope, parts, visit);
    case Kind::through:
      return detail::filtered_parts<Kind::through>(payroll, count, scope, parts, visit);
  }
  return true;
}

namespace detail {

template <Period::Kind K, typename Row, typename Prepare, typename Visit>
bool filtered_prepared(btrt::File& payroll, std::int64_t count, const PassScope& scope,
                       unsigned helpers, Prepare& prepare, Visit& visit) {
  const Filter<K> filter(scope);
  return scan_prepared<PayrollRecord, Row>(
      payroll, scope.first_record, scope.last_of(count), helpers,
      [&prepare, &filter](std::int64_t n, const PayrollRecord& r, Row& row) {
        if (!filter.wants(n, r)) return false;
        prepare(r, row);
        return true;
      },
      [&visit](std::int64_t n, const PayrollRecord& r, const Row& row) {
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::int64_t,
                                                          const PayrollRecord&, const Row&>,
                                     bool>)
          return visit(n, r, row);
        else
          visit(n, r, row);
        return true;
      },
      scope.stop ? &scope.stop : nullptr);
}

}  // namespace detail

// period_pass with the work on each paycheck cut in two: prepare(record,
// row) makes what depends on the paycheck alone, and visit(n, record, row)
// adds it up in record order on this thread. A large file is read and
// prepared ahead on helper threads (see scan_prepared), so that this
// thread does only what must go in order; a small file, or one processor,
// is passed on this thread, preparing each paycheck just before its visit.
// Either way visit sees the same paychecks with the same rows.
template <typename Row, typename Prepare, typename Visit>
bool period_pass_prepared(btrt::File& payroll, const PassScope& scope, Prepare&& prepare,
                          Visit&& visit) {
  using Kind = Period::Kind;
  const std::int64_t count = record_count(payroll.length(), PayrollRecord::size);
  const std::int64_t first = std::max<std::int64_t>(scope.first_record, 1);
  const unsigned helpers = prepared_helpers(scope.last_of(count) - first + 1);
  if (helpers == 0) {
    return period_pass(payroll, scope, [&](std::int64_t n, const PayrollRecord& r) {
      Row row;
      prepare(r, row);
      if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::int64_t, const PayrollRecord&,
                                                        const Row&>,
                                   bool>)
        return visit(n, r, row);
      else
        return (visit(n, r, row), true);
    });
  }
  switch (scope.period.kind) {
    case Kind::year:
      return detail::filtered_prepared<Kind::year, Row>(payroll, count, scope, helpers, prepare,
                                                        visit);
    case Kind::date:
      return detail::filtered_prepared<Kind::date, Row>(payroll, count, scope, helpers, prepare,
                                                        visit);
    case Kind::month:
      return detail::filtered_prepared<Kind::month, Row>(payroll, count, scope, helpers, prepare,
                                                         visit);
    case Kind::quarter:
      return detail::filtered_prepared<Kind::quarter, Row>(payroll, count, scope, helpers, prepare,
                                                           visit);
    case Kind::through:
      return detail::filtered_prepared<Kind::through, Row>(payroll, count, scope, helpers, prepare,
                                                           visit);
  }
  return true;
}

// The same over a payroll file opened for records; visit may write the
// record it is handed (the piece in memory keeps what was read).
template <typename Visit>
bool period_pass(PayrollFile& payroll, const PassScope& scope, Visit&& visit) {
  return detail::period_pass_over(
      payroll.count(),
      [&](std::int64_t count, auto&& each, std::size_t chunk) {
        return payroll.scan(scope.first_record, scope.last_of(count), each, chunk);
      },
      scope, visit);
}

// The same by file name; a payroll file that does not exist yet holds no
// paychecks.
template <typename Visit>
bool period_pass(const std::string& payroll_path, const PassScope& scope, Visit&& visit) {
  if (!btrt::file_exists(payroll_path)) return true;
  btrt::File f = btrt::File::open(payroll_path, btrt::File::Mode::read_only);
  return period_pass(f, scope, std::forward<Visit>(visit));
}

}  // namespace bt
