#include "translate/statements/block_structure.h"

#include <limits>

#include "base/text_utils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::detail {

namespace {

constexpr std::size_t notFoundPosition = static_cast<std::size_t>(-1);

// The bytes `stack` may still take up when the whole index may take up
// `limitBytes`.
template <class T>
std::size_t roomFor(const PodStack<T>& stack, const BlockIndex& index, std::size_t limitBytes) {
  const std::size_t others = index.bytes() - stack.capacityBytes();
  return others < limitBytes ? limitBytes - others : 0;
}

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
  for (; i + 64 <= end; i += 64) {
    std::uint64_t mask = byteMask<all>(bytes + i);
    while (mask != 0) {
      if (!visit(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) return false;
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

void splitBlock(std::string_view text, BlockIndex& index, WorkBudget& budget, std::size_t inView,
                IndexedBlock& block) {
  block.text = text;
  block.piecesBase = index.pieces.size();
  block.statementCount = 0;
  block.tokensBase = index.tokens.size();
  block.equalsBase = block.equalsEnd = block.equalsCursor = index.equals.size();
  if (text.size() > Token::largestText) throw BoundExceeded("text size bound reached");
  // The pieces never outgrow what the bound lets be in view.
  const std::size_t mostPieces = budget.bounds().textSize / sizeof(std::string_view) + 1;
  const std::size_t limitBytes = mostPieces * sizeof(Piece);

  // Counts as statement splitting counts.
  long count = 0;
  bool irregular = false;
  std::size_t pieceStart = 0;
  const auto addPiece = [&](std::size_t begin, std::size_t end) {
    ++block.statementCount;
    budget.checkTextSize((inView + block.statementCount) * sizeof(std::string_view));
    while (begin < end && trimsAway(text[begin])) ++begin;
    while (end > begin && trimsAway(text[end - 1])) --end;
    if (begin == end) return;
    if (!index.pieces.hasRoom(1)) {
      const std::size_t before = index.pieces.capacityBytes();
      if (!index.pieces.grow(1, limitBytes)) {
        throw BoundExceeded("text size bound reached");  // never: the check above is stricter
      }
      budget.chargeMemory(index.pieces.capacityBytes() - before);
    }
    index.pieces.pushUnchecked(
        Piece{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), 0, 0, irregular});
  };
  try {
    forEachByte<false>(text, 0, text.size(), [&](std::size_t position) {
      switch (text[position]) {
        case '(': ++count; return true;
        case ')':
          // Below the count at the statement's start, which is 0.
          if (--count < 0) irregular = true;
          return true;
        default:
          if (count != 0) return true;
          addPiece(pieceStart, position);
          pieceStart = position + 1;
          irregular = false;
          return true;
      }
    });
    if (count == 0) addPiece(pieceStart, text.size());
  } catch (...) {
    dropBlock(index, block);
    throw;
  }
  block.finalCount = count;
  if (count != 0) index.pieces.truncate(block.piecesBase);
}

bool indexPieces(BlockIndex& index, IndexedBlock& block, std::size_t first, std::size_t end,
                 long mostDepth, std::size_t limitBytes) {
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
  PodStack<Token>& tokens = index.tokens;
  PodStack<std::uint32_t>& opens = index.opens;
  PodStack<std::uint32_t>& equals = index.equals;
  // Preset-like code holds a token in every five bytes or so; the room grows
  // further where it holds more.
  if (!tokens.hasRoom((to - from) / 4 + 64) &&
      !tokens.grow((to - from) / 4 + 64, roomFor(tokens, index, limitBytes))) {
    ++index.roomsRefused;
  }
  opens.truncate(0);

  // One walk over the tokens in order. A "(" waits on `opens` for its ")".
  // In a piece that is not irregular the count never falls below its value
  // at the piece's start, so its ")" never reach below its own "(": what an
  // irregular piece before it leaves on `opens`, or takes from it, changes
  // nothing there. The pieces learn their tokens as the walk passes their
  // ends.
  std::size_t piece = first;
  bool inPiece = false;
  std::size_t boundary = index.pieces[first].begin;
  // The depth of the walk in the piece: tokens deeper than the translation
  // looks are left out (see indexPieces).
  long depth = 0;
  const auto onToken = [&](std::size_t position) {
    const std::size_t t = tokens.size();
    while (position >= boundary) {
      Piece& current = index.pieces[piece];
      if (!inPiece) {
        current.firstToken = static_cast<std::uint32_t>(t);
        boundary = current.end;
        inPiece = true;
        depth = 0;
      } else {
        current.endToken = static_cast<std::uint32_t>(t);
        inPiece = false;
        boundary = ++piece < end ? index.pieces[piece].begin : notFoundPosition;
      }
    }
    const auto word = [&](Token::Kind kind) {
      return static_cast<std::uint32_t>(position) | static_cast<std::uint32_t>(kind)
                                                        << Token::kindShift;
    };
    switch (text[position]) {
      case '(':
        if (depth++ > mostDepth) return true;
        tokens.pushUnchecked(Token{word(Token::Open), 0});
        return pushWithin(opens, static_cast<std::uint32_t>(t), index, limitBytes);
      case ')':
        if (--depth > mostDepth) return true;
        tokens.pushUnchecked(Token{word(Token::Close), 0});
        if (opens.size() > 0) {
          Token& open = tokens[opens[opens.size() - 1]];
          open.close = static_cast<std::uint32_t>(t) | (open.close & Token::holdsSemicolon);
          opens.truncate(opens.size() - 1);
        }
        return true;
      case ';':
        if (depth > mostDepth + 1) return true;
        tokens.pushUnchecked(Token{word(Token::Semicolon), 0});
        if (opens.size() > 0) tokens[opens[opens.size() - 1]].close |= Token::holdsSemicolon;
        return true;
      case ',':
        if (depth > mostDepth + 1) return true;
        tokens.pushUnchecked(Token{word(Token::Comma), 0});
        return true;
      default:
        if (depth > mostDepth + 1) return true;
        tokens.pushUnchecked(Token{word(Token::Equals), 0});
        return pushWithin(equals, static_cast<std::uint32_t>(position), index, limitBytes);
    }
  };
  const char* const bytes = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 64 <= to; i += 64) {
    if (!tokens.hasRoom(64) && !tokens.grow(64, roomFor(tokens, index, limitBytes))) return fail();
    std::uint64_t mask = byteMask<true>(bytes + i);
    while (mask != 0) {
      if (!onToken(i + static_cast<std::size_t>(__builtin_ctzll(mask)))) return fail();
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    const char c = bytes[i];
    if (c != '(' && c != ')' && c != ';' && c != ',' && c != '=') continue;
    if (!tokens.hasRoom(1) && !tokens.grow(1, roomFor(tokens, index, limitBytes))) return fail();
    if (!onToken(i)) return fail();
  }
  // Token indexes are 32-bit, with a bit to spare for Token::holdsSemicolon.
  if (tokens.size() >= Token::holdsSemicolon) return fail();
  // The pieces whose ends the walk did not pass.
  for (; piece < end; ++piece) {
    Piece& current = index.pieces[piece];
    if (!inPiece) current.firstToken = static_cast<std::uint32_t>(tokens.size());
    current.endToken = static_cast<std::uint32_t>(tokens.size());
    inPiece = false;
  }
  opens.truncate(0);
  block.equalsEnd = equals.size();
  return true;
}

void dropTokens(BlockIndex& index, const IndexedBlock& block) {
  index.tokens.truncate(block.tokensBase);
  index.equals.truncate(block.equalsBase);
}

void dropBlock(BlockIndex& index, const IndexedBlock& block) {
  dropTokens(index, block);
  index.pieces.truncate(block.piecesBase);
}

}  // namespace quorvane::detail
