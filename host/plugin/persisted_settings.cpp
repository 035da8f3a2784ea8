/*
 * Converts the four process-wide switches and one instance's global code to and from a flat byte
 * record. Saving writes at fixed offsets, while loading walks the record with a reader whose
 * position moves only past complete switches. The text must therefore be read after the switches.
 */
#include "host/plugin/persisted_settings.h"

#include <cstring>
#include <string>

namespace quorvane {

namespace {

constexpr std::size_t switchSize = 4;

void writeLittleEndian(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Shifting makes the layout independent of the processor's byte order: 258 becomes 02 01 00 00.
  for (std::size_t i = 0; i < switchSize; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t readLittleEndian(const unsigned char* at) {
  std::uint32_t bits = 0;
  // The cast comes before the shift so that a top byte of 0x80 or more does not shift into a
  // signed int's sign bit.
  for (std::size_t i = 0; i < switchSize; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// Reads the record front to back and never past its end.
class RecordReader {
 public:
  RecordReader(const unsigned char* data, std::size_t length) : data_(data), length_(length) {}

  // The next switch, when four bytes remain for it.
  bool nextSwitch(std::int32_t& value) {
    // The subtraction cannot wrap, because position_ advances only after this check. With 10
    // bytes, two switches are read, the other two calls fail at position 8, and text() starts
    // there.
    if (length_ - position_ < switchSize) return false;
    value = readLittleEndian(data_ + position_);
    position_ += switchSize;
    return true;
  }

  // The rest up to a zero byte or the end.
  std::string text() const {
    const unsigned char* begin = data_ + position_;
    const std::size_t remaining = length_ - position_;
    const void* zero = std::memchr(begin, 0, remaining);
    const std::size_t size =
        zero == nullptr ? remaining
                        : static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - begin);
    return std::string(reinterpret_cast<const char*>(begin), size);
  }

 private:
  const unsigned char* data_;
  std::size_t length_;
  std::size_t position_ = 0;
};

}  // namespace

std::int32_t saveSettingsOf(PluginState& state, GlobalCodeMap::Key instance, unsigned char* data) {
  writeLittleEndian(data, state.translationEnabled.load());
  writeLittleEndian(data + 4, state.loggingEnabled.load());
  writeLittleEndian(data + 8, state.translateFirstLevel.load() != 0 ? 1 : 0);
  writeLittleEndian(data + 12, state.readCommentCodes.load());
  // One copy supplies both the size and the bytes, so they agree even if the entry changes
  // meanwhile.
  const std::string globalCode = state.globalCode.entry(instance);
  std::memcpy(data + 16, globalCode.data(), globalCode.size());
  data[16 + globalCode.size()] = 0;
  // 16 bytes of switches plus the closing zero: "abc" gives 20.
  return static_cast<std::int32_t>(17 + globalCode.size());
}

void loadSettingsInto(PluginState& state, GlobalCodeMap::Key instance, const unsigned char* data,
                      std::int32_t length) {
  const std::size_t usable = data == nullptr || length < 0 ? 0 : static_cast<std::size_t>(length);
  RecordReader reader(data, usable);
  std::int32_t value = 0;
  // Once fewer than four bytes remain, no later switch is read either.
  if (reader.nextSwitch(value)) state.translationEnabled = value;
  if (reader.nextSwitch(value)) state.loggingEnabled = value;
  if (reader.nextSwitch(value)) state.translateFirstLevel = value != 0 ? 1 : 0;
  if (reader.nextSwitch(value)) state.readCommentCodes = value;
  // The entry is replaced even by an empty record, which leaves the switches alone. Testing usable
  // first keeps text() from working on a null pointer.
  state.globalCode.setEntry(instance, usable == 0 ? std::string() : reader.text());
}

}  // namespace quorvane
