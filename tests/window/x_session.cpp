/*
 * Test support for driving a program on a virtual X server. It starts Xvfb and reads back the
 * display number the server picks, and it spawns child processes whose output comes through
 * non-blocking pipes and whose exit is seen through a pidfd. X tools such as xdotool and xwd run
 * as such children. Each Xlib helper opens its own connection by display name and closes it before
 * returning, under one process-wide error handler that lets failed requests just report failure.
 * Captured windows become Pictures, which are compared pixel by pixel against an expected picture,
 * and PNGs go to the test output folder when a test fails.
 */
#include "x_session.h"

// gtest first: Xlib defines None and Bool as macros.
#include "tests/support/screen_png.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/screen.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped at zero, so a passed deadline makes poll return at
// once instead of being given a negative timeout, which would wait forever.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Raw syscall, so no libc wrapper is needed. The descriptor becomes readable when the process
// exits, which lets wait_for_exit poll it alongside the output pipes. It is -1 on failure.
int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Reads what is there without blocking; false once the other end has closed.
bool drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    // The descriptors are non-blocking, so this loop stops when the pipe is empty rather than
    // waiting for more.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // True only for "would block": the pipe is empty but still open. End of file (n == 0) or any
    // other error, including a descriptor of -1, gives false.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// The test's environment with the changes made. What a child caches (Mesa its shaders) goes into
// the build's own folder, not into the home of whoever runs the tests, unless a test says where.
std::vector<std::string> environment_with(std::map<std::string, std::optional<std::string>> changes) {
  // emplace never overwrites, so a test that names XDG_CACHE_HOME itself keeps its own value or
  // its removal.
  changes.emplace("XDG_CACHE_HOME", std::string(BUILD_FOLDER) + "/test-cache");
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Every key named in changes is dropped from the inherited environment. A key mapped to
    // nullopt is then not added back, which is how a change removes a variable.
    if (!changes.count(key)) env.push_back(entry);
  }
  for (const auto& [key, value] : changes) {
    if (value) env.push_back(key + "=" + *value);
  }
  return env;
}

// The pointers point into the strings' own buffers, so they stay valid only while `strings` lives
// unchanged. The trailing nullptr ends the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // a window that has gone is an answer too

Display* open_display(const std::string& name) {
  // A function-local static is initialised once, so the handler is installed on the first open
  // only and then applies to every connection in the process. Without it, the default Xlib handler
  // would end the test process on a BadWindow from a window that has already gone.
  static const bool handler_set = (XSetErrorHandler(ignore_x_errors), true);
  (void)handler_set;
  return XOpenDisplay(name.c_str());
}

// No bounds check: the caller must have at least offset + 4 bytes. capture_window guarantees this
// for its header reads by refusing data shorter than 100 bytes.
uint32_t read_be32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The Debian package of each program the tests start from PATH (tools/packages-test.txt).
const char* package_of(const std::string& program) {
  // Used only for the failure message, to name the package to install. A program not listed still
  // fails, just without a package name.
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
  // arguments points into the local copy argv, which outlives the posix_spawnp call.
  auto arguments = pointers(argv);
  pid_t pid = -1;
  // posix_spawnp searches PATH and returns an error number directly rather than setting errno.
  const int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), envp);
  if (failed == 0) return pid;
  // ADD_FAILURE marks the test failed but lets it go on. Callers see pid -1 and return their own
  // "nothing" answer.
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

// Index of the lowest set bit, used to bring a colour channel mask down to bit 0. For example,
// 0x00FF00 gives 8. A mask of 0 gives 0.
int shift_of(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// The result is "Suite.Name". Parameterized test names contain '/', which would otherwise become a
// folder separator in output file names. Outside any test, the name is "window".
std::string current_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "window";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string test_output_folder() {
  // ORBELIN_TEST_OUTPUT comes from the build. The folder is created on every call, so the first
  // failure in a fresh build still has somewhere to write.
  const std::string folder = std::string(ORBELIN_TEST_OUTPUT) + "/window";
  std::filesystem::create_directories(folder);
  return folder;
}

bool current_test_failed() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a test (for example, when a shared server is torn down at the end), this falls back to
  // whether any test in the run failed.
  return info ? info->result()->Failed() : ::testing::UnitTest::GetInstance()->Failed();
}

Xvfb::Xvfb(std::vector<std::string> extra_args) {
  int ready_pipe[2];
  // CLOEXEC keeps other spawned children from inheriting the pipe. The dup2 onto 3 in the spawn
  // actions makes a copy without that flag, so Xvfb alone gets it as fd 3.
  if (pipe2(ready_pipe, O_CLOEXEC) != 0) return;
  // -displayfd 3 lets the server choose a free display number and write it to fd 3. -noreset keeps
  // it from resetting when its last client disconnects.
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready_pipe[1], 3);
  // What the server says is kept only when the test fails (see the destructor).
  char log[] = "/tmp/orbelin-xvfb-XXXXXX";
  // mkstemp replaces the XXXXXX in place. log_ is set only when the file exists, which is how the
  // destructor knows there is a log to handle.
  const int log_fd = ::mkstemp(log);
  if (log_fd >= 0) log_ = log;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Without a log file, stderr is left as this process's own.
  if (log_fd >= 0) posix_spawn_file_actions_adddup2(&actions, log_fd, STDERR_FILENO);
  pid_ = spawn_program(args, actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copies. Keeping the write end open would stop the read below from ever
  // seeing end of file if Xvfb died without writing.
  if (log_fd >= 0) ::close(log_fd);
  ::close(ready_pipe[1]);
  // On a failed start, name_ stays empty, which is how a caller can tell there is no server.
  if (pid_ <= 0) {
    ::close(ready_pipe[0]);
    return;
  }
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  const auto deadline = Clock::now() + 20s;
  pollfd p{ready_pipe[0], POLLIN, 0};
  // Reads until a full line arrives, poll times out (20 s in all), or the pipe reaches end of
  // file. Partial reads are joined, so "1" then "2\n" give "12\n".
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, remaining_ms(deadline)) > 0) {
    char buffer[32];
    const ssize_t n = ::read(ready_pipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(ready_pipe[0]);
  // Only a complete line is trusted. atoi stops at the newline, so "12\n" becomes the display name
  // ":12".
  if (number.find('\n') != std::string::npos) {
    char name[32];
    std::snprintf(name, sizeof name, ":%d", std::atoi(number.c_str()));
    name_ = name;
  }
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!log_.empty()) {
    std::error_code ignored;
    // The log is copied into the test output only on failure. The temporary file is always
    // removed.
    if (current_test_failed())
      std::filesystem::copy_file(log_, test_output_folder() + "/" + current_test_name() + "-xvfb.log",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::remove(log_, ignored);
  }
  // Without a pid or a name, no display was ever announced, so there is no socket file to
  // consider.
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
  // sun_path[0] stays zero from the value-initialisation of address, and that leading NUL makes
  // the name abstract rather than a file.
  std::memcpy(address.sun_path + 1, socket_file.data(), socket_file.size());  // abstract: a leading NUL
  // The length covers the leading NUL and the path without any terminator, because abstract names
  // are matched by length, not by a closing NUL.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socket_file.size());
  // bind fails while a live server holds that abstract name. Only when it succeeds is the socket
  // file removed.
  if (::bind(reservation, reinterpret_cast<const sockaddr*>(&address), length) == 0) ::unlink(socket_file.c_str());
  ::close(reservation);
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env) {
  int out_pipe[2], err_pipe[2];
  // On any pipe failure, the constructor returns before spawning, so nothing is started.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout and stderr go to separate pipes. stdin reads /dev/null, so a program that
  // reads input sees end of file instead of waiting.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> environment = environment_with(env);
  auto env_pointers = pointers(environment);
  // envp points into `environment`, which lives until the end of this constructor, after
  // posix_spawnp has returned.
  pid_ = spawn_program(argv, actions, env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  // Non-blocking read ends let drain take what is there and stop, and poll decides when to read
  // again.
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  // Opened only for a started child. A pid that exited before this still has a pidfd, which is
  // readable at once.
  if (pid_ > 0) pidfd_ = open_pidfd(pid_);
}

Child::~Child() {
  // A child already reaped by wait_for_exit has exit_code_ set and is not signalled again.
  // Anything else is killed and reaped, so no process outlives its Child.
  if (pid_ > 0 && !exit_code_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  for (int fd : {pidfd_, out_, err_}) {
    if (fd >= 0) ::close(fd);
  }
}

// Waits until new stdout bytes arrive, stdout closes, or the bound passes. stderr is drained
// meanwhile into errors_, so a child that writes a lot to stderr does not block on a full pipe.
// The result is true only when pending_ grew.
bool Child::fill(Bound bound) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = ::poll(p, 2, remaining_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    // A timeout (0) or a poll error other than EINTR ends the wait.
    if (n <= 0) return false;
    if (p[1].revents) drain(err_, errors_);
    if (p[0].revents) {
      const size_t before = pending_.size();
      const bool open = drain(out_, pending_);
      if (pending_.size() > before) return true;
      // A wake-up from hang-up with no new data means the child closed stdout, so more waiting
      // would not help.
      if (!open) return false;
    }
  }
}

// Returns one line without its '\n' and records it in seen_. For example, with pending_ "a\nb",
// the call returns "a" and leaves "b" to wait for its newline.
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
    // After exit, wait_for_exit has already drained the pipes, so only lines already buffered are
    // returned. A final line without '\n' is never returned.
    if (exit_code_ || !fill(std::chrono::milliseconds(remaining_ms(deadline)))) return std::nullopt;
  }
}

// Lines before the match are consumed, though still kept in seen_. The match must be the whole
// line, and the bound covers the whole search.
bool Child::wait_for_line(const std::string& line, Bound bound) {
  const auto deadline = Clock::now() + bound;
  while (auto got = next_line(std::chrono::milliseconds(remaining_ms(deadline)))) {
    if (*got == line) return true;
  }
  return false;
}

std::optional<int> Child::wait_for_exit(Bound bound) {
  // The cached code is returned even with a zero bound, which is what makes repeated calls after
  // exit cheap and consistent.
  if (exit_code_) return exit_code_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + bound;
  for (;;) {
    // poll skips an entry whose descriptor is negative, so a pidfd that failed to open only
    // disables the exit wake-up.
    pollfd p[3] = {{pidfd_, POLLIN, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = ::poll(p, 3, remaining_ms(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    // Output is drained while waiting, so a child blocked writing to a full pipe can still get to
    // its exit.
    if (p[1].revents) drain(out_, pending_);
    if (p[2].revents) drain(err_, errors_);
    if (p[0].revents) break;
  }
  int status = 0;
  // The pidfd being readable means the child has exited, so this waitpid returns at once.
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  // Output written just before exit may still be in the pipes, so it is collected after reaping.
  drain(out_, pending_);
  drain(err_, errors_);
  // A child ended by a signal is reported as -1.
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
  // On a timeout, code is empty. The destructor of tool then kills it, and the output read so far
  // is discarded.
  const auto code = tool.wait_for_exit(bound);
  while (auto line = tool.next_line(0ms)) output += *line + "\n";
  // Only a zero exit counts. Output from a failing tool is not returned.
  if (!code || *code != 0) return std::nullopt;
  return output;
}

std::optional<unsigned long> find_window(const std::string& display, const std::string& name_regex, Bound bound) {
  // Looked for again and again rather than with xdotool's --sync: a window that goes while
  // xdotool walks the tree (a window manager's start, a box closing) fails that search.
  std::optional<unsigned long> window;
  wait_until(
      [&] {
        // xdotool search exits non-zero, or prints nothing, when no window matches, and this try
        // then leaves window unset.
        const auto found = run_tool(display, {"xdotool", "search", "--onlyvisible", "--name", name_regex});
        // stoul stops at the first newline, so with several matches this takes the first id
        // listed.
        if (found && !found->empty()) window = std::stoul(*found);
        return window.has_value();
      },
      bound);
  return window;
}

bool window_exists(const std::string& display, const std::string& name_regex) {
  // True exactly when xdotool exits zero, which its search does only when something matched.
  return run_tool(display, {"xdotool", "search", "--onlyvisible", "--name", name_regex}).has_value();
}

std::string window_name(const std::string& display, unsigned long window) {
  auto name = run_tool(display, {"xdotool", "getwindowname", std::to_string(window)});
  if (!name) return "";
  // run_tool ends every line with '\n'. Only the last one is removed, so a name that spans lines
  // keeps its inner breaks.
  if (!name->empty() && name->back() == '\n') name->pop_back();
  return *name;
}

// Each key goes to the window itself as a sent press and release, whatever has the focus. xdotool
// would type into the focused window when that is the one, and send otherwise, deciding afresh
// for the release: a press typed, whose window then opens a box that takes the focus, got a sent
// release, and the server kept the key down, repeating it into whatever came next.
bool send_keys(const std::string& display, unsigned long window, const std::vector<std::string>& keys) {
  Display* x = open_display(display);
  if (!x) return false;
  XWindowAttributes attributes{};
  // When the window does not exist, this fails and the loop never runs, so no key is sent.
  bool sent = XGetWindowAttributes(x, static_cast<Window>(window), &attributes) != 0;
  for (size_t k = 0; sent && k < keys.size(); ++k) {
    // "ctrl+alt+Return": modifiers, then a key symbol by its X name.
    unsigned state = 0;
    std::string name = keys[k];
    // The last character never counts as a separator, so whatever follows the last splitting '+'
    // is always the key name. "ctrl+alt+Return" gives Control, then Mod1, then "Return".
    for (size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
      const std::string modifier = name.substr(0, plus);
      name.erase(0, plus + 1);
      if (modifier == "ctrl" || modifier == "control") state |= ControlMask;
      else if (modifier == "alt") state |= Mod1Mask;
      else if (modifier == "shift") state |= ShiftMask;
      else if (modifier == "super") state |= Mod4Mask;
      else sent = false;
    }
    // The key and the modifiers that give the symbol (Y needs Shift, Break Ctrl on Pause's key).
    const KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = 0;
    int first = 0, last = 0;
    XDisplayKeycodes(x, &first, &last);
    // Levels are tried in this order: plain, Shift, Control, Mod5. The first keycode that gives
    // the symbol at the earliest level wins, and that level's modifier joins the state. For
    // example, "Y" finds no plain key but is found with Shift, so ShiftMask is added.
    for (const unsigned level : {0u, unsigned{ShiftMask}, unsigned{ControlMask}, unsigned{Mod5Mask}}) {
      for (int c = first; symbol != NoSymbol && code == 0 && c <= last; ++c) {
        KeySym got = NoSymbol;
        unsigned consumed = 0;
        // XkbLookupKeySym applies the keyboard's mapping for that modifier state, so a key is
        // found by what it actually produces on this server.
        if (XkbLookupKeySym(x, static_cast<KeyCode>(c), level, &consumed, &got) && got == symbol) {
          code = static_cast<KeyCode>(c);
          state |= level;
        }
      }
      if (code != 0) break;
    }
    // Once a key fails, the keys after it are not sent.
    if (!sent || code == 0) {
      sent = false;
      break;
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.display = x;
    key.window = static_cast<Window>(window);
    key.root = attributes.root;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.state = state;
    key.keycode = code;
    key.same_screen = True;
    key.type = KeyPress;
    // The release is sent only if the press was sent. Both go to the window itself with
    // propagation allowed and masks matching each event type.
    sent = XSendEvent(x, static_cast<Window>(window), True, KeyPressMask, &event) != 0;
    key.type = KeyRelease;
    sent = sent && XSendEvent(x, static_cast<Window>(window), True, KeyReleaseMask, &event) != 0;
  }
  // The events are flushed to the server before the connection closes.
  XSync(x, False);
  XCloseDisplay(x);
  return sent;
}

bool move_pointer(const std::string& display, unsigned long window, int x, int y) {
  // With --window, x and y are relative to that window's origin.
  return run_tool(display, {"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                            std::to_string(y)})
      .has_value();
}

bool click(const std::string& display, unsigned long window, int x, int y, int button) {
  // The click happens only after the move succeeded. The optional result of run_tool converts to
  // true when the tool exited zero.
  return move_pointer(display, window, x, y) && run_tool(display, {"xdotool", "click", std::to_string(button)});
}

bool press_button(const std::string& display, unsigned long window, int x, int y, int button) {
  return move_pointer(display, window, x, y) && run_tool(display, {"xdotool", "mousedown", std::to_string(button)});
}

// Needs no window: it releases wherever the pointer is, after a press_button.
bool release_button(const std::string& display, int button) {
  return run_tool(display, {"xdotool", "mouseup", std::to_string(button)}).has_value();
}

bool window_gone(const std::string& display, unsigned long window, Bound bound) {
  Display* x = open_display(display);
  if (!x) return false;
  // One connection serves every check. "Gone" covers both a destroyed window (the request fails)
  // and one that is no longer viewable, such as an unmapped one.
  const bool gone = wait_until(
      [&] {
        XWindowAttributes attributes{};
        return !XGetWindowAttributes(x, static_cast<Window>(window), &attributes) ||
               attributes.map_state != IsViewable;
      },
      bound);
  XCloseDisplay(x);
  return gone;
}

namespace {
// The root's property of WINDOW values (32-bit items), empty when it is not there.
std::vector<Window> root_windows_property(Display* x, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  // The length is counted in 32-bit units. Only WINDOW-typed data is asked for, so a property of
  // another type yields nothing.
  if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, name, False), 0, 65536, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib returns format-32 property data as an array of long, whatever the platform's long size,
    // so it is read as unsigned long.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    windows.assign(items, items + count);
  }
  if (data) XFree(data);
  return windows;
}
}  // namespace

bool window_manager_running(const std::string& display) {
  Display* x = open_display(display);
  if (!x) return false;
  const std::vector<Window> check = root_windows_property(x, "_NET_SUPPORTING_WM_CHECK");
  XWindowAttributes attributes{};
  // The property can outlive a window manager that has died, so the window it names must also
  // still exist.
  const bool running = !check.empty() && XGetWindowAttributes(x, check[0], &attributes);
  XCloseDisplay(x);
  return running;
}

bool stacked_above(const std::string& display, unsigned long upper, unsigned long lower) {
  Display* x = open_display(display);
  if (!x) return false;
  // Bottom-to-top order, as EWMH lists it. Without a window manager that publishes the list, the
  // root's children are used, which XQueryTree also returns bottom to top.
  std::vector<Window> bottom_to_top = root_windows_property(x, "_NET_CLIENT_LIST_STACKING");
  if (bottom_to_top.empty()) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children) {
      bottom_to_top.assign(children, children + count);
      XFree(children);
    }
  }
  XCloseDisplay(x);
  const auto upper_at = std::find(bottom_to_top.begin(), bottom_to_top.end(), upper);
  const auto lower_at = std::find(bottom_to_top.begin(), bottom_to_top.end(), lower);
  // False unless both windows appear and upper comes later in the bottom-to-top list.
  return upper_at != bottom_to_top.end() && lower_at != bottom_to_top.end() && upper_at > lower_at;
}

unsigned long focused_window(const std::string& display) {
  Display* x = open_display(display);
  if (!x) return 0;
  Window focus = 0;
  int revert = 0;
  // The focus may be None (0) or PointerRoot rather than a real window. Both are returned as they
  // are.
  XGetInputFocus(x, &focus, &revert);
  XCloseDisplay(x);
  // A failed connection also gives 0, the same value as None.
  return focus;
}

unsigned long root_window(const std::string& display) {
  Display* x = open_display(display);
  if (!x) return 0;
  const Window root = DefaultRootWindow(x);
  XCloseDisplay(x);
  return root;
}

int fixed_font_text_width(const std::string& display, const std::string& text) {
  Display* x = open_display(display);
  if (!x) return 0;
  int width = 0;
  // Uses the server's core "fixed" font. 0 means either no connection or no such font.
  if (XFontStruct* font = XLoadQueryFont(x, "fixed")) {
    width = XTextWidth(font, text.data(), static_cast<int>(text.size()));
    XFreeFont(x, font);
  }
  XCloseDisplay(x);
  return width;
}

// The window's rectangle, border included, in the coordinates of `within`. For example, an origin
// at (10, 20) with border 2 and size 100 x 50 gives (8, 18, 104, 54).
std::optional<Rect> window_rect_within(const std::string& display, unsigned long window, unsigned long within) {
  Display* x = open_display(display);
  if (!x) return std::nullopt;
  std::optional<Rect> rect;
  XWindowAttributes attributes{};
  int at_x = 0, at_y = 0;
  Window child = 0;
  if (XGetWindowAttributes(x, static_cast<Window>(window), &attributes) &&
      XTranslateCoordinates(x, static_cast<Window>(window), static_cast<Window>(within), 0, 0, &at_x, &at_y, &child)) {
    const int border = attributes.border_width;
    // The translated point is the inside corner of the border, so the rectangle is moved out by
    // one border width and grown by two.
    rect = Rect{at_x - border, at_y - border, attributes.width + 2 * border, attributes.height + 2 * border};
  }
  XCloseDisplay(x);
  return rect;
}

std::optional<int> end_at_prompt(const std::string& display, unsigned long window, Child& child) {
  // After each space, press_until waits up to 500 ms for the child to exit, for at most 40
  // presses.
  press_until(display, window, "space", [&] { return child.wait_for_exit(500ms).has_value(); });
  // Returns the code that was cached if the child exited, and otherwise nothing, without waiting
  // more.
  return child.wait_for_exit(0ms);
}

bool size_becomes(const std::string& display, unsigned long window, int width, int height, Bound bound) {
  const auto is = [&](WindowSize size) { return size.width == width && size.height == height; };
  // True when the size that window_size_once reports, given this same condition, has the wanted
  // width and height.
  return is(window_size_once(display, window, is, bound));
}

bool centred_over(const std::string& display, unsigned long box, unsigned long window, int slack) {
  const unsigned long root = root_window(display);
  const auto box_at = window_rect_within(display, box, root), window_at = window_rect_within(display, window, root);
  // The centres are compared on each axis with integer halves. For example, a box at (100, 100) of
  // size 200 x 100 and a window at (0, 0) of size 400 x 300 both centre on (200, 150).
  return box_at && window_at &&
         std::abs(box_at->x + box_at->width / 2 - (window_at->x + window_at->width / 2)) <= slack &&
         std::abs(box_at->y + box_at->height / 2 - (window_at->y + window_at->height / 2)) <= slack;
}

// No bounds check: first + count must not exceed picture.height.
Picture rows_of(const Picture& picture, int first, int count) {
  Picture part{picture.width, count, {}};
  part.pixels.assign(picture.pixels.begin() + static_cast<ptrdiff_t>(first) * picture.width,
                     picture.pixels.begin() + static_cast<ptrdiff_t>(first + count) * picture.width);
  return part;
}

Picture with_hidden(Picture picture, const Rect& hidden) {
  // The rectangle is clipped to the picture, so it may lie partly or wholly outside it.
  for (int y = std::max(hidden.y, 0); y < std::min(hidden.y + hidden.height, picture.height); ++y)
    for (int x = std::max(hidden.x, 0); x < std::min(hidden.x + hidden.width, picture.width); ++x)
      picture.pixels[static_cast<size_t>(y) * picture.width + x] = any_colour;
  return picture;
}

WindowSize window_size(const std::string& display, unsigned long window) {
  Display* x = open_display(display);
  if (!x) return {};
  XWindowAttributes attributes{};
  WindowSize size;
  // For a window that does not exist, the size is left as WindowSize's default.
  if (XGetWindowAttributes(x, static_cast<Window>(window), &attributes)) size = {attributes.width, attributes.height};
  XCloseDisplay(x);
  return size;
}

ScreenPoint window_position(const std::string& display, unsigned long window) {
  Display* x = open_display(display);
  if (!x) return {};
  ScreenPoint point;
  Window child = 0;
  // The window's origin inside its border, in root coordinates. On failure the point keeps its
  // default.
  XTranslateCoordinates(x, static_cast<Window>(window), DefaultRootWindow(x), 0, 0, &point.x, &point.y, &child);
  XCloseDisplay(x);
  return point;
}

std::optional<WindowProperty> window_property(const std::string& display, unsigned long window,
                                              const std::string& name) {
  Display* x = open_display(display);
  if (!x) return std::nullopt;
  std::optional<WindowProperty> property;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(x, name.c_str(), False);
  // Up to 1 << 24 32-bit units are read. Type 0 (None) means the property is absent, and only
  // 8-bit data, a byte string, is accepted.
  if (XGetWindowProperty(x, static_cast<Window>(window), atom, 0, 1L << 24, False, AnyPropertyType, &type, &format,
                         &items, &left, &data) == Success &&
      type != 0 && format == 8) {
    char* type_name = XGetAtomName(x, type);
    // items counts bytes for format 8, so embedded NUL bytes are kept.
    property = WindowProperty{type_name, std::string(reinterpret_cast<const char*>(data), items)};
    XFree(type_name);
  }
  if (data) XFree(data);
  XCloseDisplay(x);
  return property;
}

bool ask_move_resize(const std::string& display, unsigned long window, int x, int y,
                     std::optional<WindowSize> size) {
  Display* x11 = open_display(display);
  if (!x11) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(x11, "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  // The window's own gravity; x and y given, width and height when a size is; from a pager (2).
  constexpr long x_y = 1L << 8 | 1L << 9, width_height = 1L << 10 | 1L << 11, from_pager = 2L << 12;
  // For example, with a size the first word is 0x300 | 0xC00 | 0x2000 = 0x2F00, and without one it
  // is 0x2300. The low byte 0 selects the window's own gravity.
  event.xclient.data.l[0] = x_y | (size ? width_height : 0) | from_pager;
  event.xclient.data.l[1] = x;
  event.xclient.data.l[2] = y;
  event.xclient.data.l[3] = size ? size->width : 0;
  event.xclient.data.l[4] = size ? size->height : 0;
  // Sent to the root with the substructure masks, where the window manager, which selects
  // redirection on the root, receives it.
  const Status sent = XSendEvent(x11, DefaultRootWindow(x11), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(x11, False);
  XCloseDisplay(x11);
  return sent != 0;
}

bool press_close_button(const std::string& display, unsigned long window) {
  Display* x = open_display(display);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // WM_PROTOCOLS carries the protocol atom in the first word and a timestamp in the second.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask delivers the event to the client that created the window, whatever it has
  // selected.
  const Status sent = XSendEvent(x, static_cast<Window>(window), False, NoEventMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
  return sent != 0;
}

std::optional<Picture> capture_window(const std::string& display, unsigned long window) {
  // Through a file of its own, gone once read: a passing test leaves no pictures behind.
  std::string path = (std::filesystem::temp_directory_path() / "orbelin-capture-XXXXXX").string();
  // mkstemp creates the file with a unique name. It is closed at once, because only the name is
  // needed, for xwd to write into.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return std::nullopt;
  ::close(fd);
  const bool captured = run_tool(display, {"xwd", "-silent", "-id", std::to_string(window), "-out", path}).has_value();
  std::ifstream file(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  // 100 bytes cover every header field read below.
  if (!captured || data.size() < 100) return std::nullopt;
  // The XWD header: 25 big-endian 32-bit fields, the window name, the colour map, the pixels.
  const uint32_t header_size = read_be32(data, 0);
  const uint32_t format = read_be32(data, 8);
  const auto width = static_cast<int>(read_be32(data, 16));
  const auto height = static_cast<int>(read_be32(data, 20));
  const uint32_t byte_order = read_be32(data, 28);
  const uint32_t bits_per_pixel = read_be32(data, 44);
  const uint32_t bytes_per_line = read_be32(data, 48);
  const uint32_t masks[3] = {read_be32(data, 56), read_be32(data, 60), read_be32(data, 64)};
  const uint32_t colours = read_be32(data, 76);
  // Each colour map entry takes 12 bytes. For example, a header of 110 bytes and 256 colours put
  // the pixels at 110 + 3072 = 3182.
  const size_t start = header_size + size_t{colours} * 12;
  // Over windows of another visual (a dialog on the GL window, say) xwd reads the screen area
  // and writes packed 24-bit pixels.
  const uint32_t pixel_bytes = bits_per_pixel / 8;
  // Format 2 is ZPixmap. Only 3- or 4-byte pixels are read, and the rows must fit both the width
  // and the data actually read.
  if (format != 2 || (pixel_bytes != 3 && pixel_bytes != 4) || bytes_per_line < pixel_bytes * width ||
      data.size() < start + size_t{bytes_per_line} * height)
    return std::nullopt;
  Picture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(data.data() + start + size_t{bytes_per_line} * y + pixel_bytes * x);
      uint32_t value = 0;
      // Byte order 0 means least significant byte first. For example, the 3-byte pixel 11 22 33
      // becomes 0x332211, and with the other order it becomes 0x112233.
      for (uint32_t b = 0; b < pixel_bytes; ++b) value |= uint32_t{p[byte_order == 0 ? b : pixel_bytes - 1 - b]} << 8 * b;
      uint32_t rgb = 0;
      // Each channel is shifted down by its mask's lowest bit and kept to 8 bits. The results are
      // combined as red, green, blue into 0xRRGGBB.
      for (int c = 0; c < 3; ++c) rgb = rgb << 8 | ((value & masks[c]) >> shift_of(masks[c]) & 0xFF);
      picture.pixels[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  return picture;
}

Picture expected_picture() {
  const ScreenState& screen = screen_state();
  Picture picture{screen_width, screen_height, std::vector<uint32_t>(screen.pixels.size())};
  // Each pixel's low four bits index the palette, and the top byte of the colour is dropped so it
  // matches captured 0xRRGGBB values.
  for (size_t i = 0; i < screen.pixels.size(); ++i) picture.pixels[i] = screen.palette[screen.pixels[i] & 15] & 0xFFFFFF;
  return picture;
}

bool write_picture_png(const Picture& picture, const std::string& path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const uint32_t p : picture.pixels) {
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  // Each 0xRRGGBB value is written as three bytes, in the order red, green, blue.
  return write_png(path, picture.width, picture.height, rgb);
}

bool keep_picture(const Picture& picture, const std::string& label) {
  // Pictures are written only for a failing test. Otherwise nothing is written and the result is
  // true.
  if (!::testing::Test::HasFailure()) return true;
  return write_picture_png(picture, test_output_folder() + "/" + current_test_name() + "-" + label + ".png");
}

Comparison compare_pictures(const Picture& actual, const Picture& expected, const std::string& label, int at_x,
                            int at_y) {
  Comparison result;
  std::ostringstream report;
  // expected is placed at (at_x, at_y) inside actual. A capture too small for that is reported and
  // no pixels are compared.
  if (actual.width < at_x + expected.width || actual.height < at_y + expected.height) {
    report << "captured " << actual.width << " x " << actual.height << ", expected at least "
           << at_x + expected.width << " x " << at_y + expected.height;
  }
  int differing = 0;
  Picture difference = expected;
  if (report.str().empty()) {
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const uint32_t want = expected.at(x, y), got = actual.at(at_x + x, at_y + y);
        uint32_t& shown = difference.pixels[static_cast<size_t>(y) * expected.width + x];
        // The difference picture shows the capture at a quarter of its brightness, with mismatches
        // in pure red. For example, white 0xFFFFFF shows as 0x3F3F3F.
        shown = (got >> 2) & 0x3F3F3F;
        if (want == got || want == any_colour) continue;
        shown = 0xFF0000;
        // Only the first five differing pixels are listed, followed by the total count.
        if (++differing <= 5) {
          report << "pixel (" << x << ", " << y << "): got " << std::hex << got << ", expected " << want << std::dec
                 << "\n";
        }
      }
    }
    if (differing) report << differing << " pixels differ\n";
  }
  // Any report, a size mismatch or a pixel difference, means the pictures are not the same.
  result.same = report.str().empty();
  if (!result.same) {
    // The actual and expected pictures are always written on a mismatch. The diff picture is
    // written only when pixels were compared and differed.
    const std::string stem = test_output_folder() + "/" + current_test_name() + (label.empty() ? "" : "-" + label);
    write_picture_png(actual, stem + "-actual.png");
    write_picture_png(expected, stem + "-expected.png");
    if (differing) write_picture_png(difference, stem + "-diff.png");
    report << "pictures in " << stem << "-*.png";
  }
  result.report = report.str();
  return result;
}

Comparison window_shows(const std::string& display, unsigned long window, const Picture& expected,
                        const std::string& label, int at_x, int at_y, Bound bound) {
  const auto deadline = Clock::now() + bound;
  // Returned only when no capture succeeded by the deadline.
  Comparison last{false, "no capture"};
  do {
    if (const auto picture = capture_window(display, window)) {
      // Compare quietly until the last try: the frame may still be on its way.
      bool same = picture->width >= at_x + expected.width && picture->height >= at_y + expected.height;
      for (int y = 0; same && y < expected.height; ++y) {
        for (int x = 0; same && x < expected.width; ++x) {
          const uint32_t want = expected.at(x, y);
          same = want == any_colour || picture->at(at_x + x, at_y + y) == want;
        }
      }
      if (same) return {true, ""};
      // Only a mismatch at the deadline goes through compare_pictures, so earlier frames that are
      // still changing write no files and make no report.
      if (Clock::now() >= deadline) return compare_pictures(*picture, expected, label, at_x, at_y);
    } else if (Clock::now() >= deadline) {
      return last;
    }
  } while (true);
}
