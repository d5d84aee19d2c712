#include "processes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "test_output.h"
#include "x_connection.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Reads what is there without blocking; false once the other end has closed.
bool drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The test's environment with the changes made. What a child caches (Mesa its shaders) goes into
// the build's own folder, not into the home of whoever runs the tests, unless a test says where.
std::vector<std::string> environment_with(std::map<std::string, std::optional<std::string>> changes) {
  changes.emplace("XDG_CACHE_HOME", std::string(BUILD_FOLDER) + "/test-cache");
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (!changes.count(key)) env.push_back(entry);
  }
  for (const auto& [key, value] : changes) {
    if (value) env.push_back(key + "=" + *value);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// The Debian package of each program the tests start from PATH (tools/packages-test.txt).
const char* package_of(const std::string& program) {
  static const std::map<std::string, const char*> packages = {
      {"Xvfb", "xvfb"},           {"xdotool", "xdotool"},   {"xwd", "x11-apps"},
      {"xprop", "x11-utils"},     {"xmessage", "x11-utils"}, {"openbox", "openbox"},
      {"stress-ng", "stress-ng"}, {"desktop-file-validate", "desktop-file-utils"},
  };
  const auto found = packages.find(program);
  return found == packages.end() ? nullptr : found->second;
}

// Every process a test starts starts here, so a program that is not there fails the test saying
// so, instead of as whatever the missing answer looks like further on.
pid_t spawn_program(std::vector<std::string> argv, const posix_spawn_file_actions_t& actions, char* const* envp) {
  auto arguments = pointers(argv);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), envp);
  if (failed == 0) return pid;
  if (failed == ENOENT) {
    if (const char* package = package_of(argv[0]))
      ADD_FAILURE() << argv[0] << " is not installed (Debian package " << package << ")";
    else
      ADD_FAILURE() << argv[0] << " is not there";
  } else {
    ADD_FAILURE() << argv[0] << " could not be started: " << std::strerror(failed);
  }
  return -1;
}

}  // namespace

Xvfb::Xvfb(std::vector<std::string> extra_args) {
  int ready_pipe[2];
  if (pipe2(ready_pipe, O_CLOEXEC) != 0) return;
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready_pipe[1], 3);
  // What the server says is kept only when the test fails (see the destructor).
  char log[] = "/tmp/orbelin-xvfb-XXXXXX";
  const int log_fd = ::mkstemp(log);
  if (log_fd >= 0) log_ = log;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (log_fd >= 0) posix_spawn_file_actions_adddup2(&actions, log_fd, STDERR_FILENO);
  pid_ = spawn_program(args, actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (log_fd >= 0) ::close(log_fd);
  ::close(ready_pipe[1]);
  if (pid_ <= 0) {
    ::close(ready_pipe[0]);
    return;
  }
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  const auto deadline = Clock::now() + 20s;
  pollfd p{ready_pipe[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, remaining_ms(deadline)) > 0) {
    char buffer[32];
    const ssize_t n = ::read(ready_pipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(ready_pipe[0]);
  if (number.find('\n') != std::string::npos) {
    char name[32];
    std::snprintf(name, sizeof name, ":%d", std::atoi(number.c_str()));
    name_ = name;
  }
}

namespace {
// Whether a server listens behind a socket file.
bool socket_file_answers(const std::string& path) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // cannot tell: leave it
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  const bool answers = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                       errno != ECONNREFUSED;
  ::close(probe);
  return answers;
}
}  // namespace

Xvfb::~Xvfb() {
  // The test's connection first, while the server still answers (unless the test has ended it):
  // a later display of the same number is another server.
  if (!name_.empty()) close_x_connection(name_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!log_.empty()) {
    std::error_code ignored;
    if (current_test_failed())
      std::filesystem::copy_file(log_, test_output_folder() + "/" + current_test_name() + "-xvfb.log",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::remove(log_, ignored);
  }
  if (pid_ <= 0 || name_.empty()) return;
  // A server started with -displayfd holds its number by an abstract socket, which goes with the
  // process, and keeps no lock file; one killed outright (the lost-server test) leaves its socket
  // file. It goes here while this process holds the abstract name, so that a server starting
  // meanwhile takes another number and never loses a socket of its own.
  const std::string socket_file = "/tmp/.X11-unix/X" + name_.substr(1);
  const int reservation = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (reservation < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, socket_file.data(), socket_file.size());  // abstract: a leading NUL
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socket_file.size());
  if (::bind(reservation, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    ::unlink(socket_file.c_str());
  } else if (!socket_file_answers(socket_file)) {
    // The abstract names are shared by every root on the machine, the files are not: a server
    // outside this root (a test run on the host beside one in a fresh root) took the number
    // meanwhile, and the file here is still ours, with nobody behind it.
    ::unlink(socket_file.c_str());
  }
  ::close(reservation);
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> environment = environment_with(env);
  auto env_pointers = pointers(environment);
  pid_ = spawn_program(argv, actions, env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  if (pid_ > 0) pidfd_ = open_pidfd(pid_);
}

Child::~Child() {
  if (pid_ > 0 && !exit_code_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  for (int fd : {pidfd_, out_, err_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool Child::fill(Bound bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = ::poll(p, 2, remaining_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (p[1].revents) drain(err_, errors_);
    if (p[0].revents) {
      const size_t before = pending_.size();
      const bool open = drain(out_, pending_);
      if (pending_.size() > before) return true;
      if (!open) return false;
    }
  }
}

std::optional<std::string> Child::next_line(Bound bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      seen_.push_back(line);
      return line;
    }
    if (exit_code_ || !fill(std::chrono::milliseconds(remaining_ms(deadline)))) return std::nullopt;
  }
}

bool Child::wait_for_line(const std::string& line, Bound bound) {
  const auto deadline = Clock::now() + bound;
  while (auto got = next_line(std::chrono::milliseconds(remaining_ms(deadline)))) {
    if (*got == line) return true;
  }
  return false;
}

std::optional<int> Child::wait_for_exit(Bound bound) {
  if (exit_code_) return exit_code_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + bound;
  for (;;) {
    pollfd p[3] = {{pidfd_, POLLIN, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = ::poll(p, 3, remaining_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (p[1].revents) drain(out_, pending_);
    if (p[2].revents) drain(err_, errors_);
    if (p[0].revents) break;
  }
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  drain(out_, pending_);
  drain(err_, errors_);
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit_code_;
}

std::string Child::error_output() {
  drain(err_, errors_);
  return errors_;
}

std::optional<std::string> run_tool(const std::string& display, const std::vector<std::string>& argv, Bound bound) {
  // The C locale: a tool writes other bytes than ASCII as escapes, the same wherever it runs.
  Child tool(argv, {{"DISPLAY", display}, {"LC_ALL", "C"}});
  if (!tool.started()) return std::nullopt;
  std::string output;
  const auto code = tool.wait_for_exit(bound);
  while (auto line = tool.next_line(0ms)) output += *line + "\n";
  if (!code || *code != 0) return std::nullopt;
  return output;
}
