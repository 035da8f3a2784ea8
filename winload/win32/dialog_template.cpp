/*
 * Decodes a binary dialog template, in its plain or extended form, into a DialogTemplate. A cursor
 * reads the fields strictly in stored order, so fields of no interest are still read to keep the
 * position right. Errors are not tested field by field: a read past the end yields zero and sets a
 * lasting flag, which stops the control loop and turns the whole result into nullopt.
 */
#include "winload/win32/dialog_template.h"

#include <strings.h>

#include <cstring>

#include "winload/win32/win32_constants.h"

namespace winload {

namespace {

// Reads the template front to back; any read past the end sets `failed`.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }

  template <typename T>
  T read() {
    T value{};
    if (position_ + sizeof(T) > bytes_.size()) {
      failed_ = true;
      return value;
    }
    // Copied rather than cast, since a field may lie at an address that does not suit its type.
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return value;
  }

  // Rounds up to a multiple, counted from the start of the template and not from its memory
  // address: 18 becomes 20, and 20 stays.
  void alignTo(std::size_t alignment) {
    position_ = (position_ + alignment - 1) / alignment * alignment;
  }
  void skip(std::size_t count) { position_ += count; }

  // A zero-terminated UTF-16 string, as bytes (characters above 255 as '?').
  std::string string() {
    std::string text;
    // A failed read returns 0, which ends the string as a terminator would, so unterminated text
    // cannot loop forever.
    while (!failed_) {
      const std::uint16_t c = read<std::uint16_t>();
      if (c == 0) break;
      text.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return text;
  }

  // A sz_Or_Ord field: nothing (0), an ordinal (0xFFFF then the value), or a
  // string.
  struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string name;
  };
  NameOrOrdinal nameOrOrdinal() {
    const std::size_t start = position_;
    const std::uint16_t first = read<std::uint16_t>();
    if (first == 0) return {};
    if (first == 0xFFFF) return {true, read<std::uint16_t>(), {}};
    // The word just read was the string's first character, so the cursor goes back for string() to
    // read it again.
    position_ = start;
    return {false, 0, string()};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

constexpr const char* predefinedClasses[] = {"Button",  "Edit",      "Static",
                                             "ListBox", "ScrollBar", "ComboBox"};

// Class names do not depend on case (resource compilers write "BUTTON"); the
// predefined ones are given one spelling here.
std::string canonicalClassName(const std::string& name) {
  for (const char* predefined : predefinedClasses) {
    if (strcasecmp(predefined, name.c_str()) == 0) return predefined;
  }
  return name;
}

// Ordinals outside the known six keep their number as text: 0x86 becomes "#134".
std::string predefinedClass(std::uint16_t ordinal) {
  switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return "#" + std::to_string(ordinal);
  }
}

DialogUnitsRect readPosition(Reader& reader) {
  DialogUnitsRect position;
  position.x = reader.read<std::int16_t>();
  position.y = reader.read<std::int16_t>();
  position.cx = reader.read<std::int16_t>();
  position.cy = reader.read<std::int16_t>();
  return position;
}

void readControlTail(Reader& reader, ControlTemplate& control) {
  const Reader::NameOrOrdinal className = reader.nameOrOrdinal();
  control.className =
      className.isOrdinal ? predefinedClass(className.ordinal) : canonicalClassName(className.name);
  const Reader::NameOrOrdinal title = reader.nameOrOrdinal();
  control.text = title.isOrdinal ? std::string() : title.name;
  // Creation data follows each control; it is stepped over, not kept.
  const std::uint16_t extraBytes = reader.read<std::uint16_t>();
  reader.skip(extraBytes);
}

}  // namespace

std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  DialogTemplate dialog;
  const std::uint16_t version = reader.read<std::uint16_t>();
  const std::uint16_t signature = reader.read<std::uint16_t>();
  // A plain template has no version or signature: its first four bytes are the style. This pair of
  // values is what tells the two forms apart.
  const bool extended = version == 1 && signature == 0xFFFF;
  std::uint16_t count = 0;
  if (extended) {
    reader.read<std::uint32_t>();  // help id
    dialog.exStyle = reader.read<std::uint32_t>();
    dialog.style = reader.read<std::uint32_t>();
  } else {
    // Puts the style back together from its two halves, low word first: 0x00C0 and 0x80C8 give
    // 0x80C800C0.
    dialog.style = static_cast<std::uint32_t>(version) | static_cast<std::uint32_t>(signature)
                                                             << 16;
    dialog.exStyle = reader.read<std::uint32_t>();
  }
  count = reader.read<std::uint16_t>();
  dialog.position = readPosition(reader);
  reader.nameOrOrdinal();  // menu
  reader.nameOrOrdinal();  // window class
  dialog.title = reader.string();
  // The font fields are present only if the style asks for them. Reading them without that, or
  // leaving them unread, would shift every control after them.
  if ((dialog.style & style::dialogSetFont) != 0 ||
      (dialog.style & style::dialogShellFont) == style::dialogShellFont) {
    dialog.pointSize = reader.read<std::uint16_t>();
    if (extended) {
      reader.read<std::uint16_t>();  // weight
      reader.read<std::uint8_t>();   // italic
      reader.read<std::uint8_t>();   // character set
    }
    dialog.typeface = reader.string();
  }
  // The failure test keeps a large count on short data from adding up to 65535 empty controls.
  for (std::uint16_t i = 0; i < count && !reader.failed(); ++i) {
    // Each control starts on a 4-byte boundary, while the strings and extra data before it can end
    // anywhere.
    reader.alignTo(4);
    ControlTemplate control;
    if (extended) {
      reader.read<std::uint32_t>();  // help id
      control.exStyle = reader.read<std::uint32_t>();
      control.style = reader.read<std::uint32_t>();
      control.position = readPosition(reader);
      control.id = reader.read<std::int32_t>();
    } else {
      // The plain form stores the style before the extended style, the reverse of the extended
      // form.
      control.style = reader.read<std::uint32_t>();
      control.exStyle = reader.read<std::uint32_t>();
      control.position = readPosition(reader);
      // The plain id has 16 bits and is read as signed, so 0xFFFF becomes -1, the same value as
      // 0xFFFFFFFF in the extended form.
      control.id = reader.read<std::int16_t>();
    }
    readControlTail(reader, control);
    dialog.controls.push_back(std::move(control));
  }
  // Controls parsed before the failure are dropped too; a caller gets a full template or nothing.
  if (reader.failed()) return std::nullopt;
  return dialog;
}

}  // namespace winload
