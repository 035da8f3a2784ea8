// Told what rule application does, with diagnostics: how each rewrite
// builds its output (so that the places of the text's bytes follow them),
// and the macro calls left as they are.
#pragma once

#include <cstddef>

#include "base/substring_search.h"

namespace quorvane {

class RuleObserver : public RewriteObserver {
 public:
  // A call at `at`, `length` bytes long, with `given` arguments where the
  // macro takes `wanted`: it stays as it is.
  virtual void callLeftAsItIs(std::size_t at, std::size_t length, std::size_t given,
                              std::size_t wanted) = 0;
};

}  // namespace quorvane
