// Where the benchmarks find the shared corpus: VX_CORPUS_DIR in the
// environment, else the folder beside the source tree the build knows.
#pragma once

#include <stdlib.h>

#include <string>

inline std::string BenchCorpusDir() {
  const char* env = getenv("VX_CORPUS_DIR");
  return std::string(env && *env ? env : VX_CORPUS_DIR) + "/sample-files";
}
