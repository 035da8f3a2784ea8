// A dialog resource (DLGTEMPLATE or DLGTEMPLATEEX) read into the dialog and
// its controls: ids, classes, styles, texts and positions in dialog units.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace winload {

struct DialogUnitsRect {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t cx = 0;
  std::int16_t cy = 0;
};

struct ControlTemplate {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  DialogUnitsRect position;
  std::int32_t id = 0;    // DLGTEMPLATE's 16-bit ids are sign-extended (-1 stays -1)
  std::string className;  // predefined classes by name: "Button", "Edit", "Static", ...
  std::string text;       // the title's characters as bytes; empty for an ordinal title
};

struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  DialogUnitsRect position;
  std::string title;
  std::uint16_t pointSize = 0;
  std::string typeface;
  std::vector<ControlTemplate> controls;
};

// Null when the bytes are not a well-formed dialog template.
std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> bytes);

}  // namespace winload
