#include "preprocess/comment_codes.h"

#include <optional>
#include <string>

#include "base/text_utils.h"

namespace quorvane {

namespace {

constexpr std::string_view arrow = "->";

std::optional<bool> switchNamed(std::string_view value) {
  if (value == "1" || value == "on" || value == "yes") return true;
  if (value == "0" || value == "no" || value == "off") return false;
  return std::nullopt;
}

struct ReplacementKey {
  std::string_view key;
  RuleKind kind;
  // The byte in front of the arrow is dropped, so that "a ->b" gives "a".
  bool dropsByteBeforeArrow;
};

constexpr ReplacementKey replacementKeys[] = {
    {"nimbrell_replacement", RuleKind::IgnoreCase, false},
    {"nimbrell_replacement_casesens", RuleKind::CaseSensitive, true},
    {"nimbrell_replacement_pattern", RuleKind::Pattern, true},
    {"nimbrell_replacement_cstyle", RuleKind::CStyle, true},
};

// "source->replacement": the first arrow parts the two. A value without an
// arrow, or with nothing after it, adds no rule.
void addReplacement(RuleTable& rules, const ReplacementKey& key, std::string_view value,
                    Place definedAt) {
  const std::size_t at = value.find(arrow);
  if (at == notFound) return;
  const std::string_view replacement = value.substr(at + arrow.size());
  if (replacement.empty()) return;
  std::size_t sourceLength = at;
  if (key.dropsByteBeforeArrow && sourceLength > 0) --sourceLength;
  rules.add(value.substr(0, sourceLength), replacement, key.kind, definedAt);
}

}  // namespace

void applyCommentCode(TranslationOptions& options, RuleTable& rules, std::string_view comment,
                      Place at) {
  if (comment.empty() || comment.front() != '$') return;

  const std::size_t equals = comment.find('=');
  if (equals == notFound) {
    constexpr std::string_view autoClipboard = "$doautoclipboard";
    if (comment.size() != autoClipboard.size()) return;
    std::string lowered(comment);
    toLowerAscii(lowered);
    if (lowered == autoClipboard) options.autoClipboardRequested = true;
    return;
  }

  // The key's case does not matter and nothing is trimmed; the value is
  // taken exactly as written.
  std::string key(comment.substr(1, equals - 1));
  toLowerAscii(key);
  const std::string_view value = comment.substr(equals + 1);

  if (key == "nimbrell_mode") {
    if (const auto mode = modeNamed(value)) options.mode = *mode;
  } else if (key == "nimbrell_transfirst") {
    if (const auto on = switchNamed(value)) options.transFirst = *on;
  } else if (key == "nimbrell_filtercomments") {
    if (const auto on = switchNamed(value)) options.filterComments = *on;
  } else {
    for (const ReplacementKey& replacementKey : replacementKeys) {
      if (key == replacementKey.key) addReplacement(rules, replacementKey, value, at);
    }
  }
}

}  // namespace quorvane
