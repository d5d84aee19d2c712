// Our stand-in for the command interpreter, as "cmd /c COMMAND" runs it: it knows "start".
//   start notepad FILE   opens FILE in the desktop's text editor
//   start DOCUMENT       opens the document with the program the desktop associates with it
// Both go through xdg-open, which is not waited for: like the real one, this returns as soon as
// it has started it. FILE and DOCUMENT are found as the platform's files are (without regard to
// case, in the current folder) and xdg-open is handed the absolute path of the file found.
//
// A process of its own waits for xdg-open instead: when it is missing or fails (a desktop with
// no program for the file), that process tells the user in a box of its own, over the window of
// the program that ran the command, which goes on undisturbed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/files.h"
#include "winapi/message_box.h"
#include "winapi/message_box_dialog.h"
#include "winapi/text_bytes.h"

extern char** environ;

namespace {

std::string absolute(const std::string& name) {
  DWORD error = 0;
  std::string path = resolve_windows_name(name.c_str(), &error);
  if (path.empty()) {
    // Not there (yet): the name as given, with its separators.
    path = name;
    for (char& c : path)
      if (c == '\\') c = '/';
  }
  if (!path.empty() && path[0] != '/') {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder)) path = std::string(folder) + "/" + path;
  }
  return path;
}

bool looks_like_url(const std::string& text) {
  const size_t colon = text.find("://");
  return colon != std::string::npos && colon > 1;
}

bool ends_without_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equal_ignoring_ascii_case(text.substr(text.size() - end.size()), end);
}

// What opens a document, for the user who has none: its kind of program and a Debian package
// of that kind.
struct Opener {
  const char* kind;  // nullptr: none to name
  const char* package;
};
Opener opener_for(const std::string& document, bool in_editor) {
  if (in_editor) return {"A text editor", "mousepad"};
  if (ends_without_case(document, ".htm") || ends_without_case(document, ".html") || looks_like_url(document))
    return {"A web browser", "firefox-esr"};
  return {nullptr, nullptr};
}

// The notice: the document by its full path, that nothing here opens it, and what would.
std::string nothing_opens(const std::string& document, const Opener& opener, bool xdg_open_found) {
  struct stat info {};
  if (!looks_like_url(document) && ::stat(document.c_str(), &info) != 0) return "There is no file\n" + document;
  std::string text = "No program on this system opens\n" + document;
  if (opener.kind && xdg_open_found)
    text += "\n\n" + std::string(opener.kind) + " would. To install one on Debian:\nsudo apt install " + opener.package;
  else if (opener.kind)
    text += "\n\n" + std::string(opener.kind) + " would, started by xdg-open.\nTo install both on Debian:\n" +
            "sudo apt install xdg-utils " + opener.package;
  else if (!xdg_open_found)
    text += "\n\nxdg-open would find a program for it. To install it on Debian:\nsudo apt install xdg-utils";
  return text;
}

// Hands the document to xdg-open and returns once it has started, as the real interpreter does
// with the program it starts. A process of its own, in a session of its own (what it starts
// outlives the caller), starts xdg-open and waits for it, and shows the notice when it could not
// be started or failed. It is no child of the caller's: that one waits for this interpreter
// alone, which ends now. False when xdg-open could not be started.
bool open_watched(const std::string& document, const Opener& opener) {
  const pid_t caller = ::getppid();
  int started_pipe[2];
  if (::pipe2(started_pipe, O_CLOEXEC) != 0) return false;
  const pid_t watcher = ::fork();
  if (watcher != 0) {
    ::close(started_pipe[1]);
    char started = 0;
    while (watcher > 0 && ::read(started_pipe[0], &started, 1) < 0 && errno == EINTR) {
    }
    ::close(started_pipe[0]);
    return started == 1;
  }
  ::close(started_pipe[0]);
  ::setsid();
  std::string argument = document;
  char* argv[] = {const_cast<char*>("xdg-open"), argument.data(), nullptr};
  pid_t opening = 0;
  const char started = ::posix_spawnp(&opening, "xdg-open", nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
  while (::write(started_pipe[1], &started, 1) < 0 && errno == EINTR) {
  }
  ::close(started_pipe[1]);
  int status = 0;
  pid_t ended = -1;
  if (started) {
    do ended = ::waitpid(opening, &status, 0);
    while (ended < 0 && errno == EINTR);
  }
  if (!(ended == opening && WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    set_message_box_owner_process(caller);
    MessageBoxA(nullptr, nothing_opens(document, opener, started).c_str(), "Orbelin", MB_OK);
  }
  ::_exit(0);
}

int run(std::vector<std::string> words);

int start(std::vector<std::string> words) {
  // Options of start (/B, /WAIT, /MIN ...) change nothing here.
  size_t i = 1;
  while (i < words.size() && !words[i].empty() && words[i][0] == '/') ++i;
  if (i >= words.size()) return 0;
  std::string target = words[i];
  const bool in_editor = equal_ignoring_ascii_case(target, "notepad") || equal_ignoring_ascii_case(target, "notepad.exe");
  if (in_editor && i + 1 < words.size())
    target = words[i + 1];
  else if (in_editor)
    return 0;
  if (equal_ignoring_ascii_case(target, "cmd") || equal_ignoring_ascii_case(target, "cmd.exe"))
    return run(std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()));
  const std::string document = looks_like_url(target) ? target : absolute(target);
  return open_watched(document, opener_for(document, in_editor)) ? 0 : 1;
}

// words: the command after /c, split.
int run(std::vector<std::string> words) {
  if (words.empty()) return 0;
  if (equal_ignoring_ascii_case(words[0], "start")) return start(std::move(words));
  if (equal_ignoring_ascii_case(words[0], "cmd") || equal_ignoring_ascii_case(words[0], "cmd.exe")) {
    size_t i = 1;
    while (i < words.size() && !(equal_ignoring_ascii_case(words[i], "/c") || equal_ignoring_ascii_case(words[i], "/k"))) ++i;
    if (i >= words.size()) return 0;
    return run(std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()));
  }
  return 1;  // not a command this interpreter knows
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  size_t i = 0;
  while (i < words.size() && !(equal_ignoring_ascii_case(words[i], "/c") || equal_ignoring_ascii_case(words[i], "/k"))) ++i;
  if (i >= words.size()) return 0;
  return run(std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()));
}
