// The shell stand-in over posix_spawn.
#include "winapi/shell.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "winapi/files.h"
#include "winapi/text_bytes.h"

extern char** environ;

namespace {

// Only a regular file that this process may execute counts, so a directory with the right name is
// passed over.
bool is_program(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string own_folder() {
  char path[PATH_MAX];
  // readlink does not end the path with a NUL, so the returned length marks its end. On failure
  // this gives an empty folder, which program_in treats as having no programs.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<size_t>(length));
  // Everything before the last slash is kept: "/opt/app/plot" gives "/opt/app".
  return folder.substr(0, folder.rfind('/'));
}

// A program in `folder` named `name` (exactly, else without regard to case).
std::string program_in(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  const std::string exact = folder + "/" + name;
  if (is_program(exact)) return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  // Among the entries that match without regard to case, the smallest path wins, so the result
  // does not depend on readdir's order. If both "Cmd" and "CMD" are present, "CMD" wins because
  // 'M' sorts before 'm'.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = folder + "/" + entry->d_name;
    if (equal_ignoring_ascii_case(name, entry->d_name) && is_program(candidate) && (found.empty() || candidate < found))
      found = candidate;
  }
  ::closedir(dir);
  return found;
}

std::mutex interpreter_mutex;
std::string interpreter_folder;  // empty: the executable's own

std::string without_quotes(std::string name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  return name;
}

// argv[0] is the resolved path. The child changes to the folder only when one is given and not
// empty, and it inherits this process's environment. The result tells only whether posix_spawn
// started the program.
bool spawn(const std::string& program, const std::vector<std::string>& arguments, const char* folder, pid_t* pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (folder && *folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
  const int result = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

}  // namespace

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') ++backslashes, ++i;
        if (i < n && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument.push_back('"');
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // Inside quotes, "" gives a literal quote and quoting stays on.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument.push_back(c);
      ++i;
    }
    // A pair of quotes standing alone still gives an empty argument here.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string find_program(const std::string& given) {
  std::string name = without_quotes(given);
  if (name.empty()) return {};
  std::vector<std::string> names{name};
  // "plot.exe" is tried first as given and then as "plot".
  if (name.size() > 4 && equal_ignoring_ascii_case(std::string_view(name).substr(name.size() - 4), ".exe")) names.push_back(name.substr(0, name.size() - 4));

  // A slash or backslash makes the name a path. It is resolved through resolve_windows_name with
  // no search at all.
  if (name.find_first_of("/\\") != std::string::npos) {
    for (const auto& candidate : names) {
      DWORD error = 0;
      const std::string path = resolve_windows_name(candidate.c_str(), &error);
      if (!path.empty() && is_program(path)) return path;
    }
    return {};
  }
  // The command interpreter is only ours: whatever a folder along PATH holds under its name
  // would otherwise run every menu command.
  for (const auto& candidate : names) {
    if (equal_ignoring_ascii_case(candidate, "cmd")) {
      std::string ours = command_interpreter();
      return is_program(ours) ? ours : std::string();
    }
  }
  // The executable's own folder is searched before any folder along PATH.
  for (const auto& candidate : names)
    if (auto found = program_in(own_folder(), candidate); !found.empty()) return found;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  // Each name is tried in every folder before the next name is tried.
  for (const auto& candidate : names) {
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      // An empty element of PATH stands for the current folder: "/usr/bin::/bin" searches
      // "/usr/bin", then ".", then "/bin". A trailing colon, or a PATH that is empty, also
      // searches ".".
      const std::string folder = end > start ? folders.substr(start, end - start) : ".";
      if (auto found = program_in(folder, candidate); !found.empty()) return found;
      start = end + 1;
    }
  }
  return {};
}

std::string command_interpreter() {
  std::lock_guard lock(interpreter_mutex);
  // When the executable's folder cannot be read, this gives "/cmd".
  return (interpreter_folder.empty() ? own_folder() : interpreter_folder) + "/cmd";
}

void set_command_interpreter_folder(std::string folder) {
  std::lock_guard lock(interpreter_mutex);
  interpreter_folder = std::move(folder);
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || !info->lpFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // hProcess is cleared first, so every failure leaves it null.
  info->hProcess = nullptr;
  const std::string program = find_program(info->lpFile);
  pid_t pid = 0;
  if (program.empty() ||
      !spawn(program, split_command_line(info->lpParameters ? info->lpParameters : ""), info->lpDirectory, &pid)) {
    // A missing program and a failed spawn both report SE_ERR_FNF.
    info->hInstApp = reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(intptr_t{33});  // above 32: success
  HANDLE process = make_process_handle(pid);
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
    info->hProcess = process;
  else
    CloseHandle(process);  // reaped in the background
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  int pid = 0;
  if (!process_of_handle(object, &pid)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (milliseconds != INFINITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (pid == 0) return WAIT_OBJECT_0;  // waited for already
  for (;;) {
    const pid_t done = ::waitpid(pid, nullptr, 0);
    // If there is no such child left to wait for, the process is taken as ended.
    if (done == pid || (done < 0 && errno == ECHILD)) {
      mark_process_waited(object);
      return WAIT_OBJECT_0;
    }
    // EINTR goes round the loop and waits again.
    if (done < 0 && errno != EINTR) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
  }
}
