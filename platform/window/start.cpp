// The platform's start-up and the window's thread: freeglut, GLEW and every GL call live on the
// process's first thread, until the process ends. Here the process starts, the window opens and
// closes, and the X error policy is set; the window's thread itself is drawing.cpp, input.cpp,
// following.cpp and full_screen.cpp, over window_side.h.
#include "platform/window/start.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/blocking.h"
#include "platform/front_end.h"
#include "platform/screen_handover.h"
#include "platform/thread_park.h"
#include "platform/title.h"
#include "platform/window/desktop_properties.h"
#include "platform/window/drawing.h"
#include "platform/window/ending.h"
#include "platform/window/following.h"
#include "platform/window/input.h"
#include "platform/window/layout.h"
#include "platform/window/presentation.h"
#include "platform/window/wake.h"
#include "platform/window/window_side.h"
#include "platform/window/x_key_watcher.h"
#include "winapi/message_box_dialog.h"
#include "winapi/user32.h"

namespace {
// The plotter runs before the X window exists; a box it opens waits for the window, so that it
// opens over it (the window's failure ends the process instead).
std::atomic<bool> window_open{false};

// Several threads can meet the same end at once (each X connection of the process is lost with
// the server): the first says why and ends the process, the others wait for that end.
[[noreturn]] void no_window(const std::string& why) {
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (said.test_and_set()) park_thread_for_good();
  std::fprintf(stderr, "orbelin: %s\n", why.c_str());
  std::fflush(nullptr);
  _exit(1);
}

// The X server gone (a logout, a crash): the process ends at once. Xlib's own handler calls
// exit(), whose handlers (freeglut's among them) wait for GL locks that other threads, stopped on
// the lost connection, still hold, and the process would hang for good.
[[noreturn]] int on_x_connection_lost(Display*) { no_window("the connection to the X server was lost"); }

// freeglut stops on a fatal error of its own; a handler that returned would crash it.
void on_freeglut_error(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  no_window(std::string("the window system stopped: ") + message);
}

// Orbelin finds its setup file, sample and help page beside its executable.
void enter_executable_folder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return;
  std::string folder(path, static_cast<size_t>(n));
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return;
  folder.resize(slash == 0 ? 1 : slash);
  if (::chdir(folder.c_str()) != 0) std::fprintf(stderr, "orbelin: cannot enter %s\n", folder.c_str());
}

// Starts on a fresh second of the wall clock, watching it rather than sleeping. The platform has
// always started so, though nothing after relies on it.
void wait_for_next_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t start = now.tv_sec;
  do {
    sched_yield();
    clock_gettime(CLOCK_REALTIME, &now);
  } while (now.tv_sec == start);
}

// The timer thread: the system has timers, but nothing here uses one, so it waits for good. It
// stays, as one of the platform's threads.
void start_idle_timer_thread() {
  std::thread(park_thread_for_good).detach();
}

void start_plotter_thread(void (*plotter_entry)()) {
  std::thread([plotter_entry] {
    plotter_entry();
    end_process(0);  // the plotter never returns; should it, the run is over
  }).detach();
}

// A running command leaves full screen and holds the picture (following.cpp); a box waits for
// the window.
void install_front_end_hooks() {
  FrontEndHooks hooks;
  hooks.command_starting = on_command_starting;
  hooks.command_finished = on_command_finished;
  hooks.box_opening = [] { window_open.wait(false, std::memory_order_acquire); };
  set_front_end_hooks(std::move(hooks));
}

// Undoes what run_platform and open_window set up, then ends.
void on_close_button() {
  set_waker_window(0);  // freeglut destroys the window after this
  window_side.x_window = 0;
  set_titled_window(nullptr);
  unregister_window(window_side.handle);
  window_side.handle = nullptr;
  end_from_window();
}

void open_window(const char* program) {
  // The key watcher's connection, opened first to tell a missing display clearly. It stays open:
  // a server whose last client leaves resets, and would refuse freeglut's connection meanwhile.
  XSetIOErrorHandler(on_x_connection_lost);  // for every connection of the process
  Display* watcher_connection = XOpenDisplay(nullptr);
  Display* waker_connection = watcher_connection ? XOpenDisplay(nullptr) : nullptr;
  if (!watcher_connection || !waker_connection) {
    const char* name = std::getenv("DISPLAY");
    no_window(std::string("cannot open the X display \"") + (name ? name : "") +
              "\": Orbelin needs a graphical desktop (is DISPLAY set?)");
  }
  open_window_waker(waker_connection);
  // Orbelin has no options of its own, and the window library gets none either.
  int glut_argc = 1;
  char* glut_argv[] = {const_cast<char*>(program), nullptr};
  glutInitErrorFunc(on_freeglut_error);
  glutInit(&glut_argc, glut_argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  // The depth buffer is the platform's, asked for though nothing draws with depth.
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
    no_window("the display offers no double-buffered window with a depth buffer");
  }
  WindowSide& side = window_side;
  side.sized_for_mode = handed_over_mode();
  // Without the menu line: one already attached shows at follow_menu's first look.
  const ClientSize size = client_size_for_mode(side.sized_for_mode, false);
  // Created at 0,0: freeglut's "no position" would be -1,-1, which without a window manager
  // loses a row and a column. The hints that follow leave the placement to a window manager.
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(size.width, size.height);
  const Text title = start_following();
  // Untitled until the key watcher listens: a window found by its title hears Pause and Break.
  glutCreateWindow("");
  side.x_display = glXGetCurrentDisplay();
  side.x_window = glXGetCurrentDrawable();
  const auto window_id = static_cast<unsigned long>(side.x_window);
  start_x_key_watcher(watcher_connection, window_id);
  // freeglut has mapped the window already; what a window manager must know before it manages a
  // window is set as for a new one.
  introduce_window(side.x_display, side.x_window, title, size);
  side.client = size;
  set_up_gl();
  set_message_box_owner(window_id);  // the error boxes open over this window and stay above it
  window_open.store(true, std::memory_order_release);
  window_open.notify_all();
  set_waker_window(window_id);
  glutDisplayFunc(draw_window);
  glutReshapeFunc(reshape_window);
  glutKeyboardFunc(on_character_key);
  glutSpecialFunc(on_special_key);
  glutMouseFunc(on_mouse_button);
  glutCloseFunc(on_close_button);
  start_safety_tick();
}
}  // namespace

int run_platform(int argc, char** argv, void (*plotter_entry)()) {
  const char* program = argc > 0 && argv[0] ? argv[0] : "orbelin";
  enter_executable_folder();
  wait_for_next_second();
  XInitThreads();
  install_window_end_handler();
  install_front_end_hooks();
  // Known to FindWindowA before the plotter starts, with the title of every moment: on a busy
  // machine the X window may come only after the plotter's one-second pause, and the plotter
  // looks for it just once. A menu attached early shows once the X window is there.
  window_side.handle = register_window("Orbelin", current_window_title().c_str());
  set_titled_window(window_side.handle);
  start_plotter_thread(plotter_entry);
  start_idle_timer_thread();
  start_presentation_thread();
  open_window(program);
  glutMainLoop();
  // The window has gone (its close button): the plotter stops, and the process ends.
  finish_process(wait_for_exit_code());
}
