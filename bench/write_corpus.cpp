// Writes preset-like code (shapes::realisticCorpus, or with "macro-heavy"
// shapes::macroHeavyCorpus) to a file, for the benchmarks that run whole
// programs on it.
//   quorvane_write_corpus FILE MEBIBYTES [macro-heavy]
// The preset-like code #includes shared.txt: copy examples/shared.txt
// beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/shapes/shapes.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "macro-heavy")) {
    std::fprintf(stderr, "usage: %s FILE MEBIBYTES [macro-heavy]\n", argv[0]);
    return 2;
  }
  const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) * quorvane::shapes::mebibyte;
  const std::string code = argc == 4 ? quorvane::shapes::macroHeavyCorpus(bytes)
                                     : quorvane::shapes::realisticCorpus(bytes);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(code.data(), 1, code.size(), file) != code.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
