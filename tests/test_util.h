// Helpers shared by the tests: a temporary directory and fixture copies.
#pragma once

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "btrt/file.h"

namespace bt::test {

// f() with the nth read of the file at path failing as a disk error does
// (EIO), from any thread; *reads, when given, is how many reads of the file
// were asked for.
template <class F>
auto with_read_failing(const std::string& path, int nth, F&& f, int* reads = nullptr) {
  std::atomic<int> asked = 0;
  btrt::set_fault_hook([&](btrt::FileOp op, const std::string& p) {
    return op == btrt::FileOp::read && p == path && ++asked == nth ? EIO : 0;
  });
  struct Unhook {
    std::atomic<int>& asked;
    int* reads;
    ~Unhook() {
      btrt::set_fault_hook({});
      if (reads) *reads = asked;
    }
  } unhook{asked, reads};
  return f();
}

// f() with this thread kept to one processor, then let go again: no helper
// threads start, and a pass over a large file is one run.
template <class F>
auto on_one_processor(F&& f) {
  cpu_set_t before, one;
  sched_getaffinity(0, sizeof before, &before);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &one);
      break;
    }
  sched_setaffinity(0, sizeof one, &one);
  struct LetGo {
    cpu_set_t& before;
    ~LetGo() { sched_setaffinity(0, sizeof before, &before); }
  } let_go{before};
  return f();
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bt-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string fixture(const std::string& name) {
  return std::string(BT_FIXTURES) + "/" + name;
}

inline std::vector<std::uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A copy of a fixture file in dir, so a test may change it.
inline std::string copy_fixture(const TempDir& dir, const std::string& name) {
  std::string to = dir.file(name);
  std::filesystem::copy_file(fixture(name), to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

}  // namespace bt::test
