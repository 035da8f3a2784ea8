// The vocabulary the DLL's side of the loader is written in: the calling
// conventions, the integer types of the Win32 headers, and 32-bit addresses.
// Written out here so that the Linux program needs no Windows header. The
// numbers Windows documents (error codes, flags, messages) are the Win32
// modules' (win32/win32_constants.h).
#pragma once

#include <cstdint>

// The DLL calls Win32 functions as stdcall (callee pops) and msvcrt functions
// as cdecl. Its stack is only 4-byte aligned; the loader's libraries are
// built with -mstackrealign, so every function realigns it on entry.
#define WINAPI __attribute__((stdcall))
#define CRTAPI __attribute__((cdecl))

namespace winload {

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using SIZE_T = std::uint32_t;
using ULONG_PTR = std::uint32_t;
using UINT_PTR = std::uint32_t;
using LONG_PTR = std::int32_t;
using HANDLE = void*;
using HMODULE = void*;
using HWND = void*;
using WCHAR = char16_t;  // Windows' wchar_t is 16 bits

inline constexpr BOOL FALSE_ = 0;
inline constexpr BOOL TRUE_ = 1;

// The x86 page, and the granularity at which Windows places allocations.
inline constexpr std::uint32_t pageSize = 0x1000;
inline constexpr std::uint32_t allocationGranularity = 0x10000;

inline std::uint32_t addressOf(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
template <typename T>
T* pointerAt(std::uint32_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

}  // namespace winload
