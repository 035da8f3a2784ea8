/*
 * Cuts a block of code into its top-level statements and records where the parentheses, commas,
 * semicolons and "=" of chosen statements lie. splitBlock comes first and pushes one trimmed Piece
 * per statement that is not blank; indexPieces then scans a range of those pieces, pushing tokens
 * and filling in the token range of each. Blocks share the stacks of one BlockIndex and note the
 * sizes they found on entry, so dropping a block is a truncation back to those sizes. Growth that
 * would pass the byte limit makes the call return false, after its own entries are taken off
 * again.
 */
#include "translate/block_structure.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::detail {

namespace {

// A tab is not blank here, so a statement holding only a tab still becomes a piece.
bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The bytes `stack` may still take up when the whole index may take up
// `limitBytes`.
template <class T>
std::size_t roomFor(const PodStack<T>& stack, const BlockIndex& index, std::size_t limitBytes) {
  // `stack` must be a member of `index`, or this unsigned subtraction could wrap. With 1000 bytes
  // in the index, 400 of them in this stack, and a limit of 1500, the stack may take up 900.
  const std::size_t others = index.bytes() - stack.capacityBytes();
  return others < limitBytes ? limitBytes - others : 0;
}

// Kept out of line so that the rare growth does not swell the push inlined into the scan loops.
template <class T>
[[gnu::noinline]] bool growWithin(PodStack<T>& stack, const BlockIndex& index,
                                  std::size_t limitBytes) {
  return stack.grow(1, roomFor(stack, index, limitBytes));
}

template <class T>
inline bool pushWithin(PodStack<T>& stack, const T& value, const BlockIndex& index,
                       std::size_t limitBytes) {
  if (!stack.hasRoom(1) && !growWithin(stack, index, limitBytes)) return false;
  stack.pushUnchecked(value);
  return true;
}

#if defined(__SSE2__)
// Bit k set where p[k] is "(", ")" or ";" (or, with `all`, also "," or "="),
// for k from 0 to 63.
template <bool all>
inline std::uint64_t byteMask(const char* p) {
  // Clearing the lowest bit turns 0x29 into 0x28 and maps no other byte there, so one comparison
  // finds both parentheses.
  const __m128i parenBits = _mm_set1_epi8(static_cast<char>(0xFE));  // "(" 0x28, ")" 0x29
  const __m128i paren = _mm_set1_epi8('(');
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i equals = _mm_set1_epi8('=');
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, parenBits), paren),
                                _mm_cmpeq_epi8(bytes, semicolon));
    if constexpr (all) {
      hits = _mm_or_si128(
          hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, equals)));
    }
    // Widened to 64 bits before the shift, which reaches 48. A hit at byte 5 of the third group (k
    // = 2) becomes bit 37.
    mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hits)))
            << (16 * k);
  }
  return mask;
}
#endif

// Calls visit(position) for every byte of text[begin, end) that is "(",
// ")" or ";" (or, with `all`, also "," or "="), in order; stops early, with
// false, when visit returns false.
template <bool all, class Visit>
bool forEachByte(std::string_view text, std::size_t begin, std::size_t end, Visit&& visit) {
  const char* const bytes = text.data();
  std::size_t i = begin;
#if defined(__SSE2__)
  // A full 64 bytes must remain, as byteMask reads that many. Of 150 bytes, two rounds take 128
  // and the loop below takes the last 22.
  for (; i + 64 <= end; i += 64) {
    std::uint64_t mask = byteMask<all>(bytes + i);
    while (mask != 0) {
      if (!visit(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) return false;
      // Clears the lowest set bit, so positions come out in ascending order: mask 10100 in binary
      // visits 2, then 4.
      mask &= mask - 1;
    }
  }
#endif
  for (; i < end; ++i) {
    const char c = bytes[i];
    const bool hit = c == '(' || c == ')' || c == ';' || (all && (c == ',' || c == '='));
    if (hit && !visit(i)) return false;
  }
  return true;
}

}  // namespace

// An unbalanced block is not a failure: the result is true, with finalCount not zero and no
// pieces, so callers must look at finalCount. False means the text is too long or the limit was
// reached.
bool splitBlock(std::string_view text, BlockIndex& index, std::size_t limitBytes,
                IndexedBlock& block) {
  block.text = text;
  block.piecesBase = index.pieces.size();
  block.statementCount = 0;
  block.tokensBase = index.tokens.size();
  block.equalsBase = block.equalsEnd = block.equalsCursor = index.equals.size();
  // Positions are 32-bit, with room for one past the end.
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - std::size_t{1}) return false;

  // Counts as splitStatements counts.
  long count = 0;
  // Tells a statement such as ")a(" from a well-formed one: its count ends at 0 but dips to -1 on
  // the way, so its parentheses cannot be paired.
  bool irregular = false;
  std::size_t pieceStart = 0;
  const auto addPiece = [&](std::size_t begin, std::size_t end) {
    // Counted before trimming, so blank statements count too: "a;;b" gives a statementCount of 3
    // but two pieces.
    ++block.statementCount;
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end) return true;
    return pushWithin(
        index.pieces,
        Piece{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), 0, 0, irregular},
        index, limitBytes);
  };
  const bool split = forEachByte<false>(text, 0, text.size(), [&](std::size_t position) {
    switch (text[position]) {
      case '(': ++count; return true;
      case ')':
        // Below the count at the statement's start, which is 0.
        if (--count < 0) irregular = true;
        return true;
      default:
        // A ";" inside parentheses, or after a surplus ")", belongs to the statement around it.
        if (count != 0) return true;
        if (!addPiece(pieceStart, position)) return false;
        pieceStart = position + 1;
        irregular = false;
        return true;
    }
  });
  // The last statement has no ";" to end it, so it is added here, and only when the block is
  // balanced.
  if (!split || (count == 0 && !addPiece(pieceStart, text.size()))) {
    dropBlock(index, block);
    return false;
  }
  block.finalCount = count;
  if (count != 0) index.pieces.truncate(block.piecesBase);
  return true;
}

// `first` and `end` are indexes into index.pieces, not relative to the block. An empty range
// succeeds with no tokens.
bool indexPieces(BlockIndex& index, IndexedBlock& block, std::size_t first, std::size_t end,
                 std::size_t limitBytes) {
  const std::string_view text = block.text;
  block.tokensBase = index.tokens.size();
  block.equalsBase = block.equalsEnd = block.equalsCursor = index.equals.size();
  const auto fail = [&] {
    dropTokens(index, block);
    return false;
  };
  if (first == end) return true;
  const std::size_t from = index.pieces[first].begin;
  const std::size_t to = index.pieces[end - 1].end;
  // Preset-like code holds a token in every five bytes or so; the room grows
  // further where it holds more.
  PodStack<Token>& tokens = index.tokens;
  // Only an estimate, 101 tokens for 400 bytes. A refused growth is ignored because pushWithin
  // asks again for a single token and reports the failure itself.
  if (!tokens.hasRoom((to - from) / 4 + 1)) {
    tokens.grow((to - from) / 4 + 1, roomFor(tokens, index, limitBytes));
  }
  if (!forEachByte<true>(text, from, to, [&](std::size_t position) {
        return pushWithin(tokens, Token{static_cast<std::uint32_t>(position), 0}, index,
                          limitBytes);
      })) {
    return fail();
  }
  // Token indexes are 32-bit too.
  if (tokens.size() > std::numeric_limits<std::uint32_t>::max() - std::size_t{1}) return fail();

  // Matches the parentheses of each piece that is not irregular, counting
  // from its start as findClosingParen counts.
  const std::size_t tokenEnd = tokens.size();
  // Pieces and tokens both ascend by position, so `t` only moves forward and one pass serves the
  // whole range.
  std::size_t t = block.tokensBase;
  for (std::size_t p = first; p < end; ++p) {
    Piece& piece = index.pieces[p];
    // The ";" between two statements.
    while (t < tokenEnd && tokens[t].position < piece.begin) ++t;
    piece.firstToken = static_cast<std::uint32_t>(t);
    // Keeps its token range but gets no matches and adds nothing to index.equals. Matching it
    // would reach a ")" with `opens` empty.
    if (piece.irregular) {
      while (t < tokenEnd && tokens[t].position < piece.end) ++t;
      piece.endToken = static_cast<std::uint32_t>(t);
      continue;
    }
    index.opens.truncate(0);
    for (; t < tokenEnd && tokens[t].position < piece.end; ++t) {
      const std::uint32_t position = tokens[t].position;
      switch (text[position]) {
        case '(':
          if (!pushWithin(index.opens, static_cast<std::uint32_t>(t), index, limitBytes)) {
            return fail();
          }
          break;
        case ')':
          // Both the slot and the value are indexes into index.tokens. In "f(a,(b))", with tokens
          // starting at 0, token 2 gets close 3 and then token 0 gets close 4. `opens` cannot be
          // empty here, since the count of a regular piece never falls below 0.
          tokens[index.opens[index.opens.size() - 1]].close = static_cast<std::uint32_t>(t);
          index.opens.truncate(index.opens.size() - 1);
          break;
        case '=':
          // Stores the position in the text, unlike `opens`, which holds token indexes. An "=" at
          // any parenthesis depth is included.
          if (!pushWithin(index.equals, position, index, limitBytes)) return fail();
          break;
        default: break;
      }
    }
    piece.endToken = static_cast<std::uint32_t>(t);
  }
  index.opens.truncate(0);
  block.equalsEnd = index.equals.size();
  return true;
}

// Cuts off everything above the block's bases, including what later blocks pushed, so blocks must
// be dropped innermost first.
void dropTokens(BlockIndex& index, const IndexedBlock& block) {
  index.tokens.truncate(block.tokensBase);
  index.equals.truncate(block.equalsBase);
}

// Also valid for a block whose split stopped halfway, because splitBlock sets the bases before it
// pushes anything.
void dropBlock(BlockIndex& index, const IndexedBlock& block) {
  dropTokens(index, block);
  index.pieces.truncate(block.piecesBase);
}

}  // namespace quorvane::detail
