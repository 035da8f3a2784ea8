#include "rules/define_order.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/diagnostic_text.h"
#include "base/text_utils.h"
#include "rules/macro_template.h"

namespace quorvane {

namespace {

bool isWord(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char byte : text) {
    if (!isIdentifierByte(byte)) return false;
  }
  return true;
}

// The name a #define gives, when it is a word: a plain #define's whole
// source, a macro's name.
std::string_view definedName(const RewriteRule& rule) {
  if (!rule.fromDefine) return {};
  const std::string_view name =
      rule.kind == RuleKind::CStyle ? macroName(rule.source) : std::string_view(rule.source);
  return isWord(name) ? name : std::string_view();
}

// The #defines by the name they give, each list in table order: a plain
// #define's name folded (it acts in any case), a macro's name after "("
// (it acts only as written, and only before a "(").
using NameIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

std::string macroKey(std::string_view name) {
  std::string key(1, '(');
  key.append(name);
  return key;
}

std::string keyOf(const RewriteRule& rule) {
  return rule.kind == RuleKind::CStyle ? macroKey(definedName(rule))
                                       : lowerAscii(definedName(rule));
}

// Calls `found(list, at)` for every word of `text` that a #define gives,
// with the #defines that would act on it there.
template <typename Found>
void forEachDefinedWord(std::string_view text, const NameIndex& names, Found found) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isIdentifierByte(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isIdentifierByte(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    if (const auto entry = names.find(lowerAscii(word)); entry != names.end())
      found(entry->second, i);
    if (end < text.size() && text[end] == '(') {
      const auto entry = names.find(macroKey(word));
      if (entry != names.end()) found(entry->second, i);
    }
    i = end;
  }
}

// In a list in table order: whether one comes after `index`, and the last
// one before it (or `index` when none does).
bool anyAfter(const std::vector<std::size_t>& list, std::size_t index) {
  return list.back() > index;
}
std::size_t lastBefore(const std::vector<std::size_t>& list, std::size_t index) {
  const auto after = std::lower_bound(list.begin(), list.end(), index);
  return after == list.begin() ? index : *(after - 1);
}

}  // namespace

void checkDefineOrder(const RuleTable& rules, const std::vector<bool>& acted,
                      DiagnosticContext& diagnostics) {
  NameIndex names;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const std::string_view name = definedName(rules.at(i));
    if (!name.empty()) names[keyOf(rules.at(i))].push_back(i);
  }
  if (names.empty()) return;
  for (std::size_t later = 0; later < rules.size(); ++later) {
    const RewriteRule& rule = rules.at(later);
    if (!acted[later] || definedName(rule).empty()) continue;
    // The last #define before this one that a word of its text names, and
    // whether one after it names the word again and expands it after all.
    std::size_t earlier = later;
    std::size_t at = 0;
    bool expandedLater = false;
    forEachDefinedWord(rule.replacement, names,
                       [&](const std::vector<std::size_t>& list, std::size_t word) {
                         if (anyAfter(list, later)) expandedLater = true;
                         const std::size_t before = lastBefore(list, later);
                         if (before != later && (earlier == later || before > earlier)) {
                           earlier = before;
                           at = word;
                         }
                       });
    if (earlier == later || expandedLater) continue;
    if (!diagnostics.sink.keeps(DiagnosticId::DefineOrder)) continue;
    // Defined after this one, the earlier would expand its use here; it
    // must not then lose a name of its own text defined in between.
    bool reorderLoses = false;
    forEachDefinedWord(rules.at(earlier).replacement, names,
                       [&](const std::vector<std::size_t>& list, std::size_t) {
                         const auto after = std::upper_bound(list.begin(), list.end(), earlier);
                         if (after != list.end() && *after <= later) reorderLoses = true;
                       });
    const RewriteRule& used = rules.at(earlier);
    const std::string usedName = clippedCode(definedName(used));
    const std::string name = clippedCode(definedName(rule));
    std::string hint;
    if (!reorderLoses && used.definedAt.file == rule.definedAt.file) {
      hint = "put #define " + usedName + " after #define " + name + ": then " + usedName +
             " acts on what " + name + " makes too";
    } else {
      hint = "write the text of " + usedName + " into the #define of " + name + " itself";
    }
    // "#define ", the head and a space stand before the text.
    const Place useAt{rule.definedAt.file, rule.definedAt.offset + 8 + rule.source.size() + 1 + at};
    diagnostics.sink.report(DiagnosticId::DefineOrder, useAt,
                            "the text of #define " + name + " uses " + usedName +
                                ", defined before it: #defines act in the order they stand, "
                                "so " +
                                usedName + " stays as it is in what " + name + " makes",
                            hint);
  }
}

}  // namespace quorvane
