#include "rules/rule_application.h"

namespace quorvane {

void applyRules(std::string& /*text*/) {}

}  // namespace quorvane
