// Module handles are small integers: the table's index plus a base, never 0.
#include "winapi/modules.h"

#include <mutex>

#include "winapi/text_bytes.h"
#include "winapi/user32.h"

namespace {

// Each handle is this base plus the module's index in the table: the first module gets 0x30001 and
// the second 0x30002.
constexpr uintptr_t first_module_handle = 0x30001;

std::mutex table_mutex;
// The table is built from the standard one when the program starts, and set_module_table can
// replace it later. Every read and write of it happens under table_mutex.
StandInModuleTable module_table = standard_module_table();

template <class Function>
FARPROC entry_of(Function* function) {
  return reinterpret_cast<FARPROC>(function);
}

}  // namespace

StandInModuleTable standard_module_table() {
  return {{"user32.dll",
           {{"CreateMenu", entry_of(&CreateMenu)},
            {"SetMenu", entry_of(&SetMenu)},
            {"InsertMenuItemA", entry_of(&InsertMenuItemA)},
            {"GetMenuItemCount", entry_of(&GetMenuItemCount)},
            {"GetMenuItemInfoA", entry_of(&GetMenuItemInfoA)}}}};
}

HMODULE LoadLibraryA(LPCSTR file_name) {
  std::lock_guard lock(table_mutex);
  if (file_name != nullptr) {
    std::string wanted = file_name;
    // "user32" becomes "user32.dll", and the names are then compared without regard to case, so
    // "USER32" also finds the standard module.
    if (wanted.find('.') == std::string::npos) wanted += ".dll";  // as Windows does
    for (std::size_t index = 0; index < module_table.size(); ++index)
      if (equal_ignoring_ascii_case(module_table[index].file_name, wanted))
        return reinterpret_cast<HMODULE>(first_module_handle + index);
  }
  // This is reached both for a null name and for a name that matches no module in the table.
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::lock_guard lock(table_mutex);
  const uintptr_t handle = reinterpret_cast<uintptr_t>(module);
  // The subtraction runs only once the first test has passed, so it never wraps. A handle given
  // out before set_module_table shrank the table fails here.
  if (handle < first_module_handle || handle - first_module_handle >= module_table.size()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A "name" below 0x10000 is an export's ordinal; our modules export by name alone.
  if (reinterpret_cast<uintptr_t>(name) >= 0x10000) {
    for (const StandInExport& entry : module_table[handle - first_module_handle].exports)
      if (entry.name == name) return entry.entry;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

void set_module_table(StandInModuleTable table) {
  std::lock_guard lock(table_mutex);
  module_table = std::move(table);
}

void reset_module_table() { set_module_table(standard_module_table()); }
