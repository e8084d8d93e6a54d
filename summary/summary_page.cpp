// The summaries' pages.
#include "summary/summary_page.h"

#include <span>

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"
#include "shared/menu_table.h"

namespace bt::btsm {
namespace {

const FormatPattern name_field("\\               \\");
const FormatPattern block_income("\\                    \\###########.## ");
const FormatPattern block_cell(" \\        \\######.## ");
const FormatPattern hours_number("    ##########.##");
// 8 letters and 9 blanks make 17 characters, the length of name_field's pattern, so the headings
// after it line up with the figures.
const std::string employee_heading = "Employee" + std::string(9, ' ');

struct KindTexts {
  const char* title;
  const char* menu_id;
  const char* screen_id;
  std::string heading1;
  const char* row_pattern;  // after the name field
};

// The texts are built at the first call and last as long as the program, so the references handed
// out stay valid. Consolidated leaves the switch and is the answer at the end.
const KindTexts& texts(SummaryKind kind) {
  static const KindTexts pay{"Pay Summary", "Y.1.0", "Screen Y.1.1",
                             std::string(20, ' ') + "Salary/",
                             "#######.## ######.## #####.## #######.## #######.## #######.##"};
  static const KindTexts hours{"Hours Summary", "Y.2.0", "Screen Y.2.1", "", ""};
  static const KindTexts deduction{"Deduction Summary", "Y.3.0", "", "",
                                   "######.## ######.## ######.## ######.## ######.## ######.## "};
  static const KindTexts tax{"Tax Summary", "Y.4.0", "Screen Y.4.1", "",
                             "########.## #######.## #######.## ######.## #####.## #####.##"};
  static const KindTexts misc{"Miscellaneous Summary", "Y.5.0", "Screen Y.5.1",
                              std::string(33, ' ') + "Non   Cafe.   401(K)            Fringe",
                              "#######.## #####.## ####.## #####.## #####.## #####.## ####.##"};
  static const KindTexts consolidated{
      "Consolidated Summary", "Y.6.0", "Screen Y.6.1",
      std::string(27, ' ') + std::string(24, '*') + " Taxes " + std::string(24, '*') +
          "   Cafe.   401(K)     Other     Non-       Net",
      "#######.## ######.## #####.## #####.## #####.## #####.## #####.## ####.## #####.## "
      "######.## #####.## ######.##"};
  switch (kind) {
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

// A column label: its first ten characters without trailing blanks, ending
// at column end.
void label_at(LineBuilder& l, int end, std::string_view label) {
  // Cutting at ten keeps neighbours apart: on the Deduction page the ends are ten columns apart,
  // so a full label reaches the one before it without covering it.
  l.right_at(end, btrt::trim_right(label.substr(0, std::min<std::size_t>(label.size(), 10))));
}

class SummaryReport : public Report {
 public:
  // Keeps references to s and b, so both must outlive the report.
  SummaryReport(const Summary& s, const SharedBlock& b)
      : s_(s), b_(b), row_pattern_(texts(s.kind).row_pattern) {}

  void start() override {
    next_ = 0;
    on_page_ = 0;
    page_ = 0;
  }

  void header(ReportRun& run) override {
    const KindTexts& t = texts(s_.kind);
    const int width = run.wide() ? 130 : 80;
    run.line(btrt::centre_text(t.title, width));
    if (!s_.period.text.empty()) run.line(btrt::centre_text(s_.period.text, width));
    run.line();
    // The block entries label each amount themselves, so the column headings are left out.
    if (blocks(run)) return;
    const bool both = s_.kind == SummaryKind::pay || s_.kind == SummaryKind::miscellaneous ||
                      s_.kind == SummaryKind::consolidated;
    // Hours, Deduction and Tax have an empty heading1, and printing it would cost a blank line.
    if (both) run.line(t.heading1);
    run.line(heading2());
    run.line();
  }

  // Prints one employee a call and answers whether more rows wait: three rows give true, true,
  // false. With no rows it answers false and prints nothing.
  bool record(ReportRun& run) override {
    // Reading was stopped: nothing read is shown as if it were the period.
    if (!s_.complete) {
      run.stop();
      return false;
    }
    if (next_ >= s_.rows.size()) return false;
    const std::size_t i = next_++;
    const SummaryRow& r = s_.rows[i];
    // blocks() holds for Consolidated alone, the one kind whose sums are filled, so s_.sums[i] is
    // not read for the others.
    if (blocks(run))
      block(run, r, s_.sums[i]);
    else
      row(run, r.name, std::span<const double>(r.columns.begin(), r.columns.end()), &r);
    return next_ < s_.rows.size();
  }

  void totals(ReportRun& run) override {
    // The block layout has no totals row, and after a stopped reading the totals would not stand
    // for the whole period.
    if (!s_.complete || blocks(run)) return;
    if (s_.kind == SummaryKind::consolidated) run.line();
    row(run, "Totals", std::span<const double>(s_.totals), nullptr);
  }

 private:
  bool blocks(const ReportRun& run) const {
    return s_.kind == SummaryKind::consolidated && !run.wide();
  }

  std::string heading2() const {
    LineBuilder l;
    l.add(employee_heading);
    switch (s_.kind) {
      case SummaryKind::pay:
        l.add("     Wages  Overtime     Tips");
        // The ends follow from the row pattern: 17 for the name, then fields of 10, 9, 8 and 10
        // with a blank between, which makes 57; one blank and 10 more make 68.
        label_at(l, 57, b_.extra_pay_name1);
        label_at(l, 68, b_.extra_pay_name2);
        l.at(69, "      Total");
        break;
      case SummaryKind::hours:
        l.add("       Reg. Hours   Overtime Hours      Total Hours");
        break;
      case SummaryKind::deduction: {
        const std::string* names[] = {&b_.deduction_name1, &b_.deduction_name2,
                                      &b_.deduction_name3, &b_.deduction_name4,
                                      &b_.deduction_name5, &b_.deduction_name6};
        // Label 0 ends at 26, which is 17 for the name and 9 for the first amount; each later one
        // is ten columns on, so label 5 ends at 76.
        for (int i = 0; i < 6; ++i) label_at(l, 26 + 10 * i, *names[i]);
        break;
      }
      case SummaryKind::tax:
        l.add("    Federal       FICA      State     Local      SDI       UI");
        break;
      case SummaryKind::miscellaneous:
        l.add("   Net Pay  Taxable    Plan     Plan Advances Benefits   Meals");
        break;
      case SummaryKind::consolidated:
        l.add(
            "     Gross   Federal     FICA    State    Local       UI      SDI    Plan     Plan   "
            "Deduct.  Taxable       Pay");
        break;
    }
    return l.text();
  }

  // r is null for the totals row, which has no employee and so no social security number or state
  // under it.
  void row(ReportRun& run, const std::string& name, std::span<const double> c,
           const SummaryRow* r) const {
    std::string line = name_field(name);
    if (s_.kind == SummaryKind::hours) {
      for (double v : c) line += hours_number(v);
    } else {
      std::vector<PatternValue> values(c.begin(), c.end());
      line += row_pattern_(std::span<const PatternValue>(values));
    }
    run.line(line);
    if (s_.kind == SummaryKind::consolidated && r) {
      run.line(r->social_security_number + "  " + r->state);
      run.line();
    }
  }

  // The 80-column consolidated entry.
  void block(ReportRun& run, const SummaryRow& r, const EmployeeSums& s) {
    // Counts entries by page: a new page number starts the count over, and the count decides
    // whether a rule follows the entry.
    if (run.page() != page_) {
      page_ = run.page();
      on_page_ = 0;
    }
    ++on_page_;
    const auto pay = summary_columns(SummaryKind::pay, s);
    const auto tax = summary_columns(SummaryKind::tax, s);
    run.line();
    run.line(LineBuilder().add(r.name).at(39, r.social_security_number).text());
    run.line(std::string(14, '*') + " Income " + std::string(14, '*') + "  " +
             std::string(14, '*') + " Deductions " + std::string(14, '*'));
    const std::pair<std::string, double> income[] = {
        {"Salary & Wages", pay[0]},   {"Overtime", pay[1]},         {"Tips", pay[2]},
        {b_.extra_pay_name1, pay[3]}, {b_.extra_pay_name2, pay[4]}, {"Total", pay[5]}};
    const std::pair<std::string, double> taxes[] = {
        {"Fed W/H", tax[0]},   {"FICA W/H", tax[1]}, {"State W/H", tax[2]},
        {"Local W/H", tax[3]}, {"SDI", tax[4]},      {"UI Taxes W/D", tax[5]}};
    // The sixth line shows k401_plan where summary_columns() has deductions[5]. The three arrays
    // are read side by side, so each needs six entries.
    const std::pair<std::string, double> deductions[] = {
        {b_.deduction_name1, s.deductions[0]}, {b_.deduction_name2, s.deductions[1]},
        {b_.deduction_name3, s.deductions[2]}, {b_.deduction_name4, s.deductions[3]},
        {b_.deduction_name5, s.deductions[4]}, {"401(K) Plan", s.k401_plan}};
    for (std::size_t i = 0; i < 6; ++i)
      run.line(block_income(income[i].first, income[i].second) +
               block_cell(taxes[i].first, taxes[i].second) +
               block_cell(deductions[i].first, deductions[i].second));
    // The income part is 37 characters and a cell 21, so column 59 sets this one under the
    // deductions.
    run.line(text_at(59, block_cell("Cafeteria Plan", s.cafeteria_plan)));
    // An entry is ten lines. With a rule after each of the first four, five entries take 5 x 10 +
    // 4 = 54 lines below the page's header.
    if (on_page_ < 5) run.line(std::string(78, '-'));
  }

  const Summary& s_;
  const SharedBlock& b_;
  const FormatPattern row_pattern_;
  std::size_t next_ = 0;
  int on_page_ = 0;
  int page_ = 0;
};

ReportStyle summary_style(SummaryKind kind, bool key_line_after_printout) {
  ReportStyle s = report_styles::btsm(texts(kind).screen_id);
  if (!key_line_after_printout) s.key_line_after_printout = KeyLineAfterPrintout::never;
  if (kind == SummaryKind::consolidated) {
    s.width = 130;
    s.final_form_feed = false;
    s.final_key_line = false;
  }
  return s;
}

// Polls rather than waits, so the computation that asks goes on at once; no key answers false.
bool escape(Context& ctx) {
  auto k = ctx.ui.term.poll_key();
  return k && *k == btrt::key::esc;
}

// The month or quarter: the default from today's date, asked until it is
// in range; Esc answers 0.
int ask_number(Context& ctx, const char* prompt, int col, int width, int highest,
               int default_value) {
  auto& ui = ctx.ui;
  std::string value = std::to_string(default_value);
  btrt::text_at(ui, prompt, 12, 32, ui.colours.text_colour);
  for (;;) {
    const int code = btrt::field_editor(ui, value, 12, col, width, btrt::field_mode::text);
    if (code == btrt::key::esc) return 0;
    if (code != btrt::key::enter) continue;
    const double n = btrt::text_value(value);
    // The range is tested before the cast, so the cast gets a number an int can hold. For a month,
    // 2.5 is cast to 2, differs and is asked again, as are 0 and 13; value is not reset between
    // tries.
    if (n >= 1 && n <= highest && n == static_cast<int>(n)) return static_cast<int>(n);
  }
}

std::optional<SummaryPeriod> ask_period(Context& ctx, SummaryKind kind) {
  auto& b = ctx.block;
  const MenuTable menu{
      "<<< Summary >>>",
      texts(kind).menu_id,
      9,
      {{"<A>nnual Report", 'A', 7}, {"<M>onthly Report", 'M', 8}, {"<Q>uarterly Report", 'Q', 9}}};
  for (;;) {
    ctx.ui.cls();
    menu.fill(b.text_table);
    btrt::key_help_line(
        ctx.ui, " Edit:<Lt><Rt>                    <ENTER> Continue                     <Esc>ape ");
    int position = 0;
    const std::string choice = menu.ask(ctx, position);
    if (choice == "\x1b") return std::nullopt;
    const MenuRow* row = menu.chosen(choice);
    if (!row) continue;
    const int today_month = static_cast<int>(btrt::text_value(b.today_date.substr(0, 2)));
    if (row->number == 7) return SummaryPeriod::year();
    if (row->number == 8) {
      const int m = ask_number(ctx, "Month (1-12):", 46, 2, 12, today_month);
      // Esc at the number leaves the whole question, not just this prompt, so run_summary() ends
      // without computing.
      if (m == 0) return std::nullopt;
      return SummaryPeriod::month(m);
    }
    // August gives (8 - 1) / 3 + 1 = 3. Months 1 to 3 give 1, and so does a value outside 1 to 12.
    const int default_quarter =
        today_month >= 4 && today_month <= 12 ? (today_month - 1) / 3 + 1 : 1;
    const int q = ask_number(ctx, "Quarter (1-4):", 47, 1, 4, default_quarter);
    if (q == 0) return std::nullopt;
    return SummaryPeriod::quarter(q);
  }
}

// The printed-only summary's prompt; false on Esc.
bool printer_ready(Context& ctx) {
  auto& ui = ctx.ui;
  const auto& c = ctx.block.colours;
  ui.cls();
  btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 10, 12, 14, 68);
  btrt::text_at(ui, "This is a printed report.  Please prepare your printer.", 11, 14,
                c.text_colour);
  btrt::text_at(ui, "Press any key to continue or <Esc>ape for the menu.", 13, 14, c.text_colour);
  return ui.term.read_key() != btrt::key::esc;
}

}  // namespace

ReportEnd show_summary(Context& ctx, const Summary& s, std::string_view destination,
                       bool key_line_after_printout) {
  SummaryReport report(s, ctx.block);
  // The caller's destination is set aside here, in keeping with the printer prompt run_summary()
  // shows for this kind.
  if (s.kind == SummaryKind::consolidated) destination = "1";
  return ReportRun(ctx, summary_style(s.kind, key_line_after_printout)).run(report, destination);
}

// Each question can end the run with nothing computed: Esc at the printer prompt, in the period
// menu or at the number. The printer prompt comes first, and for Consolidated alone.
void run_summary(Context& ctx, SummaryKind kind) {
  if (kind == SummaryKind::consolidated && !printer_ready(ctx)) return;
  const std::optional<SummaryPeriod> period = ask_period(ctx, kind);
  if (!period) return;
  auto& ui = ctx.ui;
  const auto colour = ctx.block.colours.text_colour;
  ui.cls();
  btrt::text_at(ui, "Computing Totals....", 12, 30, colour);
  btrt::text_at(ui, "Press Esc to Terminate.", 25, 28, colour);
  // Shown before the work starts, as the pass may take a while and the screen has to say that Esc
  // ends it.
  ui.term.present();
  const Summary s = compute_summary(ctx.block, kind, *period, [&ctx] { return escape(ctx); });
  // A stopped summary goes through the report too: record() stops the run before a row is printed,
  // and totals() prints nothing.
  const ReportEnd end = show_summary(ctx, s);
  // A summary ended while it was computed waits on the screen for a key,
  // so its terminated text is read.
  if (!s.complete && !end.printed) btrt::key_line(ui, key_lines::enter_only);
}

}  // namespace bt::btsm
