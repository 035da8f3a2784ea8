// The translation pipeline: one piece of code in the extended syntax in, the
// text the host compiles out.
//
// translateCode runs the stages in a fixed order on one text: the global
// code in front, the comment scanner with its directives and comment codes,
// the rewrite rules, the statement translator, a final statement end, and
// the finishing passes that restore what the stages masked. Everything a
// translation uses is passed in or made for it (its options, its rule table,
// its bounds), so translations share nothing and any number may run, one
// after another or at once on several threads.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounds.h"
#include "base/diagnostic.h"
#include "base/include_source.h"
#include "base/side_work.h"
#include "base/translation_options.h"

namespace quorvane {

// The text a translation yields when it could not finish (out of memory, or
// a bound of TranslationBounds that no marker can stand for: the size of a
// text, the bytes read); like every error text it is code the host's
// compiler rejects.
inline constexpr std::string_view translationFailedText = "error: translation failed";

// True when the code is to be compiled as it stands: it begins with the 10
// bytes "//$notrans", compared byte for byte, before any global code.
bool isLeftUntranslated(std::string_view code);

struct TranslationRequest {
  // The host takes its code as zero-terminated text: the code and each
  // global code end at their first zero byte, if they hold one.
  std::string_view code;
  // The global code of each effect instance, in the order it goes in front
  // of the code; each is followed by ";\r\n", and all by one more CR LF.
  std::span<const std::string> globalCode;
  // Where the translation starts; comment codes in the text may change both.
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  // Where #include finds its files; null for none.
  IncludeSource* includes = nullptr;
  TranslationBounds bounds;

  // Diagnostics are gathered only when asked for; the text is the same
  // either way. The names by which they call the code and each global code
  // (a global code without a name is "<global N>", N from 1).
  bool diagnose = false;
  std::string_view codeName = "<code>";
  std::span<const std::string> globalCodeNames;
  // A thread for the diagnostics to run on beside the translation; null to
  // run everything on the caller's thread. Changes no result.
  SideWork* sideWork = nullptr;
};

struct TranslationResult {
  // What the host compiles: the translation, the code itself (up to a zero
  // byte) when it is left untranslated, or translationFailedText.
  std::string text;
  // True when `text` is the code as given.
  bool leftUntranslated = false;
  // False when the translation failed and `text` is translationFailedText.
  bool completed = true;
  // The options as the comment codes left them.
  TranslationOptions options;
  // What the stages read, as the budget counts it: how close the
  // translation came to TranslationBounds::scanBytes.
  std::size_t bytesRead = 0;
  // With TranslationRequest::diagnose: what the code will silently become,
  // in the order of the files and the places in them.
  std::vector<Diagnostic> diagnostics;
};

// Never throws. Without memory even for the failure text, `text` is empty
// and `completed` false.
TranslationResult translateCode(const TranslationRequest& request) noexcept;

}  // namespace quorvane
