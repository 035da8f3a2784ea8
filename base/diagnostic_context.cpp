/*
 * Turns a position in the working text into a report in the sink: places gives the byte's origin
 * and the macro expansions that made it, and each expansion becomes a related note.
 */
#include "base/diagnostic_context.h"

namespace quorvane {

void DiagnosticContext::reportAt(DiagnosticId id, std::size_t position, std::string message,
                                 std::string hint) {
  if (!sink.keeps(id)) return;
  std::vector<RewriteHistory::Expansion> expansions;
  const Place place = places.placeOf(position, &expansions);
  std::vector<DiagnosticSink::RelatedPlace> related;
  for (const RewriteHistory::Expansion& expansion : expansions) {
    std::string where = sink.lineAndColumn(expansion.madeAt);
    // A definition in the report's own file is named by line and column alone.
    if (expansion.madeAt.file != place.file) {
      where = std::string(sink.fileName(expansion.madeAt.file)) + ":" + where;
    }
    related.push_back({expansion.madeAt,
                       "in the expansion of macro '" + expansion.maker + "', defined at " + where});
  }
  sink.report(id, place, std::move(message), std::move(hint), related);
}

}  // namespace quorvane
