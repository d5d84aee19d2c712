// Starting a command line through the shell: up to three tries, the interpreter's own commands
// never as a program.
#include "platform/commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "winapi/shell.h"
#include "winapi/text_bytes.h"

namespace {

// The command interpreter's own commands: no program of that name is tried for them.
constexpr std::array<std::string_view, 46> built_in_commands = {
    "ASSOC", "BREAK", "BCDBOOT", "BCDEDIT", "CALL", "CD", "CHDIR", "CLS", "COLOR", "COPY", "DATE", "DEFRAG",
    "DEL", "DIR", "ECHO", "ENDLOCAL", "ERASE", "FOR", "FTYPE", "GOTO", "GRAFTABL", "IF", "MD", "MKDIR",
    "MKLINK", "MOVE", "PATH", "PAUSE", "POPD", "PROMPT", "PUSHD", "RD", "REM", "REN", "RENAME", "RMDIR",
    "SET", "SETLOCAL", "SHIFT", "START", "TIME", "TITLE", "TYPE", "VER", "VERIFY", "VOL"};

// Compared after conversion to upper case, which for these all-letter names is a comparison
// without regard to ASCII case.
bool is_built_in(std::string_view text) {
  return std::any_of(built_in_commands.begin(), built_in_commands.end(),
                     [text](std::string_view command) { return equal_ignoring_ascii_case(text, command); });
}

bool try_start(SHELLEXECUTEINFOA& info, const std::string& file, const std::string* parameters) {
  info = SHELLEXECUTEINFOA{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;  // 0x440
  info.lpVerb = nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = parameters ? parameters->c_str() : nullptr;
  info.nShow = SW_SHOW;
  return ShellExecuteExA(&info) != FALSE;
}

// The position of the first blank outside double quotes, or npos.
size_t first_blank_outside_quotes(const Text& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ' ' && !quoted) return i;
  }
  return Text::npos;
}

}  // namespace

HANDLE start_command(const Text& command_line) {
  // The shell takes a C string: the line ends at its first zero byte.
  const Text line = command_line.substr(0, command_line.find('\0'));
  SHELLEXECUTEINFOA info{};
  bool started = !is_built_in(line) && try_start(info, line, nullptr);
  if (!started) {
    const size_t blank = first_blank_outside_quotes(line);
    if (blank != Text::npos) {
      const Text first_word = line.substr(0, blank);
      const Text rest = line.substr(blank + 1);
      started = !is_built_in(first_word) && try_start(info, first_word, &rest);
    }
  }
  if (!started) {
    const Text parameters = " /c " + line;
    started = try_start(info, "cmd", &parameters);
  }
  if (!started) {
    // The plotter notices nothing; one who started Orbelin from a terminal reads why.
    std::fprintf(stderr, "orbelin: cannot run \"%s\": no command interpreter at %s\n", line.c_str(),
                 command_interpreter().c_str());
    return nullptr;
  }
  return info.hProcess;
}
