// The PDF files the file benchmarks read: the file or folder VX_BENCH_FILES
// names in the environment, else VX_CORPUS_DIR's sample-files (the shared
// corpus: VX_CORPUS_DIR=../shared/corpus), else the files the build
// generates beside the program (bench/gen_bench_files.py, target
// benchfiles), so that the program measures something in a bare clone.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "bench_files.h"

// The folder the build writes the generated files to (bench_files_dir.cpp:
// the one file that holds a path of the build tree, so that the others are
// the same objects in every clone).
const char* BenchGeneratedFilesDir();

inline std::string BenchCorpusDir() {
  const char* files = getenv("VX_BENCH_FILES");
  if (files && *files) return files;
  const char* corpus = getenv("VX_CORPUS_DIR");
  if (corpus && *corpus) return std::string(corpus) + "/sample-files";
  return BenchGeneratedFilesDir();
}

// Every PDF file below BenchCorpusDir() (or that file itself), sorted.
inline std::vector<std::string> BenchCorpusFiles() {
  std::vector<std::string> files;
  const std::string dir = BenchCorpusDir();
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return {dir};
  BenchListFiles(dir, {".pdf"}, &files);
  return files;
}

// The files of BenchCorpusFiles() whose names are among `names` (the
// chosen files of the corpus and of the generated set), in the set's order;
// every file when the set has none of them, as a folder of one's own may.
inline std::vector<std::string> BenchPickFiles(std::initializer_list<const char*> names) {
  std::vector<std::string> all = BenchCorpusFiles(), picked;
  for (const std::string& path : all) {
    const std::string base = path.substr(path.rfind('/') + 1);
    for (const char* name : names)
      if (base == name) picked.push_back(path);
  }
  return picked.empty() ? all : picked;
}

// The file name of a path, for a benchmark's name.
inline std::string BenchFileName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}
