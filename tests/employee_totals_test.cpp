// The year's per-employee totals: which paychecks count, the wage-base cap,
// and that the months add up to the year.
#include "shared/employee_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shared/exact_sums.h"
#include "test_util.h"

namespace bt {
namespace {

using P = PayrollRecord;

P paycheck(int employee, const char* date, float gross, float tips = 0) {
  P r = P::blank();
  r.set(P::employee_record_number, static_cast<std::int16_t>(employee));
  r.set(P::check_date, date);
  r.set(P::gross_pay, gross);
  r.set(P::tips, tips);
  return r;
}

void write(const std::string& path, const std::vector<P>& records) {
  std::vector<std::uint8_t> bytes;
  for (const P& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  test::write_bytes(path, bytes);
}

TEST(EmployeeTotals, CapAtTheWageBase) {
  struct Case {
    double wages, tips;
    SocialSecurityPay want;
  } cases[] = {
      {60000, 500, {53400, 0}},      // wages alone past the base: no tips at all
      {53400, 500, {53400, 0}},      // wages at the base leave no room
      {53000, 1000, {53000, 400}},   // tips take what the wages leave
      {40000, 1000, {40000, 1000}},  // all under the base
      {-100, 200, {-100, 200}},      // a negative total is left as it is
      {0, 0, {0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cap_at_base(c.wages, c.tips, 53400), c.want) << c.wages << " + " << c.tips;

  EmployeeSums s;
  s.gross_pay = 60000;
  s.tips = 500;
  EXPECT_EQ(social_security_pay(s, true, 53400), SocialSecurityPay{});
  // Gross pay holds the tips: wages are 59,500 and the cap takes all tips.
  EXPECT_EQ(social_security_pay(s, false, 53400), (SocialSecurityPay{53400, 0}));
}

TEST(EmployeeTotals, CountsThePaychecksOfEachEmployeeOfTheYear) {
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  P deleted = paycheck(1, "02-01-1991", 1000);
  deleted.mark_deleted(P::deleted_from_menu);
  P with_all = paycheck(2, "03-01-1991", 800, 50);
  with_all.set(P::k401_plan, 40.f);
  with_all.set(P::fringe_benefits, 10.f);
  with_all.set(P::cafeteria_plan, 20.f);
  with_all.set(P::federal_tax, 90.f);
  with_all.set(P::social_security_withheld, 49.6f);
  with_all.set(P::medicare_withheld, 11.6f);
  with_all.set(P::advance_eic, 5.f);
  write(path, {
                  paycheck(1, "01-04-1991", 100.25f),
                  deleted,
                  paycheck(0, "01-04-1991", 1),  // no employee
                  paycheck(3, "01-04-1991", 1),  // beyond the file
                  paycheck(2, "14-04-1991", 1),  // no month of the year
                  paycheck(1, "12-27-1991", 200.5f),
                  with_all,
              });
  const EmployeeTotals t = employee_totals(path, 2);
  ASSERT_EQ(t.count(), 2);
  EXPECT_TRUE(t.complete);
  EXPECT_EQ(t.of(1).paychecks, 2);
  EXPECT_DOUBLE_EQ(t.of(1).gross_pay, 300.75);
  const EmployeeSums e = t.of(2);
  EXPECT_EQ(e.paychecks, 1);
  EXPECT_NEAR(e.wages(), 800 - 40 + 10 - 20, 1e-9);
  EXPECT_NEAR(e.ss_wages(), 800 + 10 - 50 - 20, 1e-9);
  EXPECT_NEAR(e.fica_withheld(), 61.2, 1e-5);
  EXPECT_NEAR(e.advance_eic, 5, 1e-9);

  // The month filter, and a missing file holds nothing.
  EXPECT_EQ(employee_totals(path, 2, {Period::month_of_year(12), {}}).of(1).paychecks, 1);
  EXPECT_EQ(employee_totals(dir.file("NONE.DAT"), 2).of(2).paychecks, 0);
}

// The pass adds the singles up as runs of the record: every sum must come
// out to the bit as EmployeeSums::add has it, NaN and infinity as 0.
TEST(EmployeeTotals, PassSumsMatchAddingEachPaycheck) {
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  std::vector<P> records;
  EmployeeSums expected, expected_futa;
  for (int n = 0; n < 3; ++n) {
    P r = paycheck(1, n == 2 ? "07-05-1991" : "01-04-1991", 0);
    for (std::size_t off = 26; off + 4 <= 193; off += 4) {
      if (off == 154) off = 155;  // check number, meals; 163 is the state code
      if (off == 163) off = 165;
      r.set(SingleField{off}, 0.37f * static_cast<float>(off) + 1.01f * static_cast<float>(n));
    }
    if (n == 1) {
      r.set(P::state_tax, std::numeric_limits<float>::quiet_NaN());
      r.set(P::regular_pay, std::numeric_limits<float>::infinity());
      r.set(P::meals_furnished, -std::numeric_limits<float>::infinity());
    }
    records.push_back(r);
    expected.add(r);
    expected_futa.add_futa(r);
  }
  write(path, records);
  const EmployeeSums got = employee_totals(path, 1).of(1);
  const std::pair<const char*, double EmployeeSums::*> fields[] = {
      {"gross_pay", &EmployeeSums::gross_pay},
      {"regular_pay", &EmployeeSums::regular_pay},
      {"salary", &EmployeeSums::salary},
      {"overtime_pay", &EmployeeSums::overtime_pay},
      {"piece_pay", &EmployeeSums::piece_pay},
      {"tips", &EmployeeSums::tips},
      {"other_earnings1", &EmployeeSums::other_earnings1},
      {"other_earnings2", &EmployeeSums::other_earnings2},
      {"k401_plan", &EmployeeSums::k401_plan},
      {"fringe_benefits", &EmployeeSums::fringe_benefits},
      {"cafeteria_plan", &EmployeeSums::cafeteria_plan},
      {"advance_eic", &EmployeeSums::advance_eic},
      {"federal_tax", &EmployeeSums::federal_tax},
      {"social_security_withheld", &EmployeeSums::social_security_withheld},
      {"medicare_withheld", &EmployeeSums::medicare_withheld},
      {"state_tax", &EmployeeSums::state_tax},
      {"local_tax", &EmployeeSums::local_tax},
      {"employee_sdi", &EmployeeSums::employee_sdi},
      {"employee_ui", &EmployeeSums::employee_ui},
      {"meals_furnished", &EmployeeSums::meals_furnished},
      {"regular_hours", &EmployeeSums::regular_hours},
      {"overtime_hours", &EmployeeSums::overtime_hours},
      {"advance_wages", &EmployeeSums::advance_wages},
      {"advance_tips", &EmployeeSums::advance_tips},
      {"non_taxable_pay", &EmployeeSums::non_taxable_pay},
      {"net_pay", &EmployeeSums::net_pay},
  };
  for (const auto& [name, field] : fields) EXPECT_EQ(got.*field, expected.*field) << name;
  EXPECT_EQ(got.deductions, expected.deductions);
  EXPECT_EQ(got.futa_quarter_wages, expected.futa_quarter_wages);
  EXPECT_EQ(got.paychecks, 3);
  EXPECT_GT(got.regular_hours, 0);

  // Each report's pass keeps the sums it reads, each to the bit; the sums it
  // does not keep are 0, never a part of the figure.
  const struct {
    SumsKept kept;
    std::vector<std::string> sums;  // "deductions", "futa" and "paychecks" besides the fields
  } kinds[] = {
      {SumsKept::futa, {"gross_pay", "fringe_benefits", "cafeteria_plan", "futa", "paychecks"}},
      {SumsKept::forms,
       {"gross_pay",
        "regular_pay",
        "salary",
        "overtime_pay",
        "piece_pay",
        "tips",
        "other_earnings1",
        "other_earnings2",
        "k401_plan",
        "fringe_benefits",
        "cafeteria_plan",
        "advance_eic",
        "federal_tax",
        "social_security_withheld",
        "medicare_withheld",
        "state_tax",
        "local_tax",
        "employee_sdi",
        "employee_ui",
        "meals_furnished"}},
      {SumsKept::transmittal,
       {"gross_pay", "regular_pay", "salary", "overtime_pay", "piece_pay", "tips",
        "other_earnings1", "other_earnings2", "k401_plan", "fringe_benefits", "cafeteria_plan",
        "advance_eic", "federal_tax", "social_security_withheld", "medicare_withheld"}},
      {SumsKept::pay,
       {"gross_pay", "regular_pay", "salary", "overtime_pay", "piece_pay", "tips",
        "other_earnings1", "other_earnings2"}},
      {SumsKept::hours, {"regular_hours", "overtime_hours"}},
      {SumsKept::deductions, {"deductions", "advance_wages", "advance_tips"}},
      {SumsKept::taxes,
       {"federal_tax", "social_security_withheld", "medicare_withheld", "state_tax", "local_tax",
        "employee_sdi", "employee_ui"}},
      {SumsKept::other,
       {"net_pay", "non_taxable_pay", "cafeteria_plan", "k401_plan", "advance_wages",
        "advance_tips", "fringe_benefits", "meals_furnished"}},
  };
  for (const auto& kind : kinds) {
    TotalsScope scope;
    scope.sums = kind.kept;
    const EmployeeSums only = employee_totals(path, 1, scope).of(1);
    const auto kept = [&kind](std::string_view name) {
      return std::find(kind.sums.begin(), kind.sums.end(), name) != kind.sums.end();
    };
    for (const auto& [name, field] : fields) {
      SCOPED_TRACE(name);
      if (kept(name))
        EXPECT_EQ(only.*field, expected.*field) << static_cast<int>(kind.kept);
      else
        EXPECT_EQ(only.*field, 0) << static_cast<int>(kind.kept);
    }
    EXPECT_EQ(only.deductions,
              kept("deductions") ? expected.deductions : decltype(only.deductions){});
    EXPECT_EQ(only.futa_quarter_wages,
              kept("futa") ? expected.futa_quarter_wages : decltype(only.futa_quarter_wages){});
    EXPECT_EQ(only.paychecks, kept("paychecks") ? 3 : 0);
  }
  // What the FUTA return's pass keeps is what add_futa adds.
  TotalsScope futa;
  futa.sums = SumsKept::futa;
  const EmployeeSums only = employee_totals(path, 1, futa).of(1);
  for (const auto& [name, field] : fields) EXPECT_EQ(only.*field, expected_futa.*field) << name;
}

TEST(EmployeeTotals, StoppedPassIsMarkedPartial) {
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  write(path, {paycheck(1, "01-04-1991", 100)});
  TotalsScope scope;
  scope.stop = [] { return true; };
  const EmployeeTotals t = employee_totals(path, 1, scope);
  EXPECT_FALSE(t.complete);
  EXPECT_EQ(t.of(1).paychecks, 0);
}

// Over a generated year, the months and the quarters add up to the year,
// employee by employee and field by field.
TEST(EmployeeTotals, MonthsAndQuartersAddUpToTheYear) {
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> emp(-1, 12), month(1, 12), cents(0, 500000);
  std::vector<P> records;
  char date[11];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(date, sizeof date, "%02d-15-1991", month(rng));
    P r = paycheck(emp(rng), date, cents(rng) / 100.f, cents(rng) / 1000.f);
    r.set(P::federal_tax, cents(rng) / 1000.f);
    r.set(P::meals_furnished, cents(rng) / 5000.f);
    records.push_back(r);
  }
  write(path, records);
  const EmployeeTotals year = employee_totals(path, 10);
  std::vector<EmployeeSums> by_month(10), by_quarter(10);
  for (int m = 1; m <= 12; ++m) {
    const EmployeeTotals t = employee_totals(path, 10, {Period::month_of_year(m), {}});
    for (int e = 0; e < 10; ++e) by_month[e] += t.of(e + 1);
  }
  for (int q = 1; q <= 4; ++q) {
    const EmployeeTotals t = employee_totals(path, 10, {Period::quarter_of_year(q), {}});
    for (int e = 0; e < 10; ++e) by_quarter[e] += t.of(e + 1);
  }
  int counted = 0;
  for (int e = 0; e < 10; ++e) {
    for (const auto* part : {&by_month[e], &by_quarter[e]}) {
      EXPECT_EQ(part->paychecks, year.of(e + 1).paychecks);
      EXPECT_NEAR(part->gross_pay, year.of(e + 1).gross_pay, 1e-6);
      EXPECT_NEAR(part->tips, year.of(e + 1).tips, 1e-6);
      EXPECT_NEAR(part->federal_tax, year.of(e + 1).federal_tax, 1e-6);
      EXPECT_NEAR(part->meals_furnished, year.of(e + 1).meals_furnished, 1e-6);
    }
    counted += year.of(e + 1).paychecks;
  }
  int expected = 0;
  for (const P& r : records) {
    const int e = r.get(P::employee_record_number);
    expected += e >= 1 && e <= 10;
  }
  EXPECT_EQ(counted, expected);
}

// Over a generated year in check-date order, each quarter's FUTA wages are
// the employee's payments up to the base through that quarter less those
// through the one before: never past the base, never below zero, and the
// four add up to the year's payments up to the base.
TEST(EmployeeTotals, FutaQuarterWagesFillTheBaseInOrder) {
  test::TempDir dir;
  const std::string path = dir.file("PAYROLL.DAT");
  constexpr int employees = 8;
  constexpr double base = 7000;
  std::mt19937 rng(940);
  std::uniform_int_distribution<int> emp(1, employees), month(1, 12), cents(0, 250000),
      small(0, 10000);
  std::vector<P> records;
  char date[11];
  for (int i = 0; i < 400; ++i) {
    std::snprintf(date, sizeof date, "%02d-15-1991", month(rng));
    P r = paycheck(emp(rng), date, cents(rng) / 100.f);
    r.set(P::fringe_benefits, small(rng) / 100.f);
    r.set(P::cafeteria_plan, small(rng) / 200.f);
    r.set(P::k401_plan, small(rng) / 100.f);  // no part of the FUTA payments
    records.push_back(r);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const P& a, const P& b) { return a.month() < b.month(); });
  write(path, records);

  // Each employee's payments through the end of each quarter, by hand.
  std::vector<std::array<double, 5>> through(employees + 1);
  for (const P& r : records) {
    const double pay = static_cast<double>(r.get(P::gross_pay)) + r.get(P::fringe_benefits) -
                       r.get(P::cafeteria_plan);
    const int q = (r.month() - 1) / 3 + 1;
    for (int k = q; k <= 4; ++k) through[r.get(P::employee_record_number)][k] += pay;
  }
  const EmployeeTotals t = employee_totals(path, employees);
  int crossed = 0;
  for (int e = 1; e <= employees; ++e) {
    SCOPED_TRACE(e);
    const EmployeeSums s = t.of(e);
    double year = 0;
    for (int q = 1; q <= 4; ++q) {
      const double w = s.futa_quarter_wages[static_cast<std::size_t>(q - 1)];
      EXPECT_NEAR(w, std::min(base, through[e][q]) - std::min(base, through[e][q - 1]), 1e-6);
      EXPECT_GE(w, 0);
      year += w;
    }
    EXPECT_LE(year, base + 1e-6);
    EXPECT_NEAR(year, std::min(base, s.futa_payments()), 1e-6);
    EXPECT_NEAR(s.futa_payments(), through[e][4], 1e-6);
    crossed += s.futa_payments() > base;
  }
  EXPECT_GT(crossed, 0);  // the data reaches the base

  // The pass of the FUTA sums alone gives the same of them.
  TotalsScope futa;
  futa.sums = SumsKept::futa;
  const EmployeeTotals f = employee_totals(path, employees, futa);
  for (int e = 1; e <= employees; ++e) {
    EXPECT_EQ(f.of(e).futa_quarter_wages, t.of(e).futa_quarter_wages);
    EXPECT_EQ(f.of(e).futa_payments(), t.of(e).futa_payments());
    EXPECT_EQ(f.of(e).paychecks, t.of(e).paychecks);
  }
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// The sums a pass cut into runs makes are those of one pass, to the bit:
// with amounts in cents (the runs' sums are kept), with amounts of every
// size and with a negative amount (the sums are made again in one pass);
// and the FUTA wages, added in file order from paychecks read ahead.
TEST(EmployeeTotals, RunsSideBySideMakeOnePassSums) {
  if (pass_parts(70'000) < 2) GTEST_SKIP() << "one processor: the file is one run";
  constexpr int employees = 1400;
  const SingleField summed[] = {
      P::gross_pay,       P::salary,          P::regular_pay,     P::tips,
      P::federal_tax,     P::state_tax,       P::deduction1,      P::deduction5,
      P::net_pay,         P::advance_eic,     P::regular_hours,   P::k401_plan,
      P::meals_furnished, P::non_taxable_pay, P::fringe_benefits, P::cafeteria_plan};
  const auto cents = [](std::mt19937& g) {
    return static_cast<float>(std::uniform_int_distribution<int>(0, 250'000)(g)) / 100.0f;
  };
  const auto any_size = [](std::mt19937& g) {
    return std::ldexp(std::uniform_real_distribution<float>(1, 2)(g),
                      std::uniform_int_distribution<int>(-30, 20)(g));
  };
  struct Case {
    const char* name;
    float (*amount)(std::mt19937&);
    bool one_negative;
  } cases[] = {
      {"cents", +cents, false}, {"any size", +any_size, false}, {"negative", +cents, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 g(7);
    std::vector<P> records;
    std::vector<EmployeeSums> expected(employees + 1);
    for (int n = 0; n < 70'000; ++n) {
      P r = paycheck(n % employees + 1, n < 35'000 ? "03-01-1991" : "09-06-1991", 0);
      for (SingleField f : summed) r.set(f, c.amount(g));
      if (c.one_negative && (n == 0 || n == 50'000)) r.set(P::federal_tax, -12.5f);
      expected[static_cast<std::size_t>(n % employees + 1)].add(r);
      records.push_back(r);
    }
    test::TempDir dir;
    write(dir.file("PAYROLL.DAT"), records);
    for (SumsKept kept : {SumsKept::forms, SumsKept::transmittal, SumsKept::pay, SumsKept::hours,
                          SumsKept::deductions, SumsKept::taxes, SumsKept::other, SumsKept::futa}) {
      TotalsScope scope;
      scope.sums = kept;
      const EmployeeTotals t = employee_totals(dir.file("PAYROLL.DAT"), employees, scope);
      const EmployeeTotals all = employee_totals(dir.file("PAYROLL.DAT"), employees);
      for (int e = 1; e <= employees; ++e) {
        const EmployeeSums got = t.of(e), whole = all.of(e), want = expected[e];
        for (auto field :
             {&EmployeeSums::gross_pay, &EmployeeSums::salary, &EmployeeSums::regular_pay,
              &EmployeeSums::tips, &EmployeeSums::federal_tax, &EmployeeSums::state_tax,
              &EmployeeSums::net_pay, &EmployeeSums::advance_eic, &EmployeeSums::regular_hours,
              &EmployeeSums::k401_plan, &EmployeeSums::meals_furnished,
              &EmployeeSums::non_taxable_pay}) {
          ASSERT_EQ(whole.*field, want.*field) << e;
          if (got.*field != 0) {
            ASSERT_EQ(got.*field, want.*field) << e << " " << int(kept);
          }
        }
        if (kept == SumsKept::deductions) {
          ASSERT_EQ(got.deductions, want.deductions) << e;
        }
        if (kept == SumsKept::futa) {
          ASSERT_EQ(got.futa_quarter_wages, want.futa_quarter_wages) << e;
          ASSERT_EQ(got.paychecks, want.paychecks) << e;
        }
      }
    }
    if (c.one_negative) {
      // Esc on the way: the partial totals say so, and the pass is not
      // made again in one thread.
      int asked = 0;
      TotalsScope stopped;
      stopped.sums = SumsKept::taxes;
      stopped.stop = [&asked] { return ++asked >= 3; };
      EXPECT_FALSE(employee_totals(dir.file("PAYROLL.DAT"), employees, stopped).complete);
      EXPECT_EQ(asked, 3);
    }
  }
}

TEST(SumsExactness, SaysWhenAnyGroupingGivesTheSameSums) {
  struct Case {
    std::vector<float> noted;
    double largest;
    bool exact;
  } cases[] = {
      {{}, 1e300, true},                // nothing but zeros
      {{0.0f, -0.0f}, 0, true},         // minus zero is no minus
      {{0.01f, 1234.56f}, 8e6, true},   // cents: steps of 2^-30 at the finest
      {{0.01f, 1234.56f}, 9e6, false},  // past 2^23 those steps need more than 53 bits
      {{1234.56f}, 1e9, true},          // steps of 2^-13
      {{3e-8f, 1.0f}, 100, false},      // a step of 2^-48: 53 bits of it reach 32
      {{12.5f, -0.01f}, 100, false},    // a negative value: sums on the way may be larger
      {{std::numeric_limits<float>::denorm_min()}, 1e-300, true},
  };
  for (const auto& c : cases) {
    SumsExactness one, four;
    for (float v : c.noted) one.note(std::bit_cast<std::uint32_t>(v));
    for (float v : c.noted) {
      const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
      four.note(SumsExactness::Bits4{0, b, 0, 0});
    }
    EXPECT_EQ(one.exact(c.largest), c.exact) << c.noted.size() << " " << c.largest;
    EXPECT_EQ(four.exact(c.largest), c.exact) << c.noted.size() << " " << c.largest;
  }
}

}  // namespace
}  // namespace bt
