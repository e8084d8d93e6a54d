/*
 * Runs numbered parts of a pass side by side and works out how many to use; each part parks its
 * exception in its own slot, so none escapes a thread and no lock is needed.
 */
#include "btrt/in_parts.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "btrt/util.h"

namespace btrt {

void run_in_parts(std::size_t parts, const std::function<void(std::size_t)>& work) {
  if (parts == 0) return;
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](std::size_t k) {
    try {
      work(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> here;
  // Everything that may throw comes before the first thread starts.
  threads.reserve(parts - 1);
  // The push_back in the catch below must not allocate: an exception there would destroy joinable
  // threads, which ends the program.
  here.reserve(parts - 1);
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      threads.emplace_back(run, k);
    } catch (const std::system_error&) {
      here.push_back(k);  // a system out of threads: done here instead
    }
  }
  run(0);
  for (std::size_t k : here) run(k);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

std::size_t parts_for(std::int64_t items, std::int64_t least, unsigned most) {
  if (most <= 1 || items < 2 * least) return 1;
  // With least 100, 350 items give at most 3 parts; the inner max avoids dividing by zero.
  const auto by_size = static_cast<std::size_t>(items / std::max<std::int64_t>(least, 1));
  return std::max<std::size_t>(1, std::min<std::size_t>(helper_threads(most - 1) + 1, by_size));
}

}  // namespace btrt
