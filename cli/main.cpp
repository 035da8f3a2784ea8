// quorvane translate: the plug-in's translator as a command-line tool.
//
// It translates as the plug-in does with translation switched on and one
// effect instance in the preset, whose global code is empty unless --global
// gives the texts of one or more instances.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/line_ends.h"
#include "translate/directory_include_source.h"
#include "translate/pipeline.h"
#include "version/version.h"

namespace {

using namespace quorvane;
namespace fs = std::filesystem;

constexpr int usageOrInputError = 2;

struct Options {
  std::string input = "-";
  std::string output;
  std::vector<std::string> globals;
  TranslationMode mode = TranslationMode::Exec;
  bool transFirst = false;
  std::string libraryDir;
  bool raw = false;
};

class InputError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string readAll(std::istream& in) {
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw InputError("cannot read '" + name + "'");
  return readAll(in);
}

// The host hands over zero-terminated text of its edit boxes, so nothing
// after a zero byte ever reaches the translator.
std::string asHostText(std::string bytes, bool raw) {
  if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return raw ? bytes : cli::toHostLineEnds(bytes);
}

std::string defaultLibraryDir(const std::string& input) {
  if (input == "-") return fs::current_path().string();
  const fs::path parent = fs::absolute(input).parent_path();
  return parent.string();
}

int translate(const Options& options) {
  const std::string code =
      asHostText(options.input == "-" ? readAll(std::cin) : readFile(options.input), options.raw);

  // One effect instance, with empty global code unless --global says more.
  std::vector<std::string> globalCode;
  for (const std::string& name : options.globals) {
    globalCode.push_back(asHostText(readFile(name), options.raw));
  }
  if (globalCode.empty()) globalCode.emplace_back();
  DirectoryIncludeSource includes(options.libraryDir.empty() ? defaultLibraryDir(options.input)
                                                             : options.libraryDir);

  TranslationRequest request;
  request.code = code;
  request.globalCode = globalCode;
  request.mode = options.mode;
  request.transFirst = options.transFirst;
  request.includes = &includes;
  const std::string result = translateCode(request).text;

  if (options.output.empty()) {
    std::fwrite(result.data(), 1, result.size(), stdout);
    if (std::fflush(stdout) != 0) throw InputError("cannot write standard output");
  } else {
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out.write(result.data(), static_cast<std::streamsize>(result.size()));
    out.close();
    if (!out) throw InputError("cannot write '" + options.output + "'");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Translates code in the extended syntax into the host's expression language.",
               "quorvane"};
  const std::string versionLine = std::string("quorvane ") + versionText;
  app.set_version_flag("--version", versionLine);
  app.require_subcommand(1);

  Options options;
  CLI::App* translateCommand =
      app.add_subcommand("translate", "Print the text the host would compile for FILE.");
  translateCommand
      ->add_option("FILE", options.input, "Code to translate; '-' or absent reads standard input")
      ->type_name("FILE");
  translateCommand->add_option("-o,--output", options.output, "Write the result to this file")
      ->type_name("FILE");
  translateCommand
      ->add_option("--global", options.globals,
                   "Global code of one effect instance; repeat for more instances")
      ->type_name("FILE")
      ->allow_extra_args(false)
      ->take_all();
  std::string modeName = "exec";
  std::vector<std::string> knownModes;
  for (const ModeName& entry : modeNames) knownModes.emplace_back(entry.name);
  translateCommand->add_option("--mode", modeName, "Output form the translation starts from")
      ->check(CLI::IsMember(knownModes))
      ->type_name("MODE")
      ->capture_default_str();
  translateCommand->add_flag("--transfirst", options.transFirst,
                             "Treat the outermost level as an expression");
  translateCommand
      ->add_option("--library-dir", options.libraryDir,
                   "Directory #include reads from (default: the directory of FILE)")
      ->type_name("DIR");
  translateCommand->add_flag("--raw", options.raw,
                             "Pass line ends through untouched (default: LF becomes CR LF)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << versionLine << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << "quorvane: " << error.what() << "\n";
    return usageOrInputError;
  }

  // The option accepts only the four names, so the lookup always succeeds.
  options.mode = modeNamed(modeName).value_or(TranslationMode::Exec);
  try {
    return translate(options);
  } catch (const std::exception& error) {
    std::cerr << "quorvane: " << error.what() << "\n";
    return usageOrInputError;
  }
}
