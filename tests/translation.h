// The pipeline called as a front end calls it, for tests that look at what
// the host would receive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/pipeline/pipeline.h"

namespace quorvane::testing {

struct Inputs {
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  // One effect instance with empty global code, unless a test says more.
  std::vector<std::string> globalCode{std::string()};
  IncludeSource* includes = nullptr;
  TranslationBounds bounds;
};

inline TranslationResult translation(std::string_view code, const Inputs& inputs = {}) {
  TranslationRequest request;
  request.code = code;
  request.globalCode = inputs.globalCode;
  request.mode = inputs.mode;
  request.transFirst = inputs.transFirst;
  request.includes = inputs.includes;
  request.bounds = inputs.bounds;
  return translateCode(request);
}

inline std::string translated(std::string_view code, const Inputs& inputs = {}) {
  return translation(code, inputs).text;
}

inline std::string translated(std::string_view code, TranslationMode mode, bool transFirst) {
  Inputs inputs;
  inputs.mode = mode;
  inputs.transFirst = transFirst;
  return translated(code, inputs);
}

}  // namespace quorvane::testing
