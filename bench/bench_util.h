// What the large-company benchmarks share: the year's weekly pay days, the
// plain read of a file that every pass is measured against, and the peak
// memory of the process.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "btrt/file.h"

namespace bench {

// The Fridays of 1991 from January 4, as payroll dates ("01-04-1991").
inline std::vector<std::string> weekly_pay_days(int weeks) {
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> days;
  int month = 1, day = 4;
  for (int w = 0; w < weeks; ++w) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-1991", month, day);
    days.emplace_back(text);
    day += 7;
    if (day > month_days[month - 1]) {
      day -= month_days[month - 1];
      ++month;
    }
  }
  return days;
}

// Reads the whole file once in pieces of the buffer's size, touching the
// last byte of each so that nothing is optimised away.
inline void plain_read(const std::string& path, std::vector<std::uint8_t>& buffer) {
  btrt::File f = btrt::File::open(path, btrt::File::Mode::read_only);
  std::uint64_t offset = 0;
  std::uint8_t seen = 0;
  while (std::size_t got = f.read_at(offset, buffer)) {
    seen ^= buffer[got - 1];
    offset += got;
  }
  benchmark::DoNotOptimize(seen);
  benchmark::DoNotOptimize(offset);
}

// Kilobytes, as getrusage reports them.
inline long peak_rss_kb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace bench
