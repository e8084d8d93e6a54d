// Work cut into a few parts done side by side: part 0 on the calling
// thread, each other part on a thread of its own, all of them finished
// before the call returns. For a pass whose parts keep their own sums and
// are put together afterwards in part order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace btrt {

// Runs work(k) for k = 0..parts-1 and waits for all of them. A part whose
// thread cannot be started is done on this thread after part 0. When parts
// throw, the exception of the lowest-numbered one is rethrown, after every
// part has ended.
void run_in_parts(std::size_t parts, const std::function<void(std::size_t)>& work);

// Parts a pass over `items` items may be cut into: one for each processor
// the process may run on, at most `most`, and no part under `least` items.
std::size_t parts_for(std::int64_t items, std::int64_t least, unsigned most);

}  // namespace btrt
