/*
 * Builds the automaton once, in the constructor: the keys go into a trie, then linkFailures adds
 * the failure and output links, which need the finished trie. From then on it is only read. A text
 * run through mark leaves flags on the nodes where keys end, and keysMarked turns these node flags
 * into key flags by way of keyEnds_. One text needs just presentIn; for several, the caller keeps
 * one set of marks.
 */
#include "rules/key_presence.h"

#include <algorithm>
#include <queue>

namespace quorvane {

namespace {

unsigned char folded(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 'A' && value <= 'Z') ? static_cast<unsigned char>(value + ('a' - 'A')) : value;
}

// The node sits above the low 8 bits, which hold the byte: node 3 with 'a' (97) gives 3 * 256 + 97
// = 865. linkFailures takes the two apart again.
std::uint64_t edgeKey(std::int32_t node, unsigned char byte) {
  return (static_cast<std::uint64_t>(node) << 8) | byte;
}

}  // namespace

KeyPresence::KeyPresence(const std::vector<std::string_view>& keys, LetterCase letterCase)
    : states_(1), folded_(letterCase == LetterCase::Folded) {
  rootEdges_.fill(none);
  keyEnds_.reserve(keys.size());
  for (std::string_view key : keys) {
    // An empty key still gets an entry, so that keyEnds_ keeps the indexes of the keys.
    if (key.empty()) {
      keyEnds_.push_back(none);
      continue;
    }
    longestKey_ = std::max(longestKey_, key.size());
    Node node = root;
    for (char raw : key) {
      const unsigned char byte = folded_ ? folded(raw) : static_cast<unsigned char>(raw);
      const Node next = child(node, byte);
      node = next != none ? next : addChild(node, byte);
    }
    // Equal keys, also those equal only after folding, share this node and are found together.
    states_[node].endsKey = true;
    keyEnds_.push_back(node);
  }
  linkFailures();
}

KeyPresence::Node KeyPresence::child(Node node, unsigned char byte) const {
  if (node == root) return rootEdges_[byte];
  const auto it = edges_.find(edgeKey(node, byte));
  return it == edges_.end() ? none : it->second;
}

KeyPresence::Node KeyPresence::addChild(Node node, unsigned char byte) {
  const Node created = static_cast<Node>(states_.size());
  states_.emplace_back();
  if (node == root) {
    rootEdges_[byte] = created;
  } else {
    edges_.emplace(edgeKey(node, byte), created);
  }
  return created;
}

void KeyPresence::linkFailures() {
  // Breadth first, so every node's failure target is linked before it.
  std::vector<std::vector<std::pair<unsigned char, Node>>> childrenOf(states_.size());
  for (int byte = 0; byte < 256; ++byte) {
    if (rootEdges_[byte] != none)
      childrenOf[root].push_back({static_cast<unsigned char>(byte), rootEdges_[byte]});
  }
  for (const auto& [key, node] : edges_) {
    childrenOf[static_cast<std::size_t>(key >> 8)].push_back(
        {static_cast<unsigned char>(key & 0xff), node});
  }

  std::queue<Node> pending;
  pending.push(root);
  while (!pending.empty()) {
    const Node parent = pending.front();
    pending.pop();
    for (const auto& [byte, node] : childrenOf[parent]) {
      Node failure = root;
      // A child of the root keeps the root as its failure: searched from the root, its byte would
      // lead back to itself.
      if (parent != root) {
        // With keys "she" and "he", the parent "sh" fails to "h", which has a child for 'e', so
        // "she" fails to "he" and gets it as output.
        Node candidate = states_[parent].failure;
        while (candidate != root && child(candidate, byte) == none)
          candidate = states_[candidate].failure;
        const Node next = child(candidate, byte);
        failure = next != none ? next : root;
      }
      states_[node].failure = failure;
      states_[node].output = states_[failure].endsKey ? failure : states_[failure].output;
      pending.push(node);
    }
  }
}

std::vector<bool> KeyPresence::presentIn(std::string_view text) const {
  std::vector<bool> marks = newMarks();
  mark(text, marks);
  std::vector<bool> present(keyEnds_.size(), false);
  keysMarked(marks, present);
  return present;
}

void KeyPresence::mark(std::string_view text, std::vector<bool>& marks) const {
  // A node is marked once it or a key ending at it has been seen. Marking
  // walks the output chain only up to the first node already marked, whose
  // own chain is marked already, so each node is marked at most once.
  Node state = root;
  for (char raw : text) {
    const unsigned char byte = folded_ ? folded(raw) : static_cast<unsigned char>(raw);
    Node next = child(state, byte);
    // Each failure step shortens the matched suffix, and each byte lengthens it by at most one, so
    // these steps stay linear in the text.
    while (next == none && state != root) {
      state = states_[state].failure;
      next = child(state, byte);
    }
    state = next != none ? next : root;
    for (Node found = states_[state].endsKey ? state : states_[state].output;
         found != none && !marks[found]; found = states_[found].output) {
      marks[found] = true;
    }
  }
}

void KeyPresence::keysMarked(const std::vector<bool>& marks, std::vector<bool>& present) const {
  for (std::size_t key = 0; key < keyEnds_.size(); ++key) {
    // Flags are only ever set, so keys found by an earlier call stay present.
    if (keyEnds_[key] != none && marks[keyEnds_[key]]) present[key] = true;
  }
}

}  // namespace quorvane
