// The work records' figures.
#include "summary/work_record.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "btrt/run_error.h"
#include "btrt/util.h"
#include "shared/period_pass.h"
#include "shared/record_file.h"

namespace bt::btsm {
namespace {

using P = PayrollRecord;

int quarter_of(int month) {
  return month <= 3 ? 1 : month <= 6 ? 2 : month <= 9 ? 3 : 4;
}

// The singles a paycheck's amounts are made of, in the order kept.
constexpr SingleField kept_fields[13] = {
    P::gross_pay,         P::tips,      P::federal_tax,     P::social_security_withheld,
    P::medicare_withheld, P::state_tax, P::employee_ui,     P::total_deductions,
    P::non_taxable_pay,   P::net_pay,   P::fringe_benefits, P::local_tax,
    P::employee_sdi};

// The amounts of a kept paycheck, summed as WorkAmounts::add sums them.
WorkAmounts amounts_of(const WorkRecordPass::Paycheck& p) {
  const auto v = [&p](int i) { return static_cast<double>(p.singles[i]); };
  WorkAmounts a;
  a.gross = v(0);
  a.tips = v(1);
  a.federal = v(2);
  a.fica = v(3) + v(4);
  a.state = v(5);
  a.ui = v(6);
  a.deductions = v(7);
  a.non_taxable = v(8);
  a.net_pay = v(9);
  a.fringe = v(10);
  a.local = v(11);
  a.sdi = v(12);
  return a;
}

std::span<std::uint8_t> bytes_of(std::span<WorkRecordPass::Paycheck> p) {
  return {reinterpret_cast<std::uint8_t*>(p.data()), p.size_bytes()};
}

}  // namespace

void WorkAmounts::add(const PayrollRecord& r) {
  const auto v = [&r](SingleField f) { return static_cast<double>(r.get(f)); };
  gross += v(P::gross_pay);
  tips += v(P::tips);
  federal += v(P::federal_tax);
  fica += v(P::social_security_withheld) + v(P::medicare_withheld);
  state += v(P::state_tax);
  ui += v(P::employee_ui);
  deductions += v(P::total_deductions);
  non_taxable += v(P::non_taxable_pay);
  net_pay += v(P::net_pay);
  fringe += v(P::fringe_benefits);
  local += v(P::local_tax);
  sdi += v(P::employee_sdi);
}

WorkAmounts& WorkAmounts::operator+=(const WorkAmounts& o) {
  gross += o.gross;
  tips += o.tips;
  federal += o.federal;
  fica += o.fica;
  state += o.state;
  ui += o.ui;
  deductions += o.deductions;
  non_taxable += o.non_taxable;
  net_pay += o.net_pay;
  fringe += o.fringe;
  local += o.local;
  sdi += o.sdi;
  return *this;
}

std::string quarter_label(int month) {
  static const char* const labels[] = {"1st Q", "2nd Q", "3rd Q", "4th Q"};
  return labels[quarter_of(month) - 1];
}

// A piece of the year's paychecks in employee order: those kept last by
// each run of the pass stay in memory, the others are on the temporary
// file, each read back through a small buffer of its own. Every employee's
// paychecks come from the pieces in turn, so each piece is read from its
// start to its end once; a piece's next paycheck says whose it is, so
// nothing per employee is kept for a piece.
struct WorkRecordPass::Run {
  // Where the paychecks of each group of index_step employee numbers start
  // in employee order (the last entry: their count), for reading a range
  // of employees alone.
  std::vector<std::uint32_t> starts;
  // In memory: the paychecks in file order and their places in employee
  // order.
  std::vector<Paycheck> kept;
  std::vector<std::uint32_t> order;
  std::size_t order_at = 0;
  // On the file: where the run's unread paychecks are.
  bool on_file = false;
  std::uint64_t begin = 0, at = 0, end = 0;
  std::vector<Paycheck> buffer;
  std::size_t buffer_at = 0, filled = 0;
};

// What one run of the pass keeps, written by that run's thread alone (its
// own cache lines; the arrays by employee made on that thread).
struct alignas(64) WorkRecordPass::Keeper {
  std::size_t bound = 1;                    // paychecks in memory before they go to the file
  std::vector<Paycheck> kept;               // not yet on the temporary file
  std::vector<std::unique_ptr<Run>> runs;   // on the file, in file order
  std::vector<std::int64_t> last_paycheck;  // by employee
  std::vector<std::uint32_t> paychecks;     // by employee
  std::int64_t last_record = 0;
};

namespace {

// Employee numbers a piece's index tells apart.
constexpr std::size_t index_step = 16;

// The places of the paychecks in employee order, file order kept among
// each employee's; starts: where each group of index_step employee numbers
// begins in that order.
std::vector<std::uint32_t> employee_order(const std::vector<WorkRecordPass::Paycheck>& kept,
                                          std::size_t employees,
                                          std::vector<std::uint32_t>& starts) {
  std::vector<std::uint32_t> start(employees + 2, 0);
  for (const auto& p : kept) ++start[static_cast<std::size_t>(p.employee) + 1];
  for (std::size_t e = 1; e < start.size(); ++e) start[e] += start[e - 1];
  starts.assign((employees + 1) / index_step + 2, 0);
  for (std::size_t g = 0; g + 1 < starts.size(); ++g) starts[g] = start[g * index_step];
  starts.back() = static_cast<std::uint32_t>(kept.size());
  std::vector<std::uint32_t> order(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    order[start[static_cast<std::size_t>(kept[i].employee)]++] = static_cast<std::uint32_t>(i);
  return order;
}

}  // namespace

WorkRecordPass::WorkRecordPass(const SharedBlock& b, int employee, std::size_t memory_paychecks)
    : block_(b), memory_paychecks_(std::max<std::size_t>(memory_paychecks, 1)) {
  using E = EmployeeRecord;
  if (btrt::file_exists(b.employee_file_name)) records_ = read_all_records<E>(b.employee_file_name);
  const auto count = static_cast<int>(records_.size());
  for (int e = employee ? employee : 1; e <= (employee ? employee : count); ++e)
    if (e >= 1 && e <= count && records_[static_cast<std::size_t>(e - 1)].get(E::status) == "1")
      selected_.push_back(e);
  if (selected_.empty()) return;
  std::vector<bool> wanted(static_cast<std::size_t>(count) + 1);
  for (int e : selected_) wanted[static_cast<std::size_t>(e)] = true;
  last_paycheck_.assign(static_cast<std::size_t>(count) + 1, 0);
  paychecks_.assign(static_cast<std::size_t>(count) + 1, 0);

  std::size_t parts = 1;
  std::optional<btrt::File> payroll;
  if (btrt::file_exists(b.payroll_file_name)) {
    payroll.emplace(btrt::File::open(b.payroll_file_name, btrt::File::Mode::read_only));
    parts = pass_parts(record_count(payroll->length(), P::size));
  }
  std::vector<Keeper> keepers(parts);
  for (Keeper& k : keepers) k.bound = std::max<std::size_t>(memory_paychecks_ / parts, 1);
  if (payroll) {
    PassScope scope(Period::year(), count);
    scope.no_employee = true;  // they count as records after a paycheck
    scope.deleted = true;
    period_pass_in_parts(*payroll, scope, parts, [&](std::size_t part, std::int64_t n, const P& r) {
      Keeper& k = keepers[part];
      if (k.last_paycheck.empty()) {
        k.last_paycheck.assign(static_cast<std::size_t>(count) + 1, 0);
        k.paychecks.assign(static_cast<std::size_t>(count) + 1, 0);
        k.kept.reserve(std::min<std::size_t>(k.bound, 4096));
      }
      k.last_record = n;
      const int e = r.get(P::employee_record_number);
      if (e < 1 || e > count || !wanted[static_cast<std::size_t>(e)]) return;
      const int month = Period::month_of(r);
      if (month == 13) return;
      k.last_paycheck[static_cast<std::size_t>(e)] = n;
      ++k.paychecks[static_cast<std::size_t>(e)];
      keep(k, r, e, month);
    });
  }
  // The runs in file order: each one's pieces on the file, then what it
  // has left in memory.
  for (Keeper& k : keepers) {
    last_record_ = std::max(last_record_, k.last_record);
    for (std::size_t e = 0; e < k.paychecks.size(); ++e) {
      paychecks_[e] += k.paychecks[e];
      last_paycheck_[e] = std::max(last_paycheck_[e], k.last_paycheck[e]);
    }
    for (auto& run : k.runs) runs_.push_back(std::move(run));
    auto run = std::make_unique<Run>();
    run->order = employee_order(k.kept, records_.size(), run->starts);
    run->kept = std::move(k.kept);
    runs_.push_back(std::move(run));
  }
  // The pieces on the file share a read-back buffer of a quarter of the
  // memory bound.
  std::size_t on_file = 0;
  for (const auto& run : runs_) on_file += run->on_file;
  for (auto& run : runs_)
    if (run->on_file) run->buffer.resize(std::max<std::size_t>(1, memory_paychecks_ / 4 / on_file));
}

WorkRecordPass::~WorkRecordPass() = default;

void WorkRecordPass::keep(Keeper& k, const PayrollRecord& r, int employee, int month) {
  Paycheck p;
  p.employee = static_cast<std::int16_t>(employee);
  // Only whether a month is 0, and its quarter, matter from here on.
  p.month = static_cast<std::int8_t>(std::clamp(month, -1, 99));
  std::memcpy(p.label, r.bytes.data() + P::check_date.offset, sizeof p.label);
  for (std::size_t i = 0; i < std::size(kept_fields); ++i) p.singles[i] = r.get(kept_fields[i]);
  k.kept.push_back(p);
  if (k.kept.size() >= k.bound) spill(k);
}

// Writes a run's paychecks in memory in employee order to the temporary
// file, as one piece; the runs of the pass take turns at the file.
void WorkRecordPass::spill(Keeper& k) {
  auto run = std::make_unique<Run>();
  const std::vector<std::uint32_t> order = employee_order(k.kept, records_.size(), run->starts);
  run->on_file = true;
  std::vector<Paycheck> out;
  out.reserve(std::min<std::size_t>(k.kept.size(), 4096));
  const std::lock_guard<std::mutex> lock(spill_lock_);
  if (!spill_.is_open()) {
    // Beside the payroll file, under a name of this process; the name goes
    // at once, so nothing is left of the file when the run ends, however.
    const std::string path =
        block_.payroll_file_name + ".work-" + std::to_string(::getpid()) + ".tmp";
    spill_ = btrt::File::open(path, btrt::File::Mode::create);
    btrt::remove_file(path);
  }
  run->begin = run->at = spill_end_;
  for (std::size_t i = 0; i < order.size(); ++i) {
    out.push_back(k.kept[order[i]]);
    if (out.size() == out.capacity() || i + 1 == order.size()) {
      spill_.write_at(spill_end_, bytes_of(out));
      spill_end_ += out.size() * sizeof(Paycheck);
      out.clear();
    }
  }
  run->end = spill_end_;
  k.runs.push_back(std::move(run));
  k.kept.clear();
}

const WorkRecordPass::Paycheck* WorkRecordPass::peek(Run& r) {
  if (!r.on_file) return r.order_at < r.order.size() ? &r.kept[r.order[r.order_at]] : nullptr;
  if (r.buffer_at == r.filled) {
    if (r.at == r.end) return nullptr;
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(r.buffer.size(), (r.end - r.at) / sizeof(Paycheck)));
    const auto bytes = bytes_of(std::span(r.buffer).first(n));
    for (std::size_t got = 0; got < bytes.size();) {
      const std::size_t k = spill_.read_at(r.at + got, bytes.subspan(got));
      if (k == 0)
        throw btrt::RunError(btrt::err::input_past_end, "work record: temporary file cut short");
      got += k;
    }
    r.at += bytes.size();
    r.filled = n;
    r.buffer_at = 0;
  }
  return &r.buffer[r.buffer_at];
}

bool WorkRecordPass::take(Paycheck& p) {
  for (; run_ < runs_.size(); ++run_) {
    Run& r = *runs_[run_];
    const Paycheck* next = peek(r);
    if (!next || next->employee != current_.employee) continue;
    p = *next;
    if (r.on_file)
      ++r.buffer_at;
    else
      ++r.order_at;
    return true;
  }
  return false;
}

void WorkRecordPass::header_of(int e, EmployeeWork& w) const {
  using E = EmployeeRecord;
  const E& r = records_[static_cast<std::size_t>(e - 1)];
  w.employee = e;
  w.name = r.display_name();
  w.social_security_number = r.get(E::social_security_number);
  w.marital_status = r.get(E::federal_marital_status);
  w.allowances = r.get(E::federal_allowances);
  w.street = btrt::trim_right(r.get(E::street_address));
  w.city_line = btrt::trim_right(r.get(E::city)) + " " + r.get(E::state_code) + " " +
                btrt::trim_right(r.get(E::zip_code));
}

const EmployeeWork* WorkRecordPass::next_employee() {
  Paycheck skipped;
  while (left_ > 0 && take(skipped)) --left_;
  if (next_ >= selected_.size()) return nullptr;
  const int e = selected_[next_++];
  current_ = {};
  header_of(e, current_);
  left_ = paychecks_[static_cast<std::size_t>(e)];
  run_ = 0;
  previous_month_ = 0;
  quarter_ = {};
  pending_ = false;
  closed_ = false;
  return &current_;
}

bool WorkRecordPass::next_line(WorkLine& line) {
  if (pending_) {
    pending_ = false;
    std::swap(line, held_);
    return true;
  }
  if (closed_) return false;
  Paycheck p;
  if (left_ == 0 || !take(p)) {
    closed_ = true;
    left_ = 0;
    if (quarter_.gross < 0.01) return false;
    line = {WorkLine::Kind::subtotal, quarter_label(previous_month_), quarter_};
    line.closing = true;
    return true;
  }
  --left_;
  const int month = p.month;
  // A subtotal is labelled with the quarter of the paychecks it adds up.
  const bool subtotal = previous_month_ != 0 && quarter_of(month) > quarter_of(previous_month_);
  if (subtotal) {
    line.kind = WorkLine::Kind::subtotal;
    line.label = quarter_label(previous_month_);
    line.amounts = quarter_;
    line.records_after = line.closing = false;
    quarter_ = {};
  }
  WorkLine& paycheck = subtotal ? held_ : line;
  paycheck.kind = WorkLine::Kind::paycheck;
  paycheck.label.assign(p.label, sizeof p.label);
  paycheck.amounts = amounts_of(p);
  paycheck.records_after =
      left_ == 0 && last_paycheck_[static_cast<std::size_t>(current_.employee)] < last_record_;
  paycheck.closing = false;
  previous_month_ = month;
  quarter_ += paycheck.amounts;
  current_.year += paycheck.amounts;
  pending_ = subtotal;
  return true;
}

std::size_t WorkRecordPass::batch_end(std::size_t from, std::size_t most, std::size_t paychecks,
                                      std::size_t own) const {
  const std::size_t last = std::min(selected_.size(), from + std::max<std::size_t>(most, 1));
  std::size_t weight = 0, end = from;
  while (end < last && (end == from || weight < paychecks)) {
    weight += paychecks_[static_cast<std::size_t>(selected_[end])] + own;
    ++end;
  }
  return end;
}

void WorkRecordPass::read_employees(int first, int last, std::vector<EmployeeWork>& out) {
  // Each piece's paychecks of the range, in employee order.
  std::vector<std::vector<Paycheck>> pieces(runs_.size());
  const auto group = [](int e) { return static_cast<std::size_t>(e) / index_step; };
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    const Run& r = *runs_[k];
    const std::size_t from = r.starts[std::min(group(first), r.starts.size() - 1)];
    const std::size_t to = r.starts[std::min(group(last - 1) + 1, r.starts.size() - 1)];
    std::vector<Paycheck>& got = pieces[k];
    got.resize(to - from);
    if (!r.on_file) {
      for (std::size_t i = from; i < to; ++i) got[i - from] = r.kept[r.order[i]];
      continue;
    }
    const auto bytes = bytes_of(std::span(got));
    const std::uint64_t at = r.begin + from * sizeof(Paycheck);
    for (std::size_t done = 0; done < bytes.size();) {
      const std::size_t n = spill_.read_at(at + done, bytes.subspan(done));
      if (n == 0)
        throw btrt::RunError(btrt::err::input_past_end, "work record: temporary file cut short");
      done += n;
    }
  }
  std::vector<std::size_t> place(runs_.size(), 0);
  std::size_t count = 0;
  const auto begin = std::lower_bound(selected_.begin(), selected_.end(), first);
  for (auto s = begin; s != selected_.end() && *s < last; ++s) {
    const int e = *s;
    if (out.size() == count) out.emplace_back();
    EmployeeWork& w = out[count++];
    std::vector<WorkLine> lines = std::move(w.lines);
    lines.clear();
    w = {};
    header_of(e, w);
    // His paychecks from the pieces in turn, so in file order, made into
    // lines as next_line() makes them.
    std::int64_t left = paychecks_[static_cast<std::size_t>(e)];
    const bool after_last = last_paycheck_[static_cast<std::size_t>(e)] < last_record_;
    int previous_month = 0;
    WorkAmounts quarter;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const std::vector<Paycheck>& piece = pieces[k];
      std::size_t& i = place[k];
      while (i < piece.size() && piece[i].employee < e) ++i;
      for (; i < piece.size() && piece[i].employee == e && left > 0; ++i) {
        const Paycheck& p = piece[i];
        --left;
        const int month = p.month;
        if (previous_month != 0 && quarter_of(month) > quarter_of(previous_month)) {
          lines.push_back({WorkLine::Kind::subtotal, quarter_label(previous_month), quarter});
          quarter = {};
        }
        WorkLine& paycheck = lines.emplace_back();
        paycheck.label.assign(p.label, sizeof p.label);
        paycheck.amounts = amounts_of(p);
        paycheck.records_after = left == 0 && after_last;
        previous_month = month;
        quarter += paycheck.amounts;
        w.year += paycheck.amounts;
      }
    }
    if (!(quarter.gross < 0.01)) {
      WorkLine& closing = lines.emplace_back();
      closing = {WorkLine::Kind::subtotal, quarter_label(previous_month), quarter};
      closing.closing = true;
    }
    w.lines = std::move(lines);
  }
  out.resize(count);
}

std::vector<EmployeeWork> work_records(const SharedBlock& b, int employee) {
  std::vector<EmployeeWork> out;
  WorkRecordPass pass(b, employee);
  while (const EmployeeWork* w = pass.next_employee()) {
    EmployeeWork e = *w;
    WorkLine line;
    while (pass.next_line(line)) e.lines.push_back(line);
    e.year = w->year;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace bt::btsm
