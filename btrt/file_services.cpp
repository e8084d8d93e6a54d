// The file search and file delete services: answer codes instead of errors,
// for the screens that only need to know whether a file is there.
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "btrt/util.h"

namespace btrt {
namespace {

// Names arrive as fixed-width fields, possibly ended by a zero byte.
std::string file_name(std::string_view name) {
  std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace

int file_search(std::string_view name) {
  std::string path = file_name(name);
  if (path.empty()) return 1;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? 0 : 1;
}

int file_delete(std::string_view name) {
  std::string path = file_name(name);
  if (path.empty()) return 1;
  try {
    remove_file(path);
    return 0;
  } catch (const RunError&) {
    return 1;
  }
}

unsigned helper_threads(unsigned most) {
  // The processors this process may run on (a program started under
  // taskset or in a container with a few of the machine's), else the
  // machine's.
  unsigned processors = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) processors = static_cast<unsigned>(count);
  }
  return processors > 1 ? std::min(processors - 1, most) : 0;
}

}  // namespace btrt
