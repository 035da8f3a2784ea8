// Writes preset-like code (shapes::realisticCorpus) to a file, for the
// benchmarks that run whole programs on it.
//   quorvane_write_corpus FILE MEBIBYTES
// FILE #includes shared.txt: copy examples/shared.txt beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/shapes/shapes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE MEBIBYTES\n", argv[0]);
    return 2;
  }
  const std::size_t mebibytes = std::strtoul(argv[2], nullptr, 10);
  const std::string code =
      quorvane::shapes::realisticCorpus(mebibytes * quorvane::shapes::mebibyte);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(code.data(), 1, code.size(), file) != code.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
