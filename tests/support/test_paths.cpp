#include "test_paths.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A program that was given no paths of its own links this empty table.
extern "C" __attribute__((weak)) const VX_TestPathEntry* VX_ProgramTestPaths(void) {
  static const VX_TestPathEntry kNone[] = {{nullptr, nullptr}};
  return kNone;
}

namespace {

// What every test program may read: the shared corpus and the fixtures,
// and the build's folder of fixtures shared by its test programs.
const VX_TestPathEntry kSupportPaths[] = {
    {"VX_CORPUS_DIR", VX_TEST_SUPPORT_CORPUS_DIR},
    {"VX_TEST_DATA_DIR", VX_TEST_SUPPORT_DATA_DIR},
    {"VX_TEST_SOURCE_DIR", VX_TEST_SUPPORT_SOURCE_DIR},
    {"VX_TEST_SHARED_DIR", VX_TEST_SUPPORT_SHARED_DIR},
    {nullptr, nullptr},
};

const char* Find(const VX_TestPathEntry* table, const char* name) {
  for (; table && table->name; ++table)
    if (strcmp(table->name, name) == 0) return table->path;
  return nullptr;
}

}  // namespace

extern "C" const char* VX_TestPath(const char* name) {
  if (const char* path = Find(VX_ProgramTestPaths(), name)) return path;
  if (const char* path = Find(kSupportPaths, name)) return path;
  fprintf(stderr, "VX_TestPath: this program was given no path named %s\n", name);
  abort();
}
