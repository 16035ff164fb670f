// Writes generated seeds of a fuzzer into a folder, one file <name>.pdf
// each: the main of the seed generators (program <folder>).
#pragma once

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace seeds {

struct seed {
  std::string name;
  // The file's bytes; empty when they cannot be made (a generator says why).
  std::function<std::string()> make;
};

inline int WriteFolder(const char* program, int argc, char** argv, const std::vector<seed>& all) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", program);
    return 1;
  }
  if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "%s: cannot make %s\n", program, argv[1]);
    return 1;
  }
  for (const seed& s : all) {
    const std::string path = std::string(argv[1]) + "/" + s.name + ".pdf";
    const std::string data = s.make();
    if (data.empty()) {
      fprintf(stderr, "%s: cannot make the seed %s\n", program, s.name.c_str());
      return 1;
    }
    FILE* file = fopen(path.c_str(), "wb");
    const bool written = file && fwrite(data.data(), 1, data.size(), file) == data.size();
    if (file && fclose(file) != 0) file = nullptr;
    if (!written || !file) {
      fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace seeds
