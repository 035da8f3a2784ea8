// SubstringSearch against its plain definition: the first position at or
// after `from` where every byte of the needle equals the text's byte, both
// folded (A-Z to a-z, nothing else) when the search folds. Every way the
// machine has (AVX2, SSE2, portable KMP) is asked the same questions.
#include "base/substring_search.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/bounds.h"
#include "base/text_utils.h"
#include "base/work_budget.h"

namespace quorvane {
namespace {

using Way = SubstringSearch::Way;

char folded(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// The definition, one position after the other.
std::size_t plainFind(std::string_view text, std::string_view needle, std::size_t from,
                      LetterCase letterCase) {
  if (from > text.size()) return notFound;
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    bool matches = true;
    for (std::size_t k = 0; k < needle.size() && matches; ++k) {
      matches = letterCase == LetterCase::Folded ? folded(text[at + k]) == folded(needle[k])
                                                 : text[at + k] == needle[k];
    }
    if (matches) return at;
  }
  return notFound;
}

std::vector<Way> waysOfThisMachine() {
  std::vector<Way> ways;
  for (Way way : {Way::Best, Way::Avx2, Way::Sse2, Way::Portable}) {
    if (SubstringSearch::machineHas(way)) ways.push_back(way);
  }
  return ways;
}

const char* nameOf(Way way) {
  switch (way) {
    case Way::Best: return "best";
    case Way::Avx2: return "AVX2";
    case Way::Sse2: return "SSE2";
    case Way::Portable: return "portable";
  }
  return "?";
}

std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

// Every way finds what the definition finds, from every position.
void expectFindsAsDefined(std::string_view text, std::string_view needle, LetterCase letterCase,
                          std::size_t fromStep = 1) {
  const SubstringSearch search(needle, letterCase);
  for (std::size_t from = 0; from <= text.size() + 1; from += fromStep) {
    const std::size_t expected = plainFind(text, needle, from, letterCase);
    for (Way way : waysOfThisMachine()) {
      ASSERT_EQ(search.findIn(text, from, way), expected)
          << nameOf(way) << (letterCase == LetterCase::Folded ? " folded" : " exact") << " needle '"
          << printable(needle) << "' text '" << printable(text) << "' from " << from;
    }
  }
}

// Bytes next to the ones folding touches: the letters' bounds, the bytes
// 0x20 away from them, and bytes from 0x80 up whose 0x20 bit differs.
const std::string trickyBytes = "aAzZbB@[`{\x01!\xC1\xE1\xDA\xFA\x80\xFF";

std::string randomText(std::mt19937& random, std::size_t size, std::string_view alphabet) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(alphabet[pick(random)]);
  return text;
}

// The needle with each letter's case flipped at random: the same needle
// for a folded search.
std::string caseVariant(std::mt19937& random, std::string needle) {
  for (char& c : needle) {
    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && random() % 2 == 0) c ^= 0x20;
  }
  return needle;
}

TEST(SubstringSearchWays, TheMachineOffersWhatThisBuildExpects) {
  EXPECT_TRUE(SubstringSearch::machineHas(Way::Best));
  EXPECT_TRUE(SubstringSearch::machineHas(Way::Portable));
#if defined(__x86_64__)
  EXPECT_TRUE(SubstringSearch::machineHas(Way::Sse2));
#endif
}

TEST(SubstringSearchWays, RandomTextsOfFewBytes) {
  std::mt19937 random(17);
  for (int round = 0; round < 1500; ++round) {
    const std::size_t length = 1 + random() % 6;
    const std::string alphabet = round % 2 == 0 ? "aAbB" : trickyBytes;
    const std::string needle = randomText(random, length, alphabet);
    // Texts from shorter than the needle to several chunks long.
    std::string text = randomText(random, random() % 120, alphabet);
    // Plant a case variant of the needle here and there.
    for (int plant = random() % 3; plant > 0 && text.size() >= length; --plant) {
      const std::size_t at = random() % (text.size() - length + 1);
      text.replace(at, length, caseVariant(random, needle));
    }
    expectFindsAsDefined(text, needle, LetterCase::Exact);
    expectFindsAsDefined(text, needle, LetterCase::Folded);
  }
}

TEST(SubstringSearchWays, NeedlesOfEveryLengthUpTo40) {
  std::mt19937 random(23);
  for (std::size_t length = 1; length <= 40; ++length) {
    for (int round = 0; round < 12; ++round) {
      const std::string alphabet = round % 3 == 0 ? "aA" : round % 3 == 1 ? "abAB" : trickyBytes;
      const std::string needle = randomText(random, length, alphabet);
      std::string text = randomText(random, 40 + random() % 200, alphabet);
      for (int plant = 0; plant < 3; ++plant) {
        const std::size_t at = random() % (text.size() - length + 1);
        text.replace(at, length, round % 2 == 0 ? needle : caseVariant(random, needle));
      }
      expectFindsAsDefined(text, needle, LetterCase::Exact);
      expectFindsAsDefined(text, needle, LetterCase::Folded);
    }
  }
}

TEST(SubstringSearchWays, HitsAtEveryPlaceAroundTheChunks) {
  // A needle planted at each offset from `from` across the first chunks of
  // 16 and 32 positions and near the end of the text, in a filler that
  // shares its first or last byte with the needle, so that the filter
  // passes candidates that fail.
  std::mt19937 random(29);
  for (std::size_t length : {1, 2, 3, 5, 8, 15, 16, 17, 31, 32, 33, 40}) {
    const std::string needle = "Q" + randomText(random, length - 1, "xyzXYZ\xE1\xC1");
    const std::string spelled = caseVariant(random, needle);
    for (const std::string& filler :
         {std::string("q"), needle.substr(length - 1), std::string(".")}) {
      for (std::size_t at = 0; at < 100; ++at) {
        std::string text;
        while (text.size() < 100 + length) text += filler;
        text.replace(at, length, spelled);
        for (LetterCase letterCase : {LetterCase::Exact, LetterCase::Folded}) {
          const SubstringSearch search(needle, letterCase);
          for (std::size_t from : {std::size_t{0}, std::size_t{1}, at, at + 1}) {
            const std::size_t expected = plainFind(text, needle, from, letterCase);
            for (Way way : waysOfThisMachine()) {
              ASSERT_EQ(search.findIn(text, from, way), expected)
                  << nameOf(way) << " length " << length << " at " << at << " from " << from;
            }
          }
        }
      }
    }
  }
}

TEST(SubstringSearchWays, NeedlesThatMakeTheFilterPassManyCandidates) {
  // First and last bytes everywhere in the text, the middle nowhere: the
  // search hands over to KMP, which finds the same.
  for (std::size_t length : {3, 8, 40, 300}) {
    std::string needle(length, 'a');
    needle[length / 2] = 'b';
    std::string text(5000, 'A');
    expectFindsAsDefined(text, needle, LetterCase::Folded, 97);
    expectFindsAsDefined(text, needle, LetterCase::Exact, 97);
    text.replace(4000, length, needle);
    expectFindsAsDefined(text, needle, LetterCase::Folded, 97);
    text.replace(1234, length, needle);
    expectFindsAsDefined(text, needle, LetterCase::Exact, 97);
  }
}

TEST(SubstringSearchWays, ReadsNothingPastTheEndOfTheText) {
  // The text is a view of the first bytes of a longer buffer whose next
  // bytes would complete a hit: a search that read past the view's end
  // would report it.
  std::mt19937 random(37);
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string needle = randomText(random, length, trickyBytes + std::string(1, '\0'));
    for (std::size_t size = 0; size < 100; ++size) {
      for (std::size_t cut = 1; cut < length; ++cut) {
        std::string buffer = randomText(random, size, "xy") + needle;
        const std::string_view text(buffer.data(), size + length - cut);
        expectFindsAsDefined(text, needle, LetterCase::Exact, 7);
        expectFindsAsDefined(text, needle, LetterCase::Folded, 7);
      }
    }
  }
}

// The series a rewrite meets, by the definition.
std::vector<std::size_t> plainSeries(std::string_view text, std::string_view needle,
                                     std::size_t from, LetterCase letterCase) {
  std::vector<std::size_t> hits;
  for (std::size_t at = plainFind(text, needle, from, letterCase); at != notFound;
       at = plainFind(text, needle, at + needle.size(), letterCase)) {
    hits.push_back(at);
  }
  return hits;
}

TEST(SubstringSearchWays, SeriesInBatchesOfAnySize) {
  std::mt19937 random(31);
  for (int round = 0; round < 600; ++round) {
    const std::string alphabet = round % 2 == 0 ? "aAb" : trickyBytes;
    const std::string needle = randomText(random, 1 + random() % 4, alphabet);
    const std::string text = randomText(random, random() % 300, alphabet);
    const LetterCase letterCase = round % 3 == 0 ? LetterCase::Exact : LetterCase::Folded;
    const SubstringSearch search(needle, letterCase);
    const std::size_t from = random() % (text.size() + 2);
    const std::vector<std::size_t> expected = plainSeries(text, needle, from, letterCase);
    for (Way way : waysOfThisMachine()) {
      for (std::size_t capacity : {1, 2, 3, 7, 64}) {
        std::vector<std::size_t> hits;
        std::vector<std::size_t> batch(capacity);
        std::size_t next = from;
        for (;;) {
          const std::size_t count = search.findSeries(text, next, batch.data(), capacity, way);
          ASSERT_LE(count, capacity);
          hits.insert(hits.end(), batch.begin(), batch.begin() + count);
          if (count < capacity) break;
          next = hits.back() + needle.size();
        }
        ASSERT_EQ(hits, expected) << nameOf(way) << " capacity " << capacity << " needle '"
                                  << printable(needle) << "' text '" << printable(text) << "'";
      }
    }
  }
}

// What a rewrite tells its observer, call by call.
class Recorder final : public RewriteObserver {
 public:
  void copied(std::size_t begin, std::size_t end) override {
    calls += "c" + std::to_string(begin) + "-" + std::to_string(end) + " ";
  }
  void made(std::size_t length, std::size_t at, std::size_t replaced) override {
    calls += "m" + std::to_string(length) + "@" + std::to_string(at) + "/" +
             std::to_string(replaced) + " ";
  }
  std::string calls;
};

TEST(ReplaceOccurrences, TellsTheObserverEachStretchInOrder) {
  // More hits than one batch of the search holds.
  std::string text;
  std::string expectedText;
  std::string expectedCalls;
  std::size_t copiedFrom = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string filler(static_cast<std::size_t>(i % 5), '.');
    text += filler + (i % 2 == 0 ? "Ab" : "aB");
    expectedText += filler + "xyz";
    const std::size_t hit = text.size() - 2;
    expectedCalls += "c" + std::to_string(copiedFrom) + "-" + std::to_string(hit) + " m3@" +
                     std::to_string(hit) + "/2 ";
    copiedFrom = hit + 2;
  }
  text += "!";
  expectedText += "!";
  expectedCalls += "c" + std::to_string(copiedFrom) + "-" + std::to_string(text.size()) + " ";

  WorkBudget budget{TranslationBounds{}};
  std::string spare;
  Recorder recorder;
  ASSERT_TRUE(replaceOccurrences(text, SubstringSearch("ab", LetterCase::Folded), "xyz", budget,
                                 spare, &recorder));
  EXPECT_EQ(text, expectedText);
  EXPECT_EQ(recorder.calls, expectedCalls);
}

}  // namespace
}  // namespace quorvane
