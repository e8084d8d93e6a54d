// The employee work record's pages.
#include "summary/work_record_page.h"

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

const FormatPattern first_line(
    "\\   \\######.## ####.## #####.## ####.## ####.## ###.## ####.## ####.## ######.##");
const FormatPattern second_line("       ####.##                          ####.## ###.##");
const FormatPattern status_line(
    "\\                          \\  \\          \\      \\\\           ##");

class WorkRecords : public Report {
 public:
  WorkRecords(const std::vector<EmployeeWork>& w, const SharedBlock& b,
              const std::function<bool()>& stop)
      : w_(w), b_(b), stop_(stop) {}

  void start() override { done_ = false; }

  // The whole run is one record: the stop is asked per paycheck here.
  bool record(ReportRun& run) override {
    if (done_) return false;
    done_ = true;
    bool stopped = false;
    for (const EmployeeWork& w : w_) employee(run, w, stopped);
    return false;
  }

 private:
  void header(ReportRun& run, const EmployeeWork& w) {
    run.line();
    run.line();
    run.line(text_at(27, "Payroll Detail by Employee"));
    run.line(btrt::centre_text(b_.company_name, 80));
    run.line("Report Date: " + btrt::date_text(b_.today_date));
    run.line(text_at(45, "Status   Exemptions"));
    run.line(status_line(w.name, w.social_security_number, w.marital_status, w.allowances));
    run.line(w.street);
    run.line(w.city_line);
    run.line(std::string(80, '='));
    run.line("          Pay/          Federal         Sta/Loc Unemp/   Total     Non       Net");
    run.line("Date    Fringe    Tips      Tax    FICA     Tax    SDI  Deduct Taxable       Pay");
    run.line(std::string(80, '-'));
    run.line(" ");
    lines_ = 14;
  }

  void check_page(ReportRun& run, const EmployeeWork& w) {
    if (lines_ <= 55) return;
    run.channel().form_feed(true);
    header(run, w);
  }

  static void amounts(ReportRun& run, const std::string& label, const WorkAmounts& a) {
    run.line(first_line(label, a.gross, a.tips, a.federal, a.fica, a.state, a.ui, a.deductions,
                        a.non_taxable, a.paid()));
    run.line(second_line(a.fringe, a.local, a.sdi));
  }

  void employee(ReportRun& run, const EmployeeWork& w, bool& stopped) {
    header(run, w);
    bool any = false;
    bool cut = false;  // this employee's paychecks were cut short
    const std::vector<WorkLine>& l = w.lines;
    for (std::size_t i = 0; i < l.size(); ++i) {
      const WorkLine& line = l[i];
      const bool last_subtotal = line.kind == WorkLine::Kind::subtotal && i + 1 == l.size();
      const bool starts_record = line.kind == WorkLine::Kind::subtotal
                                     ? !last_subtotal
                                     : (i == 0 || l[i - 1].kind == WorkLine::Kind::paycheck);
      if (starts_record && !stopped && stop_ && stop_()) {
        stopped = cut = true;
      }
      if (cut) break;
      if (starts_record || (last_subtotal && l[i - 1].records_after)) check_page(run, w);
      if (line.kind == WorkLine::Kind::subtotal) {
        run.line(std::string(80, '-'));
        amounts(run, line.label, line.amounts);
        run.line(std::string(80, '-'));
        run.line(" ");
        lines_ += 4;
      } else {
        any = true;
        amounts(run, line.label, line.amounts);
        lines_ += 2;
      }
    }
    if (!cut && !l.empty() && l.back().kind == WorkLine::Kind::paycheck && l.back().records_after)
      check_page(run, w);
    if (stopped) {
      run.line(std::string(terminated_texts::btrp));
    } else if (!any) {
      run.line("There are no payroll records for this employee.");
    } else {
      WorkAmounts year = w.year;
      run.line(std::string(80, '='));
      amounts(run, "Totals", year);
      run.line(std::string(80, '='));
    }
    run.channel().form_feed(true);
  }

  const std::vector<EmployeeWork>& w_;
  const SharedBlock& b_;
  const std::function<bool()>& stop_;
  bool done_ = false;
  int lines_ = 0;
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

void print_work_records(Context& ctx, const std::vector<EmployeeWork>& records,
                        const std::function<bool()>& stop) {
  WorkRecords report(records, ctx.block, stop);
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
    const std::vector<EmployeeWork> records =
        work_records(b, chosen == btrt::all_employees ? 0 : chosen);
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
