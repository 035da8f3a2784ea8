#include "translate/block_translator.h"

#include <memory>

#include "translate/chain.h"
#include "translate/nesting.h"
#include "translate/statements.h"
#include "translate/text_utils.h"

namespace quorvane {

std::string joinWith(const std::vector<std::string>& list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(list[i]);
  }
  return out;
}

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != notFound;
}

// Kept on the heap so that one level of recursion costs little stack.
struct BlockState {
  std::string marker;
  std::vector<std::string_view> statements;
  std::string linearText;
  std::string assignText;
  std::vector<std::string> parts;
};

// The statement after its groups are translated, with "=" rewritten where the
// host needs an expression. Kept out of line, like finishBlock, so that its
// temporaries do not widen the frame of every recursion level.
[[gnu::noinline]] std::string translateStatement(std::string_view statement, int depth,
                                                 TranslationMode mode, bool nested, int level) {
  std::string translated = detail::translateGroupsAt(statement, depth, mode, level);
  const std::size_t equals = translated.find('=');
  if (equals == notFound) return translated;
  const std::string_view target = std::string_view(translated).substr(0, equals);
  const std::string_view value = std::string_view(translated).substr(equals + 1);

  const bool chained = contains(value, "=");
  if (!chained && !nested && !contains(target, "megabuf[") && !contains(target, "megabuf(")) {
    return translated;
  }
  std::string out;
  out.append("assign(").append(target).push_back(',');
  if (chained) {
    out.append(detail::translateBlockAt(value, depth, mode, true, level + 1));
  } else {
    out.append(value);
  }
  out.push_back(')');
  return out;
}

[[gnu::noinline]] std::string finishBlock(BlockState& state, int depth, TranslationMode mode,
                                          bool nested) {
  switch (mode) {
    case TranslationMode::Linear: return std::move(state.linearText);
    case TranslationMode::Assign: return std::move(state.assignText);
    case TranslationMode::Plus:
      if (nested) return joinWith(state.parts, "+\r\n" + std::string(depth > 0 ? depth : 0, ' '));
      return joinWith(state.parts, ";\r\n");
    case TranslationMode::Exec:
    default:
      if (nested) return chainToOne(std::move(state.parts));
      return joinWith(state.parts, ";\r\n");
  }
}

[[gnu::noinline]] std::string nestingMarker(std::string_view code) {
  return "NESTING[" + std::to_string(maxNestingLevel) + "]->" + maskForMarker(code) +
         "<-NESTING";
}

}  // namespace

namespace detail {

std::string translateBlockAt(std::string_view code, int depth, TranslationMode mode,
                             bool nested, int level) {
  if (level > maxNestingLevel) return nestingMarker(code);

  auto state = std::make_unique<BlockState>();
  state->statements = splitStatementViews(code, state->marker);
  if (state->statements.empty()) state->statements.push_back(state->marker);

  for (std::string_view raw : state->statements) {
    const std::string_view statement = trimmed(raw);
    if (statement.empty()) continue;
    // Only the form that the mode returns is built; the others could not
    // reach the output. The Linear form is the statements as written, so
    // nothing below it needs translating.
    if (mode == TranslationMode::Linear) {
      state->linearText.append(statement).append(";\r\n");
      continue;
    }
    std::string translated = translateStatement(statement, depth, mode, nested, level);
    if (mode == TranslationMode::Assign) {
      state->assignText.append(translated).append(";\r\n");
    } else {
      state->parts.push_back(std::move(translated));
    }
  }
  return finishBlock(*state, depth, mode, nested);
}

}  // namespace detail

std::string translateBlock(std::string_view code, int depth, TranslationMode mode, bool nested) {
  return detail::translateBlockAt(code, depth, mode, nested, 0);
}

}  // namespace quorvane
