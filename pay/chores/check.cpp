// The company check. The payroll file is the big one (a year of a large
// company is well over a million paychecks), so every file is read front to
// back in large chunks and each record is looked at where it lies in the
// chunk; a check date is validated once per run of equal dates.
#include "pay/chores/check.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <numeric>
#include <type_traits>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "pay/chores/columns.h"
#include "pay/chores/employees.h"
#include "pay/chores/payroll_export.h"
#include "shared/check_run_journal.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/period_pass.h"

namespace bt::pay {
namespace {

using P = PayrollRecord;

constexpr std::size_t chunk_records = scan_chunk_records;

// Four singles of a record as one value of the processor's vector unit.
using Lanes = std::uint32_t __attribute__((vector_size(16)));

// The singles of a record: their offsets for the few findings, with their
// names, and the same singles as the 16-byte pieces of the record that
// cover them (the runs of singles side by side, most of a payroll record,
// four at a time; a short run or the rest of a long one as a piece that
// overlaps its neighbour, with lanes of no single masked out), for the
// test of every record that they are all finite.
struct Singles {
  struct Piece {
    std::size_t offset;
    Lanes exponent;  // the exponent bits of the lanes that are singles, else 0
    Lanes one;       // one more in the exponent of those lanes, else 0
  };
  std::vector<std::size_t> offsets;
  std::vector<std::string> names;
  std::vector<Piece> pieces;
  bool payroll_layout = false;  // the pieces are those of payroll_pieces below
};

// The pieces of a payroll record's singles as they lie today: the run from
// the regular hours to the weeks worked, the check number with the meals
// furnished, and the run from the gross pay to the net pay. For these the
// test of every paycheck is unrolled with its offsets fixed.
constexpr std::size_t payroll_whole_pieces[] = {26, 42, 58, 74, 90, 106, 122, 138, 165, 177};
constexpr std::size_t payroll_pair_piece = 155;

bool is_payroll_layout(const std::vector<Singles::Piece>& pieces) {
  if (pieces.size() != std::size(payroll_whole_pieces) + 1) return false;
  std::size_t whole = 0;
  for (const auto& p : pieces) {
    const bool all = p.exponent[0] && p.exponent[1] && p.exponent[2] && p.exponent[3];
    const bool pair = p.exponent[0] && p.exponent[1] && !p.exponent[2] && !p.exponent[3];
    if (all && whole < std::size(payroll_whole_pieces) && p.offset == payroll_whole_pieces[whole])
      ++whole;
    else if (!(pair && p.offset == payroll_pair_piece))
      return false;
  }
  return whole == std::size(payroll_whole_pieces);
}

Singles singles_of(const std::vector<std::size_t>& offsets, std::vector<std::string> names,
                   std::size_t record_size) {
  Singles out{offsets, std::move(names), {}};
  struct Run {
    std::size_t offset, count;
  };
  std::vector<Run> runs;
  for (std::size_t off : offsets) {
    if (!runs.empty() && runs.back().offset + 4 * runs.back().count == off)
      ++runs.back().count;
    else
      runs.push_back({off, 1});
  }
  const auto piece = [&](std::size_t at, std::size_t first_lane, std::size_t lanes) {
    Singles::Piece p{at, Lanes{}, Lanes{}};
    for (std::size_t k = first_lane; k < first_lane + lanes; ++k) {
      p.exponent[k] = 0x7F800000u;
      p.one[k] = 0x00800000u;
    }
    out.pieces.push_back(p);
  };
  for (const Run& r : runs) {
    if (r.count >= 4) {
      for (std::size_t k = 0; k + 4 <= r.count; k += 4) piece(r.offset + 4 * k, 0, 4);
      if (r.count % 4) piece(r.offset + 4 * (r.count - 4), 0, 4);
    } else if (r.offset + 16 <= record_size) {
      piece(r.offset, 0, r.count);
    } else {
      piece(r.offset + 4 * r.count - 16, 4 - r.count, r.count);
    }
  }
  out.payroll_layout = record_size == PayrollRecord::size && is_payroll_layout(out.pieces);
  return out;
}

template <typename R>
Singles singles_of(const std::vector<Column>& columns) {
  std::vector<std::size_t> offsets;
  std::vector<std::string> names;
  for (const auto& c : columns) {
    if (const auto* f = std::get_if<SingleField>(&c.field)) {
      offsets.push_back(f->offset);
      names.push_back(c.name);
    }
  }
  return singles_of(offsets, std::move(names), R::size);
}

// NaN and infinity are the singles whose eight exponent bits are all set.
// Masked to those bits, one more in the exponent carries into the sign bit
// only for them, so the sign bits of all the sums ored together answer for
// every single at once, without a branch a single, four singles a step.
inline Lanes lanes_at(const std::uint8_t* p) {
  Lanes u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native == std::endian::big)
    for (int k = 0; k < 4; ++k) u[k] = __builtin_bswap32(u[k]);
  return u;
}

bool payroll_stored_finite(const std::uint8_t* record) {
  constexpr Lanes exponent = {0x7F800000u, 0x7F800000u, 0x7F800000u, 0x7F800000u};
  constexpr Lanes one = {0x00800000u, 0x00800000u, 0x00800000u, 0x00800000u};
  constexpr Lanes pair_exponent = {0x7F800000u, 0x7F800000u, 0, 0};
  constexpr Lanes pair_one = {0x00800000u, 0x00800000u, 0, 0};
  Lanes carries = (lanes_at(record + payroll_pair_piece) & pair_exponent) + pair_one;
#pragma GCC unroll 16
  for (const std::size_t at : payroll_whole_pieces)
    carries |= (lanes_at(record + at) & exponent) + one;
  return ((carries[0] | carries[1] | carries[2] | carries[3]) & 0x80000000u) == 0;
}

bool all_stored_finite(const std::uint8_t* record, const Singles& singles) {
  if (singles.payroll_layout) return payroll_stored_finite(record);
  Lanes carries{};
  for (const auto& p : singles.pieces) {
    Lanes u;
    std::memcpy(&u, record + p.offset, sizeof u);
    if constexpr (std::endian::native == std::endian::big)
      for (int k = 0; k < 4; ++k) u[k] = __builtin_bswap32(u[k]);
    carries |= (u & p.exponent) + p.one;
  }
  return ((carries[0] | carries[1] | carries[2] | carries[3]) & 0x80000000u) == 0;
}

std::string base_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string amount_text(double v) {
  return cents_text(v);
}

// The company setup file is read whole only to be counted.
struct SetupRecord : RecordBytes<CompanyHead::record_length> {
  static SetupRecord blank() { return SetupRecord{}; }
};

class Checker {
 public:
  explicit Checker(CheckReport& report) : report_(report) {}

  // line is the finding's text, or what makes it: a damaged file can have
  // a finding in every record, and only the first few are written out.
  template <typename Line>
  void add(Finding kind, Line&& line) {
    auto k = static_cast<std::size_t>(kind);
    if (report_.counts[k]++ >= static_cast<std::int64_t>(listed_findings)) return;
    if constexpr (std::is_invocable_v<Line>)
      report_.listed[k].push_back(line());
    else
      report_.listed[k].emplace_back(line);
  }

  // Opens path and reads it front to back, chunk_records records at a
  // time; each record is handed to each_record with its number. Answers
  // the record count, or -1 when the file is missing or cannot be read.
  template <typename R, typename F>
  std::int64_t read_records(const std::string& path, F&& each_record) {
    FileCount fc;
    fc.name = base_name(path);
    fc.record_length = R::size;
    std::error_code ec;
    if (!btrt::file_exists(path) && !std::filesystem::exists(path, ec)) {
      report_.files.push_back(fc);
      add(Finding::missing_file,
          fc.name + " is missing (the programs create it empty when they start)");
      return -1;
    }
    try {
      btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
      fc.present = true;
      fc.length = f.length();
      fc.records = record_count(fc.length, R::size);
      if (fc.length % R::size != 0)
        add(Finding::partial_record,
            fc.name + ": " + std::to_string(fc.length) + " bytes is not a whole number of " +
                std::to_string(R::size) + "-byte records (" + std::to_string(fc.length / R::size) +
                " records and " + std::to_string(fc.length % R::size) + " bytes over; counted as " +
                std::to_string(fc.records) + ")");
      if constexpr (std::is_same_v<R, P>) {
        // The payroll file through the period pass, asked for every record:
        // the check counts the deleted ones and names those of no employee.
        PassScope every;
        every.deleted = every.no_employee = true;
        every.chunk_records = chunk_records;
        const std::size_t parts = pass_parts(fc.records);
        each_record.cut_into(parts);
        period_pass_in_parts(f, every, parts, each_record);
      } else {
        scan_records<R>(
            f, 1, fc.records,
            [&](std::int64_t n, const R& r) {
              each_record(n, r);
              return true;
            },
            chunk_records);
      }
    } catch (const btrt::RunError& e) {
      report_.unreadable.push_back(fc.name + ": " + e.what());
      report_.files.push_back(fc);
      return -1;
    }
    report_.files.push_back(fc);
    return fc.records;
  }

  template <typename R>
  void check_finite(const std::string& file, std::int64_t n, const R& r, const Singles& singles,
                    bool* any = nullptr) {
    if (all_stored_finite(r.bytes.data(), singles)) return;
    for (std::size_t i = 0; i < singles.offsets.size(); ++i) {
      float v = r.raw(SingleField{singles.offsets[i]});
      if (std::isfinite(v)) continue;
      if (any) *any = true;
      add(Finding::not_finite, [&] {
        return file + " record " + std::to_string(n) + ": " + singles.names[i] + " is " +
               (std::isnan(v) ? "not a number" : "infinite");
      });
    }
  }

 private:
  CheckReport& report_;
};

// Only records whose singles are all finite get here.
double sum(const P& r, std::initializer_list<SingleField> parts) {
  double s = 0;
  for (auto f : parts) s += r.raw(f);
  return s;
}

bool same_date(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t a8, b8;
  std::uint16_t a2, b2;
  std::memcpy(&a8, a, 8);
  std::memcpy(&b8, b, 8);
  std::memcpy(&a2, a + 8, 2);
  std::memcpy(&b2, b + 8, 2);
  return a8 == b8 && a2 == b2;
}

// Stored in single precision, a correct total may sit a step of the single
// away from the cents its parts add up to.
bool adds_up(float stored, double parts) {
  return std::fabs(stored - parts) < 0.005 + std::fabs(parts) * 2.4e-7;
}

std::string single_text(float v) {
  if (std::isnan(v)) return "\"not a number\"";
  if (std::isinf(v)) return v > 0 ? "\"infinite\"" : "\"minus infinite\"";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// The payroll file's findings, its records looked at in runs side by side
// (see period_pass_in_parts): each run finds into a report of its own, and
// the runs' reports are put together in record order, so the findings
// listed and counted are those of one pass front to back.
class PayrollCheck {
 public:
  PayrollCheck(const std::string& payroll_name, const std::string& employee_name,
               std::int64_t employees)
      : payroll_name_(payroll_name),
        employee_name_(employee_name),
        employees_(employees),
        employee_range_(employees > 0 ? "1 to " + std::to_string(employees)
                                      : "it holds no records"),
        singles_(singles_of<P>(payroll_columns())) {}

  void cut_into(std::size_t parts) { runs_.resize(std::max<std::size_t>(parts, 1)); }

  void operator()(std::size_t k, std::int64_t n, const P& r) { runs_[k].look_at(*this, n, r); }

  // Adds the runs' findings to the report, run after run.
  void put_into(CheckReport& report) const {
    for (const Run& run : runs_) {
      report.deleted_paychecks += run.found.deleted_paychecks;
      for (std::size_t k = 0; k < finding_kinds; ++k) {
        const auto room = static_cast<std::int64_t>(listed_findings) - report.counts[k];
        const auto& lines = run.found.listed[k];
        if (room > 0)
          report.listed[k].insert(
              report.listed[k].end(), lines.begin(),
              lines.begin() +
                  std::min<std::int64_t>(room, static_cast<std::int64_t>(lines.size())));
        report.counts[k] += run.found.counts[k];
      }
    }
  }

 private:
  struct Run {
    CheckReport found;
    Checker checker{found};
    std::array<std::uint8_t, 10> last_date{};
    bool have_date = false, last_deleted = false, last_valid = false;
    void look_at(const PayrollCheck& c, std::int64_t n, const P& r);
    // Alone on its cache lines: the runs are found side by side.
    char apart[64] = {};
  };

  std::string payroll_name_;
  std::string employee_name_;
  std::int64_t employees_;
  std::string employee_range_;
  Singles singles_;
  std::deque<Run> runs_{1};
};

void PayrollCheck::Run::look_at(const PayrollCheck& c, std::int64_t n, const P& r) {
  const auto* date = r.bytes.data() + P::check_date.offset;
  if (!have_date || !same_date(last_date.data(), date)) {
    std::copy_n(date, last_date.size(), last_date.begin());
    have_date = true;
    last_deleted = r.is_deleted();
    last_valid = btrt::valid_date(r.get(P::check_date));
  }
  if (last_deleted) {
    ++found.deleted_paychecks;
    return;
  }
  // Named only when there is something to say: most records have nothing.
  auto at = [&] { return c.payroll_name_ + " record " + std::to_string(n); };
  const int employee = r.get(P::employee_record_number);
  if (employee < 1 || employee > c.employees_)
    checker.add(Finding::unknown_employee, [&] {
      return at() + ": employee number " + std::to_string(employee) + " is not in " +
             c.employee_name_ + " (" + c.employee_range_ + ")";
    });
  if (!last_valid)
    checker.add(Finding::bad_check_date, [&] {
      return at() + ": check date \"" + r.get(P::check_date) + "\" is not a date MM-DD-YYYY";
    });
  bool any_not_finite = false;
  checker.check_finite(c.payroll_name_, n, r, c.singles_, &any_not_finite);
  if (any_not_finite) return;

  // The four totals and what their parts add up to; their names and
  // texts are made only for one that is wrong.
  const float gross = r.raw(P::gross_pay), taxes = r.raw(P::total_taxes),
              deductions = r.raw(P::total_deductions), net = r.raw(P::net_pay);
  const double gross_parts = sum(r, {P::regular_pay, P::overtime_pay, P::piece_pay, P::salary,
                                     P::tips, P::other_earnings1, P::other_earnings2});
  const double tax_parts =
      sum(r, {P::federal_tax, P::medicare_withheld, P::social_security_withheld, P::state_tax,
              P::local_tax, P::employee_sdi, P::employee_ui});
  const double deduction_parts =
      sum(r, {P::deduction1, P::deduction2, P::deduction3, P::deduction4, P::deduction5,
              P::deduction6, P::k401_plan, P::cafeteria_plan, P::advance_wages, P::advance_tips});
  const double net_parts = double{gross} - deductions - taxes + r.raw(P::advance_eic);
  // Every test made, none skipped on the way: one branch for the four.
  if ((int{adds_up(gross, gross_parts)} & int{adds_up(taxes, tax_parts)} &
       int{adds_up(deductions, deduction_parts)} & int{adds_up(net, net_parts)}) != 0)
    return;
  struct Total {
    const char* name;
    float stored;
    double parts;
  };
  const Total totals[] = {{"gross_pay", gross, gross_parts},
                          {"total_taxes", taxes, tax_parts},
                          {"total_deductions", deductions, deduction_parts},
                          {"net_pay", net, net_parts}};
  for (const auto& t : totals)
    if (!adds_up(t.stored, t.parts))
      checker.add(Finding::wrong_total, [&] {
        return at() + ": " + t.name + " is " + amount_text(t.stored) + ", its parts add up to " +
               amount_text(t.parts);
      });
}

// A check run's journal left behind: the run was cut short (or is under
// way in the running package). Mended first, so that the rest of the check
// sees the files as they are meant to be.
void check_run_journal(const CompanyFiles& files, bool may_mend, Checker& checker) {
  const std::string journal = check_run_journal_path(files.payroll);
  if (!btrt::file_exists(journal)) return;
  const std::string name = base_name(journal);
  if (!may_mend) {
    checker.add(Finding::check_run,
                name +
                    ": a check run is under way, or was cut short; the next start of Write"
                    " Checks (or pay check while the package is not running) mends it");
    return;
  }
  Mended m;
  try {
    m = mend_check_run(files.payroll, files.company);
  } catch (const btrt::RunError& e) {
    checker.add(Finding::check_run,
                name + ": a check run was cut short and cannot be mended now (" + e.what() +
                    "); run pay check again once the files "
                    "can be written");
    return;
  }
  switch (m.kind) {
    case Mended::Kind::nothing:
      return;
    case Mended::Kind::undone:
      checker.add(
          Finding::check_run,
          name + ": the check run of " + m.payroll_date +
              " was cut short and is undone: " + std::to_string(m.paychecks) +
              " paychecks have their old marks and numbers again; print the checks of " +
              m.payroll_date + " again" +
              (m.maybe_sent ? " (look first whether the printer command printed them)" : ""));
      return;
    case Mended::Kind::finished:
      checker.add(Finding::check_run, name + ": the check run of " + m.payroll_date +
                                          " was cut short after its job was printed" +
                                          (m.job.empty() ? std::string() : " (" + m.job + ")") +
                                          "; it is finished: last check number " +
                                          single_text(m.last_check_number));
      return;
    case Mended::Kind::unreadable:
      checker.add(Finding::check_run,
                  name + " cannot be read (" + m.why +
                      "): the marks of its run may be wrong; compare the paychecks of its date"
                      " with the printed checks, then remove the file");
      return;
  }
}

}  // namespace

std::int64_t CheckReport::findings() const {
  return std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
}

int CheckReport::status() const {
  if (!unreadable.empty()) return 2;
  return findings() > 0 ? 1 : 0;
}

CheckReport check_company(const CompanyFiles& files, bool may_mend) {
  CheckReport report;
  Checker checker(report);
  check_run_journal(files, may_mend, checker);

  const std::string employee_name = base_name(files.employee);
  const auto employee_singles = singles_of<EmployeeRecord>(employee_columns());
  std::int64_t employees = checker.read_records<EmployeeRecord>(
      files.employee, [&](std::int64_t n, const EmployeeRecord& r) {
        checker.check_finite(employee_name, n, r, employee_singles);
      });
  if (employees < 0) employees = 0;

  const std::string payroll_name = base_name(files.payroll);
  PayrollCheck payroll(payroll_name, employee_name, employees);
  checker.read_records<P>(files.payroll, payroll);
  payroll.put_into(report);
  if (report.deleted_paychecks > 0)
    report.files.back().note = "(" + std::to_string(report.deleted_paychecks) + " deleted)";

  // Only record 4 of the company setup file is the programs'; its last
  // check number is the one amount there, and BTCK takes it only as a
  // whole number from 0 to 99,999.
  const std::string company_name = base_name(files.company);
  checker.read_records<SetupRecord>(files.company, [&](std::int64_t n, const SetupRecord& r) {
    if (n != CompanyHead::record_number) return;
    float v = r.raw(CompanyHead::last_check_number);
    if (usable_last_check_number(v)) return;
    checker.add(Finding::bad_check_number,
                company_name + " record 4: last check number " + single_text(v) +
                    " is not a whole number from 0 to 99999; Write Checks asks for the"
                    " beginning check number and stores the right one");
  });

  const std::string deposit_name = base_name(files.deposit);
  const Singles deposit_singles =
      singles_of({DepositRecord::amount.offset}, {"amount"}, DepositRecord::size);
  checker.read_records<DepositRecord>(files.deposit, [&](std::int64_t n, const DepositRecord& r) {
    checker.check_finite(deposit_name, n, r, deposit_singles);
  });
  return report;
}

void print_check_report(const CheckReport& report, std::ostream& out) {
  for (const auto& f : report.files) {
    out << f.name << ": ";
    if (!f.present) {
      out << "missing\n";
      continue;
    }
    out << f.records << (f.records == 1 ? " record" : " records") << " of " << f.record_length
        << " bytes";
    if (!f.note.empty()) out << " " << f.note;
    out << "\n";
  }
  for (const auto& u : report.unreadable) out << "cannot be read: " << u << "\n";
  for (std::size_t k = 0; k < finding_kinds; ++k) {
    for (const auto& line : report.listed[k]) out << line << "\n";
    auto more = report.counts[k] - static_cast<std::int64_t>(report.listed[k].size());
    if (more > 0) out << "... and " << more << " more like these\n";
  }
  const std::int64_t n = report.findings();
  if (!report.unreadable.empty())
    out << "The check is not complete: a file could not be read.\n";
  else if (n == 0)
    out << "No findings.\n";
  else
    out << n << (n == 1 ? " finding.\n" : " findings.\n");
}

}  // namespace bt::pay
