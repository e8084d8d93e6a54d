// The Form 940 pages: the form's lines, on paper its Parts IV and V, and the
// schedule of exempt payments.
#include "reports/form940_page.h"

#include "btrt/keys.h"
#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/format_pattern.h"
#include "shared/line_builder.h"

namespace bt::btrp {
namespace {

const FormatPattern amount_pattern("##########.##");
const FormatPattern quarter_pattern("\\   \\-#######.##         #######.##");
const FormatPattern schedule_row_pattern("\\                  \\ \\         \\  ########,.##");
// The total is two digits wider than a row's amount but starts two columns earlier, so both end in
// column 46 and the decimal points line up.
const FormatPattern schedule_total_pattern("Total Exempt                    ##########,.##");

constexpr int amount_col = 63;
// As wide as each part name with its padding ("Pt I   "), so lines without a name line up under
// the first.
const std::string indent(7, ' ');

// On destination "1" a page starts low on the sheet with the company and
// the payroll date.
void form_heading(ReportRun& run, const SharedBlock& b) {
  if (!run.form_feeds()) return;
  for (int i = 0; i < 11; ++i) run.line();
  run.line(btrt::centre_text(b.company_name, 80));
  run.line();
  run.line(LineBuilder().add("Date: ").at(32, b.payroll_date).text());
  run.line();
}

// Writes the whole form as one record. Both references must outlive the page, as the figures are
// read only when it is written.
class FormPage : public Report {
 public:
  FormPage(const Form940& f, const SharedBlock& b) : f_(f), b_(b) {}

  void start() override { done_ = false; }

  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    form_heading(run, b_);
    run.line();
    run.colour(b_.colours.bright_colour);
    run.write("FORM 940      Employer's Annual Federal Unemployment (FUTA) Tax Return");
    run.colour(b_.colours.report_colour);
    run.line();
    if (run.form_feeds()) run.line();
    // The $7000 here and the rates in Parts II and III are plain text. The amounts beside them are
    // figured in form940.cpp, so a change there has to be repeated in these labels.
    part(run, "Pt I   ",
         {{"Line 1  Total Payments (salaries, wages, etc.) paid:", f_.line1},
          {"Line 2  Exempt Payments. (Attach schedule)", f_.line2},
          {"Line 3  Payments in excess of $7000 to each employee:", f_.line3},
          {"Line 4  Total Exempt Payments:", f_.line4},
          {"Line 5  Total Taxable Wages:", f_.line5}});
    run.line();
    part(run, "Pt II  ",
         {{"Line 1  FUTA Tax.  Multiply ln 5, Pt I, by .008:", f_.p2_line1},
          {"Line 2  Less: Total FUTA tax deposited", f_.futa_deposited},
          {"Line 3/4  Balance Due (+) / Overpayment (-)", f_.p2_line34}});
    run.line();
    part(run, "Pt III ",
         {{"Line 1  Gross FUTA Tax.  Mult. ln 5, Pt I, by .062:", f_.p3_line1},
          {"Line 2  Maximum credit.  Mult. ln 5, Pt I, by .054:", f_.p3_line2},
          {"Line 3  Smaller of ln 11, Pt V or ln 2, Pt III", f_.p3_line3},
          {"Line 4  Total FUTA Tax:", f_.p3_line4},
          {"Line 5  Less: Total FUTA tax deposited", f_.futa_deposited},
          {"Line 6/7  Balance Due (+) / Overpayment (-)", f_.p3_line67}});
    // The screen stops after Part III; Parts IV and V are written on paper only.
    if (!run.printing()) {
      run.line(LineBuilder()
                   .at(8, "********** Additional information on printed report ****************")
                   .text());
      return false;
    }
    run.line();
    run.line(LineBuilder().at(13, "Using").at(31, "Using").text());
    run.line(LineBuilder().at(13, "Pt II Above").at(31, "Pt III Above").text());
    static constexpr const char* quarters[] = {"1st Q", "2nd Q", "3rd Q", "4th Q"};
    for (std::size_t q = 0; q < 4; ++q)
      run.line((q == 0 ? "Pt IV  " : indent) +
               quarter_pattern(quarters[q], f_.quarter_part2[q], f_.quarter_part3[q]));
    // The totals are the taxes of Parts II and III, not a sum made here. The quarters still add up
    // to them, because the fourth takes the remainder: a tax of 121.35 after three quarters of
    // 30.34 leaves 30.33.
    run.line(indent + quarter_pattern("Total", f_.p2_line1, f_.p3_line4));
    run.line();
    // With 14,000.00 taxable and a rate of 2 percent, column 6 is 756.00, column 7 is 280.00 and
    // column 8 is 476.00; 280.00 paid to the state makes column 11 756.00. The experience rate is
    // a percent but goes through the amount pattern, so 2 prints as 2.00.
    part(run, "Pt V   ",
         {{"Col 3 Taxable Payroll", f_.line5},
          {"Col 5 State Experience Rate", f_.experience_rate},
          {"Col 6 Contribution if rate had been 5.4%", f_.col6},
          {"Col 7 Contributions at experience", f_.col7},
          {"Col 8 Additional Credit  (Col 6 - Col 7)", f_.col8},
          {"Col 9 Contributions actually paid to state", f_.col9},
          {"Col 11 Tentative credit (add Col 8 and 9)", f_.col11}});
    run.line();
    run.line("Note: Part V assumes constant state experience rate for the year");
    return false;
  }

 private:
  // Only the first line carries the part's name; the others get the indent in its place.
  void part(ReportRun& run, const char* name,
            std::initializer_list<std::pair<const char*, double>> lines) const {
    bool first = true;
    for (const auto& [text, amount] : lines) {
      run.line(LineBuilder()
                   .add(first ? name : indent)
                   .add(text)
                   .at(amount_col, amount_pattern(amount))
                   .text());
      first = false;
    }
  }

  const Form940& f_;
  const SharedBlock& b_;
  bool done_ = false;
};

class SchedulePage : public Report {
 public:
  SchedulePage(const Form940& f, const SharedBlock& b) : f_(f), b_(b) {}

  // The place in the schedule is kept across page breaks and goes back to the first employee only
  // when a new pass starts.
  void start() override { next_ = 0; }

  void header(ReportRun& run) override {
    // Later pages begin straight with the titles, without the company and date.
    if (run.page() == 1) form_heading(run, b_);
    run.line(LineBuilder().at(29, "Exempt Payment Schedule").text());
    run.line(LineBuilder().at(30, "Attachment to Form 940").text());
    run.line();
    run.line(LineBuilder().at(35, "Employee").text());
    run.line(LineBuilder().at(35, "Exempt Wages").text());
    run.line();
  }

  bool record(ReportRun& run) override {
    if (next_ < f_.schedule.size()) {
      const auto& e = f_.schedule[next_++];
      run.line(schedule_row_pattern(e.name, e.ssn, e.payments));
      // True is returned even for the last employee, so the end is found by one more call that
      // writes nothing.
      return true;
    }
    return false;
  }

  void totals(ReportRun& run) override {
    run.line();
    run.line(schedule_total_pattern(f_.line2));
  }

 private:
  const Form940& f_;
  const SharedBlock& b_;
  std::size_t next_ = 0;
};

ReportStyle form_style() {
  ReportStyle s = report_styles::btrp(key_lines::print_only, "Screen F.4.0");
  s.paged = false;
  s.printer_header = false;
  // After a printout the key line comes again: Esc to the menu, any other
  // key on to the schedule.
  s.key_line_after_printout = KeyLineAfterPrintout::always;
  return s;
}

// Unlike the form, the schedule stays paged, since it has a row for each exempt employee with
// payments and can outgrow a page.
ReportStyle schedule_style() {
  ReportStyle s = report_styles::btrp(key_lines::print_only, "");
  s.printer_header = false;
  // As on the form: after the printout the key line comes again, so that the
  // key that leaves is not taken by the menu as a choice.
  s.key_line_after_printout = KeyLineAfterPrintout::always;
  return s;
}

}  // namespace

void show_form940(Context& ctx, const Form940& f) {
  FormPage form(f, ctx.block);
  const ReportEnd end = ReportRun(ctx, form_style()).run(form);
  // The schedule follows only if a paycheck of an exempt employee was counted. That is not the
  // same as having rows: with no payment above a cent it shows just its headings and total.
  if (end.ended_by_user || end.key == "\x1b" || !f.exempt_seen) return;
  SchedulePage schedule(f, ctx.block);
  ReportRun(ctx, schedule_style()).run(schedule);
}

void print_form940(Context& ctx, const Form940& f) {
  FormPage form(f, ctx.block);
  SchedulePage schedule(f, ctx.block);
  ReportStyle first = form_style();
  // No key is waited for after either part, so the printout runs through without the user.
  first.key_line_after_printout = KeyLineAfterPrintout::never;
  ReportStyle second = schedule_style();
  second.key_line_after_printout = KeyLineAfterPrintout::never;
  const JobPart parts[] = {{form, first, -1}, {schedule, second, -1}};
  // Both parts are always set up, and the length of the span decides whether the schedule is
  // printed: 2 with an exempt paycheck, otherwise 1.
  ReportRun(ctx, first).run(std::span<const JobPart>(parts, f.exempt_seen ? 2 : 1), "1");
}

void futa_annual_return(Context& ctx) {
  auto& ui = ctx.ui;
  const auto& b = ctx.block;
  ui.cls();
  btrt::screen_title(ui, b.colours.text_colour, b.version, "Y.4.0");
  btrt::text_at(ui, "Computing Totals....", 12, 30, b.colours.text_colour);
  btrt::text_at(ui, "Press Esc to Terminate.", 25, 28, b.colours.text_colour);
  // Title and Esc hint have to be visible before the pass over the files begins.
  ui.term.present();
  // Asked now and then during the pass; no key, or a key other than Esc, lets it go on.
  const auto escape = [&ui] {
    auto k = ui.term.poll_key();
    return k && *k == btrt::key::esc;
  };
  const auto figures = compute_form940(b, escape);
  // A stopped pass has no figures, so nothing is shown and control goes back to the caller.
  if (!figures) return;
  show_form940(ctx, *figures);
}

}  // namespace bt::btrp
