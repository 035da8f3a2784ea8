#include "rules/rule_table.h"

namespace quorvane {

void clearRules() {}

}  // namespace quorvane
