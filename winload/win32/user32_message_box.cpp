// user32's MessageBoxA: the box is recorded, and the user presses its first
// button at once.
#include "winload/observed/records.h"
#include "winload/win32/last_error.h"
#include "winload/win32/win32_modules.h"
#include "winload/win32/window_manager.h"

namespace winload::user32 {

namespace {

// The first button of each MB_ button set, as its ID* value.
int firstButtonOf(UINT type) {
  switch (type & 0xF) {
    case 0: return 1;  // MB_OK: IDOK
    case 1: return 1;  // MB_OKCANCEL: IDOK
    case 2: return 3;  // MB_ABORTRETRYIGNORE: IDABORT
    case 3: return 6;  // MB_YESNOCANCEL: IDYES
    case 4: return 6;  // MB_YESNO: IDYES
    case 5: return 4;  // MB_RETRYCANCEL: IDRETRY
    case 6: return 2;  // MB_CANCELTRYCONTINUE: IDCANCEL
    default: return 0;
  }
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  if (owner != nullptr && findWindow(addressOf(owner)) == nullptr) {
    return failWith(error::invalidWindowHandle, 0);
  }
  const int answer = firstButtonOf(type);
  if (answer == 0) return failWith(error::invalidParameter, 0);
  shownMessageBoxes().push_back({addressOf(owner), text == nullptr ? "" : text,
                                 caption == nullptr ? "Error" : caption, type});
  return answer;
}

}  // namespace winload::user32

namespace winload {

std::span<ApiEntry> user32MessageBoxApis() {
  using namespace user32;
  static ApiEntry entries[] = {
      WINLOAD_API("USER32.dll", MessageBoxA, stdcallFunction, faithful),
  };
  return entries;
}

}  // namespace winload
