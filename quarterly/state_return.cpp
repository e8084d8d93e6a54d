// The state return's figures. Taxable wages are the part of the quarter's
// wages under a limit given the wages of the earlier quarters.
#include "quarterly/state_return.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "btrt/file.h"
#include "btrt/util.h"
#include "shared/deposit_record.h"
#include "shared/employee_list.h"
#include "shared/employee_record.h"
#include "shared/part_rows.h"
#include "shared/period_pass.h"
#include "shared/tax_figures.h"

namespace bt::btqr {
namespace {

using P = PayrollRecord;

// The library's rounding, by the quick reading the tax figures use.
double cents(double amount) {
  return tax::round_cents(amount);
}

// The record's value is widened to double before any arithmetic, so wages are added up in double
// and not rounded at each step to the record's narrower type.
double field(const P& r, SingleField f) {
  return static_cast<double>(r.get(f));
}

// state_wages(), for the passes to take in their loops.
[[gnu::always_inline]] inline double wages_of(const P& r) {
  // For example, gross pay 1000, fringe benefits 50, cafeteria plan 100 and meals 20 give 1000 +
  // 50 - 100 + 20 = 970.
  return field(r, P::gross_pay) + field(r, P::fringe_benefits) - field(r, P::cafeteria_plan) +
         field(r, P::meals_furnished);
}

}  // namespace

// Rates stay in percent here and figures() divides by 100 where it uses them; the two SDI rates
// are amounts per hour when the rules are those of WA, and are then not divided.
StateRates state_rates_of(const SharedBlock& b) {
  StateRates r;
  r.ui_base = b.ui_wage_base;
  r.sdi_base = b.sdi_wage_base;
  r.sdi_employer_base = b.sdi_employer_wage_base;
  r.ui_rate = tax::decimal_rate(b.ui_rate);
  r.second_rate = tax::decimal_rate(b.state_rate2);
  r.sdi_employer_rate = tax::decimal_rate(b.sdi_employer_rate);
  r.sdi_employee_rate = tax::decimal_rate(b.sdi_employee_rate);
  return r;
}

double state_wages(const P& r) {
  return wages_of(r);
}

// sums_ and count_ are sized from employees_ after the vector has moved into it. That relies on
// employees_ being declared before them in the class, since members are initialized in the order
// of declaration.
StatePass::StatePass(int quarter, std::string state, bool state_option,
                     std::vector<StateEmployee> employees)
    : quarter_(quarter),
      state_(std::move(state)),
      state_option_(state_option),
      employees_(std::move(employees)),
      sums_(employees_.size()),
      count_(static_cast<int>(employees_.size())) {
  // The record's two characters are compared as one number; a state of
  // another length is no record's.
  two_letters_ = state_.size() == P::state_code.width;
  // Key and record bytes are both copied into an integer the same way, so equal letters give equal
  // numbers whatever the machine's byte order.
  if (two_letters_) std::memcpy(&state_key_, state_.data(), sizeof state_key_);
}

void StatePass::add(const P& r) {
  add_paycheck(r);
}

// The ten bytes of the date are compared as eight and two, and the month is read again only when
// they change. Dates that do not lie together still come out right, just with more reading.
// started keeps a first record whose date bytes are all zero from matching the initial head and
// tail.
int StatePass::QuarterOfRun::of(const P& r) {
  const std::uint8_t* date = r.bytes.data() + P::check_date.offset;
  std::uint64_t h;
  std::uint16_t t;
  std::memcpy(&h, date, sizeof h);
  std::memcpy(&t, date + 8, sizeof t);
  if (!started || h != head || t != tail) [[unlikely]] {
    head = h;
    tail = t;
    started = true;
    quarter = tax::quarter_of_month(Period::month_of(r));
  }
  return quarter;
}

bool StatePass::in_state(const P& r) const {
  std::uint16_t code;
  std::memcpy(&code, r.bytes.data() + P::state_code.offset, sizeof code);
  return two_letters_ && code == state_key_;
}

// The employee number is checked here because callers use it less one as an index into the sums,
// and the quarter likewise; a result of 0 must therefore be tested before either is used. Without
// the state option paychecks of other states are taken too, and in_state() then just splits the
// totals.
int StatePass::quarter_taken(const P& r, QuarterOfRun& run) const {
  const int e = r.get(P::employee_record_number);
  if (e < 1 || e > count_) return 0;
  if (state_option_ && !in_state(r)) return 0;
  return run.of(r);
}

// The values are given by position, in the order of QuarterPaycheck's fields. Several are floats
// side by side, so two exchanged would still compile.
StatePass::QuarterPaycheck StatePass::quarter_paycheck(const P& r, double sw) const {
  return {sw,
          r.get(P::employee_sdi),
          r.get(P::regular_hours),
          r.get(P::overtime_hours),
          r.get(P::gross_pay),
          r.get(P::state_tax),
          r.get(P::employee_ui),
          in_state(r)};
}

void StatePass::add_totals(const QuarterPaycheck& c) {
  t_.sdi_withheld += c.sdi;
  // Both hours are widened before they are added, so their sum is not rounded to a float first.
  t_.hours += static_cast<double>(c.regular_hours) + static_cast<double>(c.overtime_hours);
  t_.gross += c.gross;
  t_.wages += c.wages;
  t_.state_tax += c.state_tax;
  (c.active ? t_.wages_active : t_.wages_other) += c.wages;
  (c.active ? t_.state_tax_active : t_.state_tax_other) += c.state_tax;
  t_.ui_withheld += c.ui;
}

// Wages of any quarter go into the employee's sums by quarter, which figures() needs to tell how
// much of a limit was used up earlier. For a return of quarter 2, a March paycheck adds to
// quarters[0] and stops; an April one adds to quarters[1] and also to wages, weeks and the
// company's totals.
void StatePass::add_paycheck(const P& r) {
  const int q = quarter_taken(r, run_);
  if (q == 0) return;
  Sums& s = sums_[static_cast<std::size_t>(r.get(P::employee_record_number) - 1)];
  const double sw = wages_of(r);
  s.quarters[static_cast<std::size_t>(q - 1)] += sw;
  if (q != quarter_) return;
  s.wages += sw;
  s.weeks += field(r, P::weeks_worked);
  add_totals(quarter_paycheck(r, sw));
}

bool StatePass::add_all(btrt::File& payroll, const PassScope& scope) {
  const std::size_t parts = pass_parts(record_count(payroll.length(), P::size));
  if (parts > 1) {
    bool exact = false;
    std::int64_t first = 0, last = 0;
    if (!employees_in_parts(payroll, scope, parts, exact, first, last)) return false;
    if (exact) {
      // No run after the first marked a paycheck of the quarter, so the totals the first run added
      // are already complete.
      if (last == 0) return true;
      // The paychecks of the quarter after the first run's, added to the
      // totals in file order, as one pass adds them; what each adds is made
      // ahead of the adding.
      struct Taken {
        bool of_quarter = false;
        QuarterPaycheck paycheck;
      };
      PassScope span = scope;
      // The span may also hold paychecks of other quarters or ones left out, so each is tested
      // again below.
      span.first_record = first;
      span.last_record = last;
      return period_pass_prepared<Taken>(
          payroll, span,
          [this](const P& r, Taken& t) {
            // A local date run, not the member run_, so preparing a paycheck changes nothing that
            // another thread could be using.
            QuarterOfRun once;
            t.of_quarter = quarter_taken(r, once) == quarter_;
            if (t.of_quarter) t.paycheck = quarter_paycheck(r, wages_of(r));
          },
          [this](std::int64_t, const P&, const Taken& t) {
            if (t.of_quarter) add_totals(t.paycheck);
          });
    }
    // The first run has already added its paychecks into the totals; without this reset the single
    // pass below would count them twice. The employees' sums were cleared by employees_in_parts.
    t_ = StateReturn{};
  }
  return period_pass(payroll, scope, [this](std::int64_t, const P& r) { add_paycheck(r); });
}

bool StatePass::employees_in_parts(btrt::File& payroll, const PassScope& scope, std::size_t parts,
                                   bool& exact, std::int64_t& first, std::int64_t& last) {
  // Run 0 adds into the employees' sums, each other run into sums of its
  // own, added to them at the end. The company's totals are sums in file
  // order: run 0, the first in the file, adds into them as it goes; each
  // other run marks where its paychecks of the quarter lie, for the pass
  // that adds them after.
  PartRows<Sums, QuarterOfRun> runs(parts, sums_.size(), sums_.data());
  const std::size_t employees = sums_.size();
  const bool complete =
      period_pass_in_parts(payroll, scope, parts, [&](std::size_t k, std::int64_t n, const P& r) {
        auto& run = runs[k];
        const int q = quarter_taken(r, run.extra);
        if (q == 0) return;
        Sums& s = runs.rows(k)[r.get(P::employee_record_number) - 1];
        const double sw = wages_of(r);
        // What is noted here is what exact() judges by afterwards: the four amounts wages_of adds,
        // the sign of their result, and the weeks. An amount that went into the sums without being
        // noted would escape that judgement.
        for (SingleField f :
             {P::gross_pay, P::fringe_benefits, P::cafeteria_plan, P::meals_furnished})
          run.seen.note(r.get(f));
        run.seen.note_sign(sw);
        s.quarters[static_cast<std::size_t>(q - 1)] += sw;
        if (q != quarter_) return;
        run.seen.note(r.get(P::weeks_worked));
        s.wages += sw;
        s.weeks += field(r, P::weeks_worked);
        // Run 0 alone writes the shared totals, so the runs need no lock for them.
        if (k == 0)
          add_totals(quarter_paycheck(r, sw));
        else
          run.mark(n);
      });
  if (!complete) return false;
  double largest = 0;
  for (std::size_t i = 0; i < employees; ++i) {
    Sums& s = sums_[i];
    // Every field of Sums has to be added here; one left out would keep the first run's part
    // alone.
    runs.add_others(i, s, [](Sums& into, const Sums& run) {
      for (std::size_t q = 0; q < 4; ++q) into.quarters[q] += run.quarters[q];
      into.wages += run.wages;
      into.weeks += run.weeks;
    });
    for (double v : s.quarters) largest = std::max(largest, std::fabs(v));
    largest = std::max({largest, std::fabs(s.wages), std::fabs(s.weeks)});
  }
  // Doubles added in another grouping can round differently. The largest sum and the noted amounts
  // decide whether the joined sums can be kept.
  exact = runs.seen().exact(largest);
  if (!exact) {
    // Cleared so that the caller's single pass starts from zero. The answer is still true, because
    // false means that the user stopped the pass.
    std::fill(sums_.begin(), sums_.end(), Sums{});
    return true;
  }
  runs.join_marks(first, last);
  return true;
}

StateReturn StatePass::finish(const StateRates& rates, std::string rules_state,
                              const std::array<double, 11>& deposits,
                              const std::vector<int>& order) const& {
  return figures(rates, std::move(rules_state), deposits, order, nullptr);
}

StateReturn StatePass::finish(const StateRates& rates, std::string rules_state,
                              const std::array<double, 11>& deposits,
                              const std::vector<int>& order) && {
  // Handing over employees_ lets the listing take the strings out of it, so the pass is spent
  // after this call.
  return figures(rates, std::move(rules_state), deposits, order, &employees_);
}

// Works on a copy of the totals: first the wages under each limit, then rounding, then the lines,
// and last the listing, which reuses the UI amounts kept in ui.
StateReturn StatePass::figures(const StateRates& rates, std::string rules_state,
                               const std::array<double, 11>& deposits,
                               const std::vector<int>& order,
                               std::vector<StateEmployee>* taken) const {
  StateReturn t = t_;
  t.quarter = quarter_;
  t.state = state_;
  t.rules_state = std::move(rules_state);
  t.state_option = state_option_;
  t.rates = rates;

  std::vector<double> ui(employees_.size());
  for (std::size_t i = 0; i < employees_.size(); ++i) {
    const int code = employees_[i].code;
    // Employees with another code keep 0 in ui and add nothing to the SDI amounts, so their wages
    // are listed as wholly exempt.
    if (code != 0 && code != 1) continue;
    double before = 0;
    for (int q = 0; q < quarter_ - 1; ++q) before += sums_[i].quarters[static_cast<std::size_t>(q)];
    const double after = before + sums_[i].quarters[static_cast<std::size_t>(quarter_ - 1)];
    // With a UI base of 7000 and 3000 earned in each quarter, quarter 3 has before = 6000 and
    // after = 9000, so 1000 is taxable. The floor of zero covers a quarter whose wages come out
    // negative.
    ui[i] = std::max(0.0, tax::wage_under_base(before, after, rates.ui_base));
    t.ui_taxable += ui[i];
    t.sdi_taxable += tax::wage_under_base(before, after, rates.sdi_base);
    t.sdi_employer_taxable += tax::wage_under_base(before, after, rates.sdi_employer_base);
  }
  // Rounded once, after all the adding and before the lines are made, so the lines are figured
  // from the same amounts the return shows.
  t.wages = cents(t.wages);
  t.wages_active = cents(t.wages_active);
  t.wages_other = cents(t.wages_other);
  t.ui_taxable = cents(t.ui_taxable);
  t.sdi_taxable = cents(t.sdi_taxable);
  t.sdi_employer_taxable = cents(t.sdi_employer_taxable);
  t.sdi_withheld = cents(t.sdi_withheld);
  t.state_tax = cents(t.state_tax);
  t.state_tax_active = cents(t.state_tax_active);
  t.state_tax_other = cents(t.state_tax_other);
  t.ui_withheld = cents(t.ui_withheld);
  t.hours = cents(t.hours);

  t.c1 = std::max(0.0, cents(t.wages - t.ui_taxable));
  // Under the IL rules the rounded wages of the quarter choose the rate: 49999.99 takes the UI
  // rate, 50000.00 the second rate.
  t.e_rate = t.rules_state == "IL" && t.wages >= 50000 ? rates.second_rate : rates.ui_rate;
  // The rate is in percent: 2.7 on taxable wages of 1000 gives 27.00.
  t.e = cents(t.e_rate * t.ui_taxable / 100);
  if (t.training_tax()) {
    t.e1_rate = rates.second_rate;
    t.e1 = cents(t.e1_rate * t.ui_taxable / 100);
  } else {
    // Outside CA this line carries the UI withheld from the employees, and e1_rate stays 0.
    t.e1 = t.ui_withheld;
  }
  t.e2 = cents(deposits[deposit_kind::ui]);
  t.e3 = cents(deposits[deposit_kind::ett]);
  // Negative when the deposits pass the tax: 27.00 + 10.00 - 40.00 - 0 = -3.00.
  t.e4 = cents(t.e + t.e1 - t.e2 - t.e3);
  if (t.rules_state == "WA") {
    // By the hour, so there is no division by 100: 800 hours at 0.25 give 200.00.
    t.f1 = cents(t.hours * rates.sdi_employer_rate);
    t.f2 = cents(t.hours * rates.sdi_employee_rate);
  } else if (t.rules_state == "OR") {
    // Both lines carry the amount withheld, so 120.00 withheld makes 240.00 before deposits.
    t.f1 = t.f2 = t.sdi_withheld;
  } else {
    t.f1 = cents(rates.sdi_employer_rate * t.sdi_employer_taxable / 100);
    t.f2 = cents(rates.sdi_employee_rate * t.sdi_taxable / 100);
  }
  t.f3 = cents(deposits[deposit_kind::sdi]);
  t.f4 = cents(t.f1 + t.f2 - t.f3);
  t.g2 = cents(deposits[deposit_kind::state]);
  t.g3 = cents(t.state_tax - t.g2);
  t.h = cents(t.e4 + t.f4 + t.g3);

  t.listing.reserve(order.size());
  for (int e : order) {
    if (e < 1 || e > employees()) continue;
    const auto i = static_cast<std::size_t>(e - 1);
    // Employees without positive wages in the quarter get no row, though their amounts remain in
    // the totals.
    if (sums_[i].wages <= 0) continue;
    StateListingRow row;
    row.employee = e;
    if (taken) {
      row.ssn = std::move((*taken)[i].ssn);
      row.name = std::move((*taken)[i].name);
    } else {
      row.ssn = employees_[i].ssn;
      row.name = employees_[i].name;
    }
    row.wages = cents(sums_[i].wages);
    row.taxable = cents(ui[i]);
    // Taken from the rounded amounts, so a row adds up: wages 3000.00 and taxable 1000.00 leave
    // 2000.00 exempt.
    row.exempt = std::max(0.0, cents(row.wages - row.taxable));
    row.weeks = sums_[i].weeks;
    t.listing.push_back(std::move(row));
  }
  return t;
}

namespace {

// The employees of the return with their list's order (employee numbers).
struct Staff {
  std::vector<StateEmployee> employees;
  std::vector<int> order;
};

// The n employees of the open employee file, read once for the employees
// and their list.
Staff read_staff(EmployeeFile& f, std::int64_t n) {
  // Employees are kept in file order, so record e sits at index e - 1, as in the pass's sums.
  // Names stay blank until the list is complete, and order then holds the list's sequence.
  Staff s;
  s.employees.reserve(static_cast<std::size_t>(n));
  EmployeeListBuilder list(static_cast<std::size_t>(n));
  f.scan(1, n, [&](std::int64_t i, const EmployeeRecord& e) {
    // The first character decides: "3" gives 3, while a blank or a letter gives 0, which counts as
    // subject to state UI.
    const std::string_view code = e.view(EmployeeRecord::unemployment_code);
    s.employees.push_back({!code.empty() && code[0] >= '0' && code[0] <= '9' ? code[0] - '0' : 0,
                           std::string(e.view(EmployeeRecord::social_security_number)), ""});
    list.add(i, e);
    return true;
  });
  std::vector<EmployeeListBuilder::Entry> entries = list.entries();
  s.order.reserve(entries.size());
  for (auto& entry : entries) {
    const int e = entry.record;
    if (e < 1 || e > static_cast<int>(s.employees.size())) continue;
    s.order.push_back(e);
    // As the list shows it: the first characters of the name.
    std::string& name = s.employees[static_cast<std::size_t>(e - 1)].name;
    name = std::move(entry.name);
    name.resize(shown_list_name(name).size());
  }
  return s;
}

}  // namespace

std::optional<StateReturn> compute_state_return(const SharedBlock& b, int quarter,
                                                const std::string& state,
                                                const std::function<bool()>& stop) {
  std::optional<EmployeeFile> staff_file;
  std::int64_t n = 0;
  // With no employee file n stays 0, so the pass leaves every paycheck out and the return has no
  // wages.
  if (btrt::file_exists(b.employee_file_name)) {
    staff_file.emplace(EmployeeFile::open(b.employee_file_name, btrt::File::Mode::read_only));
    n = staff_file->count();
  }
  // The pass needs only how many employees there are; the employees
  // themselves are read beside it, on a thread of their own, where there is
  // a processor to spare and no Esc to ask (whose key would be asked for
  // before a failed read of the employees said so).
  Staff staff;
  std::exception_ptr staff_error;
  std::thread reader;
  if (staff_file && !stop && btrt::helper_threads(1) > 0) {
    try {
      reader = std::thread([&] {
        try {
          staff = read_staff(*staff_file, n);
        } catch (...) {
          // An exception that left the thread's function would end the program, so it is kept here
          // and thrown again after the join.
          staff_error = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: read here, before the pass.
    }
  }
  if (staff_file && !reader.joinable()) staff = read_staff(*staff_file, n);

  // Blank employees give the pass its count and the size of its sums; codes, ssn and names are
  // first read in figures().
  StatePass pass(quarter, state, b.state_option == "5", std::vector<StateEmployee>(n));
  std::array<double, deposit_kinds> deposits{};
  bool complete = true;
  std::exception_ptr error;
  // Failures are held back so that the reader is joined on every path; destroying a thread that is
  // still joinable ends the program.
  try {
    if (btrt::file_exists(b.deposit_file_name))
      deposits = read_quarter_deposits(b.deposit_file_name, quarter);
    if (btrt::file_exists(b.payroll_file_name)) {
      btrt::File payroll = btrt::File::open(b.payroll_file_name, btrt::File::Mode::read_only);
      PassScope scope(Period::year(), pass.employees());
      scope.stop = stop;
      complete = pass.add_all(payroll, scope);
    }
  } catch (...) {
    error = std::current_exception();
  }
  // The join must come before staff or staff_error is read, since the reader writes both.
  if (reader.joinable()) reader.join();
  // A failed read of the employees is told first, as when it came first.
  if (staff_error) std::rethrow_exception(staff_error);
  if (error) std::rethrow_exception(error);
  if (!complete) return std::nullopt;
  // The real employees replace the blank ones before finish; there must be as many, because
  // figures() uses one index for both employees_ and sums_.
  pass.employees_ = std::move(staff.employees);
  return std::move(pass).finish(state_rates_of(b), b.company_state, deposits, staff.order);
}

}  // namespace bt::btqr
