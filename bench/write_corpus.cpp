// Writes preset-like code (shapes::realisticCorpus, or with "macro-heavy"
// shapes::macroHeavyCorpus) to a file, for the benchmarks that run whole
// programs on it; or, with "bounded", one shape of bounded work at a scale,
// as code.txt and its library files in a directory.
//   quorvane_write_corpus FILE MEBIBYTES [macro-heavy]
//   quorvane_write_corpus bounded NAME SCALE DIRECTORY
//   quorvane_write_corpus bounded-names
// The preset-like code #includes shared.txt: copy examples/shared.txt
// beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/shapes/shapes.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

int writeBoundedShape(const std::string& name, int scale, const std::string& directory) {
  for (const quorvane::shapes::BoundedWorkShape& entry : quorvane::shapes::boundedWorkShapes()) {
    if (entry.name != name) continue;
    const quorvane::shapes::HostileShape shape = entry.make(scale);
    if (!writeFile(directory + "/code.txt", shape.code)) return 1;
    for (const auto& [file, text] : shape.files) {
      if (!writeFile(directory + "/" + file, text)) return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "no shape named %s\n", name.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "bounded-names") {
    for (const quorvane::shapes::BoundedWorkShape& entry : quorvane::shapes::boundedWorkShapes()) {
      std::printf("%.*s\n", static_cast<int>(entry.name.size()), entry.name.data());
    }
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "bounded") {
    return writeBoundedShape(argv[2], std::atoi(argv[3]), argv[4]);
  }
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "macro-heavy")) {
    std::fprintf(stderr,
                 "usage: %s FILE MEBIBYTES [macro-heavy]\n"
                 "       %s bounded NAME SCALE DIRECTORY\n"
                 "       %s bounded-names\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) * quorvane::shapes::mebibyte;
  const std::string code = argc == 4 ? quorvane::shapes::macroHeavyCorpus(bytes)
                                     : quorvane::shapes::realisticCorpus(bytes);
  return writeFile(argv[1], code) ? 0 : 1;
}
