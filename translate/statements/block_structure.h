// The structure of a block found in two passes: its statements, then, a run
// of statements at a time, where their "(", ")", ";", "," and "=" lie and
// which ")" closes each "(".
//
// The statement translator reads a block once per level it is nested in if
// it searches the text at every level. With the structure found once, each
// level visits only the structural bytes of its own level: a group's inside
// is passed over from its "(" to its ")" in one step.
//
// Invariants:
// - a block's pieces are its statements, cut at every ";" outside
//   parentheses, trimmed, the blank ones left out; a piece is `irregular`
//   when its count of "(" minus ")", counted from its start, falls below
//   zero somewhere;
// - the tokens of an indexed run of pieces are the positions of every "(",
//   ")", ";", "," and "=" in it, in order, down to the depth the translation
//   looks (see indexPieces);
// - in a piece that is not irregular, every "(" token holds the index of
//   the ")" token that brings the count back to the value it had before the
//   "(": the ")" that findClosingParen finds for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/work_budget.h"

namespace quorvane::detail {

// A stack of plain values that grows without initialising its room, so that
// a pass can write a run of values before it knows how many it keeps.
template <class T>
class PodStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t size() const { return size_; }
  std::size_t capacityBytes() const { return capacity_ * sizeof(T); }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  // Drops every element from `size` on; `size` is at most size().
  void truncate(std::size_t size) { size_ = size; }
  // Whether `more` elements fit past size() without growing.
  bool hasRoom(std::size_t more) const { return capacity_ - size_ >= more; }
  // Makes room for `more` elements past size() with a capacity of at most
  // `limitBytes` bytes; false, with nothing changed, when that is too
  // little.
  bool grow(std::size_t more, std::size_t limitBytes) {
    const std::size_t needed = size_ + more;
    std::size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
    if (capacity < needed) capacity = needed;
    if (capacity > limitBytes / sizeof(T)) capacity = limitBytes / sizeof(T);
    if (capacity < needed) return false;
    // new T[] of a trivial type leaves the room uninitialised.
    std::unique_ptr<T[]> data(new T[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(data);
    capacity_ = capacity;
    return true;
  }
  // Becomes as large as `other`, with its capacity, holding copies of its
  // elements from `from` on; those below are left unset, for a reader of the
  // upper ones alone.
  void copyUpperPart(const PodStack& other, std::size_t from) {
    data_.reset(other.capacity_ > 0 ? new T[other.capacity_] : nullptr);
    capacity_ = other.capacity_;
    size_ = other.size_;
    if (from < size_)
      std::memcpy(data_.get() + from, other.data_.get() + from, (size_ - from) * sizeof(T));
  }
  // After hasRoom or grow: the elements written in the room become part of
  // the stack.
  void setSize(std::size_t size) { size_ = size; }
  void pushUnchecked(const T& value) { data_[size_++] = value; }
  void push(const T& value) {
    if (size_ == capacity_) grow(1, static_cast<std::size_t>(-1));
    data_[size_++] = value;
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A "(", ")", ";", "," or "=" of an indexed text.
struct Token {
  enum Kind : std::uint32_t { Open, Close, Semicolon, Comma, Equals };
  // The kind is kept in the top bits of the position's word, so that a walk
  // over the tokens need not read the text.
  static constexpr int kindShift = 29;
  static constexpr std::uint32_t positionBits = (std::uint32_t{1} << kindShift) - 1;
  // The longest text indexed: positions, and one past the end, fit in the
  // bits below the kind.
  static constexpr std::size_t largestText = positionBits - 1;
  static constexpr std::uint32_t holdsSemicolon = std::uint32_t{1} << 31;

  std::uint32_t word;  // position | kind << kindShift
  // For a "(" in a statement that is not irregular: the index of the token
  // of its ")", with holdsSemicolon set when a ";" lies in the group at its
  // own level. Unused for the others.
  std::uint32_t close;

  std::size_t position() const { return word & positionBits; }
  Kind kind() const { return static_cast<Kind>(word >> kindShift); }
  std::size_t closeToken() const { return close & ~holdsSemicolon; }
  bool hasSemicolon() const { return (close & holdsSemicolon) != 0; }
};

// A statement of an indexed block: text[begin, end) trimmed, and the tokens
// [firstToken, endToken) that lie in it.
struct Piece {
  std::uint32_t begin;
  std::uint32_t end;
  std::uint32_t firstToken;
  std::uint32_t endToken;
  // Its count of "(" minus ")" falls below zero somewhere: its "(" tokens
  // hold no ")".
  bool irregular;
};

// The storage of every block indexed during one translation. Blocks indexed
// while another is in use lie above it, and each block's entries are
// dropped when its translation ends.
struct BlockIndex {
  PodStack<Token> tokens;
  PodStack<std::uint32_t> equals;  // the positions of the "=" tokens
  PodStack<Piece> pieces;
  PodStack<std::uint32_t> opens;  // the "(" tokens not yet closed, while indexing
  // How often the room a run's tokens were expected to take was refused
  // (the run was then indexed growing token by token).
  std::size_t roomsRefused = 0;

  std::size_t bytes() const {
    return tokens.capacityBytes() + equals.capacityBytes() + pieces.capacityBytes() +
           opens.capacityBytes();
  }
};

// A text cut into its statements by splitBlock, whose statements are then
// indexed a run at a time by indexPieces, so that the tokens of the run
// being translated stay in the processor's caches.
struct IndexedBlock {
  std::string_view text;
  // Its statements: BlockIndex::pieces from piecesBase on.
  std::size_t piecesBase = 0;
  // How many statements the block has, the blank ones included.
  std::size_t statementCount = 0;
  // The count of "(" minus ")" over the whole text; not 0 for an
  // unbalanced block, whose pieces are left out.
  long finalCount = 0;
  // The tokens and "=" positions of the run of statements indexed last.
  std::size_t tokensBase = 0;
  std::size_t equalsBase = 0;
  std::size_t equalsEnd = 0;
  // Where the search for the next "=" resumes (see firstEqualsFrom).
  std::size_t equalsCursor = 0;

  // The index in BlockIndex::equals of the first "=" of the run at or after
  // `from`, or equalsEnd.
  std::size_t firstEqualsFrom(const BlockIndex& index, std::size_t from) {
    // Statements are visited in the order of the text, so the cursor mostly
    // moves forward by a few steps.
    std::size_t at = equalsCursor;
    while (at > equalsBase && index.equals[at - 1] >= from) --at;
    while (at < equalsEnd && index.equals[at] < from) ++at;
    equalsCursor = at;
    return at;
  }
};

// Cuts `text` into its statements above what `index` holds, as statement
// splitting cuts them, marks the irregular ones and describes the text in
// `block`, whose pieces then have no tokens yet. The statements count
// against the text size bound as chargeStatementKept counts them, each one
// (blank or not) with `inView` others kept: throws BoundExceeded, with
// nothing added, when they would pass it, or when the text is longer than
// Token::largestText. The memory the pieces take is charged.
void splitBlock(std::string_view text, BlockIndex& index, WorkBudget& budget, std::size_t inView,
                IndexedBlock& block);

// The most bytes the index may take up in all: as much as the largest text,
// or a mebibyte under small bounds.
inline std::size_t indexLimitFor(const TranslationBounds& bounds) {
  return bounds.textSize > (std::size_t{1} << 20) ? bounds.textSize : std::size_t{1} << 20;
}

// Indexes the pieces [first, end) of `block`, the last block split, above
// the tokens `index` holds: finds their tokens and "=" and, in the pieces
// that are not irregular, the ")" of every "(". Only as deep as the
// translation looks: groups `mostDepth` levels deep in a piece (0 for those
// at its own level) keep their "(" and ")", and the tokens inside them
// their "," (which cut their arguments), ";" and "="; the tokens of deeper
// groups, which nesting turns into markers of their text, are left out.
// False, with nothing added, when the index would need more than
// `limitBytes` bytes in all.
bool indexPieces(BlockIndex& index, IndexedBlock& block, std::size_t first, std::size_t end,
                 long mostDepth, std::size_t limitBytes);

// Drops the tokens and "=" of the run indexed last.
void dropTokens(BlockIndex& index, const IndexedBlock& block);

// Drops every entry of `block`, the last block split, from `index`.
void dropBlock(BlockIndex& index, const IndexedBlock& block);

}  // namespace quorvane::detail
