// Reads the dialogs of the plug-in's resource script host/quorvane.rc, so
// that tests check what windres compiles into the DLL.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

struct ResourceControl {
  std::string text;
  int id = 0;
  std::string windowClass;
  // The style names joined by " | ", as written.
  std::vector<std::string> styles;
  int x = 0, y = 0, width = 0, height = 0;

  bool hasStyle(const std::string& name) const;
};

struct DialogResource {
  int id = 0;
  int width = 0, height = 0;
  std::vector<std::string> styles;
  std::string fontName;
  int fontSize = 0;
  std::string caption;
  std::vector<ResourceControl> controls;

  const ResourceControl* control(int controlId) const;
};

// Every dialog of the script; throws when the script cannot be read.
std::vector<DialogResource> readResourceScript();

}  // namespace quorvane::testing
