/*
 * Turns an employee's yearly sums into W-2 boxes, the boxes into numbered lines of text, and the
 * lines into forms on a report channel. W2Run takes the entries one by one, inserts a subtotal
 * form after each full group when more employees follow, numbers every form and passes it to
 * W2Writer. The writer keeps the place on the paper: how many forms are written and whether a
 * sheet is half full decide which lines a form covers and when a page is fed. Entries must be
 * added in the order wanted and finish called once after the last, as it makes the closing
 * subtotal and feeds a half-filled sheet. A hook that answers false ends the run for good.
 */
#include "reports/w2_form.h"

#include <algorithm>
#include <utility>

#include "btrt/util.h"
#include "shared/format_pattern.h"

namespace bt::btrp {
namespace {

// The wide pattern takes 13 columns and the narrow one 10. The wide figures at offsets 34 and 50
// so keep three columns between them, while the narrow ones at 0 and 10 touch, parted only by the
// pattern's leading blank.
const FormatPattern wide_amount(" #########.##");
const FormatPattern narrow_amount(" ######.##");
const FormatPattern name_field("\\                             \\  ");
const FormatPattern locality_field("\\      \\");
const FormatPattern meals_field(" Meals:#####.##");
const FormatPattern ui_field("    UI:#####.##");
const FormatPattern casdi_field("CASDI:#####.##");
const FormatPattern sdi_field("   SDI:#####.##");

// Hides zero, negative amounts and remainders below a cent: 0.004 is not shown, 0.01 is.
bool shown(double v) {
  return v >= 0.01;
}

// One line of the form: texts put at columns, a later one over an earlier
// one, so every box keeps its place on the paper.
class FormLine {
 public:
  explicit FormLine(int left_column) : left_(left_column) {}
  FormLine& at(int offset, std::string_view text) {
    // Left column 4 and offset 34 give index 37, the 38th column of the paper. A position left of
    // the paper is moved to its first column.
    const auto col = static_cast<std::size_t>(std::max(left_ + offset - 1, 0));
    // Growing fills the gap with blanks; text already standing further right is kept.
    if (text_.size() < col + text.size()) text_.resize(col + text.size(), ' ');
    text_.replace(col, text.size(), text);
    return *this;
  }
  // A line with nothing on it comes out as an empty string, which w2_lines takes as "no label".
  std::string done() const { return btrt::trim_right(text_); }

 private:
  int left_;
  std::string text_;
};

std::string company_address_line(const SharedBlock& b) {
  return btrt::trim_right(b.company_city) + ", " + b.company_state + " " + b.company_zip;
}

// In these modes some form lines become two rows, a label and its values. In the others one form
// line is exactly one row.
bool labelled(W2Mode m) {
  return m == W2Mode::screen || m == W2Mode::substitute;
}

// The label line written before a line's values in the labelled modes; ""
// for a line without one.
std::string label_line(const W2Form& f, int line, int lc) {
  FormLine l(lc);
  // The lines with a case here must be the same as in has_label, because substitute_boxes counts
  // rows by that list.
  switch (line) {
    case 1:
      return l.at(0, "  1-Control number").done();
    case 4:
      l.at(0, "  2-Employer:").at(29, "6-Pension: ");
      // "6-Pension: " fills offsets 29 to 39, so the X stands right after it. In the modes without
      // labels value_line puts the X at 42 instead.
      if (!f.subtotal && shown(f.boxes.k401)) l.at(40, "X");
      return l.done();
    case 7:
      return l.at(34, "9-Fed Tax W/H:").at(50, "10-   Wages:").done();
    case 9:
      return l.at(0, "3-Fed ID#:")
          .at(17, "4-State ID#:")
          .at(34, "11- SS W/H:")
          .at(50, "12-SS Wages:")
          .done();
    case 11:
      return l.at(0, "  5-SS#:").at(34, "13-SS Tips:").done();
    case 13:
      return l.at(0, "  19a-Employee:").at(50, "16-Fringe:").done();
    case 15:
      return l.at(50, "18-").done();
    case 22:
      return l.at(0, "State: 24-Tax:  25-Wage: 26-State:   Local: 27-Tax:  28-Wage: 29-Locality:")
          .done();
    default:
      return {};
  }
}

std::string value_line(const W2Form& f, const SharedBlock& b, W2Mode mode, int line, int lc) {
  const W2Boxes& x = f.boxes;
  const W2Employee& e = f.employee;
  FormLine l(lc);
  // A plain string comparison: an empty text, "1" itself and anything that sorts before it, such
  // as a leading blank, count as no second address. "Suite 5" counts as one.
  const bool second_address = b.company_address2 > "1";
  switch (line) {
    case 1:
      if (f.control_number >= 1) l.at(0, std::to_string(f.control_number));
      break;
    case 4:
      l.at(0, b.company_name);
      if (!labelled(mode) && !f.subtotal && shown(x.k401)) l.at(42, "X");
      if (f.subtotal) l.at(53, "X");
      break;
    case 5: {
      // The address is cut so that it ends at paper column 29 whatever the left column: 26
      // characters from column 4, 23 from column 7. That keeps it clear of the amounts on the same
      // line.
      const auto n = static_cast<std::size_t>(std::max(30 - lc, 0));
      l.at(0,
           std::string_view(b.company_address1).substr(0, std::min(n, b.company_address1.size())));
      if (x.allocated_tips > 0.01) l.at(34, wide_amount(x.allocated_tips));
      if (x.advance_eic > 0.01) l.at(50, wide_amount(x.advance_eic));
      break;
    }
    case 6:
      l.at(0, second_address ? b.company_address2 : company_address_line(b));
      break;
    case 7:
      if (second_address) l.at(0, company_address_line(b));
      l.at(34, wide_amount(x.federal_tax)).at(50, wide_amount(x.wages));
      break;
    case 9:
      l.at(0, b.federal_id).at(17, b.state_account);
      l.at(34, wide_amount(x.ss_tax)).at(50, wide_amount(x.ss_wages));
      break;
    case 11:
      // The wording is a literal and does not follow w2_group_size.
      l.at(0, f.subtotal ? std::string(" 42nd Subtotal") : e.ssn);
      l.at(34, wide_amount(x.ss_tips));
      break;
    case 13:
      if (!f.subtotal) l.at(0, name_field(e.name));
      if (shown(x.fringe)) l.at(50, wide_amount(x.fringe));
      break;
    case 15:
      if (!f.subtotal) l.at(0, e.street);
      break;
    case 16:
      if (!f.subtotal) l.at(0, e.address_line);
      if (shown(x.k401)) l.at(34, "D " + narrow_amount(x.k401));
      if (b.company_state == "CA" && shown(x.meals)) l.at(48, meals_field(x.meals));
      break;
    case 17:
      if (shown(x.employee_ui)) l.at(48, ui_field(x.employee_ui));
      break;
    case 18:
      // The CASDI pattern is 14 wide and the SDI one 15, so offsets 49 and 48 both end at 63,
      // under the other small figures. For CA the amount is written even when it is zero.
      if (b.company_state == "CA")
        l.at(49, casdi_field(x.sdi));
      else if (shown(x.sdi))
        l.at(48, sdi_field(x.sdi));
      break;
    case 22: {
      // Shares the line with the local boxes, so the offsets run 0, 10, 25, 32, 43 and 56 or 57
      // without overlap.
      l.at(0, narrow_amount(x.state_tax)).at(10, narrow_amount(x.wages));
      l.at(25, b.state_option == "5" ? e.state : b.company_state);
      // CA and NJ show the capped wages and a fixed name but no local tax. IN shows tax and wages
      // even at zero, with the company's locality. Any other state fills these boxes only when
      // local tax was withheld, and names the employee's city.
      if (b.company_state == "CA") {
        l.at(43, narrow_amount(x.local_wages)).at(57, "CASDI");
      } else if (b.company_state == "NJ") {
        l.at(43, narrow_amount(x.local_wages)).at(56, "NJ SUI");
      } else if (b.company_state == "IN") {
        l.at(32, narrow_amount(x.local_tax)).at(43, narrow_amount(x.local_wages));
        l.at(56, locality_field(b.locality_name));
      } else if (shown(x.local_tax)) {
        l.at(32, narrow_amount(x.local_tax)).at(43, narrow_amount(x.local_wages));
        l.at(56, locality_field(e.city));
      }
      break;
    }
    default:
      break;
  }
  return l.done();
}

// Must list exactly the lines for which label_line answers text, or the frames drift away from the
// rows.
bool has_label(int line) {
  switch (line) {
    case 1:
    case 4:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
    case 22:
      return true;
    default:
      return false;
  }
}

// The frames of a substitute form on a device with pages: each box of the
// paper form around its label and its figures, and the whole form around
// them with its title, so that the page reads as the form it stands for.
std::vector<btrt::FormBox> substitute_boxes(int first, int last, int lc) {
  std::vector<int> label_row(36, -1), value_row(36, -1);
  int row = 0;
  for (int line = first; line <= last; ++line) {
    if (has_label(line)) label_row[static_cast<std::size_t>(line)] = row++;
    value_row[static_cast<std::size_t>(line)] = row++;
  }
  std::vector<btrt::FormBox> boxes;
  const int base = lc - 1;  // the column of offset 0, counted from 0
  // From the label (or the value line) of line `from` to the value line of `to`.
  const auto box = [&](int from, int to, int offset, int width, std::string label = {}) {
    const int top = label_row[static_cast<std::size_t>(from)] >= 0
                        ? label_row[static_cast<std::size_t>(from)]
                        : value_row[static_cast<std::size_t>(from)];
    const int bottom = value_row[static_cast<std::size_t>(to)];
    if (top < 0 || bottom < top) return;
    boxes.push_back({top, base + offset, bottom - top + 1, width, std::move(label)});
  };
  // The whole form, its title in the line above its first.
  boxes.push_back(
      {-1, base - 1, value_row[22] + 3, 78, "Form W-2  Wage and Tax Statement 1991  (substitute)"});
  // Form lines, not rows, are given here, so the frames follow when the form starts on another
  // line.
  box(1, 1, 0, 34);
  box(4, 7, 0, 34);
  box(5, 5, 34, 16, "7 Allocated tips");
  box(5, 5, 50, 16, "8 Advance EIC payment");
  box(7, 7, 34, 16);
  box(7, 7, 50, 16);
  box(9, 9, 0, 17);
  box(9, 9, 17, 17);
  box(9, 9, 34, 16);
  box(9, 9, 50, 16);
  box(11, 11, 0, 34);
  box(11, 11, 34, 16);
  box(13, 16, 0, 34);
  box(13, 13, 50, 16);
  box(15, 18, 48, 18);
  box(16, 16, 34, 14, "17 Deferred comp.");
  box(22, 22, 0, 76);
  return boxes;
}

}  // namespace

// Every box has to be added here, or the subtotal forms miss it.
W2Boxes& W2Boxes::operator+=(const W2Boxes& o) {
  allocated_tips += o.allocated_tips;
  advance_eic += o.advance_eic;
  federal_tax += o.federal_tax;
  wages += o.wages;
  ss_tax += o.ss_tax;
  ss_wages += o.ss_wages;
  ss_tips += o.ss_tips;
  fringe += o.fringe;
  k401 += o.k401;
  meals += o.meals;
  employee_ui += o.employee_ui;
  sdi += o.sdi;
  state_tax += o.state_tax;
  local_tax += o.local_tax;
  local_wages += o.local_wages;
  return *this;
}

// Boxes are tested one by one, so a negative amount cannot cancel a positive one. local_wages is
// left out because w2_boxes never makes it larger than wages.
bool W2Boxes::any() const {
  for (double v : {allocated_tips, advance_eic, federal_tax, wages, ss_tax, ss_wages, ss_tips,
                   fringe, k401, meals, employee_ui, sdi, state_tax, local_tax})
    if (shown(v)) return true;
  return false;
}

// Allocated tips are not among the sums; the before_form hook fills them in.
W2Boxes w2_boxes(const EmployeeSums& s, bool fica_exempt, const SharedBlock& b) {
  W2Boxes x;
  x.advance_eic = s.advance_eic;
  x.federal_tax = s.federal_tax;
  x.wages = s.wages();
  x.ss_tax = s.fica_withheld();
  const SocialSecurityPay ss = social_security_pay(s, fica_exempt, b.ss_wage_base);
  x.ss_wages = ss.wages;
  x.ss_tips = ss.tips;
  x.fringe = s.fringe_benefits;
  x.k401 = s.k401_plan;
  x.meals = s.meals_furnished;
  x.employee_ui = s.employee_ui;
  x.sdi = s.employee_sdi;
  x.state_tax = s.state_tax;
  x.local_tax = s.local_tax;
  // The cap applies to each employee, and a subtotal adds the capped figures. Wages of 50000 under
  // a base of 30000 give 30000 here, while the wages box keeps 50000.
  if (b.company_state == "CA")
    x.local_wages = std::min<double>(x.wages, b.sdi_wage_base);
  else if (b.company_state == "NJ")
    x.local_wages = std::min<double>(x.wages, b.ui_wage_base);
  else
    x.local_wages = x.wages;
  return x;
}

W2Employee w2_employee(const EmployeeRecord& r) {
  W2Employee e;
  w2_employee(r, e);
  return e;
}

// Assigns into the strings e already has, which lets a pass over many employees reuse their room.
void w2_employee(const EmployeeRecord& r, W2Employee& e) {
  using E = EmployeeRecord;
  e.ssn = r.view(E::social_security_number);
  r.display_name(e.name);
  e.street = r.view(E::street_address);
  // The city as stored, without the zero bytes and blanks after it.
  std::string_view city = r.view(E::city);
  while (!city.empty() && (city.back() == '\0' || city.back() == ' ')) city.remove_suffix(1);
  e.city = city;
  e.state = r.view(E::state_code);
  const std::string_view zip = r.view(E::zip_code);
  // Uses e.state, so it has to come after that is set.
  e.address_line.assign(city).append(", ").append(e.state).append(" ").append(zip);
}

// Both ends are included, and a first above last gives an empty list, which write relies on.
std::vector<std::string> w2_lines(const W2Form& form, const SharedBlock& b, W2Mode mode,
                                  int left_column, int first, int last) {
  std::vector<std::string> out;
  for (int line = first; line <= last; ++line) {
    if (labelled(mode)) {
      std::string label = label_line(form, line, left_column);
      if (!label.empty()) out.push_back(std::move(label));
    }
    // Blank value lines are kept, as each one moves the paper down by a line.
    out.push_back(value_line(form, b, mode, line, left_column));
  }
  return out;
}

void append_w2_made_lines(std::string& out, const W2Form& form, const SharedBlock& b, W2Mode mode,
                          int left_column, int width, W2MadeLines& made) {
  using M = W2MadeLines;
  const std::size_t start = out.size();
  int count = 0;
  for (int line = M::first_line; line <= M::last_line; ++line) {
    for (const std::string& l : w2_lines(form, b, mode, left_column, line, line)) {
      ReportChannel::append_line(out, l, width);
      ++count;
    }
    // A form may end at several lines, so from ends_from on the length and row count up to each
    // line are noted. write can then cut the one text at the end it needs. Lengths count from
    // start, because out may already hold other text.
    if (line < M::ends_from) continue;
    const auto k = static_cast<std::size_t>(line - M::ends_from);
    made.end[k] = static_cast<std::uint32_t>(out.size() - start);
    made.lines[k] = static_cast<std::uint16_t>(count);
  }
}

W2Writer::W2Writer(ReportChannel& channel, const SharedBlock& block, W2Mode mode, int lines_down,
                   int left_column)
    : channel_(channel),
      block_(block),
      mode_(mode),
      lines_down_(lines_down),
      left_column_(left_column) {}

// The left column is fixed for the writer, so first and last are enough to find a set of frames.
const std::vector<btrt::FormBox>& W2Writer::boxes(int first, int last) {
  // A run's forms take one or two sets of lines: each set's frames are
  // made once.
  for (const Boxes& b : boxes_)
    if (b.first == first && b.last == last) return b.boxes;
  boxes_.push_back({first, last, substitute_boxes(first, last, left_column_)});
  return boxes_.back().boxes;
}

bool W2Writer::second_on_sheet() const {
  return (mode_ == W2Mode::irs_sheets || mode_ == W2Mode::laser) && on_page_ == 1;
}

int W2Writer::next_first_line() const {
  if (mode_ == W2Mode::laser) return 3;
  return written_ == 0 ? 2 : 1;
}

int W2Writer::next_last_line() const {
  if (mode_ == W2Mode::screen || second_on_sheet()) return 22;
  return mode_ == W2Mode::laser ? 35 : 33;
}

bool W2Writer::write(const W2Form& form, const std::function<bool()>& after_line) {
  // The screen's forms are drawn in their frame by the run, not written.
  if (mode_ == W2Mode::screen && !channel_.printing()) {
    ++written_;
    return true;
  }
  // The position and line range are taken before written_ and on_page_ change, since they are
  // worked out from both.
  const bool second = second_on_sheet();
  const int first = next_first_line();
  const int last = next_last_line();
  if (mode_ == W2Mode::laser && !second)
    for (int i = 0; i < lines_down_; ++i) channel_.line();
  ++written_;
  using M = W2MadeLines;
  // Lines made ahead go out in one piece, so they are used only when nobody asks to be called
  // after each line, and only when the form's range covers them.
  if (!form.made.text.empty() && !after_line && first <= M::first_line && last >= M::ends_from &&
      last <= M::last_line) {
    // The form's lines as they were made ahead, those before them made here.
    const auto before = w2_lines(form, block_, mode_, left_column_, first, M::first_line - 1);
    const auto k = static_cast<std::size_t>(last - M::ends_from);
    if (mode_ == W2Mode::substitute)
      channel_.form_starts(static_cast<int>(before.size()) + form.made.lines[k] + 2,
                           boxes(first, last));
    for (const std::string& l : before) channel_.line(l);
    // Cut at the end noted for this form's last line, so one made text serves forms of different
    // lengths.
    made_.assign(form.made.text.substr(0, form.made.end[k]));
    channel_.put_lines(made_);
  } else {
    const auto lines = w2_lines(form, block_, mode_, left_column_, first, last);
    if (mode_ == W2Mode::substitute) {
      // The form, its dashed line and the blank one after it stay on one page.
      channel_.form_starts(static_cast<int>(lines.size()) + 2, boxes(first, last));
    }
    for (const std::string& l : lines) {
      channel_.line(l);
      // Stopping here leaves the form counted in written_ but feeds no page.
      if (after_line && !after_line()) return false;
    }
  }
  if (mode_ == W2Mode::irs_sheets || mode_ == W2Mode::laser) {
    if (second) {
      channel_.form_feed(true);
      on_page_ = 0;
    } else {
      on_page_ = 1;
    }
  } else if (mode_ == W2Mode::substitute) {
    static const std::string dashes(79, '-');
    channel_.line(dashes);
    channel_.line();
  } else if (mode_ == W2Mode::screen && channel_.printing()) {
    // A printed copy of the screen form: one to a page.
    channel_.form_feed(true);
  }
  return true;
}

// Three forms on sheets of two leave on_page_ at 1, and the half-filled sheet is fed out here.
void W2Writer::finish() {
  // A sheet already fed out is not fed again: no blank sheet at the end.
  if (on_page_ > 0) channel_.form_feed(true);
  on_page_ = 0;
}

// Without a writer the forms are still numbered and handed to made and the hooks, but nothing is
// printed.
W2Run::W2Run(W2Writer* writer, const W2RunHooks& hooks, std::function<void(const W2Form&)> made)
    : writer_(writer), hooks_(hooks), made_(std::move(made)) {}

bool W2Run::put(W2Form& form) {
  // The hook gets the number of forms before this one, so it can act between two sheets.
  if (hooks_.before_any_form) hooks_.before_any_form(writer_ ? writer_->forms_written() : written_);
  // Numbers start at 1 and subtotal forms take one as well.
  form.control_number = ++counter_;
  // Comes before the writing, so a form that is cut short is still among those made.
  if (made_) made_(form);
  ++written_;
  if (writer_ && !writer_->write(form, hooks_.after_line)) return false;
  return !hooks_.after_form || hooks_.after_form(form);
}

bool W2Run::subtotal() {
  W2Form s;
  s.boxes = sums_;
  s.subtotal = true;
  return put(s);
}

template <typename Entry>
bool W2Run::add_entry(Entry&& e) {
  if (terminated_) return false;
  // Passed over without using up a number or a place in the group; true means the run goes on.
  if (e.employee <= 0 || !e.boxes.any()) return true;
  // The subtotal waits for the next employee. With a group size of N, N employees get none; one
  // more puts a subtotal at number N + 1 and that employee at N + 2. The sums are cleared only
  // after the form has been made from them.
  if (in_group_ == w2_group_size) {
    if (!subtotal()) return terminated_ = true, false;
    in_group_ = 0;
    sums_ = {};
  }
  W2Form form;
  form.boxes = e.boxes;
  form.made = e.made;
  // True for an entry given as an rvalue, false for a const one, whose texts are copied instead.
  constexpr bool lent = !std::is_const_v<std::remove_reference_t<Entry>>;
  // An entry handed over lends its texts to the form and gets them back:
  // the pass fills the same strings for the next employee without taking
  // new room.
  if constexpr (lent)
    std::swap(form.employee, e.who);
  else
    form.employee = e.who;
  // Has to run before the sums are added, as it may change the boxes.
  bool going = !hooks_.before_form || hooks_.before_form(form.employee, form.boxes);
  if (going) {
    ++in_group_;
    sums_ += form.boxes;
    going = put(form);
  }
  // Done on failure too, so the caller gets the texts back either way.
  if constexpr (lent) std::swap(form.employee, e.who);
  if (!going) terminated_ = true;
  return going;
}

bool W2Run::add(const W2Entry& e) {
  return add_entry(e);
}

bool W2Run::add(W2Entry&& e) {
  return add_entry(std::move(e));
}

bool W2Run::finish() {
  if (terminated_) return false;
  // Only a run longer than one group ends with a subtotal, which covers the employees since the
  // last one. The test counts subtotal forms too, but those appear only once a group is already
  // full.
  if (counter_ > w2_group_size && !subtotal()) return terminated_ = true, false;
  if (counter_ > 0 && writer_) writer_->finish();
  return true;
}

W2RunResult run_w2_forms(W2Writer& writer, const std::vector<W2Entry>& entries,
                         const W2RunHooks& hooks) {
  W2RunResult result;
  W2Run run(&writer, hooks, [&result](const W2Form& f) { result.forms.push_back(f); });
  // The first refusal ends the run without finish, so there is no closing subtotal and no last
  // page feed from the writer.
  for (const W2Entry& e : entries)
    if (!run.add(e)) return result.terminated = true, result;
  result.terminated = !run.finish();
  return result;
}

}  // namespace bt::btrp
