// File helpers the benchmarks share: reading a whole file and listing a
// folder tree by file-name ending.
#pragma once

#include <ctype.h>
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

// The whole file, or false when it cannot be opened.
inline bool BenchReadFile(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[1 << 16];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

// Every regular file below `dir` whose name ends in one of `endings`,
// compared without case; sorted, so runs see the same order.
inline void BenchListFiles(const std::string& dir, std::initializer_list<const char*> endings,
                           std::vector<std::string>* out) {
  std::vector<std::string> pending{dir};
  while (!pending.empty()) {
    std::string folder = pending.back();
    pending.pop_back();
    DIR* d = opendir(folder.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = folder + "/" + name;
      struct stat st;
      if (stat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        pending.push_back(path);
        continue;
      }
      std::string lower = name;
      for (char& c : lower) c = (char)tolower((unsigned char)c);
      for (const char* ending : endings) {
        std::string end = ending;
        if (lower.size() > end.size() &&
            lower.compare(lower.size() - end.size(), end.size(), end) == 0) {
          out->push_back(path);
          break;
        }
      }
    }
    closedir(d);
  }
  std::sort(out->begin(), out->end());
}
