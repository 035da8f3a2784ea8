// The diagnostics of one translation, as every stage sees them: where to
// report, which file is the code, and where each byte of the working text
// came from. A stage is handed a pointer to it, null when diagnostics are
// off; so "diagnostics are on" is one fact, not a pair of pointers that
// must agree.
#pragma once

#include <string>
#include <vector>

#include "base/bounds.h"
#include "base/diagnostic_sink.h"
#include "base/origin_map.h"
#include "base/rewrite_history.h"

namespace quorvane {

struct DiagnosticContext {
  // `codeFile` is the number the code will have among the sink's files.
  // The bounds' diagnostic counts bound the sink, and a quarter of their
  // text size the memory the places may take (see RewriteHistory): past
  // it, places become the code's start.
  DiagnosticContext(int codeFile, const TranslationBounds& bounds)
      : sink(bounds.diagnosticsPerKind, bounds.diagnostics),
        codeFile(codeFile),
        places(OriginMap{}, bounds.textSize / 4, Place{codeFile, 0}) {}
  DiagnosticContext(const DiagnosticContext&) = delete;
  DiagnosticContext& operator=(const DiagnosticContext&) = delete;

  DiagnosticSink sink;
  // Which of the sink's files is the code: those before it are global
  // codes, those after it included files.
  const int codeFile;
  // Where each byte of the working text came from: the comment scanner
  // builds the map of the text it leaves (places.base()), each rewrite of
  // the rules adds a layer, and the statement checks look places up.
  RewriteHistory places;
  // The names of the function-like macros, as the rules stage met them: the
  // statement checks tell a call of one in another case.
  std::vector<std::string> macroNames;

  // Reports at the place the byte at `position` of the working text came
  // from, with a note at the definition of each macro whose expansion made
  // it. The place is looked up only when the sink keeps the report.
  void reportAt(DiagnosticId id, std::size_t position, std::string message, std::string hint = {});
};

}  // namespace quorvane
