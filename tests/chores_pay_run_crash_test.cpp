// pay run killed with SIGKILL at random moments on a large company: once the
// next start has mended what the kill left, the payroll file holds the run
// whole or not at all, and pay check finds nothing.
//   BT_PAY_RUN_KILLS=200 bt_tests --gtest_filter=PayRunCrash.*   (more kills)
//   BT_PAY_RUN_SEED=N                                            (replays a run)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "chores_test_util.h"
#include "shared/employee_record.h"
#include "shared/pay_run_journal.h"
#include "shared/payroll_record.h"

namespace bt::pay::test {
namespace {

using P = PayrollRecord;
using E = EmployeeRecord;
using Clock = std::chrono::steady_clock;

constexpr int employee_count = 4000;

int env_number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

pid_t start_pay_run(const std::string& dir, const std::string& date, const std::string& hours) {
  const std::string pay = std::string(BT_BIN_DIR) + "/pay";
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execl(pay.c_str(), pay.c_str(), "run", dir.c_str(), "--date", date.c_str(), "--hours",
            hours.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

class PayRunCrash : public ChoresTest {};

TEST_F(PayRunCrash, AKilledRunIsWholeOrNoneOnceMended) {
  make_demo();
  // Every employee the demo's first, an hourly worker, with hours for all.
  {
    const E model = read_all_records<E>(files.employee).at(0);
    std::vector<E> list(employee_count, model);
    for (int n = 1; n <= employee_count; ++n)
      list[n - 1].set(E::employee_number, static_cast<std::int16_t>(n));
    write_all_records(files.employee, list);
  }
  std::string csv = "employee_number,regular_hours,overtime_hours\n";
  for (int n = 1; n <= employee_count; ++n)
    csv +=
        std::to_string(n) + "," + std::to_string(30 + n % 11) + "," + std::to_string(n % 4) + "\n";
  const std::string hours = tmp.file("hours.csv");
  write_text(hours, csv);

  // One payroll date a kill, all in 1991.
  const int kills = std::min(env_number("BT_PAY_RUN_KILLS", 10), 360);
  const unsigned seed = static_cast<unsigned>(env_number("BT_PAY_RUN_SEED", 19910115));
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay: BT_PAY_RUN_SEED)");

  // One run to the end, to know how long a run takes.
  auto t0 = Clock::now();
  ASSERT_EQ(wait_for(start_pay_run(dir, "01-01-1991", hours)), 0);
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
  ASSERT_EQ(read_all_records<P>(files.payroll).size(), std::size_t{employee_count});

  int whole = 0, none = 0;
  for (int k = 0; k < kills; ++k) {
    // Day k + 2 of the year, so that every run has a whole company to pay.
    const int day = k + 2;
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m = 0, d = day;
    while (d > month_days[m]) d -= month_days[m++];
    char date[32];
    std::snprintf(date, sizeof date, "%02d-%02d-1991", m + 1, d);
    SCOPED_TRACE(std::string("kill ") + std::to_string(k) + ", " + date);

    const auto before = bt::test::bytes_of(files.payroll);
    const pid_t pid = start_pay_run(dir, date, hours);
    std::uniform_int_distribution<long> delay(0, run_time.count() * 5 / 4);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    wait_for(pid);

    // The next start mends; pay check then finds the files clean.
    const CliRun check = run_pay({"check", dir});
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    ASSERT_FALSE(std::filesystem::exists(pay_run_journal_path(files.payroll)));
    const auto after = bt::test::bytes_of(files.payroll);
    ASSERT_TRUE(std::equal(before.begin(), before.end(), after.begin(),
                           after.begin() + std::min(before.size(), after.size())))
        << "the paychecks before the run changed";
    if (after.size() == before.size()) {
      ++none;
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + employee_count * P::size) << "a part of the run";
    const std::vector<P> all = read_all_records<P>(files.payroll);
    for (int n = 1; n <= employee_count; ++n) {
      const P& r = all[all.size() - employee_count + n - 1];
      ASSERT_EQ(r.get(P::employee_record_number), n);
      ASSERT_EQ(r.view(P::check_date), date);
      ASSERT_GT(r.get(P::net_pay), 0.0f);
    }
    ++whole;
  }
  std::printf("pay run killed %d times: %d whole, %d none (%lld us a run)\n", kills, whole, none,
              static_cast<long long>(run_time.count()));
}

}  // namespace
}  // namespace bt::pay::test
