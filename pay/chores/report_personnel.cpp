// The personnel lists for pay report. The pages come from BTMG's own list
// run; the figures pick the employees with the list's own selection.
#include "pay/chores/report_personnel.h"

#include "btrt/util.h"
#include "management/code_texts.h"
#include "management/dated_entry.h"
#include "pay/chores/stored_text.h"
#include "shared/employee_record.h"

namespace bt::pay {
namespace {

using btmg::PersonnelList;
using E = EmployeeRecord;
using nlohmann::ordered_json;

std::string text(const E& r, TextField f) {
  return shown_text(r.get(f));
}

// Shared by the three dated lists: only the key of the stored date differs (name), while
// date_text, years, months, days and note have the same keys in each. The stored date goes to
// dated_entry() as it is in the record; the trimmed form is for the output alone.
void dated_fields(ordered_json& j, const E& r, btmg::DatedList list, TextField date,
                  const char* name, btmg::Today today) {
  const btmg::DatedEntry e = btmg::dated_entry(list, r.get(date), today);
  j[name] = text(r, date);
  j["date_text"] = e.date_text;
  j["years"] = e.elapsed.years;
  j["months"] = e.elapsed.months;
  j["days"] = e.elapsed.days;
  j["note"] = btrt::trim_right(e.note);
  // Every highlight other than none becomes true, so the figures don't tell one kind of highlight
  // from another.
  j["highlighted"] = e.highlight != btmg::Highlight::none;
}

// Number and name come first for every list, then the fields of the one asked for. The JSON type
// keeps insertion order, so the order of these assignments is the order a reader of the figures
// sees. The switch has no default: a list without a case here would give only the number and the
// name.
ordered_json employee_fields(PersonnelList list, const E& r, std::int64_t number,
                             btmg::Today today) {
  ordered_json j;
  j["employee_number"] = number;
  j["name"] = shown_text(r.display_name());
  switch (list) {
    case PersonnelList::address:
      j["street_address"] = text(r, E::street_address);
      j["city"] = text(r, E::city);
      j["state_code"] = text(r, E::state_code);
      j["zip_code"] = text(r, E::zip_code);
      break;
    case PersonnelList::birthday:
      dated_fields(j, r, btmg::DatedList::birthday, E::birth_date, "birth_date", today);
      break;
    case PersonnelList::hire_date:
      dated_fields(j, r, btmg::DatedList::hire_date, E::hire_date, "hire_date", today);
      break;
    case PersonnelList::raise:
      dated_fields(j, r, btmg::DatedList::raise, E::last_raise_date, "last_raise_date", today);
      break;
    case PersonnelList::education:
      j["education_level"] = text(r, E::education_level);
      // The text is looked up from the raw field, not from the shown form above it, so both values
      // start from the same stored code.
      j["education_text"] = btrt::trim_right(btmg::education_text(r.get(E::education_level)));
      break;
    case PersonnelList::former_employees:
      j["termination_date"] = text(r, E::termination_date);
      j["termination_date_text"] =
          btrt::trim_right(btrt::yymmdd_date_text(r.get(E::termination_date)));
      j["termination_reason"] = text(r, E::termination_reason);
      j["reason_text"] =
          btrt::trim_right(btmg::termination_reason_text(r.get(E::termination_reason)));
      break;
    case PersonnelList::telephone:
      j["spouse_name"] = text(r, E::spouse_name);
      j["telephone"] = text(r, E::telephone);
      j["emergency_telephone"] = text(r, E::emergency_telephone);
      break;
  }
  return j;
}

// Puts the requested day into the context itself, where both the pages and the figures take their
// date from. It must therefore run before either reads today_date, and the changed date stays in
// the context afterwards. An empty request date leaves the context's own day in force.
void as_of(Context& ctx, const ReportRequest& request) {
  if (!request.date.empty()) ctx.block.today_date = request.date;
}

// The list is a template argument so that each instance has just the two parameters, context and
// request, that a row's functions take.
template <PersonnelList L>
void list_pages(Context& ctx, const ReportRequest& request) {
  as_of(ctx, request);
  btmg::run_personnel_list(ctx, L, "1");
}

template <PersonnelList L>
ordered_json list_figures(Context& ctx, const ReportRequest& request) {
  as_of(ctx, request);
  const btmg::Today today = btmg::today_of(ctx.block.today_date);
  EmployeeFile file = EmployeeFile::open(ctx.block.employee_file_name, btrt::File::Mode::read_only);
  // The same selection the list is made with decides who is in the figures; no rule about who
  // belongs is repeated here.
  const auto report = btmg::personnel_list_report(L, file, today);
  ordered_json employees = ordered_json::array();
  // Record numbers start at 1, and n is what the figures give as employee_number. The callback
  // returns true for records it leaves out as well as for those it adds.
  file.scan(1, file.count(), [&](std::int64_t n, const E& r) {
    if (report->selects(r)) employees.push_back(employee_fields(L, r, n, today));
    return true;
  });
  // today_date is read after as_of(), so the date given here is the requested day whenever there
  // was one.
  return ordered_json{{"report", request.kind},
                      {"company", shown_text(ctx.block.company_name)},
                      {"date", ctx.block.today_date},
                      {"employees", std::move(employees)}};
}

template <PersonnelList L>
ReportKind row(std::string_view name, std::string_view what) {
  return ReportKind{name,          what,
                    option_date,   "the day the list is made (default: today)",
                    list_pages<L>, list_figures<L>};
}

}  // namespace

// Turns a list known at run time into the compile-time argument of row(), which is why each list
// needs its own case. A new list needs one here and one in employee_fields().
ReportKind personnel_report_kind(PersonnelList list, std::string_view name, std::string_view what) {
  switch (list) {
    case PersonnelList::address:
      return row<PersonnelList::address>(name, what);
    case PersonnelList::birthday:
      return row<PersonnelList::birthday>(name, what);
    case PersonnelList::education:
      return row<PersonnelList::education>(name, what);
    case PersonnelList::former_employees:
      return row<PersonnelList::former_employees>(name, what);
    case PersonnelList::hire_date:
      return row<PersonnelList::hire_date>(name, what);
    case PersonnelList::raise:
      return row<PersonnelList::raise>(name, what);
    case PersonnelList::telephone:
      return row<PersonnelList::telephone>(name, what);
  }
  // Reached only by a value that matches no case; it gives the address list under the caller's
  // name, so every path returns a row.
  return row<PersonnelList::address>(name, what);
}

}  // namespace bt::pay
