/*
 * Runs the W-2 function from totals to printed forms. run_w2 first sums the payroll file, then
 * loops over a menu whose rows either change the settings or open a pick list; each pick goes to
 * run_forms, which copies the chosen entries and drives a W2Writer through hooks for the screen,
 * the keyboard and the prompts. The entries come from W2Year, which joins the payroll sums to the
 * employee records by record number. That number ties the parts together: entry e of the company
 * sits at index e - 1, and the pick list and the marks use the same number. The printer channel is
 * opened before the pick list and closed after each run, so it has to be opened again for the next
 * pick.
 */
#include "reports/w2.h"

#include <set>

#include "btrt/screen.h"
#include "btrt/util.h"
#include "shared/employee_list.h"
#include "shared/menu_table.h"
#include "shared/report_channel.h"
#include "shared/report_run.h"

namespace bt::btrp {
namespace {

constexpr int esc = 27;

// What the user set in this visit of the W-2 function.
struct Settings {
  // When on, run_forms asks for an amount before each employee's form.
  bool allocated_tips = false;
  // Blank lines ahead of the first laser form on a sheet; the menu keeps it between 0 and 4.
  int lines_down = 1;
  // Paper column, counted from 1, of a form's offset 0; the menu keeps it between 1 and 7.
  int left_column = 4;
};

bool is_printing(W2Mode m) {
  return m != W2Mode::screen;
}

void header(Context& ctx, std::string_view id) {
  ctx.ui.cls();
  btrt::screen_title(ctx.ui, ctx.block.colours.text_colour, ctx.block.version, id);
}

// The totals screen. Answers nothing when Esc stopped the pass: partial
// totals are never kept.
std::optional<W2Company> compute_totals(Context& ctx) {
  const int colour = ctx.block.colours.text_colour;
  header(ctx, "F.2.0");
  btrt::text_at(ctx.ui, "Computing Totals....", 12, 30, colour);
  btrt::text_at(ctx.ui, "Press Esc to Terminate.", 25, 28, colour);
  ctx.ui.term.present();
  W2Company c = w2_company(ctx.block, [&ctx] {
    // Only Esc stops the pass; no key, or another one, lets it go on.
    const auto k = ctx.ui.term.poll_key();
    return k && *k == esc;
  });
  if (!c.complete) return std::nullopt;
  return c;
}

// The upper left corner of a W-2 on its tractor-fed paper, for the user to
// put the form under the print head.
void alignment_sketch(Context& ctx) {
  auto& ui = ctx.ui;
  const int c = ctx.block.colours.text_colour;
  ui.cls();
  const std::string h(1, '\xC4'), v(1, '\xB3');
  const auto rule = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += h;
    return s;
  };
  btrt::text_at(ui, "\xB3 o \xB3\xDA" + rule(26) + "\xC2" + rule(30), 2, 1, c);
  btrt::text_at(ui, "\xB3   \xB3\xB3 1 Control number          \xB3", 3, 1, c);
  btrt::text_at(ui, "\xB3 o \xB3\xB3                          \xB3", 4, 1, c);
  btrt::text_at(ui, "\xB3   \xB3\xB3                          \xB3", 5, 1, c);
  btrt::text_at(ui, "\xB3 o \xB3\xC3" + rule(26) + "\xD9", 6, 1, c);
  btrt::text_at(ui, "\xB3   \xB3\xB3 2 Employer's name, address", 7, 1, c);
  btrt::text_at(ui, "\xB3 o \xB3\xB3", 8, 1, c);
  btrt::text_at(ui, "1", 5, 8, ctx.block.colours.bright_colour);
  btrt::text_at(ui, "Position W-2's so a `1' is in Block 1, Form W-2.  ENTER for test.  ", 10, 1,
                c);
  btrt::text_at(ui, "Paper will advance one line.", 11, 1, c);
}

// The alignment test: a "1" at the Left Column for each Y, until another key.
void alignment_test(Context& ctx, const Settings& s) {
  ReportChannel& channel = report_channel_of(ctx);
  for (;;) {
    // The 21 blanks widen the 48-character prompt to 69 columns, which wipes what stood to its
    // right.
    btrt::text_at(ctx.ui, "Press <Y> for alignment test, else press <ENTER>" + std::string(21, ' '),
                  23, 1, ctx.block.colours.text_colour);
    // Upper-casing makes y count as Y.
    const std::string k = btrt::upper_case(btrt::wait_key(ctx.ui));
    if (k != "Y") return;
    alignment_sketch(ctx);
    btrt::wait_key(ctx.ui);
    // A left column of 4 gives three blanks and the 1 in column 4, where the form lines put their
    // offset 0. The column must be at least 1, or the unsigned count of blanks would wrap to a
    // huge number.
    channel.line(std::string(static_cast<std::size_t>(s.left_column - 1), ' ') + "1");
    ctx.ui.cls();
  }
}

void printing_screen(Context& ctx) {
  const int c = ctx.block.colours.text_colour;
  header(ctx, "F.2.3");
  btrt::text_at(ctx.ui, "Printing W-2's", 5, 33, c);
  btrt::text_at(ctx.ui, "Press P to Pause at end of this W-2", 24, 22, c);
  btrt::text_at(ctx.ui, "Press <Esc> to terminate", 25, 29, c);
}

// After each line: P pauses, Esc ends the run.
bool poll_line(Context& ctx) {
  const auto k = ctx.ui.term.poll_key();
  if (!k) return true;
  if (*k == esc) return false;
  // The pause blocks until a key comes and then blanks its message. That key is not examined, so
  // Esc pressed here only resumes the run.
  if (*k == 'P' || *k == 'p') {
    btrt::text_at(ctx.ui, "Press any key to continue", 22, 28, ctx.block.colours.text_colour);
    ctx.ui.term.read_key();
    btrt::text_at(ctx.ui, std::string(80, ' '), 22, 1, ctx.block.colours.text_colour);
  }
  return true;
}

// A form on the screen: the labelled lines that hold something inside the
// frame, the control number beside the title.
bool show_form(Context& ctx, const W2Form& f, const Settings& s) {
  auto& ui = ctx.ui;
  const int c = ctx.block.colours.text_colour;
  ui.cls();
  btrt::box(ui, c, 1, ctx.block.colours.screen_background, 2, 1, 23, 80);
  btrt::text_at(ui, "Form W-2", 1, 36, c);
  btrt::text_at(ui, "Control number " + std::to_string(f.control_number), 1, 3, c);
  int row = 3;
  for (const std::string& l : w2_lines(f, ctx.block, W2Mode::screen, s.left_column, 4, 22)) {
    if (btrt::trim_right(l).empty() || row > 22) continue;
    // 77 characters from column 2 end at column 78, inside the frame's right edge at column 80.
    btrt::text_at(ui, l.substr(0, 77), row++, 2, c);
  }
  return btrt::key_line(ui, key_lines::enter_only) != "\x1b";
}

struct RunChoice {
  // A record number of the employee file, or the value for the whole list.
  W2Mode mode;
  int employee;  // 999: all of the list
};

// One run over the chosen employees; answers false when it was terminated.
bool run_forms(Context& ctx, const W2Company& company, const std::vector<btrt::PickEntry>& list,
               std::set<int>& marked, const RunChoice& choice, const Settings& s) {
  // The chosen entries are copies, so tips typed during this run do not stay in the company's
  // entries for the next one.
  std::vector<W2Entry> chosen;
  for (const auto& entry : list) {
    const int e = entry.record();
    if (choice.employee != btrt::all_employees && e != choice.employee) continue;
    // The list is read from the employee file separately from the totals, so a number without an
    // entry is passed over rather than used as an index.
    if (e <= 0 || e > static_cast<int>(company.entries.size())) continue;
    // Marked before anything is written: an employee stays marked even when the run is then ended.
    marked.insert(e);
    chosen.push_back(company.entries[static_cast<std::size_t>(e - 1)]);
  }
  ReportChannel& channel = report_channel_of(ctx);
  W2Writer writer(channel, ctx.block, choice.mode, s.lines_down, s.left_column);
  W2RunHooks hooks;
  const int c = ctx.block.colours.text_colour;
  // With no after_line on the screen and no after_form on the printer, Esc is met per form in the
  // first case and per line in the second.
  if (choice.mode == W2Mode::screen) {
    // The screen writes through its own frame, not the channel.
    hooks.after_form = [&](const W2Form& f) { return show_form(ctx, f, s); };
  } else {
    printing_screen(ctx);
    hooks.after_line = [&] { return poll_line(ctx); };
  }
  // W2Run calls this before it adds the boxes to the group's sums, so the typed tips reach the
  // subtotal form too. Employees without any amount are passed over earlier and cause no prompt.
  // Answering false ends the whole run, not just this form.
  hooks.before_form = [&](const W2Employee& who, W2Boxes& boxes) {
    if (s.allocated_tips) {
      int key = 0;
      const std::string typed =
          btrt::input_line(ctx.ui, 9, 1, "Allocated Tips for " + who.name + ": ", 9, "A", &key);
      btrt::text_at(ctx.ui, std::string(80, ' '), 9, 1, c);
      if (key == esc) return false;
      boxes.allocated_tips = btrt::text_value(typed);
    }
    if (is_printing(choice.mode)) {
      btrt::text_at(ctx.ui, std::string(80, ' '), 7, 1, c);
      btrt::text_at(ctx.ui, "Printing: " + who.name, 7, 1, c);
    }
    return true;
  };
  if (choice.mode == W2Mode::irs_sheets)
    hooks.before_any_form = [&](int written) {
      // Two forms share a sheet, so a new one begins before the third, fifth and seventh form,
      // when 2, 4 and 6 are written. Subtotal forms count as well. The printing screen is drawn
      // again because the alignment test writes over it.
      if (written > 0 && written % 2 == 0) {
        alignment_test(ctx, s);
        printing_screen(ctx);
      }
    };
  const W2RunResult r = run_w2_forms(writer, chosen, hooks);
  // Reached by finished and terminated runs alike.
  if (is_printing(choice.mode)) channel.close();
  return !r.terminated;
}

}  // namespace

// A company without an employee file counts as having no records, and nothing is opened.
std::int64_t w2_employee_count(const SharedBlock& b) {
  if (!btrt::file_exists(b.employee_file_name)) return 0;
  return EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only).count();
}

W2Year::W2Year(const SharedBlock& b, const std::function<bool()>& stop) : block_(b) {
  // No employees: the totals still read the payroll file, so that Esc and
  // a damaged file are met as with employees.
  std::int64_t count = 0;
  if (btrt::file_exists(b.employee_file_name)) {
    file_ = btrt::File::open(b.employee_file_name, btrt::File::Mode::read_only);
    count = record_count(file_.length(), EmployeeRecord::size);
  }
  TotalsScope scope;
  scope.stop = stop;
  scope.sums = SumsKept::forms;
  totals_ = employee_totals(b.payroll_file_name, count, scope);
}

void W2Year::each_record(const std::function<void(std::int64_t, const EmployeeRecord&)>& each) {
  // Without an employee file, or after stopped totals, the callback is not called at all.
  if (!file_.is_open() || !complete()) return;
  scan_records<EmployeeRecord>(file_, 1, count(), [&](std::int64_t n, const EmployeeRecord& r) {
    each(n, r);
    return true;
  });
}

void W2Year::read_records(std::int64_t first, std::span<EmployeeRecord> out) {
  static_assert(sizeof(EmployeeRecord) == EmployeeRecord::size, "a record holds only its bytes");
  // The records are filled as one run of raw bytes, which works because the assertion above rules
  // out padding between them.
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(out.data()), out.size_bytes());
  // Records count from 1, so record 1 is at byte 0 and record 3 at twice the record size. A first
  // below 1 would wrap to a huge offset.
  const std::size_t got =
      file_.is_open()
          ? file_.read_at(static_cast<std::uint64_t>(first - 1) * EmployeeRecord::size, bytes)
          : 0;
  // Initialising a function-local static is thread-safe in C++, which the parallel readers rely
  // on.
  static const EmployeeRecord blank = EmployeeRecord::blank();
  // k % size finds the same position within a blank record. If the read ends 10 bytes into the
  // second record, the first stays as read and the second is filled from its byte 10 on.
  for (std::size_t k = got; k < bytes.size(); ++k) bytes[k] = blank.bytes[k % EmployeeRecord::size];
}

// Needs complete totals and an n that belongs to r, since the sums are looked up by n alone while
// the name and exemption come from r.
void W2Year::entry(std::int64_t n, const EmployeeRecord& r, W2Entry& e) const {
  e.employee = static_cast<int>(n);
  e.sums = totals_.of(n);
  e.boxes = w2_boxes(e.sums, r.view(EmployeeRecord::fica_exemption) == "1", block_);
  w2_employee(r, e.who);
}

bool each_w2_entry(const SharedBlock& b, const std::function<bool()>& stop,
                   const std::function<void(W2Entry&)>& each) {
  W2Year year(b, stop);
  if (!year.complete()) return false;
  // One entry serves the whole pass. entry() assigns its sums, boxes and texts anew each time, so
  // a callback may move them out.
  W2Entry e;
  year.each_record([&](std::int64_t n, const EmployeeRecord& r) {
    year.entry(n, r, e);
    each(e);
  });
  return true;
}

W2Company w2_company(const SharedBlock& b, const std::function<bool()>& stop) {
  W2Company c;
  // Entries are appended in record order from 1, which is what makes index e - 1 hold. Stopped
  // totals leave the vector empty.
  c.complete = each_w2_entry(b, stop, [&c](W2Entry& e) { c.entries.push_back(std::move(e)); });
  return c;
}

// The marks, the pick list position and the tips setting live for the whole visit; the totals, the
// list and the two alignment numbers are renewed whenever a pick list is left. Esc during any
// totalling leaves the function, so the company is present wherever run_forms uses it.
void run_w2(Context& ctx) {
  Settings s;
  std::set<int> marked;
  int pick_position = 0;
  int menu_position = 0;
  std::optional<W2Company> company = compute_totals(ctx);
  if (!company) return;
  const auto pick_list = [&] {
    std::vector<btrt::PickEntry> list;
    if (btrt::file_exists(ctx.block.employee_file_name)) {
      EmployeeFile ef =
          EmployeeFile::open(ctx.block.employee_file_name, btrt::File::Mode::read_only);
      list = build_employee_list(ef);
    }
    return list;
  };
  std::vector<btrt::PickEntry> list = pick_list();
  // Totals and pick list anew; Lines Down and Left Column back to theirs.
  const auto rebuild = [&] {
    company = compute_totals(ctx);
    if (!company) return false;
    list = pick_list();
    s.lines_down = 1;
    s.left_column = 4;
    return true;
  };

  for (;;) {
    // These strings must outlive the menu table, which holds only their c_str pointers. They are
    // built on every pass so that the menu shows the current settings.
    const std::string tips_text =
        std::string("<A>llocated Tips ") + (s.allocated_tips ? "On " : "Off");
    const std::string down_text = "Lines Down " + std::to_string(s.lines_down);
    const std::string left_text = "Left Column " + std::to_string(s.left_column);
    const MenuTable menu{"<<< W-2 Menu >>>",
                         "F.2.1",
                         16,
                         {
                             {"<D>isplay W-2's on the screen", 'D', 7},
                             {"<C>ontinuous W-2 Forms", 'C', 8},
                             {"<I>RS sheet W-2 Forms", 'I', 9},
                             {"<S>ubstitute W-2 Forms", 'S', 10},
                             {tips_text.c_str(), 'A', 11},
                             {"<L>aser Printer", 'L', 12},
                             {" Alignment for Laser Printer: ", 0, 14},
                             {down_text.c_str(), 0, 15},
                             {left_text.c_str(), 0, 16},
                         }};
    menu.fill(ctx.block.text_table);
    ctx.ui.cls();
    const std::string answer = menu.ask(ctx, menu_position);
    if (answer == "\x1b") return;
    const MenuRow* row = menu.chosen(answer);
    if (!row) continue;
    W2Mode mode;
    switch (row->number) {
      case 7:
        mode = W2Mode::screen;
        break;
      case 8:
        mode = W2Mode::continuous;
        break;
      case 9:
        mode = W2Mode::irs_sheets;
        break;
      case 10:
        mode = W2Mode::substitute;
        break;
      case 12:
        mode = W2Mode::laser;
        break;
      case 11:
        s.allocated_tips = !s.allocated_tips;
        continue;
      case 15:
        // Steps 1, 2, 3, 4, 0 and round again.
        s.lines_down = s.lines_down == 4 ? 0 : s.lines_down + 1;
        continue;
      case 16:
        // Wraps from 7 to 1, never to 0, as the alignment test needs a column of at least 1.
        s.left_column = s.left_column == 7 ? 1 : s.left_column + 1;
        continue;
      default:
        continue;
    }
    ReportChannel& channel = report_channel_of(ctx);
    if (is_printing(mode)) {
      channel.to_printer();
      // Only these two modes test the alignment up front; the laser mode is shifted with Lines
      // Down and Left Column instead.
      if (mode == W2Mode::continuous || mode == W2Mode::irs_sheets) {
        ctx.ui.cls();
        alignment_test(ctx, s);
      }
    }
    // The pick list, until Esc or a run over all employees.
    for (;;) {
      header(ctx, "F.2.2");
      // Set again before each showing, so that employees run since the last one carry their star.
      for (auto& e : list) e.mark = marked.count(e.record()) ? "*" : " ";
      const int chosen = btrt::employee_pick_list(ctx.ui, 4, 22, 20, pick_position, list, true, 40);
      if (chosen == 0) {
        channel.abandon();
        // Leaving the list without a run also renews the totals. The break returns to the menu,
        // the return leaves the function.
        if (!rebuild()) return;
        break;
      }
      run_forms(ctx, *company, list, marked, {mode, chosen}, s);
      if (chosen == btrt::all_employees) {
        if (!rebuild()) return;
        break;
      }
      // run_forms closed the channel, so the next pick needs it opened again.
      if (is_printing(mode)) channel.to_printer();
    }
  }
}

}  // namespace bt::btrp
