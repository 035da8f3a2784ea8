// What the Linux stand-in of the platform seam lets tests observe and set.
#pragma once

#include <string>
#include <vector>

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
// Forgets messages and directories and resets the module file name.
void reset();

// The host path a Win32 path stands for here: each "\" becomes "/".
std::string hostPath(const std::string& win32Path);

}  // namespace quorvane::platform::standin
