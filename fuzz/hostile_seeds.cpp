// Writes the hostile pages of the render tests into a folder, as seeds of
// the render fuzzer: hostile_seeds <folder>.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "pdf/render/hostile_pages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: hostile_seeds <folder>\n");
    return 1;
  }
  if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "hostile_seeds: cannot make %s\n", argv[1]);
    return 1;
  }
  for (const hostile::page& page : hostile::Pages()) {
    const std::string path = std::string(argv[1]) + "/" + page.name + ".pdf";
    const std::string data = page.make();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data.data(), 1, data.size(), file) != data.size() || fclose(file) != 0) {
      fprintf(stderr, "hostile_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
