/*
 * Turns request bytes into a PlaygroundRequest, and results, refusals and warning names into
 * bytes. The fields carry no tags, so meaning rests on order alone: a change to the order here has
 * to be matched by the page. Decoding goes through Reader, which checks the length before it hands
 * out bytes, and bad input leaves decodeRequest as a BadRequest.
 */
#include "playground/wasm/wire_format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvane::playground {

namespace {

// Consumes the buffer from the front. It holds a view, so the caller's bytes must outlive it;
// text() returns a copy that does not depend on them.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  std::uint32_t number() {
    const std::string_view field = take(4);
    std::uint32_t value = 0;
    // Starts with the last byte, the highest: 2C 01 00 00 gives 1 * 256 + 44 = 300. The cast keeps
    // a byte of 0x80 or more from being sign-extended over the higher bits.
    for (int at = 3; at >= 0; --at) value = (value << 8) | static_cast<unsigned char>(field[at]);
    return value;
  }

  std::string text() { return std::string(take(number())); }

  bool atEnd() const { return rest_.empty(); }

 private:
  std::string_view take(std::size_t size) {
    // Comes before any copy is made, so a false length cannot cause a large allocation.
    if (size > rest_.size()) throw BadRequest("the request is cut short");
    const std::string_view field = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return field;
  }

  std::string_view rest_;
};

std::string_view nameOf(TranslationMode mode) {
  for (const ModeName& entry : modeNames) {
    if (entry.mode == mode) return entry.name;
  }
  // A mode that is not in the table is written as an empty text.
  return {};
}

std::string quotedList(std::string_view reason, const std::vector<std::string_view>& names) {
  std::string message(reason);
  for (std::size_t at = 0; at < names.size(); ++at)
    message.append(at == 0 ? "" : ", ").append(names[at]);
  return message;
}

}  // namespace

WireWriter& WireWriter::number(std::uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) bytes_.push_back(static_cast<char>(value >> (8 * byte)));
  return *this;
}

WireWriter& WireWriter::text(std::string_view value) {
  number(static_cast<std::uint32_t>(value.size()));
  bytes_.append(value);
  return *this;
}

PlaygroundRequest decodeRequest(std::string_view bytes) {
  Reader reader(bytes);
  PlaygroundRequest request;
  const std::string modeName = reader.text();
  const std::optional<TranslationMode> mode = modeNamed(modeName);
  if (!mode) {
    std::vector<std::string_view> names;
    for (const ModeName& entry : modeNames) names.push_back(entry.name);
    throw BadRequest(quotedList("unknown mode '" + modeName + "'; the modes are ", names));
  }
  request.mode = *mode;
  const std::uint32_t flags = reader.number();
  // Bits other than these three are ignored.
  request.transFirst = (flags & 1) != 0;
  request.diagnose = (flags & 2) != 0;
  request.warnings.asErrors = (flags & 4) != 0;
  request.code = reader.text();
  request.codeName = reader.text();

  // The count is not used to reserve memory. One that is too large ends in the "cut short"
  // refusal, as each round needs more bytes.
  for (std::uint32_t globals = reader.number(); globals > 0; --globals) {
    request.globalCode.push_back(reader.text());
    request.globalCodeNames.push_back(reader.text());
  }
  for (std::uint32_t files = reader.number(); files > 0; --files) {
    // The name is read in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated, and it has to be read before the bytes.
    const std::string name = reader.text();
    request.library.add(name, reader.text());
  }
  for (std::uint32_t silenced = reader.number(); silenced > 0; --silenced) {
    std::string name = reader.text();
    if (!isWarningName(name)) {
      std::vector<std::string_view> names;
      for (const WarningName& known : warningNames()) names.push_back(known.name);
      throw BadRequest(quotedList("unknown warning '" + name + "'; the names are ", names));
    }
    request.warnings.silenced.insert(std::move(name));
  }
  // Leftover bytes mean that the writer and this reader disagree about the fields.
  if (!reader.atEnd()) throw BadRequest("the request has bytes past its end");
  return request;
}

std::string encodeResult(const PlaygroundResult& result) {
  WireWriter writer;
  writer.number(0).text(result.text);
  // A completed translation with transFirst set and nothing left untranslated gives 1 | 4 = 5.
  writer.number((result.completed ? 1 : 0) | (result.leftUntranslated ? 2 : 0) |
                (result.options.transFirst ? 4 : 0));
  writer.text(nameOf(result.options.mode));
  writer.number(static_cast<std::uint32_t>(result.diagnostics.size()));
  for (const ShownDiagnostic& diagnostic : result.diagnostics) {
    // The enumerator's value goes out as it is, so the order in Level is part of the format.
    writer.number(static_cast<std::uint32_t>(diagnostic.level))
        .text(diagnostic.name)
        .text(diagnostic.file)
        .number(static_cast<std::uint32_t>(diagnostic.line))
        .number(static_cast<std::uint32_t>(diagnostic.column))
        .text(diagnostic.message)
        .text(diagnostic.hint);
  }
  return writer.take();
}

std::string encodeRefusal(std::string_view reason) {
  return WireWriter().number(1).text(reason).take();
}

// Unlike a result or a refusal, this buffer has no status in front and starts with the count.
std::string encodeWarningNames() {
  const std::vector<WarningName> names = warningNames();
  WireWriter writer;
  writer.number(static_cast<std::uint32_t>(names.size()));
  for (const WarningName& name : names) writer.text(name.name).text(name.about);
  return writer.take();
}

}  // namespace quorvane::playground
