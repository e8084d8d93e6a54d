// The pay period detail: one report that writes the summary line of a
// paycheck on the screen and its printed detail on paper, so a print
// request from the summary's key line starts the printed detail.
#include "reports/period_detail_page.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "btrt/in_order.h"
#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

using P = PayrollRecord;

const FormatPattern summary_pattern(
    "\\                 \\######.## ######.##  ######.## ######.## ######.## ######.##");
const FormatPattern pay_pattern("\\                    \\###########.## ");
const FormatPattern hours_pattern("\\        \\####.## #####.## ######.## ");
const FormatPattern cell_pattern(" \\        \\######.## ");
const FormatPattern wide_pattern(
    "\\                \\#####.## ###.## ######.## #####.## #####.## #####.## #####.## "
    "#####.## ######.## #####.## ####.## ######.## #####");
const FormatPattern wide_second_pattern("&   &");
const FormatPattern wide_amount_pattern("#####.##");

constexpr int taxes_col = 38;
constexpr int deductions_col = 59;

std::string dashes(int n) {
  return std::string(static_cast<std::size_t>(n), '-');
}

// Builds printed lines one after the other in one text, each ended and
// broken at the printer's width as the report channel breaks a line it is
// given, so that the text can go to the channel as it stands.
class LinesText {
 public:
  LinesText(std::string& out, int width) : out_(out), width_(static_cast<std::size_t>(width)) {}

  std::string& out() { return out_; }
  // Blanks up to column col, or one blank when the line is past it; then text.
  LinesText& at(int col, std::string_view text) {
    to_column(col);
    out_ += text;
    return *this;
  }
  void to_column(int col) {
    const std::size_t column = out_.size() - start_;
    const auto before = static_cast<std::size_t>(col - 1);
    if (column > before)
      out_ += ' ';
    else
      out_.append(before - column, ' ');
  }
  // Ends the line: a line wider than the printer goes on in the next.
  void end() {
    if (out_.size() - start_ > width_) {
      const std::string line = out_.substr(start_);
      out_.resize(start_);
      ReportChannel::append_line(out_, line, static_cast<int>(width_));
    } else {
      out_ += '\n';
    }
    start_ = out_.size();
    ++lines_;
  }
  int lines() const { return lines_; }

 private:
  std::string& out_;
  std::size_t width_;
  std::size_t start_ = out_.size();
  int lines_ = 0;
};

// The printed lines of one paycheck, the 13 of a block (or the three of a
// wide report), into out; answers how many lines were written.
int append_paycheck(std::string& out, const DatedPaycheck& p, const SharedBlock& b, bool wide,
                    int width);

// Paychecks of the date, their printed lines made on a helper: the lines of
// paycheck i end at ends[i] of text.
struct PaychecksBatch {
  const SharedBlock* block = nullptr;
  bool wide = false;
  int width = 80;
  std::size_t count = 0;
  std::vector<PayrollRecord> records;
  std::vector<DatedPaycheck> paychecks;
  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<int> lines;
};

// A helper keeps nothing from one batch to the next.
struct PaychecksMaker {};

constexpr unsigned most_paycheck_helpers = 4;

// About the most a paycheck's lines take of the text.
constexpr std::size_t paycheck_bytes = 1280;

void make_paychecks(PaychecksMaker&, PaychecksBatch& batch) {
  batch.text.clear();
  // Room for the whole batch at once, not grown step by step.
  batch.text.reserve(batch.count * paycheck_bytes);
  batch.ends.clear();
  batch.lines.clear();
  for (std::size_t i = 0; i < batch.count; ++i) {
    batch.lines.push_back(
        append_paycheck(batch.text, batch.paychecks[i], *batch.block, batch.wide, batch.width));
    batch.ends.push_back(static_cast<std::uint32_t>(batch.text.size()));
  }
}

class PeriodDetail : public Report {
 public:
  // paychecks_a_batch: on paper the paychecks' lines are made on helpers
  // that many at a time (0: each here as it is written).
  PeriodDetail(DateListing& l, const SharedBlock& b, std::size_t paychecks_a_batch)
      : l_(l), b_(b), paychecks_a_batch_(paychecks_a_batch) {}

  void start() override {
    l_.rewind();
    totals_ = {};
    // A run started again makes its lines again.
    helpers_.reset();
    taken_.clear();
    spare_.clear();
    batch_ = {};
    in_batch_ = from_ = 0;
  }

  void header(ReportRun& run) override {
    if (!run.printing()) {
      run.line(btrt::centre_text("Payroll Detail by Pay Period", 80));
      run.line();
      run.line("                       Gross                           Non-                 Net");
      run.line("Employee               Wages     Taxes Deductions   Taxable       EIC       Pay");
      run.line(dashes(79));
      return;
    }
    const bool wide = run.wide();
    const int width = wide ? 130 : 80;
    if (wide) {
      run.line();
      run.line();
    }
    run.line();
    run.line(btrt::centre_text("Payroll Detail by Pay Period", width));
    run.line(btrt::centre_text(b_.company_name, width));
    run.line(btrt::centre_text("Payroll Date: " + l_.date(), width));
    // The library's centring routine centres its text in place and hands
    // back nothing more to print: the line under the date stays empty.
    run.line();
    run.line(LineBuilder()
                 .add("Report Date: " + b_.today_date)
                 .at(wide ? 118 : 70, "Page " + btrt::number_text(run.page()))
                 .text());
    if (wide) {
      run.line(text_at(20,
                       "*** Hours ****    Gross/  ******************* Taxes *****************     "
                       "Other     Non-               Net Check"));
      run.line(
          "Employee           Regular  OTime    Fringe  Federal     FICA    State    Local   "
          "UI/SDI   Deduct.  Taxable     EIC       Pay   No.");
      run.line(dashes(128));
      run.line();
    } else {
      run.line(dashes(78));
    }
  }

  bool record(ReportRun& run) override {
    if (run.printing() && paychecks_a_batch_ > 0) return batched_record(run);
    const DatedPaycheck* next = l_.next();
    if (!next) return false;
    const DatedPaycheck& p = *next;
    const DetailAmounts a = detail_amounts(*p.record);
    totals_ += a;
    if (!run.printing())
      run.line(summary_pattern(p.name, a.gross, a.taxes(), a.deductions, a.non_taxable, a.eic,
                               a.net_pay));
    else if (run.wide())
      wide_lines(run, p.name, a, p.record->get(P::check_number), p.social_security_number, p.state);
    else
      block(run, p);
    return l_.more();
  }

  void totals(ReportRun& run) override {
    if (!run.printing() || !run.wide()) return;
    run.line();
    wide_lines(run, "Totals......", totals_, 0, "", "");
  }

 private:
  // The next paycheck's lines as the helpers made them, a batch at a time
  // ahead of the writing, in the order of the listing.
  bool batched_record(ReportRun& run) {
    if (in_batch_ == batch_.count && !next_batch(run)) return false;
    const std::size_t i = in_batch_++;
    totals_ += detail_amounts(batch_.records[i]);
    const std::uint32_t end = batch_.ends[i];
    lines_.assign(batch_.text, from_, end - from_);
    from_ = end;
    run.put_lines(lines_, batch_.lines[i]);
    return in_batch_ < batch_.count || !taken_.empty() || helpers_->in_flight() > 0 || l_.more();
  }

  // The next batch made, false when no paycheck is left.
  bool next_batch(const ReportRun& run) {
    if (!helpers_) {
      // One helper would only move the lines off this thread, not share
      // them out: with fewer, the batches are made here.
      const unsigned most =
          btrt::helper_threads(most_paycheck_helpers) > 1 ? most_paycheck_helpers : 0;
      helpers_ = std::make_unique<btrt::InOrder<PaychecksBatch, PaychecksMaker>>(
          most, [] { return std::make_unique<PaychecksMaker>(); }, make_paychecks);
    }
    // Batches keep their room: the one taken back trades its buffers for
    // those of a batch already written, so no helper asks the system for
    // new pages batch after batch.
    const auto take = [this](PaychecksBatch& b) {
      taken_.emplace_back();
      if (!spare_.empty()) {
        std::swap(taken_.back(), spare_.back());
        spare_.pop_back();
      }
      std::swap(taken_.back(), b);
    };
    // The ring of batches is kept full: a batch is taken back when every
    // one is handed on, and another handed on in its place.
    while (taken_.empty()) {
      if (l_.more()) {
        PaychecksBatch& b = helpers_->to_fill(take);
        fill(b, run);
        helpers_->hand_on();
        helpers_->take_ready(take);
      } else if (helpers_->in_flight() > 0) {
        helpers_->take_all(take);
      } else {
        return false;
      }
    }
    spare_.push_back(std::move(batch_));
    batch_ = std::move(taken_.front());
    taken_.pop_front();
    in_batch_ = from_ = 0;
    return true;
  }

  void fill(PaychecksBatch& b, const ReportRun& run) {
    b.block = &b_;
    b.wide = run.wide();
    b.width = run.width();
    b.records.resize(paychecks_a_batch_);
    b.paychecks.resize(paychecks_a_batch_);
    b.count = 0;
    while (b.count < paychecks_a_batch_) {
      const DatedPaycheck* next = l_.next();
      if (!next) break;
      b.records[b.count] = *next->record;
      DatedPaycheck& p = b.paychecks[b.count];
      p = *next;
      p.record = &b.records[b.count];
      ++b.count;
    }
  }

  static void wide_lines(ReportRun& run, std::string_view name, const DetailAmounts& a,
                         double check_number, std::string_view ssn, std::string_view state) {
    run.line(wide_pattern(name, a.regular_hours, a.overtime_hours, a.gross, a.federal, a.fica,
                          a.state, a.local, a.employee_ui, a.deductions, a.non_taxable, a.eic,
                          a.net_pay, check_number));
    LineBuilder second;
    if (!ssn.empty() || !state.empty()) second.add(wide_second_pattern(ssn, state));
    second.at(36, wide_amount_pattern(a.fringe)).at(81, wide_amount_pattern(a.sdi));
    run.line(second.text());
    run.line();
  }

  // The 13 lines of one paycheck.
  void block(ReportRun& run, const DatedPaycheck& p) const {
    const PayrollRecord& r = *p.record;
    auto amount = [&](SingleField f) { return static_cast<double>(r.get(f)); };
    const double regular_rate = amount(P::regular_rate), regular_hours = amount(P::regular_hours);
    const double overtime_rate = amount(P::overtime_rate),
                 overtime_hours = amount(P::overtime_hours);
    const double taxes_withheld = amount(P::total_taxes), deductions = amount(P::total_deductions);
    struct Cell {
      std::string label;
      double value;
    };
    using Line = std::pair<std::string, std::vector<std::pair<int, Cell>>>;
    auto tax = [](std::string label, double v) { return std::pair{taxes_col, Cell{label, v}}; };
    auto ded = [](std::string label, double v) {
      return std::pair{deductions_col, Cell{label, v}};
    };
    const std::vector<Line> lines = {
        {"", {}},
        {"",
         {tax("Fed. Tax", amount(P::federal_tax)), ded(b_.deduction_name1, amount(P::deduction1))}},
        {hours_pattern("Reg. Hrs.", regular_rate, regular_hours, regular_rate * regular_hours),
         {tax("FICA", amount(P::social_security_withheld) + amount(P::medicare_withheld)),
          ded(b_.deduction_name2, amount(P::deduction2))}},
        {pay_pattern("Salary", amount(P::salary)),
         {tax("State Tax", amount(P::state_tax)), ded(b_.deduction_name3, amount(P::deduction3))}},
        {hours_pattern("OT Hours", overtime_rate, overtime_hours, overtime_rate * overtime_hours),
         {tax("Local Tax", amount(P::local_tax)), ded(b_.deduction_name4, amount(P::deduction4))}},
        {pay_pattern("Tips", amount(P::tips)),
         {tax("SDI", amount(P::employee_sdi)), ded(b_.deduction_name5, amount(P::deduction5))}},
        {pay_pattern(b_.extra_pay_name1, amount(P::other_earnings1)),
         {tax("UI Taxes", amount(P::employee_ui)), ded(b_.deduction_name6, amount(P::deduction6))}},
        {pay_pattern(b_.extra_pay_name2, amount(P::other_earnings2)),
         {ded("Cafeteria Plan", amount(P::cafeteria_plan))}},
        {pay_pattern("Total Pay", amount(P::gross_pay)),
         {ded("401(K) Plan", amount(P::k401_plan))}},
        {pay_pattern("Fringe Benefits", amount(P::fringe_benefits)),
         {ded("Advances", amount(P::advance_wages) + amount(P::advance_tips))}},
        {pay_pattern("Non-Taxable Reimb.", amount(P::non_taxable_pay)),
         {tax("Taxes W/H.", taxes_withheld), ded("Deductions", deductions)}},
        {"",
         {tax("TOTAL DED.", taxes_withheld + deductions),
          ded("Net Pay", amount(P::net_pay) + amount(P::non_taxable_pay))}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineBuilder l;
      if (i == 0) {
        l.add(p.name).at(39, "****** Taxes ******  *** Deductions ****");
      } else if (i == 1) {
        l.at(14, "Rate    Hours    Total  ");
      } else {
        l.add(lines[i].first);
      }
      for (const auto& [col, cell] : lines[i].second)
        l.at(col, cell_pattern(cell.label, cell.value));
      run.line(l.text());
    }
    run.line(dashes(78));
  }

  DateListing& l_;
  const SharedBlock& b_;
  std::size_t paychecks_a_batch_;
  DetailAmounts totals_;
  // The batches taken back and not yet written, the one being written
  // (in_batch_ its next paycheck, from_ where that paycheck's lines start)
  // and the lines handed to the run.
  std::deque<PaychecksBatch> taken_;
  std::vector<PaychecksBatch> spare_;
  PaychecksBatch batch_;
  std::size_t in_batch_ = 0;
  std::uint32_t from_ = 0;
  std::string lines_;
  // Last, so that the helpers end before the rest goes.
  std::unique_ptr<btrt::InOrder<PaychecksBatch, PaychecksMaker>> helpers_;
};

int append_paycheck(std::string& out, const DatedPaycheck& p, const SharedBlock& b, bool wide,
                    int width) {
  LinesText t(out, width);
  const PayrollRecord& r = *p.record;
  if (wide) {
    const DetailAmounts a = detail_amounts(r);
    wide_pattern.append_to(out, p.name, a.regular_hours, a.overtime_hours, a.gross, a.federal,
                           a.fica, a.state, a.local, a.employee_ui, a.deductions, a.non_taxable,
                           a.eic, a.net_pay, static_cast<double>(r.get(P::check_number)));
    t.end();
    if (!p.social_security_number.empty() || !p.state.empty())
      wide_second_pattern.append_to(out, p.social_security_number, p.state);
    t.to_column(36);
    wide_amount_pattern.append_to(out, a.fringe);
    t.to_column(81);
    wide_amount_pattern.append_to(out, a.sdi);
    t.end();
    t.end();
    return t.lines();
  }
  auto amount = [&](SingleField f) { return static_cast<double>(r.get(f)); };
  // A cell of the taxes' column or of the deductions'.
  const auto cell = [&](int col, std::string_view label, double value) {
    t.to_column(col);
    cell_pattern.append_to(out, label, value);
  };
  const auto tax = [&](std::string_view label, SingleField f) {
    cell(taxes_col, label, amount(f));
  };
  const auto ded = [&](std::string_view label, SingleField f) {
    cell(deductions_col, label, amount(f));
  };
  const auto hours = [&](const char* label, SingleField rate_field, SingleField hours_field) {
    const double rate = amount(rate_field), hours = amount(hours_field);
    hours_pattern.append_to(out, label, rate, hours, rate * hours);
  };
  const auto pay = [&](std::string_view label, SingleField f) {
    pay_pattern.append_to(out, label, amount(f));
  };
  out += p.name;
  t.at(39, "****** Taxes ******  *** Deductions ****");
  t.end();
  t.at(14, "Rate    Hours    Total  ");
  tax("Fed. Tax", P::federal_tax);
  ded(b.deduction_name1, P::deduction1);
  t.end();
  hours("Reg. Hrs.", P::regular_rate, P::regular_hours);
  cell(taxes_col, "FICA", amount(P::social_security_withheld) + amount(P::medicare_withheld));
  ded(b.deduction_name2, P::deduction2);
  t.end();
  pay("Salary", P::salary);
  tax("State Tax", P::state_tax);
  ded(b.deduction_name3, P::deduction3);
  t.end();
  hours("OT Hours", P::overtime_rate, P::overtime_hours);
  tax("Local Tax", P::local_tax);
  ded(b.deduction_name4, P::deduction4);
  t.end();
  pay("Tips", P::tips);
  tax("SDI", P::employee_sdi);
  ded(b.deduction_name5, P::deduction5);
  t.end();
  pay(b.extra_pay_name1, P::other_earnings1);
  tax("UI Taxes", P::employee_ui);
  ded(b.deduction_name6, P::deduction6);
  t.end();
  pay(b.extra_pay_name2, P::other_earnings2);
  ded("Cafeteria Plan", P::cafeteria_plan);
  t.end();
  pay("Total Pay", P::gross_pay);
  ded("401(K) Plan", P::k401_plan);
  t.end();
  pay("Fringe Benefits", P::fringe_benefits);
  cell(deductions_col, "Advances", amount(P::advance_wages) + amount(P::advance_tips));
  t.end();
  const double taxes_withheld = amount(P::total_taxes), deductions = amount(P::total_deductions);
  pay("Non-Taxable Reimb.", P::non_taxable_pay);
  cell(taxes_col, "Taxes W/H.", taxes_withheld);
  cell(deductions_col, "Deductions", deductions);
  t.end();
  cell(taxes_col, "TOTAL DED.", taxes_withheld + deductions);
  cell(deductions_col, "Net Pay", amount(P::net_pay) + amount(P::non_taxable_pay));
  t.end();
  out.append(78, '-');
  t.end();
  return t.lines();
}

ReportStyle detail_style() {
  ReportStyle s = report_styles::btrp(key_lines::next_page, "", true);
  s.printer_header = false;
  s.width = 132;
  s.normal_code_on_wide_printer = true;
  s.narrow_on_no_form_feeds = true;
  s.totals_after_stop = true;
  s.key_line_after_screen_stop = false;
  return s;
}

}  // namespace

ReportEnd show_period_detail(Context& ctx, DateListing& l, std::string_view destination,
                             std::size_t paychecks_a_batch) {
  PeriodDetail report(l, ctx.block, paychecks_a_batch);
  return ReportRun(ctx, detail_style()).run(report, destination);
}

void pay_period_detail(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  std::string date = b.payroll_date;
  const auto drawn = [&] {
    const auto colour = b.colours.text_colour;
    btrt::text_at(ui, "Period Detail Report", 5, 30, colour);
    btrt::box(ui, b.colours.box_colour, 1, b.colours.box_fill_colour, 16, 1, 18, 80);
    btrt::text_at(ui, "Printed reports contain information the screen report does not have.", 17, 3,
                  colour);
  };
  if (btrt::payroll_date_entry(ui, "P.3.0", b.version, date, 0, {}, drawn) != "\r") return;
  DateListing listing(b, date);
  show_period_detail(ctx, listing);
}

}  // namespace bt::btrp
