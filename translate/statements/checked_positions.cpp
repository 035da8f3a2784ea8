#include "translate/statements/checked_positions.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text_utils.h"

namespace quorvane {

namespace {

constexpr auto isMark = [] {
  std::array<bool, 256> table{};
  for (unsigned char byte : std::string_view("()[]=;,")) table[byte] = true;
  return table;
}();

constexpr auto isWhitespaceByte = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = isWhitespace(static_cast<char>(byte));
  return table;
}();

constexpr auto startsWord = [] {
  std::array<bool, 256> table{};
  for (int byte = 'a'; byte <= 'z'; ++byte) table[static_cast<std::size_t>(byte)] = true;
  for (int byte = 'A'; byte <= 'Z'; ++byte) table[static_cast<std::size_t>(byte)] = true;
  table['_'] = true;
  return table;
}();

// What may end the statement before a word: the last byte of an operand.
constexpr auto endsOperand = [] {
  std::array<bool, 256> table{};
  for (int byte = 'a'; byte <= 'z'; ++byte) table[static_cast<std::size_t>(byte)] = true;
  for (int byte = 'A'; byte <= 'Z'; ++byte) table[static_cast<std::size_t>(byte)] = true;
  for (int byte = '0'; byte <= '9'; ++byte) table[static_cast<std::size_t>(byte)] = true;
  for (unsigned char byte : std::string_view("_.)]")) table[byte] = true;
  return table;
}();

// A word after one blank, behind which stands neither a blank nor the end
// of an operand ("= sin", "* cos"), continues its statement: no ";" can be
// missing in front of it, and the checks need not look at it.
bool continuesStatement(std::string_view text, std::size_t at) {
  if (at < 2) return false;
  const auto twoBack = static_cast<unsigned char>(text[at - 2]);
  return !isWhitespaceByte[twoBack] && !endsOperand[twoBack];
}

#if defined(__SSE2__)
__m128i equalTo(__m128i bytes, char byte) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte)); }

// Bytes in [low, high].
__m128i inRange(__m128i bytes, char low, char high) {
  // Unsigned: shift the range to start at the bottom of the signed bytes.
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 128)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(high - low - 127)));
}

// Needs the two bytes before `from` and sixteen from it.
std::uint32_t bitsWide(const char* text, std::size_t from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from - 1));
  const __m128i twoBack = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from - 2));
  const __m128i marks = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(equalTo(bytes, '('), equalTo(bytes, ')')),
                   _mm_or_si128(equalTo(bytes, '['), equalTo(bytes, ']'))),
      _mm_or_si128(_mm_or_si128(equalTo(bytes, '='), equalTo(bytes, ';')), equalTo(bytes, ',')));
  const __m128i blankBefore =
      _mm_or_si128(_mm_or_si128(equalTo(before, ' '), equalTo(before, '\t')),
                   _mm_or_si128(equalTo(before, '\r'), equalTo(before, '\n')));
  // A letter: its lower case minus 'a', in 8 bits, lies in [0, 26); every
  // other byte, those from 0x80 too, lands outside.
  const __m128i offset = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(offset, _mm_set1_epi8(-1)),
                                       _mm_cmplt_epi8(offset, _mm_set1_epi8(26)));
  const __m128i twoBackKept = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(equalTo(twoBack, ' '), equalTo(twoBack, '\t')),
                   _mm_or_si128(equalTo(twoBack, '\r'), equalTo(twoBack, '\n'))),
      _mm_or_si128(
          _mm_or_si128(_mm_or_si128(inRange(twoBack, 'a', 'z'), inRange(twoBack, 'A', 'Z')),
                       _mm_or_si128(inRange(twoBack, '0', '9'), equalTo(twoBack, '_'))),
          _mm_or_si128(_mm_or_si128(equalTo(twoBack, '.'), equalTo(twoBack, ')')),
                       equalTo(twoBack, ']'))));
  const __m128i wordStart = _mm_and_si128(
      _mm_and_si128(_mm_or_si128(letter, equalTo(bytes, '_')), blankBefore), twoBackKept);
  // Bytes from 0x80 up have their top bit set.
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks, wordStart), bytes)));
}
#endif

}  // namespace

std::uint32_t CheckedPositions::bitsByByte(std::string_view text, std::size_t from) {
  std::uint32_t bits = 0;
  const std::size_t to = std::min(text.size(), from + chunk);
  for (std::size_t i = from; i < to; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool wordAfterBlank = startsWord[byte] && i > 0 &&
                                isWhitespaceByte[static_cast<unsigned char>(text[i - 1])] &&
                                !continuesStatement(text, i);
    if (isMark[byte] || wordAfterBlank || byte >= 0x80) bits |= std::uint32_t{1} << (i - from);
  }
  return bits;
}

std::uint32_t CheckedPositions::bitsOf(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
  if (from > 1 && from + chunk <= text.size()) return bitsWide(text.data(), from);
#endif
  return bitsByByte(text, from);
}

}  // namespace quorvane
