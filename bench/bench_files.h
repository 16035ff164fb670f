// File helpers the benchmarks share: reading a whole file, listing a
// folder tree by file-name ending, and a PDF file made of object bodies.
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

// A PDF file whose object i + 1 is bodies[i], with a classic cross-reference
// table; object 1 is the catalogue.
inline std::string BenchPdfFromBodies(const std::vector<std::string>& bodies) {
  std::string data = "%PDF-1.4\n";
  std::vector<long> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    offsets.push_back((long)data.size());
    data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  long xref = (long)data.size();
  data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (long off : offsets) {
    snprintf(line, sizeof(line), "%010ld 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}
