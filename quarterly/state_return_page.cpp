// The state return's pages: the return lines by the state's rules, then the
// wage listing with its page and grand totals, in the pre-printed layout
// where the state has one.
#include "quarterly/state_return_page.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "btrt/in_order.h"
#include "btrt/keys.h"
#include "btrt/row_message.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "quarterly/form941.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btqr {
namespace {

const FormatPattern amount_pattern("##########.##");
const FormatPattern b_option_pattern(
    " B.  \\ \\ Quarter Wages: \\\\ - #####.##                 Total:");
const FormatPattern b_pattern(" B.  \\ \\ Quarter Wages: \\\\ - #####.## Other: #####.## Total:");
const FormatPattern c_pattern(" C.  Unemployment Ins. Taxable Wages (UI) to ####.##");
const FormatPattern c1_pattern(" C1. Wages excess of #####.## or exempt wages");
const FormatPattern d_pattern(" D.  Disability Ins. Taxable Wages (SDI) to ######.##.");
const FormatPattern e_pattern(" E.  Employer's UI Contributions ##.##% times C");
const FormatPattern ett_pattern(" E1. Employment Training Tax (ETT) #.##% times C");
const FormatPattern per_hour_f1(" F1. Employer Contrib. (SDI) $##.#### X ####.## hrs");
const FormatPattern per_hour_f2(" F2. Employee Contrib. (SDI) $##.#### X ####.## hrs");
const FormatPattern f1_pattern(" F1. Employer Contributions (SDI) ##.####% times D");
const FormatPattern f2_pattern(" F2. Employee Contributions (SDI) ##.####% times D");
const FormatPattern g1_pattern(" G1. State Tax W/H:  \\\\ - #####.##  Other: - #####.##");
const FormatPattern row_pattern(
    "\\         \\  \\                   \\  #######.##   #######.##   #######.##     ##");
const FormatPattern page_totals_pattern(
    "Totals this page.......            ########.##  ########.##  ########.##");
const FormatPattern grand_total_pattern(
    "Grand Total............           #########.##  ########.##  ########.##");
const FormatPattern ohio_row_pattern(
    "    \\         \\   \\                       \\   #######.##    ##");
const FormatPattern ohio_total_pattern("########.##");

constexpr int ohio_rows = 20;

std::string left(const std::string& text, std::size_t n) {
  return text.substr(0, std::min(n, text.size()));
}

// A row of the listing added to out, in the layout of the state that has
// one (ohio) or the common one.
void append_row(std::string& out, const StateListingRow& row, bool ohio) {
  const double weeks = std::round(row.weeks);
  if (ohio)
    ohio_row_pattern.append_to(out, row.ssn, left(row.name, 25), row.wages, weeks);
  else
    row_pattern.append_to(out, row.ssn, left(row.name, 21), row.wages, row.taxable, row.exempt,
                          weeks);
}

// Rows of the listing, first..last, made on a helper: their lines in one
// text, with where each ends.
struct RowsBatch {
  std::size_t first = 0, last = 0;
  std::string text;
  std::vector<std::uint32_t> ends;
};

// A helper keeps nothing from one batch to the next.
struct RowsMaker {};

constexpr unsigned most_row_helpers = 4;

class ReturnPage : public Report {
 public:
  explicit ReturnPage(const StateReturn& t) : t_(t) {}
  void start() override { done_ = false; }

  void header(ReportRun& run) override {
    run.line("State Quarterly Contribution Return for " + t_.state + " for the " +
             std::string(quarter_name(t_.quarter)) + " Quarter");
    if (run.form_feeds()) run.line();
  }

  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    const std::string q(quarter_name(t_.quarter));
    const auto& r = t_.rates;
    auto far = [&](std::string text, double amount) {
      run.line(LineBuilder().add(text).at(64, amount_pattern(amount)).text());
    };
    auto near = [&](std::string text, double amount) {
      run.line(LineBuilder().add(text).at(54, amount_pattern(amount)).text());
    };
    far(t_.state_option ? b_option_pattern(q, t_.state, t_.wages_active)
                        : b_pattern(q, t_.state, t_.wages_active, t_.wages_other),
        t_.wages);
    far(c_pattern(r.ui_base), t_.ui_taxable);
    far(c1_pattern(r.ui_base), t_.c1);
    far(d_pattern(r.sdi_base), t_.sdi_taxable);
    run.line();
    near(e_pattern(t_.e_rate), t_.e);
    near(t_.training_tax() ? ett_pattern(t_.e1_rate) : " E1. Employee's UI Contributions", t_.e1);
    near(" E2. LESS UI Previously Paid", t_.e2);
    near(" E3. LESS ETT Previously Paid", t_.e3);
    far(" E4. Due (E + E1 - E2 - E3)", t_.e4);
    run.line();
    const std::string& rules = t_.rules_state;
    if (rules == "WA") {
      near(per_hour_f1(r.sdi_employer_rate, t_.hours), t_.f1);
      near(per_hour_f2(r.sdi_employee_rate, t_.hours), t_.f2);
    } else if (rules == "OR") {
      near(" F1. Employer Contrib. (SDI) ", t_.f1);
      near(" F2. Employee Contributions (SDI) ", t_.f2);
    } else {
      near(f1_pattern(r.sdi_employer_rate), t_.f1);
      near("     Employee Contributions (SDI) Actually Withheld", t_.sdi_withheld);
      near(f2_pattern(r.sdi_employee_rate), t_.f2);
    }
    near(" F3. LESS SDI Previously Paid", t_.f3);
    far(" F4. Due (F1 + F2 - F3)", t_.f4);
    run.line();
    near(g1_pattern(t_.state, t_.state_tax_active, t_.state_tax_other), t_.state_tax);
    near(" G2. LESS State Tax Previously Paid", t_.g2);
    far(" G3. Due (G1 - G2)", t_.g3);
    run.line();
    far(" H.  Pay this amount. (Add items E4, F4, and G3)", t_.h);
    return false;
  }

  // Without form feeds the listing follows after three blank lines.
  void totals(ReportRun& run) override {
    if (run.printing() && !run.form_feeds())
      for (int i = 0; i < 3; ++i) run.line();
  }

 private:
  const StateReturn& t_;
  bool done_ = false;
};

class ListingPage : public Report {
 public:
  // rows_a_batch: on paper the rows are made on helpers that many at a time
  // (0: each here as it is written).
  ListingPage(const StateReturn& t, const SharedBlock& b, std::size_t rows_a_batch)
      : t_(t), b_(b), rows_a_batch_(rows_a_batch) {}

  void start() override {
    next_ = 0;
    page_wages_ = page_taxable_ = wages_ = taxable_ = 0;
    page_rows_ = 0;
    on_screen_ = false;
    // A run started again (on the printer after the screen) makes its rows again.
    helpers_.reset();
    taken_.clear();
    handed_ = 0;
    batch_ = {};
    in_batch_ = from_ = 0;
  }

  // The pre-printed layout of the state that has one, on paper with form feeds.
  bool ohio(const ReportRun& run) const { return t_.rules_state == "OH" && run.form_feeds(); }
  bool shown_on_screen() const { return on_screen_; }

  void header(ReportRun& run) override {
    if (!run.printing()) on_screen_ = true;
    if (ohio(run)) {
      if (run.page() == 1) ohio_header(run);
      return;
    }
    if (run.form_feeds())
      for (int i = 0; i < 5; ++i) run.line();
    run.line(LineBuilder().at(25, "<<< State Quarterly Report >>>").text());
    run.line(LineBuilder().at(34, std::string(quarter_name(t_.quarter)) + " Quarter").text());
    if (run.form_feeds()) {
      run.line();
      run.line(LineBuilder().add(b_.company_name).at(50, "Report Date: " + b_.today_date).text());
      LineBuilder address;
      if (btrt::trimmed_length(b_.company_address1) > 0) address.add(b_.company_address1);
      run.line(address.at(50, "Page: " + std::to_string(run.page())).text());
      if (btrt::trimmed_length(b_.company_address2) > 0) run.line(b_.company_address2);
      run.line(b_.company_city + " " + b_.company_state + " " + b_.company_zip);
      run.line();
      run.line("Fed. ID#     " + b_.federal_id);
      run.line("State Acct # " + b_.state_account);
      run.line();
    }
    run.line("                                         Total      Taxable       Exempt");
    run.line("SS Number    Name                        Wages        Wages        Wages  Weeks");
    run.line();
  }

  bool record(ReportRun& run) override {
    if (next_ >= t_.listing.size()) return false;
    const StateListingRow& row = t_.listing[next_++];
    const bool ohio_rows_here = ohio(run);
    if (run.printing() && rows_a_batch_ > 0 && t_.listing.size() > rows_a_batch_) {
      run.line(batched_line(ohio_rows_here));
    } else {
      line_.clear();
      append_row(line_, row, ohio_rows_here);
      run.line(line_);
    }
    // The last row of a page it fills leaves its blank line to the totals:
    // the page breaks only when rows follow, so no blank sheet ends the form.
    if (ohio_rows_here && (page_rows_ + 1 < ohio_rows || next_ < t_.listing.size())) run.line();
    page_wages_ += row.wages;
    page_taxable_ += row.taxable;
    wages_ += row.wages;
    taxable_ += row.taxable;
    ++page_rows_;
    return true;
  }

  void page_footer(ReportRun& run) override {
    if (ohio(run)) {
      run.line(LineBuilder().at(47, ohio_total_pattern(page_wages_)).text());
      run.line();
      run.line(LineBuilder().at(61, std::to_string(run.page())).text());
    } else if (run.form_feeds()) {
      run.line();
      run.line(page_totals_pattern(page_wages_, page_taxable_,
                                   std::max(0.0, page_wages_ - page_taxable_)));
    }
    page_wages_ = page_taxable_ = 0;
    page_rows_ = 0;
  }

  void totals(ReportRun& run) override {
    if (ohio(run)) {
      if (page_rows_ == ohio_rows) {
        run.line();
        page_footer(run);
        return;
      }
      for (int i = page_rows_; i < ohio_rows; ++i) {
        run.line();
        run.line();
      }
      run.line(LineBuilder()
                   .at(46, ohio_total_pattern(page_wages_))
                   .at(61, std::to_string(run.page()))
                   .text());
      return;
    }
    run.line();
    run.line(grand_total_pattern(wages_, taxable_, std::max(0.0, wages_ - taxable_)));
  }

 private:
  void ohio_header(ReportRun& run) const {
    for (int i = 0; i < 4; ++i) run.line();
    run.line(LineBuilder()
                 .at(5, b_.state_account)
                 .at(66, std::to_string(t_.quarter))
                 .at(71, "1991")
                 .text());
    run.line();
    run.line(LineBuilder().at(5, b_.company_name).text());
    int after = 0;
    for (const std::string* a : {&b_.company_address1, &b_.company_address2})
      if (btrt::trimmed_length(*a) > 0) {
        run.line(LineBuilder().at(5, *a).text());
        ++after;
      }
    run.line(LineBuilder()
                 .at(5, b_.company_city + " " + b_.company_state + " " + b_.company_zip)
                 .text());
    ++after;
    for (; after < 7; ++after) run.line();
  }

  // The next row's line from the helpers, which make the rows a batch at a
  // time ahead of the writing, in the order of the listing.
  std::string_view batched_line(bool ohio_rows_here) {
    if (in_batch_ == batch_.ends.size()) next_batch(ohio_rows_here);
    const std::uint32_t end = batch_.ends[in_batch_++];
    const std::string_view text = std::string_view(batch_.text).substr(from_, end - from_);
    from_ = end;
    return text;
  }

  void next_batch(bool ohio_rows_here) {
    const std::size_t n = t_.listing.size();
    if (!helpers_) {
      // One helper would only move the rows off this thread, not share
      // them out: with fewer, the batches are made here.
      const unsigned most = btrt::helper_threads(most_row_helpers) > 1 ? most_row_helpers : 0;
      const std::vector<StateListingRow>& rows = t_.listing;
      helpers_ = std::make_unique<btrt::InOrder<RowsBatch, RowsMaker>>(
          most, [] { return std::make_unique<RowsMaker>(); },
          [&rows, ohio_rows_here](RowsMaker&, RowsBatch& b) {
            b.text.clear();
            b.ends.clear();
            for (std::size_t i = b.first; i < b.last; ++i) {
              append_row(b.text, rows[i], ohio_rows_here);
              b.ends.push_back(static_cast<std::uint32_t>(b.text.size()));
            }
          });
    }
    const auto take = [this](RowsBatch& b) { taken_.push_back(std::move(b)); };
    // The ring of batches is kept full: a batch is taken back when every
    // one is handed on, and another handed on in its place.
    while (taken_.empty()) {
      if (handed_ < n) {
        RowsBatch& b = helpers_->to_fill(take);
        b.first = handed_;
        b.last = handed_ = std::min(n, handed_ + rows_a_batch_);
        helpers_->hand_on();
        helpers_->take_ready(take);
      } else {
        helpers_->take_all(take);
      }
    }
    batch_ = std::move(taken_.front());
    taken_.pop_front();
    in_batch_ = from_ = 0;
  }

  const StateReturn& t_;
  const SharedBlock& b_;
  std::size_t rows_a_batch_;
  std::size_t next_ = 0;
  double page_wages_ = 0, page_taxable_ = 0, wages_ = 0, taxable_ = 0;
  int page_rows_ = 0;
  bool on_screen_ = false;
  std::string line_;  // a row made here
  // The batches: handed_ rows handed on so far, taken_ the batches taken
  // back and not yet written, batch_ the one being written (in_batch_ its
  // next line, from_ where that line starts).
  std::deque<RowsBatch> taken_;
  std::size_t handed_ = 0;
  RowsBatch batch_;
  std::size_t in_batch_ = 0;
  std::uint32_t from_ = 0;
  // Last, so that the helpers end before the rest goes.
  std::unique_ptr<btrt::InOrder<RowsBatch, RowsMaker>> helpers_;
};

// Below the employer box, above the key-help line.
constexpr int message_row = 24;

constexpr std::string_view input_help =
    " Cursor:<Up><Dn>                  <ENTER> Continues                   <Esc>ape ";

constexpr std::string_view bad_quarter = "Invalid Quarter (1 - 4).";
constexpr std::string_view bad_state = "Invalid State Code.";

// The quarter and the state; false when the user left with Esc. A refused
// value is edited again with its reason on row 24, which the next key clears.
bool ask_quarter_and_state(Context& ctx, int& quarter, std::string& state) {
  auto& ui = ctx.ui;
  const auto& b = ctx.block;
  const auto& c = b.colours;
  std::string q = std::to_string(default_quarter(b.today_date));
  state = b.company_state;
  std::string_view refused;
  for (;;) {
    ui.cls();
    btrt::screen_title(ui, c.text_colour, b.version, "F.5.0");
    btrt::text_at(ui, "<<< State Quarterly Report >>>", 5, 25, c.text_colour);
    btrt::box(ui, c.box_colour, 2, c.box_fill_colour, 6, 17, 12, 63);
    btrt::text_at(ui, "Quarterly Returns", 7, 31, c.text_colour);
    btrt::text_at(ui, "Quarter:", 9, 25, c.prompt_colour);
    btrt::text_at(ui, "(Enter 1, 2, 3, or 4)", 9, 37, c.prompt_colour);
    btrt::text_at(ui, "Active state:", 11, 20, c.prompt_colour);
    const std::string employer = "Active Employer: " + b.company_name;
    const int col = std::max(1, (80 - static_cast<int>(employer.size())) / 2);
    btrt::box(ui, c.box_colour, 1, c.box_fill_colour, 21, col - 1, 23,
              std::min(80, col + static_cast<int>(employer.size())));
    btrt::text_at(ui, employer, 22, col, c.message_colour);
    btrt::key_help_line(ui, input_help);
    btrt::text_at(ui, state, 11, 34, c.text_colour);
    btrt::RowMessage reason(ui, message_row);
    if (!refused.empty()) reason.show(refused, 34, c.alert_colour);
    int field = 1;
    for (;;) {
      if (field == 1) {
        const int k = btrt::field_editor(ui, q, 9, 34, 1, btrt::field_mode::text);
        reason.restore();
        if (k == 27) return false;
        const double v = btrt::text_value(q);
        if (k == 13) break;
        if (v < 1 || v > 4) {
          reason.show(bad_quarter, 34, c.alert_colour);
          continue;
        }
        field = 2;
      } else {
        const int k = btrt::field_editor(ui, state, 11, 34, 2, btrt::field_mode::text);
        reason.restore();
        if (k == 27) return false;
        const std::string checked = btrt::state_code_check(state);
        if (checked == "ER") {
          reason.show(bad_state, 34, c.alert_colour);
          continue;
        }
        state = checked;
        if (k == 13) break;
        field = 1;
      }
    }
    const double v = btrt::text_value(q);
    if (v >= 1 && v <= 4 && btrt::state_code_check(state) != "ER") {
      quarter = static_cast<int>(v);
      state = btrt::state_code_check(state);
      return true;
    }
    refused = v >= 1 && v <= 4 ? bad_state : bad_quarter;
  }
}

}  // namespace

StateReturnEnd show_state_return(Context& ctx, const StateReturn& t, std::string_view destination,
                                 std::size_t rows_a_batch) {
  ReturnPage ret(t);
  ListingPage listing(t, ctx.block, rows_a_batch);
  ReportStyle first = report_styles::btqr("Screen F.5.1");
  first.paged = false;
  first.key_line = key_lines::print_only;
  ReportStyle second = report_styles::btqr("Screen F.5.2");
  second.printer_header = false;
  second.screen_lines = 17;
  second.blank_line_after_break = false;
  const bool ohio = t.rules_state == "OH";
  second.printer_lines = ohio ? 2 * ohio_rows : 30;
  second.key_line = key_lines::print_only;
  if (destination.empty()) second.key_line_after_printout = KeyLineAfterPrintout::always;
  const JobPart parts[] = {{ret, first, -1}, {listing, second, -1}};
  const ReportEnd end = ReportRun(ctx, first).run(std::span<const JobPart>(parts), destination);
  if (listing.shown_on_screen() && end.key == "\x1b") return StateReturnEnd::to_return_program;
  if (listing.shown_on_screen() && end.ended_by_user && !end.printed)
    return StateReturnEnd::to_return_program;
  return StateReturnEnd::to_reports;
}

StateReturnEnd run_state_return(Context& ctx) {
  auto& ui = ctx.ui;
  auto& b = ctx.block;
  for (;;) {
    int quarter = 0;
    std::string state;
    if (!ask_quarter_and_state(ctx, quarter, state)) return StateReturnEnd::to_reports;
    b.return_quarter = std::to_string(quarter);
    b.return_state = state;
    btrt::text_at(ui, std::string(quarter_name(quarter)) + " Quarter", 15, 34,
                  b.colours.text_colour);
    btrt::text_at(ui, "Computing Totals...", 16, 30, b.colours.text_colour);
    btrt::text_at(ui, "Press <Esc>ape to Terminate...", 17, 25, b.colours.text_colour);
    ui.term.present();
    const auto escape = [&ui] {
      auto k = ui.term.poll_key();
      return k && *k == btrt::key::esc;
    };
    const auto figures = compute_state_return(b, quarter, state, escape);
    if (!figures) continue;
    return show_state_return(ctx, *figures);
  }
}

}  // namespace bt::btqr
