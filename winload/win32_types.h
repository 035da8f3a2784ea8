// The Win32 and msvcrt vocabulary the loader's implementations are written
// in: the calling conventions, the integer types of the Win32 headers and the
// numbers (error codes, flags) that Windows documents. Written out here so
// that the Linux program needs no Windows header.
#pragma once

#include <cstdint>

// The DLL calls Win32 functions as stdcall (callee pops) and msvcrt functions
// as cdecl. Its stack is only 4-byte aligned; the loader's library is built
// with -mstackrealign, so every function realigns it on entry.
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
using LONG_PTR = std::int32_t;
using HANDLE = void*;
using HMODULE = void*;
using HWND = void*;
using WCHAR = char16_t;  // Windows' wchar_t is 16 bits

inline constexpr BOOL FALSE_ = 0;
inline constexpr BOOL TRUE_ = 1;

// GetLastError values.
namespace error {
inline constexpr DWORD success = 0;
inline constexpr DWORD fileNotFound = 2;
inline constexpr DWORD pathNotFound = 3;
inline constexpr DWORD accessDenied = 5;
inline constexpr DWORD invalidHandle = 6;
inline constexpr DWORD notEnoughMemory = 8;
inline constexpr DWORD notSupported = 50;
inline constexpr DWORD invalidParameter = 87;
inline constexpr DWORD insufficientBuffer = 122;
inline constexpr DWORD invalidName = 123;
inline constexpr DWORD modNotFound = 126;
inline constexpr DWORD procNotFound = 127;
inline constexpr DWORD alreadyExists = 183;
inline constexpr DWORD notOwner = 288;
inline constexpr DWORD tooManyPosts = 298;
inline constexpr DWORD mrMidNotFound = 317;
inline constexpr DWORD invalidAddress = 487;
inline constexpr DWORD noAccess = 998;
inline constexpr DWORD invalidFlags = 1004;
inline constexpr DWORD noUnicodeTranslation = 1113;
inline constexpr DWORD invalidWindowHandle = 1400;
inline constexpr DWORD tlwWithWsChild = 1406;
inline constexpr DWORD invalidIndex = 1413;
inline constexpr DWORD controlIdNotFound = 1421;
inline constexpr DWORD resourceTypeNotFound = 1813;
inline constexpr DWORD resourceNameNotFound = 1814;
}  // namespace error

// The pseudo-handles GetCurrentProcess and GetCurrentThread return.
inline HANDLE const currentProcessPseudoHandle = reinterpret_cast<HANDLE>(-1);
inline HANDLE const currentThreadPseudoHandle = reinterpret_cast<HANDLE>(-2);

inline std::uint32_t addressOf(const void* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
template <typename T>
T* pointerAt(std::uint32_t address) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

}  // namespace winload
