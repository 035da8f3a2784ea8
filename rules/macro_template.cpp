#include "rules/macro_template.h"

#include <functional>
#include <limits>
#include <unordered_map>

#include "base/text_utils.h"

namespace quorvane {

bool isIdentifierByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte == '.';
}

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
// identifier, so those are looked up by that identifier. A parameter with
// other bytes (possible with a head like "f(a+b)") must begin with the whole
// identifier and go on with a non-identifier byte; those are grouped by that
// leading identifier and compared one by one. Each body position thus costs
// one lookup instead of a comparison with every parameter.
class ParameterMatcher {
 public:
  explicit ParameterMatcher(const std::vector<std::string>& parameters) {
    for (std::size_t number = 0; number < parameters.size(); ++number) {
      std::string_view parameter = parameters[number];
      const std::size_t leadEnd = identifierEnd(parameter, 0);
      if (leadEnd == 0) continue;  // cannot begin at an identifier: never matches
      if (leadEnd == parameter.size()) {
        whole_.try_emplace(std::string(parameter), number);
      } else {
        partial_[std::string(parameter.substr(0, leadEnd))].push_back({number, parameter});
      }
    }
  }

  // The parameter's number and length, or noParameter.
  std::pair<std::size_t, std::size_t> match(std::string_view body, std::size_t start) const {
    const std::size_t end = identifierEnd(body, start);
    const std::string_view identifier = body.substr(start, end - start);
    std::pair<std::size_t, std::size_t> best{noParameter, 0};
    if (auto it = whole_.find(identifier); it != whole_.end()) {
      best = {it->second, identifier.size()};
    }
    if (auto it = partial_.find(identifier); it != partial_.end()) {
      for (const Candidate& candidate : it->second) {
        if (candidate.number >= best.first) break;  // numbers ascend
        const std::size_t after = start + candidate.text.size();
        if (body.substr(start, candidate.text.size()) == candidate.text &&
            (after == body.size() || !isIdentifierByte(body[after]))) {
          best = {candidate.number, candidate.text.size()};
          break;
        }
      }
    }
    return best;
  }

 private:
  struct Candidate {
    std::size_t number;
    std::string_view text;
  };
  TextMap<std::size_t> whole_;
  TextMap<std::vector<Candidate>> partial_;
};

void parseHead(std::string_view head, MacroTemplate& macro) {
  const std::size_t open = head.find('(');
  macro.name = std::string(head.substr(0, open));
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

MacroTemplate buildMacroTemplate(std::string_view head, std::string_view body) {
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
    const auto [number, length] = matcher.match(body, position);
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
