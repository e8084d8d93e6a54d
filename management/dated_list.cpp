// The dated lists' body line and its colour.
#include "management/dated_list.h"

#include "shared/format_pattern.h"

namespace bt::btmg {
namespace {

// The two line patterns; their blanks are the lists' columns.
const FormatPattern with_figures(R"(\                       \\        \     ##      ##   ## &)");
const FormatPattern without_figures(R"(\                       \\        \                     &)");

}  // namespace

void DatedListReport::lines(ReportRun& run, const EmployeeRecord& r) {
  const DatedEntry e = dated_entry(list_, r.get(date_), today());
  const auto& c = run.context().block.colours;
  run.colour(c.report_colour);
  if (e.highlight == Highlight::bright) run.colour(c.bright_colour);
  if (e.highlight == Highlight::bright_on_background)
    run.colour((c.bright_colour & 0x0F) | ((c.screen_background & 0x07) << 4));
  const std::string name = r.display_name();
  if (e.figures())
    run.line(
        with_figures(name, e.date_text, e.elapsed.years, e.elapsed.months, e.elapsed.days, e.note));
  else
    run.line(without_figures(name, e.date_text, e.note));
}

}  // namespace bt::btmg
