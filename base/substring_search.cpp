#include "base/substring_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/text_utils.h"

// The vector filter needs SSE2: every x86-64 machine has it; a 32-bit x86
// build has it only when the compiler may use it (-msse2), and other
// machines take the portable search. AVX2 is asked of the machine at run
// time, where the compiler can build code for it (GCC and Clang).
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUORVANE_SEARCH_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUORVANE_SEARCH_AVX2 1
#include <immintrin.h>
#else
#define QUORVANE_SEARCH_AVX2 0
#endif
#else
#define QUORVANE_SEARCH_SSE2 0
#define QUORVANE_SEARCH_AVX2 0
#endif

namespace quorvane {

namespace {

char foldedByte(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// The first position at or after `from` whose byte, folded when `folded`,
// is `first` (itself folded); notFound when there is none.
template <bool folded>
std::size_t nextCandidate(std::string_view text, std::size_t from, char first) {
  if constexpr (!folded) {
    const void* hit = std::memchr(text.data() + from, first, text.size() - from);
    return hit == nullptr ? notFound
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
  } else {
    for (std::size_t i = from; i < text.size(); ++i) {
      if (foldedByte(text[i]) == first) return i;
    }
    return notFound;
  }
}

// What a folded needle's byte asks of the text's byte: see firstMask_.
unsigned char filterMask(char neededByte, bool folded) {
  return folded && neededByte >= 'a' && neededByte <= 'z' ? 0x20 : 0;
}

// Bytes compared at candidates that were no hit, beyond the bytes of text
// the filter has passed, after which a series hands over to KMP. The vector
// filter passes the text at a byte per cycle or faster, and a verification
// that fails costs a few cycles per byte compared, so a series never costs
// much more than a plain pass over the text, whatever the needle.
[[maybe_unused]] constexpr std::size_t wastedAllowance = 256;

// The needle as the filtered search reads it.
struct Needle {
  const char* bytes;  // folded when the search is
  std::size_t length;
  unsigned char first;
  unsigned char firstMask;
  unsigned char last;
  unsigned char lastMask;

  bool passes(const char* at) const {
    return (static_cast<unsigned char>(at[0]) | firstMask) == first &&
           (static_cast<unsigned char>(at[length - 1]) | lastMask) == last;
  }
};

// A filtered series of hits as it goes.
struct Series {
  std::size_t from;
  std::size_t position;  // every candidate before it has been looked at
  std::size_t* hits;
  std::size_t count;
  std::size_t capacity;
  std::size_t wasted;  // bytes compared at candidates that were no hit

  bool full() const { return count == capacity; }
  bool tooWasteful() const { return wasted > position - from + wastedAllowance; }
};

// Whether the needle stands at `at`, whose first and last bytes passed the
// filter; `at` holds at least the needle's length. Counts the bytes
// compared when it does not.
template <bool folded>
bool verify(const Needle& needle, const char* at, Series& series) {
  const std::size_t last = needle.length - 1;
  for (std::size_t k = 1; k < last; ++k) {
    const char byte = folded ? foldedByte(at[k]) : at[k];
    if (byte != needle.bytes[k]) {
      series.wasted += k;
      return false;
    }
  }
  return true;
}

// Looks at the candidates in the chunk at series.position whose filter
// bits are set (bit i for position + i, `width` positions, at most 64), in
// order, each at or after the end of the last hit: records the hits, until
// the series is full, and moves past the chunk and the last hit.
template <bool folded>
void takeChunk(const Needle& needle, const char* data, std::uint64_t bits, std::size_t width,
               Series& series) {
  const std::size_t start = series.position;
  std::size_t next = start;  // where the next hit may begin
  for (; bits != 0; bits &= bits - 1) {
    const std::size_t at = start + static_cast<std::size_t>(__builtin_ctzll(bits));
    if (at < next || !verify<folded>(needle, data + at, series)) continue;
    series.hits[series.count++] = at;
    next = at + needle.length;
    if (series.full()) break;
  }
  series.position = series.full() || next > start + width ? next : start + width;
}

#if QUORVANE_SEARCH_SSE2
// Runs `filter` over the candidates two vectors at a time (one at the end),
// while all of them leave room for the needle, until the series is full or
// too wasteful. Always inlined, so that in each machine's entry below the
// filter's instructions are those the entry is built for.
template <bool folded, typename Filter>
__attribute__((always_inline)) inline void filterWith(const Filter& filter, const Needle& needle,
                                                      const char* data, std::size_t lastStart,
                                                      Series& series) {
  constexpr std::size_t vector = Filter::width;
  std::size_t position = series.position;
  while (position + vector - 1 <= lastStart) {
    std::uint64_t bits = filter.bits(data + position);
    std::size_t width = vector;
    if (position + 2 * vector - 1 <= lastStart) {
      bits |= std::uint64_t{filter.bits(data + position + vector)} << vector;
      width = 2 * vector;
    }
    if (bits == 0) {
      position += width;
      continue;
    }
    series.position = position;
    takeChunk<folded>(needle, data, bits, width, series);
    if (series.full() || series.tooWasteful()) return;
    position = series.position;
  }
  series.position = position;
}

// The filter bits of the 16 candidates at `chunk`.
struct Sse2Filter {
  static constexpr std::size_t width = 16;

  explicit Sse2Filter(const Needle& needle)
      : firstBytes(_mm_set1_epi8(static_cast<char>(needle.first))),
        firstMasks(_mm_set1_epi8(static_cast<char>(needle.firstMask))),
        lastBytes(_mm_set1_epi8(static_cast<char>(needle.last))),
        lastMasks(_mm_set1_epi8(static_cast<char>(needle.lastMask))),
        tailOffset(needle.length - 1) {}

  unsigned bits(const char* chunk) const {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + tailOffset));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstMasks), firstBytes),
                      _mm_cmpeq_epi8(_mm_or_si128(tails, lastMasks), lastBytes))));
  }

  __m128i firstBytes;
  __m128i firstMasks;
  __m128i lastBytes;
  __m128i lastMasks;
  std::size_t tailOffset;
};

// 32 candidates at a time (16 at the end).
template <bool folded>
void filterSse2(const Needle& needle, const char* data, std::size_t lastStart, Series& series) {
  filterWith<folded>(Sse2Filter(needle), needle, data, lastStart, series);
}
#endif

#if QUORVANE_SEARCH_AVX2
// The same, 64 candidates at a time (32 at the end).
struct Avx2Filter {
  static constexpr std::size_t width = 32;

  __attribute__((target("avx2"))) explicit Avx2Filter(const Needle& needle)
      : firstBytes(_mm256_set1_epi8(static_cast<char>(needle.first))),
        firstMasks(_mm256_set1_epi8(static_cast<char>(needle.firstMask))),
        lastBytes(_mm256_set1_epi8(static_cast<char>(needle.last))),
        lastMasks(_mm256_set1_epi8(static_cast<char>(needle.lastMask))),
        tailOffset(needle.length - 1) {}

  __attribute__((target("avx2"))) unsigned bits(const char* chunk) const {
    const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
    const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + tailOffset));
    return static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(heads, firstMasks), firstBytes),
                         _mm256_cmpeq_epi8(_mm256_or_si256(tails, lastMasks), lastBytes))));
  }

  __m256i firstBytes;
  __m256i firstMasks;
  __m256i lastBytes;
  __m256i lastMasks;
  std::size_t tailOffset;
};

template <bool folded>
__attribute__((target("avx2"))) void filterAvx2(const Needle& needle, const char* data,
                                                std::size_t lastStart, Series& series) {
  filterWith<folded>(Avx2Filter(needle), needle, data, lastStart, series);
}
#endif

SubstringSearch::Way bestWay() {
#if QUORVANE_SEARCH_AVX2
  static const SubstringSearch::Way best =
      __builtin_cpu_supports("avx2") ? SubstringSearch::Way::Avx2 : SubstringSearch::Way::Sse2;
  return best;
#elif QUORVANE_SEARCH_SSE2
  return SubstringSearch::Way::Sse2;
#else
  return SubstringSearch::Way::Portable;
#endif
}

}  // namespace

bool SubstringSearch::machineHas(Way way) {
  switch (way) {
    case Way::Best:
    case Way::Portable: return true;
    case Way::Sse2: return QUORVANE_SEARCH_SSE2 != 0;
    case Way::Avx2: return bestWay() == Way::Avx2;
  }
  return false;
}

SubstringSearch::SubstringSearch(std::string_view needle, LetterCase letterCase)
    : needle_(needle), folded_(letterCase == LetterCase::Folded), fallback_(needle.size(), 0) {
  if (folded_) toLowerAscii(needle_);
  if (!needle_.empty()) {
    firstMask_ = filterMask(needle_.front(), folded_);
    lastMask_ = filterMask(needle_.back(), folded_);
  }
  std::size_t border = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (border > 0 && needle_[i] != needle_[border]) border = fallback_[border - 1];
    if (needle_[i] == needle_[border]) ++border;
    fallback_[i] = border;
  }
}

std::size_t SubstringSearch::findIn(std::string_view text, std::size_t from, Way way) const {
  if (from > text.size()) return notFound;
  if (needle_.empty()) return from;
  std::size_t hit = notFound;
  return findSeries(text, from, &hit, 1, way) == 1 ? hit : notFound;
}

std::size_t SubstringSearch::findSeries(std::string_view text, std::size_t from, std::size_t* hits,
                                        std::size_t capacity, Way way) const {
  if (from > text.size() || needle_.empty() || capacity == 0) return 0;
  if (way == Way::Best || !machineHas(way)) way = bestWay();
  return folded_ ? findSeriesAs<true>(text, from, hits, capacity, way)
                 : findSeriesAs<false>(text, from, hits, capacity, way);
}

template <bool folded>
std::size_t SubstringSearch::findSeriesAs(std::string_view text, std::size_t from,
                                          std::size_t* hits, std::size_t capacity, Way way) const {
  const std::size_t length = needle_.size();
  Series series{from, from, hits, 0, capacity, 0};
  if (way != Way::Portable && text.size() - from >= length) {
    const Needle needle{needle_.data(),
                        length,
                        static_cast<unsigned char>(needle_.front()),
                        firstMask_,
                        static_cast<unsigned char>(needle_.back()),
                        lastMask_};
    const std::size_t lastStart = text.size() - length;  // the last possible hit
    const char* const data = text.data();
#if QUORVANE_SEARCH_AVX2
    if (way == Way::Avx2) filterAvx2<folded>(needle, data, lastStart, series);
#endif
#if QUORVANE_SEARCH_SSE2
    if (!series.full() && !series.tooWasteful()) {
      filterSse2<folded>(needle, data, lastStart, series);
    }
#endif
    // The last candidates, fewer than a chunk, one by one.
    while (!series.full() && !series.tooWasteful() && series.position <= lastStart) {
      const std::size_t at = series.position;
      if (needle.passes(data + at) && verify<folded>(needle, data + at, series)) {
        series.hits[series.count++] = at;
        series.position = at + length;
      } else {
        ++series.position;
      }
    }
    if (!series.tooWasteful()) return series.count;
  }
  // KMP for the rest of the series.
  while (!series.full()) {
    const std::size_t at = find<folded>(text, series.position);
    if (at == notFound) break;
    series.hits[series.count++] = at;
    series.position = at + length;
  }
  return series.count;
}

template <bool folded>
std::size_t SubstringSearch::find(std::string_view text, std::size_t from) const {
  const std::size_t length = needle_.size();
  std::size_t matched = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (matched == 0) {
      // Nothing matched yet: jump straight to the next possible first byte.
      i = nextCandidate<folded>(text, i, needle_[0]);
      if (i == notFound) return notFound;
      matched = 1;
    } else {
      const char byte = folded ? foldedByte(text[i]) : text[i];
      while (matched > 0 && byte != needle_[matched]) matched = fallback_[matched - 1];
      if (byte == needle_[matched]) ++matched;
    }
    if (matched == length) return i + 1 - length;
  }
  return notFound;
}

bool replaceOccurrences(std::string& text, const SubstringSearch& search, std::string_view to,
                        WorkBudget& budget, std::string& spare, RewriteObserver* observer) {
  const std::size_t length = search.size();
  std::string& out = spare;
  const auto append = [&](std::string_view piece) {
    budget.checkGrowth(out.size(), piece.size());
    if (piece.size() > out.capacity() - out.size()) {
      budget.chargeMemory(std::max(out.capacity(), piece.size()));  // the room about to double
    }
    out.append(piece);
  };
  const std::string_view whole = text;
  if (length == 0) {
    // An empty needle stands at the start for ever: only the budget ends
    // the rewrite (replaceAll and the rules never ask for one).
    out.clear();
    for (;;) {
      budget.chargeItem();
      append(to);
      if (observer != nullptr) {
        observer->copied(0, 0);
        observer->made(to.size(), 0, 0);
      }
    }
  }

  // Hits are taken a batch at a time, which spares the search its start for
  // each of them.
  constexpr std::size_t batch = 64;
  std::size_t hits[batch];
  std::size_t count = search.findSeries(whole, 0, hits, batch);
  if (count == 0) return false;
  out.clear();
  std::size_t room = rewriteRoom(text.size(), to.size() > length, budget);
  if (to.size() > length && count == batch) {
    // A text that grows much (a rule that doubles it) would otherwise be
    // moved to larger memory part way, perhaps twice: the first batch of
    // hits tells how dense they are.
    const std::size_t reach = hits[batch - 1] + length;
    const double perByte =
        static_cast<double>(batch * (to.size() - length)) / static_cast<double>(reach);
    const double estimate = static_cast<double>(text.size()) * (1.0 + perByte * 1.0625);
    const double bound = static_cast<double>(budget.bounds().textSize);
    if (estimate > static_cast<double>(room)) {
      room = static_cast<std::size_t>(estimate < bound ? estimate : bound);
    }
  }
  reserveRewriteRoom(out, room, budget);
  std::size_t copiedUpTo = 0;
  for (;;) {
    const std::size_t batchFrom = copiedUpTo;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t hit = hits[i];
      budget.chargeItem();
      append(whole.substr(copiedUpTo, hit - copiedUpTo));
      append(to);
      copiedUpTo = hit + length;
    }
    if (observer != nullptr) observer->replacedAt(batchFrom, hits, count, to.size(), length);
    if (count < batch) break;
    count = search.findSeries(whole, copiedUpTo, hits, batch);
  }
  append(whole.substr(copiedUpTo));
  if (observer != nullptr) observer->copied(copiedUpTo, whole.size());
  text.swap(out);
  return true;
}

}  // namespace quorvane
