// Helpers shared by every test binary: fixture and corpus paths, scratch
// folders, and running the independent command-line tools used as oracles.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

// Folder of the shared corpus of real PDF files ("<corpus>/sample-files/...").
std::string CorpusDir();
// Folder of the project's own small fixtures (tests/data).
std::string DataDir();
// A fresh, empty scratch folder for this test; removed at process exit.
std::string ScratchDir();

// Whole-file helpers.
bool ReadFile(const std::string& path, std::string* out);
bool WriteFile(const std::string& path, const std::string& data);

// True when `tool` is on PATH.
bool HaveTool(const std::string& tool);
// Runs a command line through /bin/sh, capturing standard output.
// Returns the exit status (or -1 when the command could not start).
int RunCommand(const std::string& cmdline, std::string* out = nullptr);
// Quotes one argument for /bin/sh.
std::string ShellQuote(const std::string& arg);

}  // namespace vxtest

// Skips the current test when an oracle tool is missing.
#define VX_REQUIRE_TOOL(tool)                                     \
  do {                                                            \
    if (!vxtest::HaveTool(tool)) GTEST_SKIP() << tool " missing"; \
  } while (0)
