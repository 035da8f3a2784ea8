#include "rules/macro_template.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>

#include "base/text_utils.h"

namespace quorvane {

namespace {

constexpr std::string_view pasteMark = "##";

// Lets the maps below be searched with a view, without a copy per lookup.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

constexpr std::size_t noParameter = std::numeric_limits<std::size_t>::max();

std::size_t identifierEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && isIdentifierByte(text[end])) ++end;
  return end;
}

// Finds, for a place in the body where an identifier begins, the lowest
// numbered parameter written there and followed by a non-identifier byte.
//
// A parameter made only of identifier bytes can match only the whole
// identifier, so those are looked up by that identifier in a hash map. The
// others (possible with a head like "f(a+b)") sit in one trie, walked along
// the body from the place; a match ends at a node that ends a parameter and
// is followed by a non-identifier byte. Each place thus costs one lookup and
// one walk, not a comparison with every parameter.
//
// The trie is laid out level by level with the children of a node side by
// side, sorted by their byte, and built from the parameters in sorted order
// in time linear in their length (after the sort). A walk then reads a few
// neighbouring entries per byte, and the walks of neighbouring uses
// ("a+41", "a+42") read the same ones: a trie with a hash table of edges
// cost a cache miss per byte once it outgrew the caches.
class ParameterMatcher {
 public:
  explicit ParameterMatcher(const std::vector<std::string>& parameters) {
    std::vector<Key> keys;
    for (std::size_t number = 0; number < parameters.size(); ++number) {
      std::string_view parameter = parameters[number];
      const std::size_t leadEnd = identifierEnd(parameter, 0);
      if (leadEnd == 0) continue;  // cannot begin at an identifier: never matches
      if (leadEnd == parameter.size()) {
        whole_.try_emplace(std::string(parameter), number);
      } else {
        keys.push_back({parameter, number});
      }
    }
    buildTrie(keys);
  }

  struct Match {
    std::size_t number = noParameter;
    std::size_t length = 0;
  };

  Match match(std::string_view body, std::size_t start, WorkBudget& budget) const {
    const std::size_t end = identifierEnd(body, start);
    Match best;
    if (auto it = whole_.find(body.substr(start, end - start)); it != whole_.end()) {
      best = {it->second, end - start};
    }
    std::size_t position = start;
    if (!nodes_.empty()) {
      for (std::uint32_t node = 0; position < body.size(); ++position) {
        node = child(node, body[position]);
        if (node == none) break;
        const std::size_t number = nodes_[node].parameter;
        const std::size_t after = position + 1;
        if (number < best.number && (after == body.size() || !isIdentifierByte(body[after]))) {
          best = {number, after - start};
        }
      }
    }
    budget.chargeScan(position - start);
    return best;
  }

 private:
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

  struct Key {
    std::string_view text;
    std::size_t number;
  };

  // The root is node 0. A node's children are the nodes [firstChild,
  // firstChild + childCount), their bytes labels_[firstChild, ...) in
  // ascending order.
  struct Node {
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    std::size_t parameter = noParameter;  // the lowest number ending here
  };

  std::uint32_t child(std::uint32_t node, char byte) const {
    const Node& parent = nodes_[node];
    const unsigned char* first = labels_.data() + parent.firstChild;
    const void* found = std::memchr(first, static_cast<unsigned char>(byte), parent.childCount);
    if (found == nullptr) return none;
    return parent.firstChild +
           static_cast<std::uint32_t>(static_cast<const unsigned char*>(found) - first);
  }

  // Keys sorted by text and then number: the keys below a node of depth d
  // are a run that shares its first d bytes, and the one that ends there,
  // if any, comes first in it. Each level of runs is cut into the next.
  void buildTrie(std::vector<Key>& keys) {
    if (keys.empty()) return;
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      return a.text != b.text ? a.text < b.text : a.number < b.number;
    });
    struct Run {
      std::uint32_t node;
      std::size_t begin;
      std::size_t end;
    };
    nodes_.emplace_back();
    labels_.push_back(0);
    std::vector<Run> level = {{0, 0, keys.size()}};
    std::vector<Run> next;
    for (std::size_t depth = 0; !level.empty(); ++depth) {
      next.clear();
      for (const Run& run : level) {
        std::size_t at = run.begin;
        // The lowest number of the keys that end here; the others with the
        // same text follow it.
        if (keys[at].text.size() == depth) nodes_[run.node].parameter = keys[at].number;
        while (at < run.end && keys[at].text.size() == depth) ++at;
        nodes_[run.node].firstChild = static_cast<std::uint32_t>(nodes_.size());
        while (at < run.end) {
          const char byte = keys[at].text[depth];
          const std::size_t groupBegin = at;
          while (at < run.end && keys[at].text[depth] == byte) ++at;
          next.push_back({static_cast<std::uint32_t>(nodes_.size()), groupBegin, at});
          nodes_.emplace_back();
          labels_.push_back(static_cast<unsigned char>(byte));
        }
        nodes_[run.node].childCount =
            static_cast<std::uint32_t>(nodes_.size()) - nodes_[run.node].firstChild;
      }
      level.swap(next);
    }
  }

  TextMap<std::size_t> whole_;
  std::vector<Node> nodes_;
  std::vector<unsigned char> labels_;
};

void parseHead(std::string_view head, MacroTemplate& macro) {
  const std::size_t open = head.find('(');
  macro.name = std::string(macroName(head));
  // The list runs to the byte before the last one: that byte, normally the
  // closing ")", is dropped whatever it is.
  const std::size_t listStart = open == notFound ? 0 : open + 1;
  const std::size_t listEnd = head.empty() ? 0 : head.size() - 1;
  const std::string_view list =
      listStart < listEnd ? head.substr(listStart, listEnd - listStart) : std::string_view();
  split(macro.parameters, list, ",", -1);
  for (std::string& parameter : macro.parameters) trim(parameter);
}

// The body text in front of a use. "##" next to a use pastes: the mark goes,
// and the text that held it loses its blanks at both ends.
std::string cutLiteral(std::string_view bodyPart, bool afterAnotherUse) {
  std::string literal(bodyPart);
  const std::string_view t = trimmed(bodyPart);
  if (afterAnotherUse && t.starts_with(pasteMark)) {
    literal.erase(0, literal.find(pasteMark) + pasteMark.size());
    trim(literal);
  }
  if (t.size() > pasteMark.size() && t.ends_with(pasteMark)) {
    if (const std::size_t last = literal.rfind(pasteMark); last != notFound) literal.erase(last);
    trim(literal);
  }
  return literal;
}

}  // namespace

std::string_view macroName(std::string_view head) { return head.substr(0, head.find('(')); }

MacroTemplate buildMacroTemplate(std::string_view head, std::string_view body, WorkBudget& budget) {
  budget.chargeScan(head.size() + body.size());
  MacroTemplate macro;
  parseHead(head, macro);
  const ParameterMatcher matcher(macro.parameters);

  std::size_t mark = 0;
  std::size_t position = 0;
  while (position < body.size()) {
    const bool startsIdentifier = isIdentifierByte(body[position]) &&
                                  (position == 0 || !isIdentifierByte(body[position - 1]));
    if (!startsIdentifier) {
      ++position;
      continue;
    }
    const auto [number, length] = matcher.match(body, position, budget);
    if (number == noParameter) {
      position = identifierEnd(body, position);
      continue;
    }
    macro.pieces.push_back(
        {cutLiteral(body.substr(mark, position - mark), !macro.pieces.empty()), number});
    // The walk resumes after the use, so a parameter holding other bytes
    // than identifier bytes is never found again inside the one just used.
    position += length;
    mark = position;
  }

  macro.tail = std::string(body.substr(mark));
  if (!macro.pieces.empty() && trimmed(macro.tail).starts_with(pasteMark)) {
    macro.tail.erase(0, macro.tail.find(pasteMark) + pasteMark.size());
    trim(macro.tail);
  }
  return macro;
}

}  // namespace quorvane
