// The command printer: a job goes to a program's standard input (the usual
// spooler command), started from an argument vector and never through a
// shell, so no value of a job or of the settings is ever read as shell text.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "btrt/printer.h"
#include "btrt/printer_spool.h"
#include "btrt/run_error.h"

namespace btrt {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kept_error_output = 200;
// How often a wait looks at the command, the clock and the keyboard.
constexpr std::chrono::milliseconds wait_slice{20};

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

  void print(std::string_view job) override {
    send(job.size(), [job](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
      if (offset >= job.size()) return 0;
      const std::string_view piece = job.substr(offset, buffer.size());
      std::copy(piece.begin(), piece.end(), buffer.begin());
      return piece.size();
    });
  }
  std::unique_ptr<JobStream> start_job() override;
  // The job of `size` bytes, read a piece at a time, to the command.
  void send(std::uint64_t size, const JobReader& job);

 private:
  std::vector<std::string> argv_;
  std::chrono::milliseconds limit_;
};

// A long job is kept in a spool file until it is whole, then goes to the
// command: the command never gets part of a job that was cut short.
class CommandJob : public JobStream {
 public:
  explicit CommandJob(CommandPrinter& printer) : printer_(printer), spool_(spool_folder()) {}
  void write(std::string_view piece) override { spool_.append(piece); }
  void finish() override {
    printer_.send(spool_.size(), [this](std::uint64_t offset, std::span<char> buffer) {
      return spool_.read(offset, buffer);
    });
  }

 private:
  static std::string spool_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
  }
  CommandPrinter& printer_;
  Spool spool_;
};

std::unique_ptr<JobStream> CommandPrinter::start_job() {
  return std::make_unique<CommandJob>(*this);
}

void CommandPrinter::send(std::uint64_t size, const JobReader& job) {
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

  // The read end of the job's pipe stays open here too: writing never fails
  // on a command that is gone, and what it left unread can be counted when
  // it has ended.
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

  // done() however the wait ends, so the screen is put back before an error
  // screen is drawn.
  struct WaitOver {
    const PrintWait& wait;
    ~WaitOver() {
      if (wait.done) wait.done();
    }
  } wait_over{wait_};

  // Whatever ends the wait early (the clock, the user, a failing call), the
  // command goes with it and leaves no zombie behind.
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (reaped) return;
      ::kill(pid, SIGKILL);
      int status;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  } reaper{pid};

  const auto started = SteadyClock::now();
  const auto deadline = started + limit_;
  auto stop = [&](const std::string& why) {
    throw RunError(err::device_timeout, "printer command " + name + ": " + why + "; stopped");
  };

  ::fcntl(in.write.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);
  std::uint64_t sent = 0;
  bool write_failed = false;
  std::string error_output;
  auto read_error_output = [&] {
    char buf[512];
    ssize_t r = ::read(err.read.get(), buf, sizeof buf);
    if (r > 0 && error_output.size() < kept_error_output)
      error_output.append(buf, static_cast<std::size_t>(r));
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) err.read.reset();
    return r > 0;
  };
  if (size == 0) in.write.reset();
  // The piece of the job in hand: bytes piece_at.. of it.
  std::vector<char> piece(std::min<std::uint64_t>(size, 64 * 1024));
  std::uint64_t piece_at = 0;
  std::size_t piece_size = 0;
  // Readable when the command has ended, so its end is seen at once; on a
  // kernel without it the wait slices see it a little later.
  Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      reaper.reaped = true;
      break;
    }
    if (done < 0 && errno != EINTR) throw_os_error(errno, "print through", name);
    const auto now = SteadyClock::now();
    if (now >= deadline) stop("still running after " + std::to_string(limit_.count()) + " ms");
    if (wait_.waiting &&
        !wait_.waiting(std::chrono::duration_cast<std::chrono::milliseconds>(now - started)))
      stop("the wait was given up at the keyboard");

    pollfd fds[3];
    nfds_t n = 0;
    if (in.write.get() >= 0) fds[n++] = {in.write.get(), POLLOUT, 0};
    if (err.read.get() >= 0) fds[n++] = {err.read.get(), POLLIN, 0};
    if (exited.get() >= 0) fds[n++] = {exited.get(), POLLIN, 0};
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    int ready = ::poll(fds, n, static_cast<int>(std::min(left, wait_slice).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw_os_error(errno, "print through", name);
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == exited.get()) continue;  // waitpid says the rest
      if (fds[i].fd == in.write.get()) {
        if (sent == piece_at + piece_size) {
          piece_at = sent;
          piece_size = job(sent, piece);
          // A spool that ends before the job does fails the job.
          if (piece_size == 0) write_failed = true;
        }
        if (!write_failed && sent < size) {
          const std::size_t from = static_cast<std::size_t>(sent - piece_at);
          ssize_t w = ::write(in.write.get(), piece.data() + from, piece_size - from);
          if (w > 0) sent += static_cast<std::size_t>(w);
          if (w < 0 && errno != EAGAIN && errno != EINTR) write_failed = true;
        }
        // The end of the job is the command's end of input.
        if (write_failed || sent == size) in.write.reset();
      } else {
        read_error_output();
      }
    }
  }
  // What the command said before it ended is in the pipe already; a child it
  // left behind may hold the pipe open, so no waiting for its end.
  while (err.read.get() >= 0 && read_error_output()) {
  }
  int unread = 0;
  if (::ioctl(in.read.get(), FIONREAD, &unread) != 0) unread = 0;
  const std::uint64_t taken = sent - std::min(sent, static_cast<std::uint64_t>(unread));

  std::string why;
  if (WIFSIGNALED(status))
    why = "stopped by signal " + std::to_string(WTERMSIG(status));
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    why = "exit status " + std::to_string(WEXITSTATUS(status));
  else if (write_failed || taken < size)
    why = "ended without reading the whole job (" + std::to_string(taken) + " of " +
          std::to_string(size) + " bytes)";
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
