// The tests' own X connection outlives a server that goes away under it (a test may kill its
// server): the queries answer nothing from then on, and the test process goes on to report.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "processes.h"
#include "x_windows.h"

namespace {
// Whether the process has ended (all its connections closed) within the bound.
bool ended(pid_t pid, Bound bound = 20s) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  pollfd p{pidfd, POLLIN, 0};
  const bool readable = ::poll(&p, 1, static_cast<int>(bound.count())) > 0;
  ::close(pidfd);
  return readable;
}
}  // namespace

TEST(XConnection, AServerThatGoesAwayLeavesTheQueriesAnsweringNothing) {
  Xvfb server;
  ASSERT_TRUE(server.ready());
  const unsigned long root = root_window(server.name());
  ASSERT_NE(root, 0u);
  EXPECT_EQ(window_size(server.name(), root).width, 1024);
  ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
  ASSERT_TRUE(ended(server.pid()));
  EXPECT_EQ(window_size(server.name(), root).width, 0);
  EXPECT_EQ(focused_window(server.name()), 0u);
  EXPECT_FALSE(window_viewable(server.name(), root));
}
