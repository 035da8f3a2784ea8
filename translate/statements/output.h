// The text the statement translator writes.
//
// The translator writes its output in millions of short pieces: a name, a
// "(", an argument, a ",". std::string appends each through a call into the
// library and one more into memcpy; Output keeps its room ahead of its size,
// so that an append is a comparison and a copy the compiler inlines, and
// becomes a std::string once the translation is written.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvane::detail {

class Output {
 public:
  Output() = default;
  // Room for `capacity` bytes before the first growth, taken from the system
  // as it is written: a translation that ends early never touches the rest.
  explicit Output(std::size_t capacity) : Output(std::string(), capacity) {}
  // The same, in the memory of `room` when it holds `capacity` bytes.
  Output(std::string room, std::size_t capacity) : room_(std::move(room)) {
    room_.clear();
    room_.reserve(capacity);
  }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {room_.data(), size_}; }
  char& operator[](std::size_t i) { return room_[i]; }

  std::size_t find(char byte, std::size_t from = 0) const { return view().find(byte, from); }

  void append(std::string_view piece) {
    copy(ensure(piece.size()), piece.data(), piece.size());
    size_ += piece.size();
  }
  void append(char byte) {
    *ensure(1) = byte;
    ++size_;
  }
  void append(std::size_t count, char byte) {
    std::memset(ensure(count), byte, count);
    size_ += count;
  }
  // Inserts `piece`, which lies elsewhere, at `at`, at most size().
  void insert(std::size_t at, std::string_view piece) {
    ensure(piece.size());
    char* const data = room_.data();
    move(data + at + piece.size(), data + at, size_ - at);
    copy(data + at, piece.data(), piece.size());
    size_ += piece.size();
  }
  // Drops every byte from `size` on; `size` is at most size().
  void truncate(std::size_t size) {
    if (size_ > longest_) longest_ = size_;
    size_ = size;
  }
  // The most bytes the text has held at once.
  std::size_t longest() const { return size_ > longest_ ? size_ : longest_; }

  // The text written, as a std::string.
  std::string take() && {
    room_.resize(size_);
    size_ = 0;
    return std::move(room_);
  }

 private:
  // Where `count` more bytes go, after growing if they do not fit.
  char* ensure(std::size_t count) {
    if (room_.size() - size_ < count) grow(count);
    return room_.data() + size_;
  }
  [[gnu::noinline]] void grow(std::size_t count) {
    // Within the room reserved, a mebibyte more at a time; beyond it, twice
    // the room.
    constexpr std::size_t step = std::size_t{1} << 20;
    if (size_ + count <= room_.capacity()) {
      const std::size_t wanted = size_ + (count > step ? count : step);
      room_.resize(wanted < room_.capacity() ? wanted : room_.capacity());
      return;
    }
    const std::size_t doubled = room_.size() * 2 + 64;
    room_.resize(size_ + count > doubled ? size_ + count : doubled);
  }

  // Copies or moves short pieces, the most common, without a call: every
  // byte is loaded before any is stored, so the two may overlap.
  template <std::size_t width>
  static void moveWide(char* to, const char* from, std::size_t count) {
    char head[width];
    char tail[width];
    std::memcpy(head, from, width);
    std::memcpy(tail, from + count - width, width);
    std::memcpy(to, head, width);
    std::memcpy(to + count - width, tail, width);
  }
  static void move(char* to, const char* from, std::size_t count) {
    if (count >= 16) {
      if (count <= 32) {
        moveWide<16>(to, from, count);
      } else {
        std::memmove(to, from, count);
      }
    } else if (count >= 8) {
      moveWide<8>(to, from, count);
    } else if (count >= 4) {
      moveWide<4>(to, from, count);
    } else if (count > 0) {
      const char first = from[0];
      const char middle = from[count / 2];
      const char last = from[count - 1];
      to[0] = first;
      to[count / 2] = middle;
      to[count - 1] = last;
    }
  }
  static void copy(char* to, const char* from, std::size_t count) { move(to, from, count); }

  // Its size is the room; the bytes from size_ on are not part of the text.
  std::string room_;
  std::size_t size_ = 0;
  std::size_t longest_ = 0;  // before the last truncate
};

}  // namespace quorvane::detail
