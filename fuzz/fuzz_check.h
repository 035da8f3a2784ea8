// A check that holds in every build: a fuzz target states what must be true
// of each result, and a failure must stop the fuzzer or the replay with a
// report, not only in debug builds.
#pragma once

#include <cstdio>
#include <cstdlib>

#define QUORVANE_FUZZ_CHECK(condition)                                                   \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
