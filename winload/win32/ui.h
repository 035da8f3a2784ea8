// What the host and the user do to windows, for the tests: the host's own
// window, clicks, typing, resizing and destroying, answering a message box,
// and a look at a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winload/win32/window_manager.h"

namespace winload::ui {

// A visible top-level window standing for the host's, to parent pages.
std::uint32_t createHostWindow();

// A click on a button: an enabled, visible auto check box toggles, and the
// parent hears BN_CLICKED. False (and nothing happens) for a disabled or
// hidden control.
bool click(std::uint32_t button);

// The user replaces an edit box's text: the parent hears EN_UPDATE, then
// EN_CHANGE. False for a disabled or hidden box.
bool typeText(std::uint32_t edit, const std::string& text);

// The window's new client size; a dialog's procedure hears WM_SIZE.
void resize(std::uint32_t window, int width, int height);

// DestroyWindow: WM_DESTROY to the window, then its children go, then
// WM_NCDESTROY; the handles are invalid afterwards.
void destroy(std::uint32_t window);

// What the user does while a message box is open. The box is a window of
// its own (its caption the window's text, its message a static control, its
// buttons controls with their ID* ids). Its modal loop lets the host and the
// page run meanwhile, so the handler may act on other windows and call into
// the DLL, which may even show another box; it returns the id of the button
// the user presses. Without a handler the box's first button is pressed.
using MessageBoxHandler = std::function<int(std::uint32_t box)>;
void setMessageBoxHandler(MessageBoxHandler handler);
// The answer to an open box whose first button is `firstButton`.
int answerMessageBox(std::uint32_t box, int firstButton);

// The windows' thread runs its message loop until the queue is empty: each
// message posted since, in order, goes to its window's procedure (a
// dialog's to its dialog procedure); one for a window that is gone is
// dropped. Returns how many were delivered.
std::size_t pumpMessages();

// A copy of the window's state, and its children's handles; empty
// (handle 0) for a window that does not exist.
Window inspect(std::uint32_t window);
// The dialog's control with this id, 0 if none.
std::uint32_t control(std::uint32_t dialog, std::int32_t id);

}  // namespace winload::ui
