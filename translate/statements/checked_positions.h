// The positions the statement checks act on, found sixteen bytes at a time:
// every "(", ")", "[", "]", "=", ";" and ",", the first byte of a word
// right after a blank (it may begin a statement that a missing ";" joined
// to the one before) unless an operator stands right before that blank,
// and every byte from 0x80 up. In preset code about one byte in four; passing
// the others one by one cost the checks most of their time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane {

class CheckedPositions {
 public:
  static constexpr std::size_t chunk = 16;

  explicit CheckedPositions(std::string_view text) : text_(text) {}

  // The next position, in order, or the text's size when there is none.
  std::size_t next() {
    while (bits_ == 0) {
      if (chunkEnd_ >= text_.size()) return text_.size();
      chunkStart_ = chunkEnd_;
      chunkEnd_ += chunk;
      bits_ = bitsOf(text_, chunkStart_);
    }
    const int bit = __builtin_ctz(bits_);
    bits_ &= bits_ - 1;
    return chunkStart_ + static_cast<std::size_t>(bit);
  }

  // Bit i set when position from + i is one to act on, for the chunk that
  // begins at `from`: with SSE2 where the chunk and the byte before it lie
  // in the text, else byte by byte.
  static std::uint32_t bitsOf(std::string_view text, std::size_t from);
  // Byte by byte, for any chunk; the fast way must give the same bits.
  static std::uint32_t bitsByByte(std::string_view text, std::size_t from);

 private:
  std::string_view text_;
  std::size_t chunkStart_ = 0;
  std::size_t chunkEnd_ = 0;
  std::uint32_t bits_ = 0;
};

}  // namespace quorvane
