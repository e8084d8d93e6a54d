// The summaries and the work record for pay report: the same figures and
// pages as BTSM prints, or the figures by name.
#include "pay/chores/report_summaries.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "btrt/in_order.h"
#include "btrt/util.h"
#include "pay/chores/json_text.h"
#include "pay/chores/stored_text.h"
#include "summary/summaries.h"
#include "summary/summary_page.h"
#include "summary/work_record.h"
#include "summary/work_record_page.h"

namespace bt::pay {
namespace {

using nlohmann::ordered_json;
using namespace bt::btsm;

double cents(double amount) {
  return btrt::round_cents(amount);
}

SummaryKind kind_of(const ReportRequest& r) {
  const std::pair<const char*, SummaryKind> kinds[] = {{"pay", SummaryKind::pay},
                                                       {"hours", SummaryKind::hours},
                                                       {"deduction", SummaryKind::deduction},
                                                       {"tax", SummaryKind::tax},
                                                       {"misc", SummaryKind::miscellaneous},
                                                       {"consolidated", SummaryKind::consolidated}};
  for (const auto& [name, kind] : kinds)
    if (r.summary == name) return kind;
  throw ChoreRefused("the summary needs --kind pay, hours, deduction, tax, misc or consolidated");
}

SummaryPeriod period_of(const ReportRequest& r) {
  if (r.month) return SummaryPeriod::month(r.month);
  if (r.quarter) return SummaryPeriod::quarter(r.quarter);
  return SummaryPeriod::year();
}

// The column names of each kind, in the columns' order.
std::span<const char* const> column_names(SummaryKind k) {
  static const char* const pay[] = {"wages", "overtime", "tips", "earnings1", "earnings2", "total"};
  static const char* const hours[] = {"regular_hours", "overtime_hours", "total_hours"};
  static const char* const deduction[] = {"deduction1", "deduction2", "deduction3",
                                          "deduction4", "deduction5", "deduction6"};
  static const char* const tax[] = {"federal", "fica", "state", "local", "sdi", "ui"};
  static const char* const misc[] = {"net_pay",  "non_taxable",     "cafeteria_plan", "k401_plan",
                                     "advances", "fringe_benefits", "meals"};
  static const char* const consolidated[] = {
      "gross",       "federal", "fica",           "state",     "local",
      "ui",          "sdi",     "cafeteria_plan", "k401_plan", "other_deductions",
      "non_taxable", "net_pay"};
  switch (k) {
    case SummaryKind::pay:
      return pay;
    case SummaryKind::hours:
      return hours;
    case SummaryKind::deduction:
      return deduction;
    case SummaryKind::tax:
      return tax;
    case SummaryKind::miscellaneous:
      return misc;
    case SummaryKind::consolidated:
      break;
  }
  return consolidated;
}

void summary_pages(Context& ctx, const ReportRequest& request) {
  show_summary(ctx, compute_summary(ctx.block, kind_of(request), period_of(request)), "1", false);
}

void columns_text(JsonText& j, SummaryKind k, std::span<const double> values) {
  const auto names = column_names(k);
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
    j.key(names[i]).money(cents(values[i]));
}

// Entries a run: enough that handing a run to a helper is worth it, few
// enough that the writing keeps pace with the helpers.
constexpr std::size_t entries_a_run = 1024;
constexpr unsigned most_row_helpers = 4;

// A run of the list's entries, the text of their rows and what each adds
// to the totals.
struct RowRun {
  std::size_t first = 0, last = 0;
  std::string text;
  std::vector<std::uint8_t> kinds;  // an entry's (SummaryTotals::part)
  std::vector<double> columns;
};

// What a helper keeps from run to run: its text of the rows, made inside
// the report's object and its array of employees.
struct RowWriter {
  RowWriter() { j.continue_object(2); }
  std::string* out = nullptr;
  JsonText j{[this](std::string_view piece) { out->append(piece); }};
  SummaryRow row;
  EmployeeSums sums;
};

// Room for a run's text, taken once for each batch: grown a doubling at a
// time, the texts of all the batches would fault in pages again and again.
constexpr std::size_t run_text_room = entries_a_run * 256;

void rows_text(const SummaryPass& pass, const SummaryTotals& totals, RowWriter& w, RowRun& run) {
  run.text.clear();
  run.text.reserve(run_text_room);
  run.kinds.clear();
  run.columns.clear();
  w.out = &run.text;
  JsonText& j = w.j;
  for (std::size_t i = run.first; i < run.last; ++i) {
    if (!pass.sums(i, w.sums)) {
      run.kinds.push_back(0);
      continue;
    }
    run.kinds.push_back(totals.part(w.sums, run.columns));
    if (!pass.row(i, w.sums, w.row)) continue;
    const SummaryRow& r = w.row;
    j.begin_object();
    j.member("employee", r.employee);
    j.member("name", r.name);
    columns_text(j, pass.kind, {r.columns.begin(), r.columns.end()});
    j.end_object();
  }
  j.flush();
}

void summary_figures_text(Context& ctx, const ReportRequest& request,
                          const std::function<void(std::string_view)>& write) {
  const SummaryKind k = kind_of(request);
  const SummaryPeriod period = period_of(request);
  // The pass first: what can fail in reading the files fails before any of
  // the text is out.
  const SummaryPass pass = summary_pass(ctx.block, k, period);
  JsonText j(write);
  j.begin_object();
  j.member("report", "summary");
  j.member("kind", request.summary);
  j.member("company", shown_text(ctx.block.company_name));
  j.member("report_date", ctx.block.today_date);
  j.member("period", period.text.empty() ? std::string_view("year") : period.text);
  j.key("employees").begin_array();
  // The rows' text and what they add to the totals are made on helpers a
  // run of entries at a time, and taken here in the list's order.
  SummaryTotals totals(pass);
  const auto written = [&](RowRun& run) {
    const double* at = run.columns.data();
    for (std::uint8_t kinds : run.kinds) totals.add_part(kinds, at);
    j.members(run.text);
  };
  const std::size_t n = pass.list.size();
  if (n <= entries_a_run) {
    RowWriter w;
    RowRun run{0, n, {}, {}, {}};
    rows_text(pass, totals, w, run);
    written(run);
  } else {
    // One helper would only move the text off this thread, not share it
    // out: with fewer, the runs are made here.
    const unsigned most = btrt::helper_threads(most_row_helpers) > 1 ? most_row_helpers : 0;
    btrt::InOrder<RowRun, RowWriter> helpers(
        most, [] { return std::make_unique<RowWriter>(); },
        [&pass, &totals](RowWriter& w, RowRun& run) { rows_text(pass, totals, w, run); });
    for (std::size_t first = 0; first < n; first += entries_a_run) {
      RowRun& run = helpers.to_fill(written);
      run.first = first;
      run.last = std::min(n, first + entries_a_run);
      helpers.hand_on();
      helpers.take_ready(written);
    }
    helpers.take_all(written);
  }
  j.end_array();
  j.key("totals").begin_object();
  columns_text(j, k, totals.row());
  j.end_object();
  j.end_object();
  j.finish();
}

// cents() of an amount, remembered for a single by its bits: a
// paycheck's amounts repeat from week to week, and the rounding is the
// dearest step of a member.
class RememberedCents {
 public:
  double operator()(double v) {
    if (static_cast<double>(static_cast<float>(v)) != v) return cents(v);
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15u) >> (64 - slot_bits)];
    if (!s.used || s.bits != bits) s = {bits, cents(v), true};
    return s.cents;
  }

 private:
  static constexpr int slot_bits = 12;
  struct Slot {
    std::uint64_t bits = 0;
    double cents = 0;
    bool used = false;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << slot_bits);
};

void amounts_text(JsonText& j, const WorkAmounts& a, RememberedCents& c) {
  // Each amount rounded to cents, written from its whole cents.
  const auto m = [&j](JsonText::Name name, double v) {
    j.known_key(name);
    j.money(v);
  };
  m("gross_pay", c(a.gross));
  m("tips", c(a.tips));
  m("federal_tax", c(a.federal));
  m("fica", c(a.fica));
  m("state_tax", c(a.state));
  m("ui", c(a.ui));
  m("deductions", c(a.deductions));
  m("non_taxable", c(a.non_taxable));
  m("net_pay_with_non_taxable", c(a.paid()));
  m("fringe_benefits", c(a.fringe));
  m("local_tax", c(a.local));
  m("sdi", c(a.sdi));
}

void work_record_pages(Context& ctx, const ReportRequest& request) {
  WorkRecordPass records(ctx.block, request.employee);
  print_work_records(ctx, records);
}

// The lines of one kind, each with its label.
void lines_text(JsonText& j, const EmployeeWork& w, WorkLine::Kind kind, RememberedCents& c) {
  j.begin_array();
  for (const WorkLine& l : w.lines) {
    if (l.kind != kind) continue;
    j.begin_object();
    j.member(kind == WorkLine::Kind::paycheck ? "date" : "quarter", l.label);
    amounts_text(j, l.amounts, c);
    j.end_object();
  }
  j.end_array();
}

void employee_text(JsonText& j, const EmployeeWork& w, RememberedCents& c) {
  j.begin_object();
  j.member("employee", w.employee);
  j.member("name", w.name);
  j.member("social_security_number", btrt::trim_right(w.social_security_number));
  j.key("paychecks");
  lines_text(j, w, WorkLine::Kind::paycheck, c);
  j.key("quarter_subtotals");
  lines_text(j, w, WorkLine::Kind::subtotal, c);
  j.key("year").begin_object();
  amounts_text(j, w.year, c);
  j.end_object();
  j.end_object();
}

// The figures whole, as objects: what the text below writes one employee
// at a time.
ordered_json amounts_json(const WorkAmounts& a) {
  return {{"gross_pay", cents(a.gross)},
          {"tips", cents(a.tips)},
          {"federal_tax", cents(a.federal)},
          {"fica", cents(a.fica)},
          {"state_tax", cents(a.state)},
          {"ui", cents(a.ui)},
          {"deductions", cents(a.deductions)},
          {"non_taxable", cents(a.non_taxable)},
          {"net_pay_with_non_taxable", cents(a.paid())},
          {"fringe_benefits", cents(a.fringe)},
          {"local_tax", cents(a.local)},
          {"sdi", cents(a.sdi)}};
}

ordered_json employee_json(const EmployeeWork& w) {
  ordered_json paychecks = ordered_json::array();
  ordered_json quarters = ordered_json::array();
  for (const WorkLine& l : w.lines) {
    ordered_json j = {{l.kind == WorkLine::Kind::paycheck ? "date" : "quarter", l.label}};
    j.update(amounts_json(l.amounts));
    (l.kind == WorkLine::Kind::paycheck ? paychecks : quarters).push_back(j);
  }
  return {{"employee", w.employee},
          {"name", w.name},
          {"social_security_number", btrt::trim_right(w.social_security_number)},
          {"paychecks", paychecks},
          {"quarter_subtotals", quarters},
          {"year", amounts_json(w.year)}};
}

ordered_json work_record_head(Context& ctx, const ReportRequest& request) {
  return {{"report", request.kind},
          {"company", shown_text(ctx.block.company_name)},
          {"report_date", ctx.block.today_date},
          {"employees", ordered_json::array()}};
}

ordered_json work_record_figures(Context& ctx, const ReportRequest& request) {
  ordered_json figures = work_record_head(ctx, request);
  for (const EmployeeWork& w : work_records(ctx.block, request.employee))
    figures["employees"].push_back(employee_json(w));
  return figures;
}

// A batch of employees of the work record: their objects made on a helper
// by a writer that goes on inside the report's array of employees.
struct EmployeesBatch {
  int first = 0, last = 0;  // the employee numbers
  std::string text;
};

struct EmployeesWriter {
  EmployeesWriter() { j.continue_object(2); }
  std::string* out = nullptr;
  JsonText j{[this](std::string_view piece) { out->append(piece); }};
  std::vector<EmployeeWork> employees;
  RememberedCents cents;
};

// The most helpers that make the batches, and the paychecks of a batch:
// half those of a batch of pages, the text of a paycheck being about twice
// as long; an employee's subtotals and year take the room of about two.
constexpr unsigned most_employee_helpers = 8;
constexpr std::size_t batch_paychecks = work_record_batch_paychecks / 2;
constexpr std::size_t employee_own = 2;

// The text of work_record_figures(), a batch of employees at a time on a
// few helpers, put in place here in order.
void work_record_figures_text(Context& ctx, const ReportRequest& request,
                              const std::function<void(std::string_view)>& write) {
  // The pass first: what can fail in reading the files fails before any
  // of the text is out.
  WorkRecordPass pass(ctx.block, request.employee);
  JsonText j(write);
  j.begin_object();
  j.member("report", request.kind);
  j.member("company", shown_text(ctx.block.company_name));
  j.member("report_date", ctx.block.today_date);
  j.key("employees").begin_array();
  const auto written = [&j](EmployeesBatch& b) { j.members(b.text); };
  const std::vector<int>& selected = pass.selected();
  btrt::InOrder<EmployeesBatch, EmployeesWriter> helpers(
      pass.batch_end(0, work_record_batch_employees, batch_paychecks, employee_own) <
              selected.size()
          ? most_employee_helpers
          : 0,
      [] { return std::make_unique<EmployeesWriter>(); },
      [&pass](EmployeesWriter& w, EmployeesBatch& b) {
        b.text.clear();
        w.out = &b.text;
        pass.read_employees(b.first, b.last, w.employees);
        for (const EmployeeWork& e : w.employees) employee_text(w.j, e, w.cents);
        w.j.flush();
      });
  pass.each_batch(work_record_batch_employees, batch_paychecks, employee_own,
                  [&](int first, int last) {
                    EmployeesBatch& b = helpers.to_fill(written);
                    b.first = first;
                    b.last = last;
                    helpers.hand_on();
                    helpers.take_ready(written);
                  });
  helpers.take_all(written);
  j.end_array();
  j.end_object();
  j.finish();
}

}  // namespace

ReportKind summary_report_kind() {
  return {"summary", "the summary",       option_period | option_summary, "", summary_pages,
          nullptr,   summary_figures_text};
}

ReportKind work_record_report_kind() {
  return {"work-record",     "the employee work record", option_employee,         "",
          work_record_pages, work_record_figures,        work_record_figures_text};
}

}  // namespace bt::pay
