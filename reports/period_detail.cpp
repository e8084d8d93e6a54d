// The paychecks of one payroll date and the detail's amounts.
#include "reports/period_detail.h"

#include <algorithm>
#include <vector>

#include "btrt/file.h"
#include "shared/employee_record.h"
#include "shared/period_pass.h"
#include "shared/record_file.h"

namespace bt::btrp {

namespace {

// Paychecks of the date kept from one stretch of the file: a piece as large
// as the pass reads, so that the listing never holds more than that.
constexpr std::size_t piece_paychecks = period_pass_chunk;

}  // namespace

DateListing::DateListing(const SharedBlock& b, std::string date, std::function<bool()> stop)
    : date_(std::move(date)), stop_(std::move(stop)) {
  using E = EmployeeRecord;
  if (btrt::file_exists(b.employee_file_name)) {
    auto file = EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
    const std::int64_t n = file.count();
    names_.reserve(static_cast<std::size_t>(n));
    file.scan(1, n, [&](std::int64_t, const E& e) {
      const std::string name = e.display_name();
      Names k;
      k.at = static_cast<std::uint32_t>(pool_.size());
      k.name_size = static_cast<std::uint16_t>(name.size());
      k.deleted = e.is_deleted();
      pool_.append(name);
      pool_.append(e.view(E::social_security_number));
      pool_.append(e.view(E::state_code));
      names_.push_back(k);
      return true;
    });
  }
  if (btrt::file_exists(b.payroll_file_name))
    payroll_.emplace(btrt::File::open(b.payroll_file_name, btrt::File::Mode::read_only));
  piece_.reserve(piece_paychecks);
  rewind();
}

void DateListing::rewind() {
  piece_.clear();
  taken_ = 0;
  next_record_ = 1;
  at_end_ = !payroll_;
  stopped_ = false;
  span_known_ = false;
}

// Where the date's paychecks lie: the least of the runs' first records
// with the date and the greatest of their last. A file of one run is read
// whole by the listing's own pass, as the span would cost a pass more.
// A stop during the search ends the listing after the paychecks run 0 had
// passed, which are those before the stop in file order, as one pass would.
void DateListing::find_span() {
  span_known_ = true;
  span_last_ = 0;
  const std::int64_t count = record_count(payroll_->length(), PayrollRecord::size);
  const std::size_t parts = pass_parts(count);
  if (parts < 2) return;
  struct alignas(64) Span {
    std::int64_t first = 0, last = 0;
  };
  std::vector<Span> spans(parts);
  PassScope scope(Period::on(date_), static_cast<std::int64_t>(names_.size()));
  scope.no_employee = true;
  scope.stop = stop_;
  const bool whole = period_pass_in_parts(
      *payroll_, scope, parts, [&spans](std::size_t k, std::int64_t n, const PayrollRecord&) {
        Span& s = spans[k];
        if (s.first == 0) s.first = n;
        s.last = n;
      });
  if (!whole) {
    stopped_ = true;
    spans.resize(1);
  }
  std::int64_t first = 0, last = 0;
  for (const Span& s : spans) {
    if (s.first == 0) continue;
    first = first == 0 ? s.first : std::min(first, s.first);
    last = std::max(last, s.last);
  }
  if (first == 0) {
    at_end_ = true;
    return;
  }
  span_last_ = last;
  next_record_ = first;
}

void DateListing::refill() {
  piece_.clear();
  taken_ = 0;
  if (!span_known_) {
    find_span();
    if (at_end_) return;
  }
  PassScope scope(Period::on(date_), static_cast<std::int64_t>(names_.size()));
  scope.no_employee = true;
  // A stop the search was ended by is answered: what lies before it is
  // listed whole.
  if (!stopped_) scope.stop = stop_;
  scope.first_record = next_record_;
  scope.last_record = span_last_;
  bool full = false;
  const bool whole = period_pass(*payroll_, scope, [&](std::int64_t n, const PayrollRecord& r) {
    piece_.push_back(r);
    if (piece_.size() < piece_paychecks) return true;
    next_record_ = n + 1;
    full = true;
    return false;
  });
  if (!whole && !full) stopped_ = true;
  if (!full || (span_last_ > 0 && next_record_ > span_last_)) at_end_ = true;
}

bool DateListing::more() {
  while (taken_ == piece_.size()) {
    if (at_end_) return false;
    refill();
  }
  return true;
}

const DatedPaycheck* DateListing::next() {
  if (!more()) return nullptr;
  DatedPaycheck& p = current_;
  p.record = &piece_[taken_++];
  p.name = p.list_name = p.social_security_number = p.state = {};
  const int e = p.record->get(PayrollRecord::employee_record_number);
  // A number outside the employee file names nobody.
  if (e >= 1 && static_cast<std::size_t>(e) <= names_.size()) {
    using E = EmployeeRecord;
    const Names& k = names_[static_cast<std::size_t>(e - 1)];
    const std::string_view pool(pool_);
    p.name = pool.substr(k.at, k.name_size);
    if (!k.deleted) p.list_name = p.name;
    p.social_security_number = pool.substr(k.at + k.name_size, E::social_security_number.width);
    p.state =
        pool.substr(k.at + k.name_size + E::social_security_number.width, E::state_code.width);
  }
  return &p;
}

DetailAmounts& DetailAmounts::operator+=(const DetailAmounts& o) {
  regular_hours += o.regular_hours;
  overtime_hours += o.overtime_hours;
  gross += o.gross;
  federal += o.federal;
  fica += o.fica;
  state += o.state;
  local += o.local;
  employee_ui += o.employee_ui;
  sdi += o.sdi;
  deductions += o.deductions;
  non_taxable += o.non_taxable;
  eic += o.eic;
  net_pay += o.net_pay;
  fringe += o.fringe;
  return *this;
}

DetailAmounts detail_amounts(const PayrollRecord& r) {
  using P = PayrollRecord;
  DetailAmounts a;
  a.regular_hours = r.get(P::regular_hours);
  a.overtime_hours = r.get(P::overtime_hours);
  a.gross = r.get(P::gross_pay);
  a.federal = r.get(P::federal_tax);
  a.fica = static_cast<double>(r.get(P::social_security_withheld)) + r.get(P::medicare_withheld);
  a.state = r.get(P::state_tax);
  a.local = r.get(P::local_tax);
  a.employee_ui = r.get(P::employee_ui);
  a.sdi = r.get(P::employee_sdi);
  a.deductions = r.get(P::total_deductions);
  a.non_taxable = r.get(P::non_taxable_pay);
  a.eic = r.get(P::advance_eic);
  a.net_pay = static_cast<double>(r.get(P::net_pay)) + r.get(P::non_taxable_pay);
  a.fringe = r.get(P::fringe_benefits);
  return a;
}

}  // namespace bt::btrp
