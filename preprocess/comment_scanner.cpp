#include "preprocess/comment_scanner.h"

#include <optional>

#include "base/markers.h"
#include "base/substring_search.h"
#include "base/text_utils.h"
#include "preprocess/comment_code_checks.h"
#include "preprocess/comment_codes.h"
#include "preprocess/directives.h"
#include "preprocess/later_part.h"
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

// The end of the scan, with the places kept: each placeholder becomes "/".
void replaceKeptSlashes(std::string& text, OriginMap& origins) {
  const SubstringSearch search(markers::keptSlash);
  std::size_t hit = search.findIn(text, 0);
  if (hit == notFound) return;
  std::string out;
  OriginMap outOrigins;
  std::size_t copied = 0;
  for (; hit != notFound; hit = search.findIn(text, copied)) {
    out.append(text, copied, hit - copied).push_back('/');
    outOrigins.appendFrom(origins, copied, hit);
    outOrigins.appendMade(1, origins.placeOf(hit));
    copied = hit + markers::keptSlash.size();
  }
  out.append(text, copied);
  outOrigins.appendFrom(origins, copied, text.size());
  text.swap(out);
  origins = std::move(outOrigins);
}

// A line that ran past its own line end, as lines in an included file and
// on a global code's last line do. `after` is where the scan goes on.
void checkLineEnd(char opening, std::string_view lineText, Place after,
                  const Preprocessing& preprocessing) {
  DiagnosticSink& sink = preprocessing.diagnostics->sink;
  const int codeFile = preprocessing.diagnostics->codeFile;
  const Place at = preprocessing.linePlace;
  const std::string_view what = opening == '#' ? "a directive" : "a line comment";
  // Only what follows on later lines is lost; a line end of its own after
  // the last line is harmless.
  const std::size_t firstLineEnd = lineText.find('\n');
  if (at.file > codeFile && firstLineEnd != notFound &&
      !trimmed(lineText.substr(firstLineEnd)).empty()) {
    const bool include = opening == '#' && lineText.starts_with("include ");
    sink.report(DiagnosticId::IncludeLineEnd, at,
                include ? "this #include is not on its file's last line: its file name runs on "
                          "to the end of the included file"
                        : std::string(what) +
                              " in an included file runs on to the end of the file: "
                              "its lines end with LF alone, which ends no line");
  }
  if (at.file >= 0 && at.file < codeFile && after.file != at.file) {
    sink.report(
        DiagnosticId::GlobalLastLine, at,
        std::string(what) +
            " on the last line of a global code takes the \";\" that "
            "ends the global code" +
            (opening == '#' && lineText.starts_with("define ") ? ": the #define's text ends with it"
                                                               : ""));
  }
}

// Where the scan stands in plain text at the later part's beginning: takes
// the part's scan as its own, unless the part's scan gave up, the places of
// both would pass `pieceBound` (where the scan stops following them), or
// the part would take the translation past a bound: the scanner then scans
// on itself, and passes the bound at the byte it would have without the
// part.
bool takeLaterPart(const LaterPart& later, std::string& out, OriginMap* outPlaces,
                   std::size_t pieceBound, WorkBudget& budget) {
  if (!later.scanned || later.bytesRead > budget.scanLeft() ||
      !budget.allowsGrowth(out.size(), later.out.size())) {
    return false;
  }
  if (outPlaces != nullptr && outPlaces->pieceCount() + later.placesOut.pieceCount() > pieceBound) {
    return false;
  }
  budget.chargeScan(later.bytesRead);
  out.append(later.out);
  if (outPlaces != nullptr) outPlaces->appendFrom(later.placesOut, 0, later.placesOut.size());
  return true;
}

}  // namespace

void scanComments(std::string& text, Preprocessing& preprocessing) {
  std::string spare;
  scanComments(text, preprocessing, spare);
}

void scanComments(std::string& text, Preprocessing& preprocessing, std::string& spare) {
  DiagnosticContext* const diagnostics = preprocessing.diagnostics;
  const bool diagnose = diagnostics != nullptr;
  // Invariant: `out` holds the scanned part of the text, with no "/" or "#"
  // left in it; `pending` holds the rest, included text in front.
  std::string out = std::move(spare);
  out.clear();
  // As much room as the text had: the room the stages after it need.
  out.reserve(text.capacity());
  OriginMap outOrigins;
  // The places of `out`'s bytes, while they are followed: a text of
  // millions of comments would make a map larger than the text, so past a
  // quarter of the text size bound the rest stands for the code's start.
  OriginMap* outPlaces = diagnose ? &outOrigins : nullptr;
  const std::size_t pieceBound =
      preprocessing.budget.bounds().textSize / 4 / OriginMap::bytesPerPiece;
  // A long text's later part is scanned on the helper's thread meanwhile,
  // from the text's bytes where `pending` keeps them.
  const std::string_view whole = text;
  LaterPart later;
  const bool splits = threadsMayHelp && preprocessing.helper.work != nullptr &&
                      whole.size() >= preprocessing.helper.smallestText;
  if (splits) {
    planLaterPart(whole, preprocessing.helper.callerShare,
                  diagnose ? &diagnostics->places.base() : nullptr,
                  diagnose ? diagnostics->codeFile : -1, later);
  }
  PendingText pending(std::move(text),
                      diagnose ? std::move(diagnostics->places.base()) : OriginMap{});
  std::optional<LaterPartScan> laterScan;
  // Where the scanner may take the part; npos once it cannot.
  std::size_t laterBegin = std::string::npos;
  if (splits && later.begin < whole.size() && pending.keepsBytesAt(whole.data()) &&
      laterScan.emplace(whole, pieceBound, preprocessing.budget.bounds(), later)
          .start(*preprocessing.helper.work)) {
    laterBegin = later.begin;
  }
  std::string lineText;

  for (;;) {
    const PendingText::CopyEnd copyEnd =
        pending.copyUntilEitherOr(laterBegin, out, '/', '#', preprocessing.budget, outPlaces);
    if (copyEnd == PendingText::CopyEnd::AtOffset) {
      laterBegin = std::string::npos;
      laterScan->waitForIt();
      if (takeLaterPart(later, out, outPlaces, pieceBound, preprocessing.budget)) {
        pending.skipRest();
        ++preprocessing.helper.partsTaken;
      }
      continue;
    }
    if (copyEnd == PendingText::CopyEnd::AtEnd) break;
    if (outPlaces != nullptr && outPlaces->pieceCount() > pieceBound) outPlaces = nullptr;
    const Place at = diagnose ? pending.place() : Place{};
    preprocessing.linePlace = at;
    const char found = pending.peek();
    pending.skip();
    // Each directive, comment and kept "/" is one more item handled.
    preprocessing.budget.chargeItem();
    if (found == '#') {
      lineText.clear();
      pending.readThrough(lineEnd, &lineText, preprocessing.budget);
      if (diagnose) checkLineEnd('#', lineText, pending.place(), preprocessing);
      OriginMap replacementOrigins;
      std::string replacement = handleDirective(lineText, preprocessing, replacementOrigins);
      pending.pushFront(std::move(replacement), std::move(replacementOrigins));
    } else if (!pending.atEnd() && pending.peek() == '*') {
      // The "*" of the opening may also be the "*" of the closing: "/*/".
      if (!pending.readThrough(blockCommentEnd, nullptr, preprocessing.budget) && diagnose) {
        diagnostics->sink.report(DiagnosticId::UnterminatedComment, at,
                                 "this block comment has no \"*/\": everything after it vanished");
      }
    } else if (!pending.atEnd() && pending.peek() == '/') {
      pending.skip();
      lineText.clear();
      pending.readThrough(lineEnd, &lineText, preprocessing.budget);
      if (diagnose) {
        checkLineEnd('/', lineText, pending.place(), preprocessing);
        checkCommentCode(lineText, preprocessing);
      }
      applyCommentCode(preprocessing.options, preprocessing.rules, lineText, at);
    } else {
      out.push_back('/');
      if (outPlaces != nullptr) outPlaces->appendCopied(1, at);
    }
    if (laterBegin != std::string::npos && pending.readPast(laterBegin)) {
      // A comment or a directive ran on past the part's beginning.
      laterScan->stop();
      laterBegin = std::string::npos;
    }
  }

  if (diagnose) {
    if (outOrigins.size() < out.size()) {
      outOrigins.appendMade(out.size() - outOrigins.size(), Place{diagnostics->codeFile, 0});
    }
    replaceKeptSlashes(out, outOrigins);
    diagnostics->places.base() = std::move(outOrigins);
  } else {
    replaceAll(out, markers::keptSlash, "/");
  }
  text.swap(out);
  spare = std::move(pending).takeSpent();
}

}  // namespace quorvane
