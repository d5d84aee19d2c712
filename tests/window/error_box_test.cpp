// The error box as a user meets it, on a bare X display and under a window manager (openbox):
// on top of Orbelin's window whatever is clicked, with the keyboard focus, its caption and text
// whole, answered from the keyboard and the mouse as a Windows box is, and gone with the process;
// each way it ends, with what the process does next. While the user works in another program the
// box leaves the keyboard there, and it cannot be lost.
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "box_reading.h"
#include "probe_fixture.h"
#include "tests/support/harness.h"
#include "winapi/message_box.h"
#include "x_connection.h"

// After the tests' headers: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

struct Desktop {
  const char* name;
  bool window_manager;
};
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

const std::vector<std::string> first_box_lines = {"Unhandled Error #53", "Line:282", "File not found", "Continue?"};

// Another program, where the user works: a window of a second X client of the test's own, which
// counts the keys typed into it.
class OtherProgram {
 public:
  explicit OtherProgram(std::string display) : display_(std::move(display)), x_(XOpenDisplay(display_.c_str())) {
    if (!x_) return;
    const int screen = DefaultScreen(x_);
    window_ = XCreateSimpleWindow(x_, RootWindow(x_, screen), 60, 60, 480, 360, 1, BlackPixel(x_, screen),
                                  WhitePixel(x_, screen));
    XStoreName(x_, window_, "Another program");
    XSelectInput(x_, window_, KeyPressMask);
    XMapRaised(x_, window_);
    XSync(x_, False);
  }
  ~OtherProgram() {
    if (x_) XCloseDisplay(x_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  unsigned long window() const { return window_; }
  // The user brings it forward and works in it; true once it has the keyboard (and is the active
  // window).
  bool take_keyboard(bool window_manager) {
    return window_ && go_to(display_, window_, window_manager) && wait_until([&] {
             return focused_window(display_) == window_ &&
                    (!window_manager || active_window(display_) == window_);
           });
  }
  // The keys typed into it so far.
  int keys_typed() {
    while (x_ && XPending(x_)) {
      XEvent event;
      XNextEvent(x_, &event);
      if (event.type == KeyPress) ++keys_;
    }
    return keys_;
  }

  // The user goes to a window: through the window manager, which brings it forward, or, on a bare
  // display, by giving it the focus. False when the window does not show or cannot be asked.
  static bool go_to(const std::string& display, unsigned long window, bool window_manager) {
    if (!wait_until([&] { return window_viewable(display, window); })) return false;
    if (window_manager) return run_tool(display, {"xdotool", "windowactivate", std::to_string(window)}).has_value();
    Display* x = x_connection(display);
    if (!x) return false;
    XSetInputFocus(x, static_cast<Window>(window), RevertToParent, CurrentTime);
    XSync(x, False);
    return true;
  }

  static unsigned long active_window(const std::string& display) {
    const std::string said = run_tool(display, {"xprop", "-root", "_NET_ACTIVE_WINDOW"}).value_or("");
    const size_t at = said.find("# 0x");
    return at == std::string::npos ? 0 : std::stoul(said.substr(at + 2), nullptr, 16);
  }

 private:
  std::string display_;
  Display* x_ = nullptr;
  unsigned long window_ = 0;
  int keys_ = 0;
};

class ErrorBox : public WindowTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!GetParam().window_manager) return;
    start_openbox(folder.path().string());
  }

  // Orbelin from a folder of its own whose setup file names a log that does not exist; its window
  // once the title names the log.
  unsigned long start_orbelin_on_missing_log() {
    fs::copy_file(ORBELIN_EXE, folder.path() / "orbelin");
    folder.write("Orbelin020.SET", "missing.csv\r\nY\r\nDL1ABC\r\nG4XYZ\r\nK1JT\r\nVK2DX\r\nJA1NRH\r\nPY2AA\r\n");
    orbelin = &start((folder.path() / "orbelin").string());
    const auto window = find_window(display.name(), "missing\\.csv$");
    EXPECT_TRUE(window) << "no window with the log's name in its title";
    return window.value_or(0);
  }

  unsigned long box_shows(const std::string& caption, Bound bound = 20s) {
    const auto box = find_window(display.name(), "^" + caption + "$", bound);
    EXPECT_TRUE(box) << "no box captioned \"" << caption << "\"";
    return box.value_or(0);
  }

  // The user brings the owner's window forward and clicks into it, away from the box.
  void activate_and_click(unsigned long window) {
    run_tool(display.name(), {"xdotool", "windowraise", std::to_string(window)});
    run_tool(display.name(), {"xdotool", "windowactivate", std::to_string(window)});  // needs a window manager
    click(display.name(), window, 20, 60);
  }

  // Found: titled, centred over its owner, with the keyboard focus; above the owner after the
  // user has brought the owner forward. The screen is kept as a picture to look at.
  void expect_found_over(unsigned long box, unsigned long window, const std::string& caption) {
    EXPECT_EQ(window_property(display.name(), box, "WM_NAME"), (WindowProperty{"STRING", caption}));
    EXPECT_EQ(window_property(display.name(), box, "_NET_WM_NAME"), (WindowProperty{"UTF8_STRING", caption}));
    // Centred over the window once the window has its size (it may still be taking it as the box
    // opens); a window manager's frames move both a little.
    EXPECT_TRUE(wait_until([&] { return centred_over(display.name(), box, window, 30); }))
        << "the box is not centred over the window";
    EXPECT_TRUE(wait_until([&] { return focused_window(display.name()) == box; })) << "the box has no focus";
    activate_and_click(window);
    EXPECT_TRUE(wait_until([&] { return stacked_above(display.name(), box, window); })) << "the box went under";
    EXPECT_TRUE(stacked_above(display.name(), box, window));
  }

  void expect_reads_whole(unsigned long box, const std::vector<std::string>& lines) {
    expect_box_reads_whole(display.name(), box, lines);
  }

  // The probe, its window, and the box of error 53 that `e` raises in it (0 where one of them
  // failed to show, which the test has been told).
  struct ProbeWithBox {
    Child* probe = nullptr;
    unsigned long window = 0, box = 0;
  };
  ProbeWithBox probe_with_box() {
    const auto [probe, window] = start_probe({"titled", "mode"});
    ProbeWithBox shown{&probe, window};
    if (window && keys(window, {"e"})) shown.box = box_shows("Unhandled Error #53");
    return shown;
  }

  bool window_manager() const { return GetParam().window_manager; }
  std::string xprop(unsigned long window, const std::string& property) {
    return run_tool(display.name(), {"xprop", "-id", std::to_string(window), property}).value_or("(xprop failed)");
  }
  bool viewable(unsigned long window) { return window_viewable(display.name(), window); }

  // The box has settled as a user would see it: painted (its own choice about the focus is made
  // as it first shows), and the window manager, if any, done with taking it up: a window it is
  // asked to move afterwards has moved.
  void settled(unsigned long box, const std::vector<std::string>& lines, unsigned long other) {
    expect_reads_whole(box, lines);
    if (!window_manager()) return;
    const ScreenPoint before = window_position(display.name(), other);
    ASSERT_TRUE(ask_move_resize(display.name(), other, before.x + 10, before.y + 10, std::nullopt));
    ASSERT_TRUE(wait_until([&] {
      const ScreenPoint now = window_position(display.name(), other);
      return now.x != before.x || now.y != before.y;
    })) << "the window manager did not move the other program's window";
  }

  // The box's choice when the keyboard is elsewhere: none of it taken, the other program still the
  // active one and above Orbelin's window, attention asked.
  void expect_keyboard_left_with(unsigned long other, unsigned long box, unsigned long window) {
    EXPECT_EQ(focused_window(display.name()), other) << "the box took the keyboard";
    if (window_manager()) {
      EXPECT_EQ(OtherProgram::active_window(display.name()), other);
    }
    EXPECT_TRUE(stacked_above(display.name(), other, window)) << "Orbelin's window came over the other program";
    EXPECT_TRUE(stacked_above(display.name(), box, window)) << "the box is under Orbelin's window";
    const std::string state = xprop(box, "_NET_WM_STATE"), hints = xprop(box, "WM_HINTS");
    EXPECT_NE(state.find("_NET_WM_STATE_DEMANDS_ATTENTION"), std::string::npos) << state;
    EXPECT_NE(hints.find("urgency hint bit is set"), std::string::npos) << hints;
  }

  // A click on the box's caption, away from its buttons, gives it the keyboard; it no longer asks
  // for attention.
  void click_into(unsigned long box) {
    ASSERT_TRUE(click(display.name(), box, window_size(display.name(), box).width / 2, 20));
    EXPECT_TRUE(wait_until([&] { return focused_window(display.name()) == box; })) << "the click gave no focus";
    if (window_manager()) {
      EXPECT_TRUE(wait_until([&] { return OtherProgram::active_window(display.name()) == box; }));
    }
    EXPECT_TRUE(wait_until([&] { return xprop(box, "WM_HINTS").find("urgency") == std::string::npos; }))
        << "the box still asks for attention";
  }

  // Keys typed as a user types them, into whatever has the keyboard: "y" pressed and let go,
  // "down:y" pressed and held, "up:y" let go.
  bool type(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      const bool held = key.starts_with("down:"), let_go = key.starts_with("up:");
      const std::string act = held ? "keydown" : let_go ? "keyup" : "key";
      if (!run_tool(display.name(), {"xdotool", act, key.substr(key.find(':') + 1)})) return false;
    }
    return true;
  }

  TempFolder folder;
  Child* orbelin = nullptr;
};

TEST_P(ErrorBox, AMissingLogsFirstBoxIsFoundAboveReadsWholeAndTabReturnAnswersNo) {
  const unsigned long window = start_orbelin_on_missing_log();
  ASSERT_NE(window, 0u);
  const unsigned long box = box_shows(first_box_lines[0]);
  ASSERT_NE(box, 0u);
  expect_found_over(box, window, first_box_lines[0]);
  expect_reads_whole(box, first_box_lines);
  ASSERT_TRUE(keys(box, {"Tab", "Return"}));
  EXPECT_EQ(orbelin->wait_for_exit(), 0);
  EXPECT_TRUE(window_gone(display.name(), box));
}

TEST_P(ErrorBox, YesGoesOnToTheNextBoxAndSigtermLeavesNoBox) {
  const unsigned long window = start_orbelin_on_missing_log();
  ASSERT_NE(window, 0u);
  const unsigned long first = box_shows(first_box_lines[0]);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(press_until(display.name(), first, "y", [&] { return window_gone(display.name(), first, 500ms); }));
  const unsigned long next = box_shows("Unhandled Error #52");
  ASSERT_NE(next, 0u);
  EXPECT_TRUE(wait_until([&] { return stacked_above(display.name(), next, window); }));
  ASSERT_EQ(::kill(orbelin->pid(), SIGTERM), 0);
  EXPECT_EQ(orbelin->wait_for_exit(), -1);
  EXPECT_TRUE(window_gone(display.name(), next)) << "the box outlived the process";
}

// What the user does in a box: keys (as xdotool names them), the window manager's close button,
// a click on a button (the buttons sit side by side, centred at the box's bottom: "click-yes",
// "click-no", "click-ok").
struct Answer {
  std::vector<std::string> acts;
  bool goes_on;  // Yes (or OK); else No
};
void PrintTo(const Answer& answer, std::ostream* out) {
  for (const std::string& act : answer.acts) *out << act << ' ';
}

class ErrorBoxAnswers : public ErrorBox {
 protected:
  void act(unsigned long box, const std::string& what) {
    if (what == "close") {
      ASSERT_TRUE(press_close_button(display.name(), box));
    } else if (what.starts_with("click-")) {
      // Yes left of the middle, No right of it, OK in it.
      const int across = what == "click-yes" ? -40 : what == "click-no" ? 40 : 0;
      const WindowSize size = window_size(display.name(), box);
      ASSERT_TRUE(click(display.name(), box, size.width / 2 + across, size.height - 22));
    } else {
      ASSERT_TRUE(keys(box, {what}));
    }
  }
};

// The box's answer key by key: Return, y and n, with what follows them, are among the endings
// below.
TEST_P(ErrorBoxAnswers, AYesNoBoxIsAnsweredAsOnWindows) {
  const Answer answers[] = {
      {{"space"}, true},           {{"shift+y"}, true},        {{"shift+n"}, false},
      {{"Tab", "Return"}, false},  {{"Tab", "Tab", "Return"}, true}, {{"shift+Tab", "space"}, false},
      {{"Right", "Return"}, false}, {{"Right", "Left", "Return"}, true}, {{"Down", "Return"}, false},
      {{"Escape", "Return"}, true}, {{"close", "Return"}, true}, {{"close", "n"}, false},
      {{"click-yes"}, true},       {{"click-no"}, false},
  };
  Child* probe = nullptr;
  unsigned long window = 0;
  for (const Answer& answer : answers) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    if (!probe) {
      const auto shown = start_probe({"titled", "mode"});
      ASSERT_NE(shown.window, 0u);
      probe = &shown.probe;
      window = shown.window;
    }
    ASSERT_TRUE(keys(window, {"e"}));
    const unsigned long box = box_shows("Unhandled Error #53");
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(wait_until([&] { return focused_window(display.name()) == box; }));
    for (const std::string& what : answer.acts) act(box, what);
    if (answer.goes_on) {
      EXPECT_TRUE(probe->wait_for_line("answered")) << "not answered Yes";
      EXPECT_TRUE(window_gone(display.name(), box));
    } else {
      EXPECT_EQ(probe->wait_for_exit(), 0) << "not answered No";
      EXPECT_FALSE(probe->wait_for_line("answered", 0ms)) << "No went on";
      probe = nullptr;
    }
  }
}

// Return is among the endings below.
TEST_P(ErrorBoxAnswers, TheCriticalBoxIsFoundAboveTheUntitledWindowAndEveryOtherWayOfClosingItIsOk) {
  const std::vector<std::string> lines = {"Critical Error", "Cannot find dynamic library file"};
  const std::string ways[] = {"space", "Escape", "close", "click-ok"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    const auto [probe, window] = start_probe();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(keys(window, {"k"}));
    const unsigned long box = box_shows(lines[0]);
    ASSERT_NE(box, 0u);
    if (way == ways[0]) {
      expect_found_over(box, window, lines[0]);
      expect_reads_whole(box, lines);
    }
    act(box, way);
    EXPECT_EQ(probe.wait_for_exit(), 0);
    EXPECT_TRUE(window_gone(display.name(), box));
  }
}

// How a box ends: answered Yes, the program goes on (its window takes keys again, and Escape and a
// key end it with 0); answered otherwise, or Orbelin's window closed or Ctrl+Break typed while it
// is open, the process ends with 0 and the box is never answered. Either way the box goes.
struct Ending {
  const char* what;
  bool critical;  // the critical box (OK, raised by k), else the Yes/No box of error 53 (e)
  bool titled;    // the probe's window titled, else "Untitled"
  std::string act;  // a key sent to the box; "close button" of Orbelin's window; "typed ..." as a user types it
  bool goes_on;
};

TEST_P(ErrorBoxAnswers, EachEndingGoesOnOrEndsWithZeroAndTakesTheBoxAlong) {
  const Ending endings[] = {
      {"Yes/No box, Return", false, true, "Return", true},
      {"Yes/No box, y", false, true, "y", true},
      {"Yes/No box, n", false, true, "n", false},
      {"critical box over a titled window, Return", true, true, "Return", false},
      {"critical box over the untitled window, Return", true, false, "Return", false},
      {"Orbelin's close button with the box open", false, true, "close button", false},
      {"Ctrl+Pause typed into the box", false, true, "typed ctrl+Pause", false},
      {"Break typed into the box", false, true, "typed Break", false},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    const auto [probe, window] = start_probe(ending.titled ? std::vector<std::string>{"titled", "mode"}
                                                           : std::vector<std::string>{});
    ASSERT_NE(window, 0u);
    const std::string caption = ending.critical ? "Critical Error" : "Unhandled Error #53";
    ASSERT_TRUE(keys(window, {ending.critical ? "k" : "e"}));
    const unsigned long box = box_shows(caption);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(window_property(display.name(), box, "WM_NAME"), (WindowProperty{"STRING", caption}));
    ASSERT_TRUE(wait_until([&] { return focused_window(display.name()) == box; })) << "the box has no focus";
    if (ending.act == "close button") {
      ASSERT_TRUE(press_close_button(display.name(), window));
    } else if (ending.act.starts_with("typed ")) {
      ASSERT_TRUE(run_tool(display.name(), {"xdotool", "key", ending.act.substr(6)}));
    } else {
      ASSERT_TRUE(keys(box, {ending.act}));
    }
    if (ending.goes_on) {
      ASSERT_TRUE(probe.wait_for_line("answered")) << "not answered Yes";
      EXPECT_FALSE(window_exists(display.name(), "^" + caption + "$")) << "the box outlived its answer";
      ASSERT_TRUE(keys(window, {"Escape"}));
      ASSERT_TRUE(probe.wait_for_line("escape")) << "the window took no key after the box";
      EXPECT_EQ(end_at_prompt(display.name(), window, probe), 0);
    } else {
      EXPECT_EQ(probe.wait_for_exit(), 0);
      EXPECT_FALSE(probe.wait_for_line("answered", 0ms)) << "the box was answered Yes";
      EXPECT_TRUE(window_gone(display.name(), box)) << "the box outlived the process";
    }
  }
}

// Orbelin runs behind another program, where the user types. The box of a log that has gone
// opens over Orbelin's window without the keyboard: what the user types goes on into the other
// program and answers nothing, Orbelin's window stays behind it, and the box asks for attention.
// A click on the box gives it the keyboard, and No ends Orbelin.
TEST_P(ErrorBox, OpensWithoutTakingTheKeyboardFromAnotherProgramAndTakesItWhenClicked) {
  fs::copy_file(ORBELIN_EXE, folder.path() / "orbelin");
  folder.write("spots.csv", "RxSpot\r\nK1JT,FT8,12:00:00,-5,-20\r\nG4XYZ,FT8,13:10:00,-12,-30\r\n");
  folder.write("Orbelin020.SET", "spots.csv\r\nY\r\nDL1ABC\r\nG4XYZ\r\nK1JT\r\nVK2DX\r\nJA1NRH\r\nPY2AA\r\n");
  orbelin = &start((folder.path() / "orbelin").string());
  const auto window = find_window(display.name(), "spots\\.csv$");
  ASSERT_TRUE(window) << "no window with the log's name in its title";
  OtherProgram other(display.name());
  ASSERT_TRUE(other.take_keyboard(window_manager())) << "the other program did not get the keyboard";
  fs::remove(folder.path() / "spots.csv");  // the next refresh, about ten seconds on, finds it gone

  const unsigned long box = box_shows(first_box_lines[0], 60s);
  ASSERT_NE(box, 0u);
  settled(box, first_box_lines, other.window());
  expect_keyboard_left_with(other.window(), box, *window);
  ASSERT_TRUE(type({"n", "space", "Return", "y"}));
  EXPECT_TRUE(wait_until([&] { return other.keys_typed() == 4; })) << other.keys_typed() << " keys reached the other program";
  EXPECT_TRUE(viewable(box)) << "the box was answered";
  EXPECT_FALSE(orbelin->wait_for_exit(0ms)) << "Orbelin ended";
  EXPECT_TRUE(stacked_above(display.name(), other.window(), *window)) << "Orbelin's window came over the other program";

  click_into(box);
  ASSERT_TRUE(type({"n"}));
  EXPECT_EQ(orbelin->wait_for_exit(), 0);
}

// A box opened while the user works in another program takes the keyboard when the user comes
// back to Orbelin's window. A key pressed in the other program and let go in the box (after a
// click on it) answers nothing: only a key that goes down and comes up in the box does.
TEST_P(ErrorBox, TakesTheKeyboardWhenTheUserComesBackAndAnswersOnlyKeysPressedInIt) {
  const auto [probe, window] = start_probe({"titled", "mode"});
  ASSERT_NE(window, 0u);
  OtherProgram other(display.name());
  const std::vector<std::string> lines = {"Unhandled Error #53", "Line:282", "File not found", "Continue?"};

  ASSERT_TRUE(other.take_keyboard(window_manager()));
  ASSERT_TRUE(keys(window, {"e"}));
  const unsigned long first = box_shows(lines[0]);
  ASSERT_NE(first, 0u);
  settled(first, lines, other.window());
  expect_keyboard_left_with(other.window(), first, window);
  ASSERT_TRUE(OtherProgram::go_to(display.name(), window, window_manager()));
  EXPECT_TRUE(wait_until([&] { return focused_window(display.name()) == first; }))
      << "back in Orbelin's window, the box did not take the keyboard";
  ASSERT_TRUE(type({"y"}));
  ASSERT_TRUE(probe.wait_for_line("answered"));
  ASSERT_TRUE(window_gone(display.name(), first));

  ASSERT_TRUE(other.take_keyboard(window_manager()));
  ASSERT_TRUE(keys(window, {"e"}));
  const unsigned long second = box_shows(lines[0]);
  ASSERT_NE(second, 0u);
  settled(second, lines, other.window());
  const int typed = other.keys_typed();
  ASSERT_TRUE(type({"down:y"}));
  ASSERT_TRUE(wait_until([&] { return other.keys_typed() == typed + 1; })) << "y did not go down in the other program";
  click_into(second);
  ASSERT_TRUE(type({"up:y", "n"}));
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_FALSE(probe.wait_for_line("answered", 0ms)) << "the y let go in the box answered it";
}

// The box offers moving and closing only (openbox offers iconifying every dialog all the same)
// and cannot be lost: iconified, or unmapped by another program, it is back at once, above the
// window, and still answers.
TEST_P(ErrorBox, OffersOnlyMovingAndClosingAndComesBackWhenIconified) {
  const auto [probe, window, box] = probe_with_box();
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(wait_until([&] { return focused_window(display.name()) == box; }));

  EXPECT_EQ(xprop(box, "_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0\n");
  const std::string allowed = xprop(box, "_NET_WM_ALLOWED_ACTIONS");
  for (const char* action : {"MOVE", "CLOSE"})
    EXPECT_NE(allowed.find(std::string("_NET_WM_ACTION_") + action), std::string::npos) << allowed;
  for (const char* action : {"RESIZE", "MAXIMIZE"})
    EXPECT_EQ(allowed.find(std::string("_NET_WM_ACTION_") + action), std::string::npos) << allowed;
  if (!window_manager()) {
    EXPECT_EQ(allowed.find("MINIMIZE"), std::string::npos) << allowed;
  }

  ASSERT_TRUE(run_tool(display.name(), {"xdotool", "windowminimize", std::to_string(box)}));
  if (window_manager()) {
    // Asked next to move the box: once it has moved, openbox has done what it does with the first.
    const ScreenPoint before = window_position(display.name(), box);
    ASSERT_TRUE(ask_move_resize(display.name(), box, before.x - 20, before.y - 20, std::nullopt));
    ASSERT_TRUE(wait_until([&] { return window_position(display.name(), box).x != before.x; }));
  }
  EXPECT_TRUE(wait_until([&] {
    return viewable(box) && (!window_manager() || xprop(box, "WM_STATE").find("Normal") != std::string::npos);
  })) << "iconified, the box did not come back";
  if (!window_manager()) {
    Display* x = x_connection(display.name());
    ASSERT_NE(x, nullptr);
    XUnmapWindow(x, static_cast<Window>(box));
    XSync(x, False);
    EXPECT_TRUE(wait_until([&] { return viewable(box); })) << "unmapped, the box did not come back";
  }
  EXPECT_TRUE(wait_until([&] { return stacked_above(display.name(), box, window); })) << "the box is under the window";
  ASSERT_TRUE(press_until(display.name(), box, "y", [&] { return probe->wait_for_line("answered", 500ms); }));
}

const Desktop desktops[] = {{"NoWindowManager", false}, {"Openbox", true}};
std::string desktop_name(const ::testing::TestParamInfo<Desktop>& desktop) { return desktop.param.name; }
INSTANTIATE_TEST_SUITE_P(Desktops, ErrorBox, ::testing::ValuesIn(desktops), desktop_name);
INSTANTIATE_TEST_SUITE_P(Desktops, ErrorBoxAnswers, ::testing::ValuesIn(desktops), desktop_name);

// A box that cannot be shown counts as not shown (0, which the caller takes for Yes) and says so.
TEST(ErrorBoxNotShown, SaysWhichBoxAndWhy) {
  struct Case {
    std::optional<std::string> display;
    const char* why;
  };
  const char* const kept = std::getenv("DISPLAY");
  const std::optional<std::string> before = kept ? std::optional<std::string>(kept) : std::nullopt;
  for (const Case& c : {Case{std::nullopt, "no X display (DISPLAY is not set)"},
                        Case{":64999", "cannot open the X display \":64999\""}}) {
    SCOPED_TRACE(c.why);
    if (c.display) setenv("DISPLAY", c.display->c_str(), 1);
    else unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    const int answer = MessageBoxA(nullptr, "Line:282\nFile not found\nContinue?", "Unhandled Error #53", 0x1004);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(said, std::string("orbelin: the box \"Unhandled Error #53\" could not be shown: ") + c.why + "\n");
  }
  if (before) setenv("DISPLAY", before->c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace
