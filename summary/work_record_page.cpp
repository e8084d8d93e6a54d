// The employee work record's pages.
#include "summary/work_record_page.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "btrt/in_order.h"
#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/employee_list.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"
#include "shared/record_file.h"
#include "shared/report_run.h"

namespace bt::btsm {
namespace {

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

const FormatPattern first_line(EntryLines::first_pattern);
const FormatPattern second_line(EntryLines::second_pattern);
const FormatPattern status_line(
    "\\                          \\  \\          \\      \\\\           ##");

// The lines every employee's header repeats.
struct HeaderLines {
  explicit HeaderLines(const SharedBlock& b)
      : title(text_at(27, "Payroll Detail by Employee")),
        company(btrt::centre_text(b.company_name, 80)),
        date("Report Date: " + btrt::date_text(b.today_date)) {}
  std::string title, company, date;
};

// One employee's pages, written to `out` (line(text) and form_feed()) from
// the lines `next` gives (next(): the next line, nullptr after the last,
// good until the next call). `stop` is
// asked before each paycheck's record; once it or an earlier employee's
// answered true (`stopped`), the record ends with the terminated text. The
// year's totals are read from `w` after the last line.
template <class Out, class Next, class Stop>
void employee_pages(Out& out, EntryLines& entry, const HeaderLines& head, const EmployeeWork& w,
                    Next&& next, Stop&& stop, bool& stopped) {
  static const std::string dashes(80, '-'), equals(80, '=');
  int lines = 0;
  const auto header = [&] {
    out.line();
    out.line();
    out.line(head.title);
    out.line(head.company);
    out.line(head.date);
    out.line(text_at(45, "Status   Exemptions"));
    out.line(status_line(w.name, w.social_security_number, w.marital_status, w.allowances));
    out.line(w.street);
    out.line(w.city_line);
    out.line(equals);
    out.line("          Pay/          Federal         Sta/Loc Unemp/   Total     Non       Net");
    out.line("Date    Fringe    Tips      Tax    FICA     Tax    SDI  Deduct Taxable       Pay");
    out.line(dashes);
    out.line(" ");
    lines = 14;
  };
  const auto check_page = [&] {
    if (lines <= 55) return;
    out.form_feed();
    header();
  };
  const auto amounts = [&](std::string_view label, const WorkAmounts& a) {
    out.line(entry.first(label, a));
    out.line(entry.second(a));
  };
  header();
  bool any = false;
  bool cut = false;  // this employee's paychecks were cut short
  // The line before: none, a paycheck or a subtotal; and whether that
  // paycheck had records after it in the file.
  bool after_paycheck = false, after_subtotal = false, records_after = false;
  while (const WorkLine* next_line = next()) {
    const WorkLine& line = *next_line;
    const bool subtotal = line.kind == WorkLine::Kind::subtotal;
    // A subtotal starts the record of the paycheck that follows it.
    const bool starts_record = subtotal ? !line.closing : !after_subtotal;
    if (starts_record && !stopped && stop()) {
      stopped = cut = true;
    }
    if (cut) break;
    if (starts_record || (line.closing && records_after)) check_page();
    if (subtotal) {
      out.line(dashes);
      amounts(line.label, line.amounts);
      out.line(dashes);
      out.line(" ");
      lines += 4;
    } else {
      any = true;
      amounts(line.label, line.amounts);
      lines += 2;
    }
    after_paycheck = !subtotal;
    after_subtotal = subtotal;
    records_after = line.records_after;
  }
  if (!cut && after_paycheck && records_after) check_page();
  if (stopped) {
    out.line(terminated_texts::btrp);
  } else if (!any) {
    out.line("There are no payroll records for this employee.");
  } else {
    out.line(equals);
    amounts("Totals", w.year);
    out.line(equals);
  }
  out.form_feed();
}

// The run as an employee's pages write to it.
struct RunOut {
  ReportRun& run;
  void line(std::string_view text = {}) { run.line(text); }
  void form_feed() { run.channel().form_feed(true); }
};

// A batch of employees, read from the pass and their pages made on a
// helper as the bytes the run's channel would make of them (each line
// broken at the width and ended, a form feed with its line end); the
// owner's thread writes them to the run at once.
struct PagesBatch {
  int first = 0, last = 0;  // the employee numbers
  std::string text;
  int lines = 0;
};

struct BatchOut {
  PagesBatch& b;
  std::size_t width;
  void line(std::string_view text = {}) {
    ++b.lines;
    for (; text.size() > width; text.remove_prefix(width)) {
      b.text.append(text.substr(0, width));
      b.text += '\n';
    }
    b.text.append(text);
    b.text += '\n';
  }
  void form_feed() { b.text.append("\f\n"); }
};

// What a helper keeps from batch to batch.
struct PagesMaker {
  EntryLines entry;
  std::vector<EmployeeWork> employees;
};

class WorkRecords : public Report {
 public:
  WorkRecords(WorkRecordPass& pass, const SharedBlock& b, const std::function<bool()>& stop,
              std::size_t batch_employees)
      : pass_(pass), head_(b), stop_(stop), batch_employees_(batch_employees) {}

  void start() override { done_ = false; }

  // The whole run is one record: the stop is asked per paycheck here.
  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    if (stop_ || batch_employees_ == 0 || pass_.employees() < 2 || !run.printing() ||
        run.channel().column() != 0) {
      bool stopped = false;
      RunOut out{run};
      const auto next = [this]() -> const WorkLine* {
        return pass_.next_line(line_) ? &line_ : nullptr;
      };
      const auto stop = [this] { return stop_ && stop_(); };
      while (const EmployeeWork* w = pass_.next_employee())
        employee_pages(out, entry_, head_, *w, next, stop, stopped);
    } else {
      in_batches(run);
    }
    return false;
  }

 private:
  // Without a stop nothing runs from one employee's pages to the next's:
  // the pages are made on a few helpers a batch of employees at a time,
  // and written here in order.
  void in_batches(ReportRun& run) {
    const auto use = [&run](PagesBatch& b) { run.put_lines(b.text, b.lines); };
    const auto width = static_cast<std::size_t>(run.channel().width());
    const HeaderLines& head = head_;
    WorkRecordPass& pass = pass_;
    btrt::InOrder<PagesBatch, PagesMaker> pages(
        most_page_helpers, [] { return std::make_unique<PagesMaker>(); },
        [&head, &pass, width](PagesMaker& m, PagesBatch& b) {
          pass.read_employees(b.first, b.last, m.employees);
          b.text.clear();
          b.lines = 0;
          BatchOut out{b, width};
          bool stopped = false;
          const auto never = [] { return false; };
          for (const EmployeeWork& w : m.employees) {
            auto at = w.lines.begin();
            const auto next = [&]() -> const WorkLine* {
              return at == w.lines.end() ? nullptr : &*at++;
            };
            employee_pages(out, m.entry, head, w, next, never, stopped);
          }
        });
    pass_.each_batch(batch_employees_, work_record_batch_paychecks, work_record_page_own,
                     [&](int first, int last) {
                       PagesBatch& b = pages.to_fill(use);
                       b.first = first;
                       b.last = last;
                       pages.hand_on();
                       pages.take_ready(use);
                     });
    pages.take_all(use);
  }

  static constexpr unsigned most_page_helpers = 8;

  WorkRecordPass& pass_;
  HeaderLines head_;
  const std::function<bool()>& stop_;
  std::size_t batch_employees_;
  bool done_ = false;
  EntryLines entry_;
  WorkLine line_;
};

ReportStyle work_record_style() {
  ReportStyle s = report_styles::btsm("");
  s.paged = false;
  s.printer_header = false;
  s.final_form_feed = false;
  s.final_key_line = false;
  s.key_line_after_printout = KeyLineAfterPrintout::never;
  return s;
}

}  // namespace

EntryLines::EntryLines() : first_(layout(first_pattern)), second_(layout(second_pattern)) {}

EntryLines::Layout EntryLines::layout(std::string_view p) {
  Layout l;
  l.blank = std::string(p.size(), ' ');
  for (std::size_t i = 0; i < p.size();) {
    if (p[i] == '\\') {
      const std::size_t close = p.find('\\', i + 1);
      l.fields.push_back({i, close - i + 1, true});
      i = close + 1;
    } else if (p[i] == '#') {
      const std::size_t from = i;
      while (p[i] == '#') ++i;
      i += 3;  // ".##"
      l.fields.push_back({from, i - from, false});
    } else {
      l.blank[i] = p[i];
      ++i;
    }
  }
  l.line = l.blank;
  return l;
}

std::string_view EntryLines::first(std::string_view label, const WorkAmounts& a) {
  const double v[] = {a.gross, a.tips,       a.federal,     a.fica,  a.state,
                      a.ui,    a.deductions, a.non_taxable, a.paid()};
  if (fill(first_, label, v)) return first_.line;
  slow_ = first_line(std::string(label), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
  return slow_;
}

std::string_view EntryLines::second(const WorkAmounts& a) {
  if (fill(second_, {}, std::array{a.fringe, a.local, a.sdi})) return second_.line;
  slow_ = second_line(a.fringe, a.local, a.sdi);
  return slow_;
}

bool EntryLines::fill(Layout& l, std::string_view text, std::span<const double> values) {
  std::memcpy(l.line.data(), l.blank.data(), l.blank.size());
  std::size_t next = 0;
  for (const Field& f : l.fields) {
    char* at = l.line.data() + f.at;
    if (f.text) {
      std::memcpy(at, text.data(), std::min(text.size(), f.width));
      continue;
    }
    const std::int64_t signed_cents = cents_of(values[next++]);
    if (signed_cents == too_wide) return false;
    const auto magnitude =
        static_cast<std::uint64_t>(signed_cents < 0 ? -signed_cents : signed_cents);
    // From the right: two decimals, the point, at least one digit, the sign.
    if (magnitude >= 1'000'000'000'000 || f.width < 4) return false;
    auto cents = static_cast<std::uint32_t>(magnitude % 100);
    auto whole = magnitude / 100;
    char* p = at + f.width - 2;
    std::memcpy(p, two_digits + 2 * cents, 2);
    *--p = '.';
    for (; whole >= 100; whole /= 100) {
      if (p - at < 2) return false;
      p -= 2;
      std::memcpy(p, two_digits + 2 * (whole % 100), 2);
    }
    if (whole >= 10) {
      if (p - at < 2) return false;
      p -= 2;
      std::memcpy(p, two_digits + 2 * whole, 2);
    } else {
      if (p == at) return false;
      *--p = static_cast<char>('0' + whole);
    }
    if (signed_cents < 0) {
      if (p == at) return false;
      *--p = '-';
    }
  }
  return true;
}

std::int64_t EntryLines::cents_of(double v) {
  // Whole cents are exact in a double far beyond any field's width.
  const auto cents = [](double shown) {
    return std::fabs(shown) < 1e12 ? std::llround(shown * 100) : too_wide;
  };
  // Only a single is worth remembering: a sum rounds quickly by its value.
  if (static_cast<double>(static_cast<float>(v)) != v) return cents(btrt::round_cents(v));
  const auto bits = std::bit_cast<std::uint64_t>(v);
  Slot& s = slots_[(bits * 0x9E3779B97F4A7C15u) >> (64 - slot_bits)];
  if (!s.used || s.bits != bits) {
    s.used = true;
    s.bits = bits;
    s.cents = cents(btrt::round_cents(v));
  }
  return s.cents;
}

void print_work_records(Context& ctx, WorkRecordPass& pass, const std::function<bool()>& stop,
                        std::size_t batch_employees) {
  WorkRecords report(pass, ctx.block, stop, batch_employees);
  ReportRun(ctx, work_record_style()).run(report, "1");
}

void employee_work_record(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  const auto colour = b.colours.text_colour;
  std::vector<btrt::PickEntry> list;
  if (btrt::file_exists(b.employee_file_name)) {
    auto file = EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only);
    list = build_employee_list(file);
  }
  int position = 0;
  for (;;) {
    ui.cls();
    btrt::screen_title(ui, colour, b.version, "Y.7.0");
    btrt::text_at(ui, "Employee's Work Record for 1991", 5, 40, colour);
    btrt::box(ui, b.colours.box_colour, 1, b.colours.box_fill_colour, 16, 38, 21, 80);
    btrt::text_at(ui, "This report is directed to the printer.", 17, 40, colour);
    btrt::text_at(ui, "Your printer must be on to continue.", 18, 40, colour);
    btrt::text_at(ui, "Note: Accurate Quarterly Totals assume", 19, 40, colour);
    btrt::text_at(ui, "data file is sorted.", 20, 40, colour);
    const int chosen = btrt::employee_pick_list(ui, 5, 23, 1, position, list, true, 37);
    if (chosen < 1) return;
    for (btrt::PickEntry& e : list)
      if (chosen == btrt::all_employees || e.record() == chosen) e.mark = "*";
    WorkRecordPass records(b, chosen == btrt::all_employees ? 0 : chosen);
    if (records.empty()) continue;  // an inactive employee prints nothing
    ui.cls();
    btrt::screen_title(ui, colour, b.version, "Y.7.1");
    btrt::text_at(ui, "Printing Individual Payroll Summary ", 5, 20, colour);
    btrt::text_at(ui, "Reading Data...", 12, 32, colour);
    btrt::text_at(ui, "<Esc>ape for previous menu", 25, 1, colour);
    ui.term.present();
    print_work_records(ctx, records, [&ui] {
      auto k = ui.term.poll_key();
      return k && *k == btrt::key::esc;
    });
  }
}

}  // namespace bt::btsm
