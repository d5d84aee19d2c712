// The processes a window test starts: a display of its own (Xvfb), the program under test as a
// child talking line by line, and the X tools (xdotool, xwd, xprop) run to their answer. Every
// wait is for an event (a line, an exit, a tool's answer) with a generous bound, so a fault
// fails the test instead of hanging it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Bound = std::chrono::milliseconds;

// Looks until `holds` does, a few milliseconds apart; false at the bound.
template <class Holds>
bool wait_until(Holds holds, Bound bound = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);  // looking again, not timing anything
  }
  return true;
}

// An Xvfb display on a free number, ready when constructed (depth 24 unless told otherwise). The
// test's X connection to it (x_connection.h) goes with it.
class Xvfb {
 public:
  explicit Xvfb(std::vector<std::string> extra_args = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  pid_t pid() const { return pid_; }
 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string log_;  // its standard error
};

// A child process with its standard output and error read by the test.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env);
  ~Child();  // one that is still running is killed and waited for
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads lines until one equals `line`; false at the bound or at the end of the output.
  bool wait_for_line(const std::string& line, Bound bound = 20s);
  // The next line of output, if one comes within the bound.
  std::optional<std::string> next_line(Bound bound = 20s);
  // The exit code once the process has ended (-1 for a signal), nothing at the bound.
  std::optional<int> wait_for_exit(Bound bound = 20s);
  const std::vector<std::string>& lines() const { return seen_; }
  std::string error_output();  // everything on standard error so far (after the exit: all of it)
 private:
  bool fill(Bound bound);
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;
  std::string errors_;
  std::vector<std::string> seen_;
  std::optional<int> exit_code_;
};

// Runs an X tool on the display, in the C locale, and gives its output, or nothing when it
// failed or overran.
std::optional<std::string> run_tool(const std::string& display, const std::vector<std::string>& argv, Bound bound = 20s);

