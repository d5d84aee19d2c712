// A fresh Xvfb display for each test, and the probe program on it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pattern.h"
#include "pictures.h"
#include "platform/platform.h"
#include "processes.h"
#include "test_output.h"
#include "x_input.h"
#include "x_windows.h"

// The end prompt's row as Orbelin shows it after Escape: pixel rows 464 to 479 of the picture.
inline Picture end_prompt_row() {
  reset_platform();
  draw_cream_screen();
  make_row_30_the_text_area();
  print_text("Press any key to continue");
  return rows_of(expected_picture(), 464, 16);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.ready()) << "Xvfb did not start (its log is kept in test-output/window/)"; }

  // On a failure, what the programs said on standard error helps more than anything.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const auto& child : started) {
      const std::string errors = child->error_output();
      if (!errors.empty()) std::fprintf(stderr, "--- standard error of pid %d:\n%s\n", child->pid(), errors.c_str());
    }
  }

  Child& start(const std::string& program, std::vector<std::string> args = {},
               std::map<std::string, std::optional<std::string>> env = {}) {
    args.insert(args.begin(), program);
    env.emplace("DISPLAY", display.name());
    started.push_back(std::make_unique<Child>(args, env));
    return *started.back();
  }
  // The probe, started with `args` ("titled", "mode": see probe.cpp), once it has said `ready`
  // ("running", or "drawn" for the pattern at once), and its window, found by the title the
  // arguments give it; the window is 0 when either failed, which the test has been told.
  struct ShownProbe {
    Child& probe;
    unsigned long window = 0;
  };
  ShownProbe start_probe(std::vector<std::string> args = {}, const std::string& ready = "running") {
    const bool titled = std::ranges::find(args, "titled") != args.end();
    Child& probe = start(WINDOW_PROBE, std::move(args));
    if (!probe.wait_for_line(ready)) {
      ADD_FAILURE() << "the probe did not say \"" << ready << "\"";
      return {probe, 0};
    }
    return {probe, probe_window(titled ? "Orbelin Probe" : "Untitled")};
  }

  // openbox on the display, once it has taken it up. What it writes (its cache, its sessions) goes
  // into `home`, a folder of the test's own, never into the home of whoever runs the tests.
  void start_openbox(const std::string& home, std::vector<std::string> args = {}) {
    args.insert(args.begin(), "--sm-disable");
    const Child& openbox = start("openbox", std::move(args),
                                 {{"HOME", home}, {"XDG_CACHE_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt},
                                  {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}});
    if (!openbox.started()) return;  // the failure says why
    ASSERT_TRUE(wait_until([&] { return window_manager_running(display.name()); }))
        << "openbox did not take up the display";
  }

  // The probe's window once it shows, by its exact title.
  unsigned long probe_window(const std::string& title = "Orbelin Probe") {
    const auto window = find_window(display.name(), "^" + title + "$");
    EXPECT_TRUE(window) << "no visible window titled \"" << title << "\"";
    return window.value_or(0);
  }

  bool keys(unsigned long window, const std::vector<std::string>& names) {
    return send_keys(display.name(), window, names);
  }

  Xvfb display;
  std::vector<std::unique_ptr<Child>> started;  // killed, if still running, before the display goes
};
