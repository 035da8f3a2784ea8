// What the Linux stand-in of the platform seam lets tests observe and set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/plugin/platform.h"

namespace quorvane::platform::standin {

struct ShownMessage {
  std::string text;
  std::string caption;
};

// Every message box shown since the last reset, in order.
std::vector<ShownMessage>& shownMessages();
// Every directory created since the last reset, as the caller named it.
std::vector<std::string>& createdDirectories();
// The file name moduleFileName reports, as a Win32 path.
void setModuleFileName(std::string win32Path);
// Forgets messages, directories and open dialogs and resets the module file
// name; the dialog templates stay.
void reset();

// The host path a Win32 path stands for here: each "\" becomes "/".
std::string hostPath(const std::string& win32Path);

// Holds every read of the #include file at `win32Path` until release() (or
// the end of the object), so that a test can keep a translation in
// progress while it does something else.
class HeldRead {
 public:
  explicit HeldRead(std::string win32Path);
  ~HeldRead();
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;

  // Waits until a read of the file is held, at most ten seconds; false when
  // none came.
  bool waitUntilHeld();
  void release();
};

// ---- Dialogs ----
//
// A dialog here is a set of controls in memory. Handles are the addresses of
// the stand-in's own objects; a handle that is not one of them is treated as
// Win32 treats an invalid window. As with a multi-line edit box on Windows,
// setting a control's text from code sends no change notification; typing
// (typeText) does.

// One control of a dialog template.
struct ControlTemplate {
  int id = 0;
  std::string text;
  WindowRect position;
  bool visible = true;
};

// Makes the resource id known to createDialog; unknown ids make no dialog.
void defineDialog(int resourceId, std::vector<ControlTemplate> controls);

// What a control of an open dialog holds now.
struct ControlState {
  int id = 0;
  std::string text;
  bool checked = false;
  WindowRect position;
  bool visible = true;
  // What the last placeWindow asked for; true until then.
  bool shown = true;
};

// The resource an open dialog was made from, or 0 for a handle that is not
// an open dialog.
int dialogResource(WindowHandle dialog);
// The parent window and module the dialog was made with.
WindowHandle dialogParent(WindowHandle dialog);
ModuleHandle dialogModule(WindowHandle dialog);
// The control with that id, or null.
ControlState* control(WindowHandle dialog, int itemId);

// What a user does, with the messages Windows would send for it.
void typeText(WindowHandle dialog, int itemId, const std::string& text);
void click(WindowHandle dialog, int itemId);
void resize(WindowHandle dialog, int width, int height);
// The host closing the page: the procedure sees the destruction, then the
// dialog and its controls are gone.
void destroyDialog(WindowHandle dialog);

// The page's thread taking its posted messages from the queue: hands each
// message posted since the last call to its dialog's procedure, in order,
// and returns how many reached an open dialog.
std::size_t deliverPostedMessages();

}  // namespace quorvane::platform::standin
