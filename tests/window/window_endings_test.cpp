// The ways the process ends without a box, with its exit code: the close button, Ctrl+Break, no
// window at all, and the X server going away. The endings through a box (answered, or the
// window closed while it is open) are in error_box_test.cpp.
#include <signal.h>

#include "probe_fixture.h"

namespace {
using WindowEndings = WindowTest;

TEST_F(WindowEndings, CloseButtonEndsWithZeroWithoutThePrompt) {
  const auto [probe, window] = start_probe({"titled", "mode"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(press_close_button(display.name(), window));
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_FALSE(probe.wait_for_line("escape", 0ms)) << "the close button went through the prompt";
}

TEST_F(WindowEndings, CtrlBreakEndsWithZeroLikeTheCloseButton) {
  for (const char* combination : {"ctrl+Pause", "Break"}) {
    SCOPED_TRACE(combination);
    const auto [probe, window] = start_probe({"titled"});
    ASSERT_NE(window, 0u);
    keys(window, {combination});  // xdotool may find the window gone before it lets the keys go
    EXPECT_EQ(probe.wait_for_exit(), 0);
    EXPECT_FALSE(probe.wait_for_line("escape", 0ms)) << "Ctrl+Break went through the prompt";
    EXPECT_FALSE(probe.wait_for_line("paused", 0ms)) << "Ctrl+Break was taken for Pause";
  }
}

struct NoDisplayCase {
  const char* label;
  std::optional<std::string> display;
  const char* message;
};

TEST_F(WindowEndings, NoDisplayEndsWithOneAndSaysWhy) {
  const NoDisplayCase cases[] = {
      {"no DISPLAY", std::nullopt, "cannot open the X display"},
      {"a display nobody serves", std::string(":64999"), "cannot open the X display \":64999\""},
  };
  for (const NoDisplayCase& c : cases) {
    SCOPED_TRACE(c.label);
    Child probe({WINDOW_PROBE, "titled"}, {{"DISPLAY", c.display}});
    EXPECT_EQ(probe.wait_for_exit(), 1);
    EXPECT_NE(probe.error_output().find(c.message), std::string::npos) << probe.error_output();
  }
}

TEST(WindowWithoutGl, ADisplayWithoutGlxEndsWithOneAndSaysWhy) {
  Xvfb plain({"-extension", "GLX"});
  ASSERT_TRUE(plain.ready());
  Child probe({WINDOW_PROBE, "titled"}, {{"DISPLAY", plain.name()}});
  EXPECT_EQ(probe.wait_for_exit(), 1);
  EXPECT_NE(probe.error_output().find("orbelin: "), std::string::npos) << probe.error_output();
}
}  // namespace

// The X server going away (a logout, say) ends Orbelin with 1 at once, saying why, once; it
// once hung in the exit handlers now and then, and two of its threads that met the lost
// connection at once both said so, hence many runs.
TEST(WindowWithoutServer, TheServerGoingAwayEndsWithOneAndSaysWhyOnce) {
  const std::string said = "orbelin: the connection to the X server was lost";
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Xvfb server;
    ASSERT_TRUE(server.ready());
    Child orbelin({ORBELIN_EXE}, {{"DISPLAY", server.name()}});
    ASSERT_TRUE(find_window(server.name(), "^Q0ZVNL Orbelin")) << "no window";
    ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
    EXPECT_EQ(orbelin.wait_for_exit(), 1);
    const std::string output = orbelin.error_output();
    const size_t first = output.find(said);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(said, first + 1), std::string::npos) << "said more than once:\n" << output;
  }
}
