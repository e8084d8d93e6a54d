#include "pay/chores/report_annual.h"

#include "btrt/in_order.h"
#include "btrt/printer.h"
#include "btrt/util.h"
#include "pay/chores/json_text.h"
#include "pay/chores/stored_text.h"
#include "reports/w3.h"
#include "shared/report_channel.h"

namespace bt::pay {
namespace {

using btrp::W2Mode;
using nlohmann::ordered_json;

double cents(double v) {
  return btrt::round_cents(v);
}

W2Mode mode_of(const ReportRequest& r) {
  switch (r.mode) {
    case 1:
      return W2Mode::screen;
    case 2:
      return W2Mode::continuous;
    case 3:
      return W2Mode::irs_sheets;
    case 6:
      return W2Mode::laser;
    default:
      return W2Mode::substitute;
  }
}

// As a run on the screen after the W-2 menu: Lines Down 1, Left Column 4.
constexpr int w2_lines_down = 1;
constexpr int w2_left_column = 4;

// Employees a batch and helpers, for the forms' texts as for their lines.
constexpr std::int64_t w2_batch_employees = 512;
constexpr unsigned w2_most_helpers = 4;

// A run of employees in; the lines of their forms made ahead out (see
// btrp::append_w2_made_lines), each with what the run needs to number
// the form, to add it to its group's subtotal and to write the rest of it.
struct LinesBatch {
  btrp::W2Year* year = nullptr;
  const SharedBlock* block = nullptr;
  W2Mode mode = W2Mode::substitute;
  int width = 80;
  std::int64_t first = 0;  // record numbers first..first + count - 1
  std::int64_t count = 0;
  struct Made {
    int employee = 0;
    btrp::W2Boxes boxes;
    btrp::W2MadeLines made;  // its text from the end of the form before
  };
  std::vector<Made> forms;
  std::string text;
};

// What a helper keeps from batch to batch: the records read and the
// employee's strings keep their room.
struct LinesMaker {
  std::vector<EmployeeRecord> records;
  btrp::W2Entry entry;
  btrp::W2Form form;
};

// About the most an employee form's lines made ahead take of the text.
constexpr std::size_t w2_made_bytes = 1600;

void make_lines(LinesMaker& m, LinesBatch& b) {
  const auto n = static_cast<std::size_t>(b.count);
  b.forms.clear();
  b.text.clear();
  // Room for the whole batch at once (see make_forms).
  b.forms.reserve(n);
  b.text.reserve(n * w2_made_bytes);
  m.records.resize(n);
  b.year->read_records(b.first, m.records);
  for (std::size_t k = 0; k < n; ++k) {
    btrp::W2Entry& e = m.entry;
    b.year->entry(b.first + static_cast<std::int64_t>(k), m.records[k], e);
    // The run writes no form for an employee without a figure.
    if (!e.boxes.any()) continue;
    m.form.boxes = e.boxes;
    std::swap(m.form.employee, e.who);
    LinesBatch::Made& made = b.forms.emplace_back();
    btrp::append_w2_made_lines(b.text, m.form, *b.block, b.mode, w2_left_column, b.width,
                               made.made);
    std::swap(m.form.employee, e.who);
    made.employee = e.employee;
    made.boxes = e.boxes;
  }
}

void w2_pages(Context& ctx, const ReportRequest& r) {
  ReportChannel& channel = report_channel_of(ctx);
  channel.to_printer();
  if (r.employee && r.employee > btrp::w2_employee_count(ctx.block))
    throw ChoreRefused("there is no employee " + std::to_string(r.employee));
  btrp::W2Year year(ctx.block, {});
  btrp::W2Writer writer(channel, ctx.block, mode_of(r), w2_lines_down, w2_left_column);
  const btrp::W2RunHooks hooks;
  btrp::W2Run run(&writer, hooks);
  // The forms in the order of the employees, each with its lines
  // made with its batch; the rest of each form, the subtotal forms and
  // the numbering are made here.
  btrp::W2Entry added;
  const auto use = [&](LinesBatch& b) {
    std::size_t from = 0;
    for (const LinesBatch::Made& m : b.forms) {
      added.made = m.made;
      const std::size_t size = m.made.end.back();
      added.made.text = std::string_view(b.text).substr(from, size);
      from += size;
      added.employee = m.employee;
      added.boxes = m.boxes;
      run.add(added);
    }
  };
  btrt::InOrder<LinesBatch, LinesMaker> lines(
      r.employee ? 0 : w2_most_helpers, [] { return std::make_unique<LinesMaker>(); }, make_lines);
  if (year.complete()) {
    std::int64_t first = 1, last = year.count();
    if (r.employee) first = last = r.employee;
    for (std::int64_t at = first; at <= last; at += w2_batch_employees) {
      LinesBatch& batch = lines.to_fill(use);
      batch.year = &year;
      batch.block = &ctx.block;
      batch.mode = mode_of(r);
      batch.width = channel.width();
      batch.first = at;
      batch.count = std::min<std::int64_t>(w2_batch_employees, last - at + 1);
      lines.hand_on();
      lines.take_ready(use);
    }
  }
  lines.take_all(use);
  run.finish();
}

void boxes_text(JsonText& j, const btrp::W2Boxes& x) {
  const auto member = [&j](JsonText::Name name, double v) {
    j.known_key(name);
    j.money(cents(v));
  };
  member("box7_allocated_tips", x.allocated_tips);
  member("box8_advance_eic", x.advance_eic);
  member("box9_federal_tax", x.federal_tax);
  member("box10_wages", x.wages);
  member("box11_social_security_tax", x.ss_tax);
  member("box12_social_security_wages", x.ss_wages);
  member("box13_social_security_tips", x.ss_tips);
  member("box16_fringe_benefits", x.fringe);
  member("box17_401k", x.k401);
  member("box18_meals", x.meals);
  member("box18_employee_ui", x.employee_ui);
  member("box18_sdi", x.sdi);
  member("box24_state_tax", x.state_tax);
  member("box25_state_wages", x.wages);
  member("box27_local_tax", x.local_tax);
  member("box28_local_wages", x.local_wages);
}

// A form's members after its control number, the same on an employee's
// form (made on a helper) and on a subtotal form (made where the run is).
void form_rest(JsonText& j, bool subtotal, int employee, const btrp::W2Employee& who,
               const btrp::W2Boxes& boxes, std::string& shown) {
  j.known_member("subtotal", subtotal);
  if (!subtotal) {
    j.known_member("employee_number", employee);
    const auto text = [&](JsonText::Name name, std::string_view stored) {
      j.known_key(name);
      // Printable ASCII is its own UTF-8: most texts go out as they are stored.
      if (j.value_if_plain(btrt::trimmed_right(stored))) return;
      shown_text(stored, shown);
      j.value(shown);
    };
    text("name", who.name);
    text("ssn", who.ssn);
    text("street", who.street);
    text("address", who.address_line);
  }
  j.known_key("boxes").begin_object();
  boxes_text(j, boxes);
  j.end_object();
  j.end_object();
}

// About the most an employee's form takes of the text.
constexpr std::size_t w2_form_bytes = 1024;

// A run of employees in; their forms' texts out, each with what the run
// needs to number it and to add it to its group's subtotal.
struct FormsBatch {
  btrp::W2Year* year = nullptr;
  std::int64_t first = 0;  // record numbers first..first + count - 1
  std::int64_t count = 0;
  struct Made {
    int employee = 0;
    btrp::W2Boxes boxes;
    std::size_t end = 0;  // of its text in text
  };
  std::vector<Made> forms;
  std::string text;
};

// What a helper keeps from batch to batch: its writer, the records read,
// the employee's strings and the shown texts keep their room.
struct FormsWriter {
  std::vector<EmployeeRecord> records;
  std::string* out = nullptr;
  JsonText json{[this](std::string_view piece) { out->append(piece); }, 16 << 10};
  btrp::W2Entry entry;
  std::string shown;
};

// An employee's form from the members after its control number, as it
// stands inside the forms of the text: an object three levels deep.
void make_forms(FormsWriter& w, FormsBatch& b) {
  const auto n = static_cast<std::size_t>(b.count);
  b.forms.clear();
  b.text.clear();
  // Room for the whole batch at once: memory grown step by step and given
  // back to the system between batches would stop every helper while the
  // processors forget its pages.
  b.forms.reserve(n);
  b.text.reserve(n * w2_form_bytes);
  w.records.resize(n);
  b.year->read_records(b.first, w.records);
  w.out = &b.text;
  for (std::size_t k = 0; k < n; ++k) {
    btrp::W2Entry& e = w.entry;
    b.year->entry(b.first + static_cast<std::int64_t>(k), w.records[k], e);
    // The run writes no form for an employee without a figure.
    if (!e.boxes.any()) continue;
    w.json.continue_object(3);
    form_rest(w.json, false, e.employee, e.who, e.boxes, w.shown);
    w.json.flush();
    b.forms.push_back({e.employee, e.boxes, b.text.size()});
  }
}

void w2_figures_text(Context& ctx, const ReportRequest& r,
                     const std::function<void(std::string_view)>& write) {
  if (r.employee && r.employee > btrp::w2_employee_count(ctx.block))
    throw ChoreRefused("there is no employee " + std::to_string(r.employee));
  btrp::W2Year year(ctx.block, {});
  JsonText j(write);
  // The head goes out after the pass: a damaged payroll file fails before
  // any of the text.
  j.begin_object();
  j.member("report", "w2");
  j.member("company", shown_text(ctx.block.company_name));
  j.member("federal_id", shown_text(ctx.block.federal_id));
  j.member("state_account", shown_text(ctx.block.state_account));
  j.key("forms").begin_array();

  // The run's forms, the same groups and subtotals as on paper, numbered
  // and written in the order of the employees; an employee form's members
  // were made with its batch.
  std::string shown;
  std::string_view rest;
  const btrp::W2RunHooks hooks;
  btrp::W2Run run(nullptr, hooks, [&](const btrp::W2Form& f) {
    j.begin_object();
    j.known_member("control_number", f.control_number);
    if (!f.subtotal) return j.end_object_with(rest);
    form_rest(j, true, 0, f.employee, f.boxes, shown);
  });
  btrp::W2Entry added;
  const auto use = [&](FormsBatch& b) {
    std::size_t from = 0;
    for (const FormsBatch::Made& m : b.forms) {
      rest = std::string_view(b.text).substr(from, m.end - from);
      from = m.end;
      added.employee = m.employee;
      added.boxes = m.boxes;
      run.add(added);
    }
  };
  // One employee is made here; every employee on a few helpers.
  btrt::InOrder<FormsBatch, FormsWriter> forms(
      r.employee ? 0 : w2_most_helpers, [] { return std::make_unique<FormsWriter>(); }, make_forms);
  if (year.complete()) {
    std::int64_t first = 1, last = year.count();
    if (r.employee) first = last = r.employee;
    for (std::int64_t at = first; at <= last; at += w2_batch_employees) {
      FormsBatch& batch = forms.to_fill(use);
      batch.year = &year;
      batch.first = at;
      batch.count = std::min<std::int64_t>(w2_batch_employees, last - at + 1);
      forms.hand_on();
      forms.take_ready(use);
    }
  }
  forms.take_all(use);
  run.finish();
  j.end_array();
  j.end_object();
  j.finish();
}

// Without a stop the pass always reaches the end of the file.
btrp::W3Totals w3_totals_of(Context& ctx) {
  return btrp::company_w3_totals(ctx.block).value();
}

void w3_pages(Context& ctx, const ReportRequest&) {
  btrp::print_w3(report_channel_of(ctx), w3_totals_of(ctx), ctx.block);
}

ordered_json w3_figures(Context& ctx, const ReportRequest&) {
  const btrp::W3Totals t = w3_totals_of(ctx);
  return ordered_json{{"report", "w3"},
                      {"company", shown_text(ctx.block.company_name)},
                      {"box8_advance_eic", cents(t.advance_eic)},
                      {"box9_federal_tax", cents(t.federal_tax)},
                      {"box10_wages", cents(t.wages)},
                      {"box11_fica", cents(t.fica)},
                      {"box13_social_security_wages", cents(t.ss_wages)},
                      {"box14_social_security_tips", cents(t.ss_tips)}};
}

}  // namespace

ReportKind w2_report_kind() {
  return ReportKind{"w2",    "the W-2 forms", option_employee | option_mode, "", w2_pages,
                    nullptr, w2_figures_text};
}

ReportKind w3_report_kind() {
  return ReportKind{"w3", "the W-3 transmittal", 0, "", w3_pages, w3_figures};
}

}  // namespace bt::pay
