#include "preprocess/comment_scanner.h"

#include "base/markers.h"
#include "base/text_utils.h"
#include "preprocess/comment_codes.h"
#include "preprocess/directives.h"
#include "preprocess/pending_text.h"

namespace quorvane {

namespace {

// A kept "/" stands for markers::keptSlash until the scan is over: every
// occurrence, also one the code held of its own or one that a removed
// comment joined, becomes "/" at the end. The scan writes each kept "/" as
// "/" at once: the placeholder shares no bytes with "/" and none of its
// proper prefixes is a suffix, so no occurrence could begin or end inside
// one, and the replacement at the end finds in the code's own text the same
// occurrences it would find there.
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view blockCommentEnd = "*/";

}  // namespace

void scanComments(std::string& text, Preprocessing& preprocessing) {
  // Invariant: `out` holds the scanned part of the text, with no "/" or "#"
  // left in it; `pending` holds the rest, included text in front.
  std::string out;
  out.reserve(text.size());
  PendingText pending(std::move(text));
  std::string lineText;

  while (pending.copyUntilEither(out, '/', '#', preprocessing.budget)) {
    const char found = pending.peek();
    pending.skip();
    if (found == '#') {
      lineText.clear();
      pending.readThrough(lineEnd, &lineText);
      pending.pushFront(handleDirective(lineText, preprocessing));
    } else if (!pending.atEnd() && pending.peek() == '*') {
      // The "*" of the opening may also be the "*" of the closing: "/*/".
      pending.readThrough(blockCommentEnd, nullptr);
    } else if (!pending.atEnd() && pending.peek() == '/') {
      pending.skip();
      lineText.clear();
      pending.readThrough(lineEnd, &lineText);
      applyCommentCode(preprocessing.options, preprocessing.rules, lineText);
    } else {
      out.push_back('/');
    }
  }

  replaceAll(out, markers::keptSlash, "/");
  text.swap(out);
}

}  // namespace quorvane
