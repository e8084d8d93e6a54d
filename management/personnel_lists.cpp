// The personnel lists' pages: title lines, selection and body lines. The
// figures of the dated lines come from dated_entry; the run does the paging.
#include "management/personnel_lists.h"

#include <string>
#include <string_view>

#include "btrt/util.h"
#include "management/code_texts.h"
#include "management/dated_entry.h"
#include "shared/employee_record.h"
#include "shared/format_pattern.h"
#include "shared/report_run.h"

namespace bt::btmg {
namespace {

using E = EmployeeRecord;

// The four line patterns; their blanks are the lists' columns.
const FormatPattern dated_with_figures(
    R"(\                       \\        \     ##      ##   ## &)");
// Blanks stand in for the figures, so the note starts at column 57 in both patterns.
const FormatPattern dated_without_figures(
    R"(\                       \\        \                     &)");
// The level starts at column 31, under the title that header puts there.
const FormatPattern education_line(R"(\                       \     &)");
const FormatPattern former_line(R"(\                       \\        \        &)");

// Text placed at column col (from 1) after what the line holds; a line that
// already runs past the column gets one blank first, so that an entry stays
// on one line.
std::string& put(std::string& line, int col, std::string_view text) {
  // With col 22, a line of 8 characters is padded to 21 and the text starts at 22. A line of
  // exactly 21 takes the text with no gap, and one of 25 gets a blank, so the text starts at 27.
  const auto here = static_cast<int>(line.size());
  if (here < col - 1)
    line.resize(static_cast<std::size_t>(col - 1), ' ');
  else if (here >= col)
    line += ' ';
  line += text;
  // The caller's own line comes back, so a last put can be passed straight to run.line.
  return line;
}

// Returns a string by value, because put's reference is to the local line. Column 33 gives 32
// blanks before the text.
std::string at(int col, std::string_view text) {
  std::string line;
  return put(line, col, text);
}

// n must not be negative: the cast would turn it into a huge length.
std::string hyphens(int n) {
  return std::string(static_cast<std::size_t>(n), '-');
}

// A field as the lists show it: cut to width, trailing blanks dropped.
std::string field(const E& r, TextField f, std::size_t width) {
  return btrt::trim_right(r.get(f).substr(0, width));
}

// One report class for the seven lists: list_ selects the title in header and the body line in
// write_line, and the two must agree on columns. record walks the employee file one record per
// call, with next_ as its position.
class PersonnelReport : public Report {
 public:
  // Keeps a reference to the file, which must outlive the report, and a record count taken
  // beforehand, so records added later are not read.
  PersonnelReport(PersonnelList list, EmployeeFile& file, std::int64_t count, Today today)
      : list_(list), file_(file), count_(count), today_(today) {}

  // Rewinds to before the first record, so that a report started again covers the whole file.
  void start() override { next_ = 0; }

  void header(ReportRun& run) override {
    switch (list_) {
      case PersonnelList::address: {
        run.line(at(33, "Address Report"));
        run.line();
        // put changes the line it is given, so the titles are built up in a named string.
        std::string l = "Employee";
        put(l, 22, "Street");
        put(l, 44, "City");
        run.line(put(l, 60, "ST Zip"));
        run.line(hyphens(72));
        break;
      }
      case PersonnelList::birthday:
        run.line(at(32, "Birthday Report"));
        run.line(at(23, "Upcoming Birthdays are Highlighted"));
        run.line();
        run.line(" Employee                Birthdate     Age  Months Days");
        run.line(hyphens(57));
        break;
      case PersonnelList::education: {
        run.line(at(32, "Education Report"));
        run.line();
        std::string l = " Employee";
        run.line(put(l, 31, "Education Level"));
        run.line(hyphens(59));
        break;
      }
      case PersonnelList::former_employees: {
        run.line(at(29, "Former Employee Report"));
        run.line();
        std::string l = "Employee";
        put(l, 26, "Date Terminated");
        run.line(put(l, 44, "Reason"));
        run.line(hyphens(66));
        break;
      }
      case PersonnelList::hire_date:
        run.line(at(21, "Upcoming Anniversaries are Highlighted"));
        run.line();
        run.line(" Employee                Anniversary Years  Months Days");
        run.line(hyphens(57));
        break;
      case PersonnelList::raise:
        run.line(at(34, "Raise Report"));
        run.line(at(19, "Upcoming Raise Anniversarys are Highlighted"));
        run.line();
        run.line("Employee                 Last Raise  Years  Months Days");
        run.line(hyphens(79));
        break;
      case PersonnelList::telephone: {
        run.line(at(32, "Telephone Report"));
        run.line();
        run.line(at(52, "Emergency"));
        std::string l = "Employee";
        put(l, 20, "Spouse");
        put(l, 37, "Phone");
        run.line(put(l, 52, "Phone"));
        run.line(hyphens(64));
        break;
      }
    }
  }

  // False means that no records are left; a skipped record still returns true, since later ones
  // may qualify.
  bool record(ReportRun& run) override {
    if (next_ >= count_) return false;
    // Records are numbered from 1, so a count of 3 reads 1, 2 and 3. The position moves on before
    // the checks below, so a skipped record is not read again.
    const E r = file_.read(++next_);
    if (r.is_empty()) return true;
    const bool former_list = list_ == PersonnelList::former_employees;
    // One comparison serves both kinds of list: the former employees' list drops current
    // employees, and the other lists drop former ones.
    if (r.is_former() != former_list) return true;
    write_line(run, r);
    return true;
  }

 private:
  void write_line(ReportRun& run, const E& r) {
    const std::string name = r.display_name();
    switch (list_) {
      case PersonnelList::address: {
        // Cut to 21 characters so that the street always starts at column 22; a longer name would
        // push it to the right.
        std::string l = name.substr(0, 21);
        put(l, 22, field(r, E::street_address, 21));
        put(l, 44, field(r, E::city, 15));
        put(l, 60, field(r, E::state_code, 2));
        // put pads up to column 63 even for a blank zip code, and the trim takes those blanks off
        // again.
        run.line(btrt::trim_right(put(l, 63, field(r, E::zip_code, 10))));
        break;
      }
      case PersonnelList::birthday:
        dated_line(run, r, DatedList::birthday, E::birth_date);
        break;
      case PersonnelList::education:
        run.line(education_line(name, education_text(r.get(E::education_level))));
        break;
      case PersonnelList::former_employees:
        run.line(former_line(name, btrt::yymmdd_date_text(r.get(E::termination_date)),
                             termination_reason_text(r.get(E::termination_reason))));
        break;
      case PersonnelList::hire_date:
        dated_line(run, r, DatedList::hire_date, E::hire_date);
        break;
      case PersonnelList::raise:
        dated_line(run, r, DatedList::raise, E::last_raise_date);
        break;
      case PersonnelList::telephone: {
        // The name is not cut here, so a long one shifts what follows: 22 characters put the
        // spouse's name at column 24 instead of 20.
        std::string l = name;
        put(l, 20, field(r, E::spouse_name, 15));
        put(l, 37, field(r, E::telephone, 12));
        run.line(btrt::trim_right(put(l, 52, field(r, E::emergency_telephone, 12))));
        break;
      }
    }
  }

  // Shared by the three dated lists, which differ in the rule set and in the record field passed
  // in.
  void dated_line(ReportRun& run, const E& r, DatedList list, TextField date) {
    const DatedEntry e = dated_entry(list, r.get(date), today_);
    const auto& c = run.context().block.colours;
    // The normal colour is set first, so a highlight from an earlier line does not carry over to
    // this one.
    run.colour(c.report_colour);
    if (e.highlight == Highlight::bright) run.colour(c.bright_colour);
    // Builds a text attribute with the foreground in the low four bits and the background in the
    // three bits above them: bright colour 14 on background 1 gives 14 + 16 = 30.
    if (e.highlight == Highlight::bright_on_background)
      run.colour((c.bright_colour & 0x0F) | ((c.screen_background & 0x07) << 4));
    const std::string name = r.display_name();
    // A date of today or later has zero elapsed time, so its line shows the date but no figures.
    if (e.figures())
      run.line(dated_with_figures(name, e.date_text, e.elapsed.years, e.elapsed.months,
                                  e.elapsed.days, e.note));
    else
      run.line(dated_without_figures(name, e.date_text, e.note));
  }

  PersonnelList list_;
  EmployeeFile& file_;
  std::int64_t count_;
  Today today_;
  // Number of the last record read; 0 before the first.
  std::int64_t next_ = 0;
};

}  // namespace

// Opens the employee file read-only for this one list, builds the report on it and runs it. The
// file is a local declared before the report that refers to it, so it outlives the report and is
// released on return.
void run_personnel_list(Context& ctx, PersonnelList list) {
  const int n = static_cast<int>(list);
  EmployeeFile file = EmployeeFile::open(ctx.block.employee_file_name, btrt::File::Mode::read_only);
  const std::int64_t count = file.count();
  // The screen number is the enumerator's own value, so reordering PersonnelList would renumber
  // the screens.
  ReportStyle style = report_styles::btmg("Screen H." + std::to_string(n) + ".0");
  // The birthday list's terminated text has three points, the others four.
  if (list == PersonnelList::birthday) style.terminated_text = "Report terminated by user...";
  PersonnelReport report(list, file, count, today_of(ctx.block.today_date));
  ReportRun(ctx, std::move(style)).run(report, "");
}

}  // namespace bt::btmg
