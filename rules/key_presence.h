// Which of many fixed texts occur in a text, all found in one pass of an
// Aho-Corasick automaton (a trie of the keys with failure links).
//
// Rule application uses it to pass over the rules that cannot act on the
// text as it stands: a piece of code may carry hundreds of #define lines of
// which it uses a few, and asking each rule in turn would read the whole
// text once per rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/substring_search.h"

namespace quorvane {

// Matches byte for byte, or with A-Z folded to a-z in the keys and in the
// text alike, so that a key found absent is absent in every case. Empty keys
// are never present.
class KeyPresence {
 public:
  explicit KeyPresence(const std::vector<std::string_view>& keys,
                       LetterCase letterCase = LetterCase::Folded);

  // For each key, in the order given: whether it occurs in `text`.
  // Costs O(text size + total key size).
  std::vector<bool> presentIn(std::string_view text) const;

  // The same over many texts, one at a time: marks what each text holds in
  // `marks` (made by newMarks, and kept between the texts), then tells the
  // keys found in any of them: sets `present[i]` for each such key i,
  // leaving the others as they are.
  std::vector<bool> newMarks() const { return std::vector<bool>(states_.size(), false); }
  void mark(std::string_view text, std::vector<bool>& marks) const;
  void keysMarked(const std::vector<bool>& marks, std::vector<bool>& present) const;

  // The longest key's length.
  std::size_t longestKey() const { return longestKey_; }

 private:
  using Node = std::int32_t;
  static constexpr Node none = -1;
  static constexpr Node root = 0;

  Node child(Node node, unsigned char byte) const;
  Node addChild(Node node, unsigned char byte);
  void linkFailures();

  struct State {
    Node failure = root;  // longest proper suffix that is a path in the trie
    Node output = none;   // nearest node on the failure chain that ends a key
    bool endsKey = false;
  };
  std::vector<State> states_;
  // The root's edges are read at almost every byte, so they sit in an array;
  // all others in one map keyed by (node, byte).
  std::array<Node, 256> rootEdges_;
  std::unordered_map<std::uint64_t, Node> edges_;
  std::vector<Node> keyEnds_;  // per key, the node where it ends, or none
  bool folded_;
  std::size_t longestKey_ = 0;
};

}  // namespace quorvane
