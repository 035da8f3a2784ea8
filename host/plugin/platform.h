// The seam between the plug-in and the operating system.
//
// The Windows build implements it with the real Win32 calls; the Linux build
// has a stand-in that works on real files and directories, records what would
// have been shown to the user and keeps dialogs in memory, so that every
// caller can be tested here. Paths are Win32 paths: on the stand-in a "\" is a
// directory separator. None of these functions throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/include_source.h"
#include "host/interface/handles.h"

namespace quorvane::platform {

// The whole file, byte for byte, or false when it cannot be opened.
bool readFile(const std::string& path, std::string& bytes);

// The file `name` names inside `directory` (the library directory, without a
// trailing "\"), for #include. `name` has passed isSafeIncludeName: relative,
// no ".." component, "\" and "/" both separating. Only a regular file on disk
// is opened at all, so nothing blocks and no device is touched; a file larger
// than maxBytes is TooLarge and not read. `location` is the joined path.
IncludeLookup readIncludeFile(const std::string& directory, std::string_view name,
                              std::size_t maxBytes);

// Creates or empties the file and writes the bytes; false when it cannot be
// opened for writing.
bool writeFile(const std::string& path, std::string_view bytes);

// Creates one directory (not its parents); false when it cannot be created,
// also when it exists already.
bool createDirectory(const std::string& path);

// The full file name of a loaded module, or empty when it cannot be had.
std::string moduleFileName(ModuleHandle module);

// A modal box with the plain OK button and no owner window.
void messageBox(const std::string& text, const std::string& caption);

// ---- Code memory ----

// A page protection as the platform writes it (PAGE_* values on Windows,
// PROT_* bits on the stand-in).
using Protection = std::uint32_t;

// The protection of the pages that hold [address, address + size): false
// when any byte is not mapped, or when the pages differ in protection.
bool queryCodeProtection(const void* address, std::size_t size, Protection& protection);
// Whether code with this protection can be read (and so compared).
bool isReadable(Protection protection);
// Makes [address, address + size) readable, writable and executable;
// `previous` receives the protection it had. False when that fails.
bool makeCodeWritable(void* address, std::size_t size, Protection& previous);
// Gives the range the protection it had before makeCodeWritable and makes
// sure the processor executes the bytes just written.
void restoreCodeProtection(void* address, std::size_t size, Protection previous);

// ---- The lock of the plug-in's state ----

// A lock that needs no threading runtime: a critical section on Windows.
// It is made and gone with the library's state, and held only briefly, never
// across a call out of the plug-in. Usable with std::lock_guard.
class Lock {
 public:
  Lock() noexcept;
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void lock() noexcept;
  void unlock() noexcept;

 private:
  // Room for the platform's own lock.
  alignas(8) unsigned char storage_[48];
};

// ---- Dialogs ----

// The window messages a dialog procedure here reacts to, numbered as Win32
// numbers them.
namespace message {
inline constexpr std::uint32_t destroy = 0x0002;
inline constexpr std::uint32_t size = 0x0005;
inline constexpr std::uint32_t initDialog = 0x0110;
inline constexpr std::uint32_t command = 0x0111;
}  // namespace message

// The notification code an edit box sends, in a command, when its text has
// changed, and the one a push button sends when it is clicked.
inline constexpr std::uint32_t editChanged = 0x0300;
inline constexpr std::uint32_t buttonClicked = 0x0000;

// A dialog procedure: (dialog, message, first parameter, second parameter).
using DialogProcedure = std::intptr_t (*)(WindowHandle dialog, std::uint32_t message,
                                          std::uintptr_t wParam, std::intptr_t lParam);

// A window's rectangle in its parent's client coordinates, in pixels.
struct WindowRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// A modeless child dialog made from the module's dialog resource; null when
// it cannot be made. The procedure receives every message of the dialog.
WindowHandle createDialog(ModuleHandle module, int resourceId, WindowHandle parent,
                          DialogProcedure procedure);
// Leaves a dialog to the system's default processing: its procedure is never
// called again, so the library may go while the host keeps the window.
void releaseDialog(WindowHandle dialog);
// The control of a dialog with that id, or null.
WindowHandle dialogItem(WindowHandle dialog, int itemId);
void setDialogItemText(WindowHandle dialog, int itemId, const std::string& text);
void setWindowText(WindowHandle window, const std::string& text);
// The window's whole text.
std::string windowText(WindowHandle window);
void checkDialogButton(WindowHandle dialog, int itemId, bool checked);
bool isDialogButtonChecked(WindowHandle dialog, int itemId);
// The rectangle the window has when shown normally; false when unknown.
bool normalPosition(WindowHandle window, WindowRect& rect);
// Moves the window to the rectangle and shows or hides it.
void placeWindow(WindowHandle window, const WindowRect& rect, bool shown);
// Whether the window's style has the visible bit.
bool hasVisibleStyle(WindowHandle window);
// Puts a message with no parameters into the queue of the window's thread
// and returns at once; false when it cannot (no such window). Any thread.
bool postMessage(WindowHandle window, std::uint32_t message);

}  // namespace quorvane::platform
