#include "cli/translation_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/line_ends.h"
#include "cli/side_thread.h"
#include "cli/tool_files.h"
#include "posix/directory_include_source.h"

namespace quorvane::cli {

namespace {

// What the host would be handed for the file `name`. A text larger than
// the bound fails the translation whatever follows, so no more is read.
std::string hostTextOf(const std::string& name, bool raw) {
  std::string text = readInput(name, TranslationBounds{}.textSize + 1);
  toHostText(text, raw);
  return text;
}

// A directory given for #include must be one: a mistyped name would
// otherwise only make every #include line vanish.
void checkLibraryDirectory(const std::string& directory) {
  struct stat status;
  const int error = ::stat(directory.c_str(), &status) != 0 ? errno
                    : S_ISDIR(status.st_mode)               ? 0
                                                            : ENOTDIR;
  if (error != 0) {
    throw ToolFailure("cannot use library directory '" + directory + "': " + std::strerror(error));
  }
}

// How diagnostics name a file.
std::string displayName(const std::string& file) {
  return file == standardStream ? "<stdin>" : file;
}

std::string libraryDirectoryOf(const std::string& input) {
  if (input == standardStream) return ".";
  return std::filesystem::absolute(input).parent_path().string();
}

}  // namespace

TranslationRun::TranslationRun(TranslationSettings settings) : settings_(std::move(settings)) {
  if (!settings_.libraryDir.empty()) checkLibraryDirectory(settings_.libraryDir);
  for (const std::string& file : settings_.globalFiles) {
    globalCode_.push_back(hostTextOf(file, settings_.raw));
    globalCodeNames_.push_back(displayName(file));
  }
  // One effect instance, with empty global code, unless --global says more.
  if (globalCode_.empty()) globalCode_.emplace_back();
}

TranslationResult TranslationRun::translate(const std::string& input) const {
  const std::string code = hostTextOf(input, settings_.raw);
  DirectoryIncludeSource includes(settings_.libraryDir.empty() ? libraryDirectoryOf(input)
                                                               : settings_.libraryDir);
  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode_;
  request.mode = settings_.mode;
  request.transFirst = settings_.transFirst;
  request.includes = &includes;
  request.diagnose = true;
  const std::string codeName = displayName(input);
  request.codeName = codeName;
  request.globalCodeNames = globalCodeNames_;
  SideThread sideThread;
  request.sideWork = &sideThread;
  return translateCode(request);
}

}  // namespace quorvane::cli
