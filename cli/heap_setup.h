// How the tool's process keeps its memory.
#pragma once

namespace quorvane::cli {

// Called first in main: keeps the large texts of a translation in one heap
// that grows in large steps, backed by huge pages where the system offers
// them on request.
void keepLargeTextsInOneHeap();

}  // namespace quorvane::cli
