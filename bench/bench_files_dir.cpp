/*
 * Gives the benchmarks the folder path that the build sets through VX_BENCH_FILES_DIR.
 */
#include "bench_corpus.h"

const char* BenchGeneratedFilesDir() { return VX_BENCH_FILES_DIR; }
