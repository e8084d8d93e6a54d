// The W-2 form: its boxes from an employee's year totals, its lines on the
// paper of each output mode, and the writer that puts forms on continuous
// paper, IRS sheets, laser sheets or plain paper with the subtotal forms the
// paper-filing rules ask for. No screen here: the run that asks the user
// hands the writer its keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/employee_record.h"
#include "shared/employee_totals.h"
#include "shared/report_channel.h"
#include "shared/shared_block.h"

namespace bt::btrp {

enum class W2Mode { screen = 1, continuous = 2, irs_sheets = 3, substitute = 4, laser = 6 };

// Employee forms in a group before a subtotal form.
constexpr int w2_group_size = 41;

// The amounts of one form (or of a group, on its subtotal form).
struct W2Boxes {
  double allocated_tips = 0;  // 7
  double advance_eic = 0;     // 8
  double federal_tax = 0;     // 9
  double wages = 0;           // 10, also 25
  double ss_tax = 0;          // 11
  double ss_wages = 0;        // 12
  double ss_tips = 0;         // 13
  double fringe = 0;          // 16
  double k401 = 0;            // 17 (code D); box 6 is marked for it
  double meals = 0;           // 18
  double employee_ui = 0;     // 18
  double sdi = 0;             // 18
  double state_tax = 0;       // 24
  double local_tax = 0;       // 27
  double local_wages = 0;     // 28

  W2Boxes& operator+=(const W2Boxes& o);
  // Whether the form shows anything: a box at 0.01 or more. An employee
  // whose pay all went to the 401(K) and the cafeteria plan still had
  // social security withheld and gets a form.
  bool any() const;
};

// The boxes of an employee from the year's sums (box 7 is asked at the
// run). Box 28 by the company's state: the wages up to the SDI base in CA,
// up to the UI base in NJ, else the wages.
W2Boxes w2_boxes(const EmployeeSums& s, bool fica_exempt, const SharedBlock& b);

// The employee's part of a form.
struct W2Employee {
  std::string ssn;
  std::string name;  // display name
  std::string street;
  std::string address_line;  // "City, ST ZIP"
  std::string city;
  std::string state;
};
W2Employee w2_employee(const EmployeeRecord& r);
// The same into e, whose strings keep their room from employee to employee.
void w2_employee(const EmployeeRecord& r, W2Employee& e);

// An employee form's lines 3 to 35 made ahead of its writing (see
// append_w2_made_lines), as they go to the print job: every form writes
// them the same wherever it falls on the paper, up to its last line.
struct W2MadeLines {
  static constexpr int first_line = 3;  // no form starts after it
  static constexpr int ends_from = 22;  // no form ends before it
  static constexpr int last_line = 35;  // nor after it
  std::string_view text;                // empty: the writer makes the lines itself
  // For a form ending at line n (ends_from..last_line): where its lines
  // end in text and how many they are, each counted once.
  std::array<std::uint32_t, last_line - ends_from + 1> end{};
  std::array<std::uint16_t, last_line - ends_from + 1> lines{};
};

struct W2Form {
  W2Boxes boxes;
  W2Employee employee;  // empty on a subtotal form
  bool subtotal = false;
  int control_number = 0;
  W2MadeLines made;
};

// The form's printed lines first..last (the form's own line numbers, 1 to
// 35), each trimmed; the labelled modes (screen, substitute) put a label
// line before the lines 1, 4, 7, 9, 11, 13, 15 and 22.
std::vector<std::string> w2_lines(const W2Form& form, const SharedBlock& b, W2Mode mode,
                                  int left_column, int first, int last);

// The form's lines W2MadeLines::first_line..last_line (no control number
// is among them) added to out as a print job `width` columns wide holds
// them, made's ends and counts from where out ended (its text is left to
// the caller, whose out may yet move).
void append_w2_made_lines(std::string& out, const W2Form& form, const SharedBlock& b, W2Mode mode,
                          int left_column, int width, W2MadeLines& made);

// Writes the forms of one run to the channel, each line by line as the
// paper of the mode wants it: the first form of a run from line 2 (the
// alignment "1" took line 1), laser forms from line 3 with Lines Down blank
// lines before the first of a page, the second form of an IRS or laser
// sheet cut after line 22 and followed by a form feed, the substitute form
// closed by a dashed line. after_line is asked after every line written and
// answers false to end the run there.
class W2Writer {
 public:
  W2Writer(ReportChannel& channel, const SharedBlock& block, W2Mode mode, int lines_down,
           int left_column);

  // The form's line numbers as this run writes them next.
  int next_first_line() const;
  int next_last_line() const;

  // Writes one form; false when after_line ended the run.
  bool write(const W2Form& form, const std::function<bool()>& after_line = {});
  // The end of a run that was not terminated: a form feed on sheets.
  void finish();
  int forms_written() const { return written_; }
  bool second_on_sheet() const;

 private:
  // The frames of a substitute form of lines first..last.
  const std::vector<btrt::FormBox>& boxes(int first, int last);

  ReportChannel& channel_;
  const SharedBlock& block_;
  W2Mode mode_;
  int lines_down_;
  int left_column_;
  int written_ = 0;
  int on_page_ = 0;
  std::string made_;  // a form's lines made ahead, as handed to the channel
  struct Boxes {
    int first = 0, last = 0;
    std::vector<btrt::FormBox> boxes;
  };
  std::vector<Boxes> boxes_;
};

// One run over the chosen employees: groups of 41 employee forms, a subtotal
// form before the 42nd and, when the run wrote more than 41 forms, one for
// the last group. Hooks let the screen take part.
struct W2RunHooks {
  // Before an employee's form: false terminates the run (Esc at the
  // allocated-tips prompt); it may set the allocated tips.
  std::function<bool(const W2Employee&, W2Boxes&)> before_form;
  // Before each form (subtotal forms too), with the count of forms already
  // written: the new-sheet alignment test of IRS sheets.
  std::function<void(int written)> before_any_form;
  std::function<bool()> after_line;
  // After a form: false terminates the run (Esc at the key line).
  std::function<bool(const W2Form&)> after_form;
};

struct W2Entry {
  int employee = 0;   // record number
  EmployeeSums sums;  // the year's, the boxes come from
  W2Boxes boxes;
  W2Employee who;
  W2MadeLines made;  // handed on to the form
};

struct W2RunResult {
  bool terminated = false;
  std::vector<W2Form> forms;  // as written, subtotals included
};

W2RunResult run_w2_forms(W2Writer& writer, const std::vector<W2Entry>& entries,
                         const W2RunHooks& hooks = {});

// The same run handed its entries one at a time, so that a run over every
// employee needs neither the entries nor the forms held: each form goes to
// the writer (none: the forms are only counted and numbered) and then to
// made(form) as it is made, subtotals included.
class W2Run {
 public:
  W2Run(W2Writer* writer, const W2RunHooks& hooks, std::function<void(const W2Form&)> made = {});
  // The entry's form (and the subtotal form before it); false when the run
  // was terminated, after which nothing more is written.
  bool add(const W2Entry& e);
  // The same, the employee's part lent to the form and given back after it
  // (the entry's strings keep their room for the next employee).
  bool add(W2Entry&& e);
  // The last group's subtotal form and the end of the paper; false when
  // the run was terminated.
  bool finish();
  int forms() const { return counter_; }

 private:
  bool put(W2Form& form);
  template <typename Entry>
  bool add_entry(Entry&& e);
  bool subtotal();

  W2Writer* writer_;
  const W2RunHooks& hooks_;
  std::function<void(const W2Form&)> made_;
  int counter_ = 0;
  int in_group_ = 0;
  int written_ = 0;
  W2Boxes sums_;
  bool terminated_ = false;
};

}  // namespace bt::btrp
