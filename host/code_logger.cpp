#include "host/code_logger.h"

namespace quorvane {

void logCodePiece(std::uint32_t /*context*/, const char* /*code*/) {}

}  // namespace quorvane
