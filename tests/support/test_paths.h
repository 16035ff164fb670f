// Paths into the source and build trees that tests use: the tools they run,
// their fixtures, the shared corpus. The build gives each test program its
// paths in one generated file, read at run time through VX_TestPath, and
// each path's macro (VX_VXVIEW, VX_CORPUS_DIR, ...) stands for that call:
// a path compiled into every test file would make each clone's objects
// differ, and a compiler cache shared by clones would miss on all of them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct VX_TestPathEntry {
  const char* name;
  const char* path;
};

// The path the build gave this program under `name` ("VX_VXVIEW"). A name
// the program was not given ends it with a message: a test must never run
// a tool or read a file from a path it made up.
const char* VX_TestPath(const char* name);

// The program's own table, ended by a null name; the build generates it.
const struct VX_TestPathEntry* VX_ProgramTestPaths(void);

#ifdef __cplusplus
}
#endif
