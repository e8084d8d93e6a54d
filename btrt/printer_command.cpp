// The command printer: a job goes to a program's standard input (the usual
// spooler command), started from an argument vector and never through a
// shell, so no value of a job or of the settings is ever read as shell text.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "btrt/printer.h"
#include "btrt/run_error.h"

namespace btrt {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kept_error_output = 200;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

Pipe make_pipe(const std::string& what) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw_os_error(errno, "start the printer command", what);
  return {Fd(fds[0]), Fd(fds[1])};
}

// A command that stops reading must not take this program down with it.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

std::string first_line(std::string text) {
  text.erase(std::min(text.find('\n'), text.size()));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

class CommandPrinter : public Printer {
 public:
  CommandPrinter(std::vector<std::string> argv, std::chrono::milliseconds limit)
      : argv_(std::move(argv)), limit_(limit) {}

  void print(std::string_view job) override;

 private:
  std::vector<std::string> argv_;
  std::chrono::milliseconds limit_;
};

void CommandPrinter::print(std::string_view job) {
  const std::string& name = argv_.front();
  std::vector<char*> args;
  for (auto& a : argv_) args.push_back(a.data());
  args.push_back(nullptr);

  IgnoreSigpipe sigpipe_guard;
  Pipe in = make_pipe(name), err = make_pipe(name), exec_status = make_pipe(name);
  Fd null_out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null_out.get() < 0) throw_os_error(errno, "start the printer command", name);
  struct rlimit files {};
  int max_fd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                   ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536))
                   : 1024;

  pid_t pid = ::fork();
  if (pid < 0) throw_os_error(errno, "start the printer command", name);
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in.read.get(), 0);
    ::dup2(null_out.get(), 1);
    ::dup2(err.write.get(), 2);
    // The company lock and the data files stay with this program.
    for (int fd = 3; fd < max_fd; ++fd)
      if (fd != exec_status.write.get()) ::close(fd);
    ::execvp(args[0], args.data());
    int e = errno;
    (void)!::write(exec_status.write.get(), &e, sizeof e);
    ::_exit(127);
  }

  in.read.reset();
  err.write.reset();
  null_out.reset();
  exec_status.write.reset();
  int exec_errno = 0;
  ssize_t got;
  do got = ::read(exec_status.read.get(), &exec_errno, sizeof exec_errno);
  while (got < 0 && errno == EINTR);
  if (got > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw RunError(err::device_unavailable,
                   "printer command " + name + ": cannot be started: " + std::strerror(exec_errno));
  }

  const auto deadline = SteadyClock::now() + limit_;
  auto kill_for_time = [&] {
    ::kill(pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw RunError(err::device_timeout, "printer command " + name + ": still running after " +
                                            std::to_string(limit_.count()) + " ms; stopped");
  };

  ::fcntl(in.write.get(), F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  bool stopped_reading = false;
  std::string error_output;
  if (job.empty()) in.write.reset();
  while (in.write.get() >= 0 || err.read.get() >= 0) {
    pollfd fds[2];
    nfds_t n = 0;
    if (in.write.get() >= 0) fds[n++] = {in.write.get(), POLLOUT, 0};
    if (err.read.get() >= 0) fds[n++] = {err.read.get(), POLLIN, 0};
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) kill_for_time();
    int ready = ::poll(fds, n, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw_os_error(errno, "print through", name);
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.write.get()) {
        ssize_t w = ::write(in.write.get(), job.data() + sent, job.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN && errno != EINTR) stopped_reading = true;
        if (stopped_reading || sent == job.size()) in.write.reset();
      } else {
        char buf[512];
        ssize_t r = ::read(err.read.get(), buf, sizeof buf);
        if (r > 0 && error_output.size() < kept_error_output)
          error_output.append(buf, static_cast<std::size_t>(r));
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) err.read.reset();
      }
    }
  }

  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw_os_error(errno, "print through", name);
    if (SteadyClock::now() >= deadline) kill_for_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::string why;
  if (WIFSIGNALED(status))
    why = "stopped by signal " + std::to_string(WTERMSIG(status));
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    why = "exit status " + std::to_string(WEXITSTATUS(status));
  else if (stopped_reading)
    why = "stopped reading the job after " + std::to_string(sent) + " of " +
          std::to_string(job.size()) + " bytes";
  if (why.empty()) return;
  std::string said = first_line(error_output);
  throw RunError(err::device_fault,
                 "printer command " + name + ": " + why + (said.empty() ? "" : ": " + said));
}

}  // namespace

std::unique_ptr<Printer> make_command_printer(std::vector<std::string> argv,
                                              std::chrono::milliseconds time_limit) {
  if (argv.empty() || argv.front().empty()) argv = {""};
  return std::make_unique<CommandPrinter>(std::move(argv), time_limit);
}

}  // namespace btrt
