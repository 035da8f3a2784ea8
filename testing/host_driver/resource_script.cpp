/*
 * Parses the dialogs of a resource script line by line with regular expressions. In
 * readResourceScript() a header line opens a new dialog, and the lines after it fill the dialog
 * opened last. What comes before the first header is skipped, while an unknown line between BEGIN
 * and END throws.
 */
#include "testing/host_driver/resource_script.h"

#include <fstream>
#include <regex>
#include <stdexcept>

namespace quorvane::testing {

namespace {

std::vector<std::string> styleNames(const std::string& joined) {
  std::vector<std::string> names;
  // A name is any run of capitals, digits and underscores, whatever stands between them: "WS_CHILD
  // | WS_TABSTOP" gives two names, and a NOT in front of a style would be a name of its own.
  static const std::regex name(R"re([A-Z_0-9]+)re");
  for (auto it = std::sregex_iterator(joined.begin(), joined.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.push_back(it->str());
  }
  return names;
}

}  // namespace

bool ResourceControl::hasStyle(const std::string& name) const {
  for (const std::string& style : styles) {
    if (style == name) return true;
  }
  return false;
}

// Returns the first control with the id, should several share it. The pointer leads into controls,
// so it lasts only while the dialog lives and that vector is unchanged.
const ResourceControl* DialogResource::control(int controlId) const {
  for (const ResourceControl& item : controls) {
    if (item.id == controlId) return &item;
  }
  return nullptr;
}

std::vector<DialogResource> readResourceScript() {
  std::ifstream in(QUORVANE_SOURCE_DIR "/host/dll/quorvane.rc");
  if (!in) throw std::runtime_error("cannot read host/quorvane.rc");

  // Matches only dialogs placed at 0, 0: "109 DIALOGEX 0, 0, 200, 150" gives id 109, width 200 and
  // height 150.
  static const std::regex header(R"re(^(\d+)\s+DIALOGEX\s+0,\s*0,\s*(\d+),\s*(\d+)\s*$)re");
  static const std::regex style(R"re(^STYLE\s+(.*)$)re");
  static const std::regex font(R"re(^FONT\s+(\d+),\s*"([^"]*)"\s*$)re");
  static const std::regex caption(R"re(^CAPTION\s+"([^"]*)"\s*$)re");
  static const std::regex control(
      R"re(^\s*CONTROL\s+"([^"]*)",\s*(-?\d+),\s*"([^"]*)",\s*([^,]*),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*$)re");

  std::vector<DialogResource> dialogs;
  std::string line;
  std::smatch m;
  bool inBody = false;
  while (std::getline(in, line)) {
    if (line == "BEGIN" || line == "END") {
      // Outside a body, lines that match no pattern are passed over.
      inBody = line == "BEGIN";
    } else if (std::regex_match(line, m, header)) {
      dialogs.push_back({});
      dialogs.back().id = std::stoi(m[1]);
      dialogs.back().width = std::stoi(m[2]);
      dialogs.back().height = std::stoi(m[3]);
    } else if (dialogs.empty()) {
      // Has to stand before the cases below, which write to dialogs.back() and so need at least
      // one dialog.
      continue;
    } else if (std::regex_match(line, m, style)) {
      dialogs.back().styles = styleNames(m[1]);
    } else if (std::regex_match(line, m, font)) {
      dialogs.back().fontSize = std::stoi(m[1]);
      dialogs.back().fontName = m[2];
    } else if (std::regex_match(line, m, caption)) {
      dialogs.back().caption = m[1];
    } else if (std::regex_match(line, m, control)) {
      ResourceControl item;
      item.text = m[1];
      item.id = std::stoi(m[2]);
      item.windowClass = m[3];
      item.styles = styleNames(m[4]);
      item.x = std::stoi(m[5]);
      item.y = std::stoi(m[6]);
      item.width = std::stoi(m[7]);
      item.height = std::stoi(m[8]);
      dialogs.back().controls.push_back(item);
    } else if (inBody && line.find_first_not_of(" \t\r") != std::string::npos) {
      // Every control is written as a CONTROL statement, so nothing here
      // goes unchecked.
      throw std::runtime_error("unreadable line in a dialog: " + line);
    }
  }
  return dialogs;
}

}  // namespace quorvane::testing
