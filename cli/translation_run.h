// Translating files as the command line asks: one effect instance whose
// global code is empty unless --global names files, the mode and first
// level given, #include reading the library directory or else each input's
// own directory.
#pragma once

#include <string>
#include <vector>

#include "translate/pipeline/pipeline.h"

namespace quorvane::cli {

struct TranslationSettings {
  // The global code of one instance per file, in the order given.
  std::vector<std::string> globalFiles;
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  // Empty: the directory of each input (the current one for standard input).
  std::string libraryDir;
  // Line ends as read, instead of LF becoming CR LF.
  bool raw = false;
};

class TranslationRun {
 public:
  // Reads the global code and checks the library directory once for every
  // input; throws ToolFailure when one cannot be used.
  explicit TranslationRun(TranslationSettings settings);

  // The translation of `input` ("-": standard input), with its
  // diagnostics. Throws ToolFailure when the input cannot be read.
  TranslationResult translate(const std::string& input) const;

 private:
  TranslationSettings settings_;
  std::vector<std::string> globalCode_;
  std::vector<std::string> globalCodeNames_;
};

}  // namespace quorvane::cli
