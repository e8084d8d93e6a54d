// A generated company of any size, for measuring the chores on the largest
// company the files allow (32,767 employees paid weekly: 1.7 million
// paychecks) and for tests that need many records.
#pragma once

#include <string>

namespace bt::pay {

// A new company in dir (as `pay init` makes it) with employees hourly
// employees and paychecks weekly paychecks each, from 01-04-1991 on, in
// the order payroll runs write them: a whole run of one date, then the
// next. Every paycheck's totals add up.
void write_sample_company(const std::string& dir, int employees, int paychecks);

}  // namespace bt::pay
