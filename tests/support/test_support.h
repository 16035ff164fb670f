// Helpers shared by every test binary: fixture and corpus paths, scratch
// folders, and running the independent command-line tools used as oracles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "test_paths.h"

namespace vxtest {

// Folder of the shared corpus of real PDF files ("<corpus>/sample-files/...").
std::string CorpusDir();
// Folder of the project's own small fixtures (tests/data).
std::string DataDir();
// A fresh, empty scratch folder for this test; removed at process exit.
std::string ScratchDir();
// A folder that the test programs of one build share, for a fixture that
// is costly to make (a PKI's keys): the first caller of the day makes it,
// `make` filling a fresh folder and returning true when it could; the
// others wait for it and get the same folder. Nobody may change it: a test
// that writes copies it first. Empty (and nothing kept) when `make` fails.
std::string SharedDir(const std::string& name, const std::function<bool(const std::string&)>& make);

// Whole-file helpers.
bool ReadFile(const std::string& path, std::string* out);
bool WriteFile(const std::string& path, const std::string& data);

// True when `tool` is on PATH.
bool HaveTool(const std::string& tool);

// True when what a comparison needs is there. Otherwise the current test
// fails, so that a comparison never passes or skips silently; the caller
// leaves the comparison out.
bool Require(bool present, const std::string& what);
bool RequireTool(const std::string& tool);
bool RequireFile(const std::string& path);

// The PDF files of the shared corpus, sorted. When the corpus is missing the
// list holds one empty name, so that a suite over it is still instantiated
// and its case fails through RequireFile.
std::vector<std::string> CorpusPdfFiles();
// A test name for a corpus file: its base name with other characters as '_'.
std::string CorpusCaseName(const std::string& path);
// Runs a command line through /bin/sh, capturing standard output.
// Returns the exit status (or -1 when the command could not start).
int RunCommand(const std::string& cmdline, std::string* out = nullptr);
// Quotes one argument for /bin/sh.
std::string ShellQuote(const std::string& arg);

// The cost of running some work in a child process.
struct measured_run {
  int code = -1;       // the child's exit code; -1 when it did not exit
  double seconds = 0;  // its user CPU time (robust on a loaded machine; the
                       // kernel's copying of the parent's pages is left out)
  long growth_kb = 0;  // its peak resident size above the parent's at the fork
};
// Runs `work` in a forked child (its result is the exit code) and measures
// it. Keep gtest assertions out of `work`: return a code instead.
measured_run RunMeasured(const std::function<int()>& work);

// The cost of some work against a sound reference, both run in one forked
// child and taken in turn (reference, work, reference, ...), so that a
// loaded machine or a sanitizer slows both alike. Tests judge cost by the
// ratio, never by seconds.
struct cost_ratio {
  int code = -1;              // the work's result; -1 when the child did not exit
  bool reference_ok = false;  // every reference run returned 0
  double work = 0;            // user CPU seconds of the work, best of its runs
  double reference = 0;       // the same for the reference
  long growth_kb = 0;         // the child's peak resident size above the parent's
  double Ratio() const { return reference > 0 ? work / reference : 1e30; }
};
// Runs `reference` rounds + 1 times and `work` rounds times in one child.
// The reference is timed in the child before the work starts, and the
// child is stopped past `stop_ratio` times the reference per work run (a
// hang guard, relative too). Keep gtest assertions out of both functions:
// return codes instead (0 for a sound reference). To show that a check
// catches a regression, VX_TEST_SLOWDOWN=N in the environment runs the work
// N times in each of its timed runs, as a work N times costlier would take.
cost_ratio RunAgainstReference(const std::function<int()>& reference,
                               const std::function<int()>& work, int rounds = 2,
                               double stop_ratio = 1000);

// A sound reference for a wait that a limit should end: a thread that
// starts sleeping `ms` when this is made. A loaded machine wakes it late as
// it wakes any waiting code, so a wait is judged against how long the
// reference actually slept, never against seconds.
class reference_sleep {
 public:
  explicit reference_sleep(int ms);
  reference_sleep(const reference_sleep&) = delete;
  reference_sleep& operator=(const reference_sleep&) = delete;
  ~reference_sleep();
  // Milliseconds the reference slept, waiting for it to wake if need be.
  double Slept();
  // True when a wait of `elapsed_ms` took at most `times` what the
  // reference slept; a wait shorter than that many nominal sleeps passes at
  // once, without waiting for the reference.
  bool Allows(double elapsed_ms, double times);

 private:
  struct state;
  state* m_State;
  int m_Ms;
};

// Read system calls this thread has made so far, from the kernel's own
// account; -1 where the kernel keeps none. ReadCallsSince gives the count
// since such a value, less the one that looking takes.
long ReadCalls();
long ReadCallsSince(long start);

}  // namespace vxtest

// Ends the current test, failed, when an oracle tool is missing.
#define VX_REQUIRE_TOOL(tool)               \
  do {                                      \
    if (!vxtest::RequireTool(tool)) return; \
  } while (0)
// The same for a file the test reads (a corpus file, an installed profile).
#define VX_REQUIRE_FILE(path)               \
  do {                                      \
    if (!vxtest::RequireFile(path)) return; \
  } while (0)
