// Prints at least BYTES bytes of preset-like code, the benchmarks' own
// (shapes::realisticCorpus), for the page's timing in the browser tests.
//   quorvane_print_preset_code BYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/shapes/shapes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BYTES\n", argv[0]);
    return 2;
  }
  const std::string code = quorvane::shapes::realisticCorpus(std::strtoul(argv[1], nullptr, 10));
  return std::fwrite(code.data(), 1, code.size(), stdout) == code.size() ? 0 : 1;
}
