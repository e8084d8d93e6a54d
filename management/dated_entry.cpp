// The notes and highlighting of the dated lists. The rules of a list are
// applied in order, a later one replacing an earlier one's note and colour.
#include "management/dated_entry.h"

#include "btrt/util.h"

namespace bt::btmg {
namespace {

// Works out what a dated list shows for one employee. dated_entry fills in the date and the
// elapsed time, then runs the rules of the chosen list, which set note and highlight together
// through mark.
void mark(DatedEntry& e, Highlight h, std::string note) {
  e.highlight = h;
  e.note = std::move(note);
}

// Eleven full months means the next birthday is under a month or so away. The order matters: a
// missing date leaves 0 years and so sets off the under-16 warning, which the "No date entered"
// rule must then replace. At 65 years and 11 months the retirement note wins.
void birthday_rules(DatedEntry& e, bool entered) {
  const Elapsed& t = e.elapsed;
  if (t.months == 11) mark(e, Highlight::bright, "Birthday within 30 days");
  if (t.years < 16) mark(e, Highlight::bright, "WARNING: Age under 16");
  if (!entered) mark(e, Highlight::none, "No date entered");
  if (t.years >= 65) mark(e, Highlight::bright, "Possible retirement age");
}

// The years are those completed, so 9 years and 11 months is the run-up to the tenth anniversary.
void hire_date_rules(DatedEntry& e) {
  const Elapsed& t = e.elapsed;
  if (t.months != 11) return;
  const auto h = Highlight::bright_on_background;
  mark(e, h, "Anniversary this month");
  if (t.years == 9) mark(e, h, "10 year Anniversary!!");
  if (t.years == 19) mark(e, h, "20 year Anniversary!!");
  if (t.years == 29) mark(e, h, "30 year Anniversary!!");
}

void raise_rules(DatedEntry& e) {
  const Elapsed& t = e.elapsed;
  if (t.months == 11) mark(e, Highlight::bright, "Anniversary this month");
  if (t.months == 10) mark(e, Highlight::bright, "Anniversary - 2 months");
}

}  // namespace

DatedEntry dated_entry(DatedList list, std::string_view date, Today today) {
  DatedEntry e;
  const bool entered = btrt::text_value(date) > 0;
  if (entered) {
    e.elapsed = date_difference(date, today);
    e.date_text = btrt::yymmdd_date_text(date);
  } else {
    // Stands for the hire date and raise lists, whose rules do not fire while the elapsed time is
    // zero; the birthday rules set this note themselves.
    e.note = "No date entered";
  }
  switch (list) {
    case DatedList::birthday:
      birthday_rules(e, entered);
      break;
    case DatedList::hire_date:
      hire_date_rules(e);
      break;
    case DatedList::raise:
      raise_rules(e);
      break;
  }
  return e;
}

}  // namespace bt::btmg
