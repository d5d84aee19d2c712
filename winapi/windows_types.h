// The few Windows types and values that our stand-ins speak, under their Windows names.
#pragma once
#include <cstdint>

using BOOL = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using ULONG_PTR = uintptr_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using HANDLE = void*;
using HWND = HANDLE;
using HMENU = HANDLE;
using HMODULE = HANDLE;
using HINSTANCE = HANDLE;
using HBITMAP = HANDLE;
using FARPROC = void (*)();

// BOOL is a signed 32-bit integer, so any nonzero BOOL is true in a condition, but only 1 compares
// equal to TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// Every bit is set, so this never equals a null handle, and a check against one of them does not
// catch the other.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

// Error codes that the stand-ins report through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
// These are the numbers Windows itself uses for these errors, so the gaps between them are codes
// that are simply not listed here.
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

DWORD GetLastError();
void SetLastError(DWORD error);
