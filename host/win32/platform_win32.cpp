// The platform seam with the real Win32 calls, for the plug-in itself.
#include <windows.h>

#include <atomic>
#include <vector>

#include "host/plugin/platform.h"
#include "host/plugin/whole_file.h"

namespace quorvane::platform {

// The lock's storage_ is used as a CRITICAL_SECTION below; the build stops where that structure
// needs more than 48 bytes or a stricter alignment than 8.
static_assert(sizeof(CRITICAL_SECTION) <= 48 && alignof(CRITICAL_SECTION) <= 8);

Lock::Lock() noexcept { InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
Lock::~Lock() { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
// A critical section is recursive: the thread that holds it may enter again, and must then leave
// once for each entry.
void Lock::lock() noexcept { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
void Lock::unlock() noexcept {
  LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_));
}

bool readFile(const std::string& path, std::string& bytes) { return readWholeFile(path, bytes); }

bool writeFile(const std::string& path, std::string_view bytes) {
  return writeWholeFile(path, bytes);
}

// An existing directory also gives false, and missing parent directories are not created.
bool createDirectory(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::string moduleFileName(ModuleHandle module) {
  // A name that fills the buffer may have been cut short: try a larger one
  // rather than hand out a wrong folder.
  try {
    std::vector<char> buffer(MAX_PATH);
    // The sizes tried are 260, 520 and so on up to 16640; the next, 33280, ends the loop, and the
    // result is then the empty string, as for any other failure.
    while (buffer.size() <= 32768) {
      const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
      if (length == 0) return std::string();
      if (length < buffer.size()) return std::string(buffer.data(), length);
      buffer.resize(buffer.size() * 2);
    }
  } catch (...) {
  }
  return std::string();
}

void messageBox(const std::string& text, const std::string& caption) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

namespace {

// The plug-in has one dialog procedure; the thunk hands every message of its
// dialogs to it, including those that arrive during CreateDialogParamA.
std::atomic<DialogProcedure> pageProcedure{nullptr};

INT_PTR CALLBACK dialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const DialogProcedure procedure = pageProcedure.load();
  // Returning 0 tells the dialog manager that the message was not handled, so its default
  // processing runs.
  if (procedure == nullptr) return 0;
  return procedure(dialog, message, wParam, lParam);
}

}  // namespace

WindowHandle createDialog(ModuleHandle module, int resourceId, WindowHandle parent,
                          DialogProcedure procedure) {
  // Must come before the creation, which sends WM_INITDIALOG before it returns; the thunk would
  // otherwise find no procedure for it. The pointer is shared, so a later call also changes the
  // procedure for dialogs already open through the thunk.
  pageProcedure.store(procedure);
  return CreateDialogParamA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(resourceId),
                            static_cast<HWND>(parent), dialogThunk, 0);
}

// A dialog procedure of null leaves the dialog to DefDlgProc alone.
void releaseDialog(WindowHandle dialog) {
  SetWindowLongPtrA(static_cast<HWND>(dialog), DWLP_DLGPROC, 0);
}

WindowHandle dialogItem(WindowHandle dialog, int itemId) {
  return GetDlgItem(static_cast<HWND>(dialog), itemId);
}

void setDialogItemText(WindowHandle dialog, int itemId, const std::string& text) {
  SetDlgItemTextA(static_cast<HWND>(dialog), itemId, text.c_str());
}

void setWindowText(WindowHandle window, const std::string& text) {
  SetWindowTextA(static_cast<HWND>(window), text.c_str());
}

std::string windowText(WindowHandle window) {
  try {
    const int length = GetWindowTextLengthA(static_cast<HWND>(window));
    if (length <= 0) return std::string();
    // The length leaves out the terminating null, hence one more: "abcd" needs 5 bytes. It may
    // also exceed the real length, or the text may change between the two calls, so the string is
    // cut to what was actually copied.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    const int got = GetWindowTextA(static_cast<HWND>(window), buffer.data(), length + 1);
    return std::string(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
  } catch (...) {
    return std::string();
  }
}

void checkDialogButton(WindowHandle dialog, int itemId, bool checked) {
  CheckDlgButton(static_cast<HWND>(dialog), itemId, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool isDialogButtonChecked(WindowHandle dialog, int itemId) {
  // A three-state button in its indeterminate state counts as not checked.
  return IsDlgButtonChecked(static_cast<HWND>(dialog), itemId) == BST_CHECKED;
}

bool normalPosition(WindowHandle window, WindowRect& rect) {
  WINDOWPLACEMENT placement{};
  // The Win32 placement calls need the structure's size filled in beforehand.
  placement.length = sizeof placement;
  if (!GetWindowPlacement(static_cast<HWND>(window), &placement)) return false;
  // This is the restored position, so a minimized or maximized window still gives its normal
  // rectangle. placeWindow writes the same field, so a rectangle read here can be passed back
  // unchanged.
  rect = {placement.rcNormalPosition.left, placement.rcNormalPosition.top,
          placement.rcNormalPosition.right, placement.rcNormalPosition.bottom};
  return true;
}

void placeWindow(WindowHandle window, const WindowRect& rect, bool shown) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // The current placement is read first so that the fields not set below, such as the minimized
  // and maximized positions, go back as they were.
  if (!GetWindowPlacement(static_cast<HWND>(window), &placement)) return;
  placement.rcNormalPosition = {rect.left, rect.top, rect.right, rect.bottom};
  placement.showCmd = shown ? SW_SHOW : SW_HIDE;
  SetWindowPlacement(static_cast<HWND>(window), &placement);
}

bool hasVisibleStyle(WindowHandle window) {
  // Tests the window's own style bit, unlike IsWindowVisible, which also looks at the parents: a
  // page inside a hidden parent can still give true.
  return (GetWindowLongA(static_cast<HWND>(window), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool postMessage(WindowHandle window, std::uint32_t message) {
  // Only queues the message and returns without waiting for it to be handled; true means queued,
  // not processed.
  return PostMessageA(static_cast<HWND>(window), message, 0, 0) != 0;
}

}  // namespace quorvane::platform
