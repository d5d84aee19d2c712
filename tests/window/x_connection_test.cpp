// The tests' own X connection outlives a server that goes away under it (a test may kill its
// server): the queries answer nothing from then on, and the test process goes on to report.
#include <gtest/gtest.h>
#include <signal.h>

#include "processes.h"
#include "x_windows.h"

TEST(XConnection, AServerThatGoesAwayLeavesTheQueriesAnsweringNothing) {
  Xvfb server;
  ASSERT_TRUE(server.ready());
  const unsigned long root = root_window(server.name());
  ASSERT_NE(root, 0u);
  EXPECT_EQ(window_size(server.name(), root).width, 1024);
  ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
  EXPECT_TRUE(wait_until([&] { return window_size(server.name(), root).width == 0; }));
  EXPECT_EQ(focused_window(server.name()), 0u);
  EXPECT_FALSE(window_viewable(server.name(), root));
}
