#include "preprocess/comment_scanner.h"

namespace quorvane {

void scanComments(TranslationOptions& /*options*/, std::string& /*text*/) {}

}  // namespace quorvane
