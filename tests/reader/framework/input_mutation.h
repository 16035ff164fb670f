// A small mutation loop for the reader's outside-input surfaces: damaged
// copies of seed inputs (bits flipped, bytes replaced by syntax characters,
// ranges cut, repeated or spliced from another seed, the end cut off) fed to
// a body under the sanitizers. The generator's seed is fixed, so a run is
// repeatable; the loop stops after a time budget, two seconds by default so
// that CI stays fast, or VX_MUTATION_SECONDS for a long local session. One
// input taking more CPU time than `slowTimesSeeds` passes over all seeds
// (timed in the same process, so that load and sanitizers slow both alike)
// fails the test with the input saved in the scratch folder, and so does any
// input the body rejects.
//
// VX_MUTATION_KEEP=1 writes each input to the scratch folder before it runs,
// so that the input of a sanitizer abort can be found.
#ifndef TESTS_READER_FRAMEWORK_INPUT_MUTATION_H
#define TESTS_READER_FRAMEWORK_INPUT_MUTATION_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace mutation {

inline double CpuSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline double BudgetSeconds(double fallback = 2.0) {
  const char* env = getenv("VX_MUTATION_SECONDS");
  double v = env ? atof(env) : 0;
  return v > 0 ? v : fallback;
}

class generator {
 public:
  explicit generator(uint64_t seed) : m_State(seed * 2862933555777941757ull + 3037000493ull) {}
  uint32_t Next() {
    m_State = m_State * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(m_State >> 33);
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }

  // One to four damages of `input`, `other` the source of spliced bytes.
  std::string Mutate(std::string input, const std::string& other) {
    static const char kSyntax[] = "<>\"'&;/=[]{}(),:\\\0\xff\xc3\x80-9eE.#%\n";
    int rounds = 1 + (int)Below(4);
    for (int r = 0; r < rounds; r++) {
      size_t n = input.size();
      switch (Below(7)) {
        case 0:
          if (n) input[Below(n)] ^= (char)(1u << Below(8));
          break;
        case 1:
          if (n) input[Below(n)] = kSyntax[Below(sizeof kSyntax - 1)];
          break;
        case 2:
          if (n) input.erase(Below(n), 1 + Below(16));
          break;
        case 3:
          if (n) {
            size_t at = Below(n);
            input.insert(Below(n), input.substr(at, 1 + Below(64)));
          }
          break;
        case 4:
          if (!other.empty()) {
            size_t at = Below(other.size());
            input.insert(Below(n + 1), other.substr(at, 1 + Below(128)));
          }
          break;
        case 5:
          input.resize(Below(n + 1));
          break;
        default:
          input.insert(Below(n + 1), 1 + Below(4), kSyntax[Below(sizeof kSyntax - 1)]);
          break;
      }
    }
    return input;
  }

 private:
  uint64_t m_State;
};

// Runs `body` on each seed, then on mutants until the budget ends (at
// least kMinMutants of them); the
// count of inputs run. `body` answers false for an input whose handling
// was wrong (lost data, a broken round trip).
const size_t kMinMutants = 16;

inline int Run(const char* name, const std::vector<std::string>& seeds,
               const std::function<bool(const std::string&)>& body, uint64_t seed = 1,
               double slowTimesSeeds = 2000) {
  using clock = std::chrono::steady_clock;
  const bool keep = getenv("VX_MUTATION_KEEP") != nullptr;
  const std::string saved = vxtest::ScratchDir() + "/mutation-" + name + ".bin";
  generator gen(seed);
  auto deadline = clock::now() + std::chrono::duration<double>(BudgetSeconds());
  double slowSeconds = 1e30;  // set once the seeds were timed
  double pass = 0, costliest = 0;
  int runs = 0;
  for (size_t i = 0;; i++) {
    std::string input;
    if (i < seeds.size()) {
      input = seeds[i];
    } else {
      if (i == seeds.size()) {
        // The reference: the best of three passes over the seeds, once the
        // first pass has warmed what they use.
        pass = 1e30;
        for (int r = 0; r < 3; r++) {
          double start = CpuSeconds();
          for (const std::string& s : seeds) body(s);
          double spent = CpuSeconds() - start;
          if (spent < pass) pass = spent;
        }
        // Never under a quarter second: with seeds that take microseconds,
        // one input's page faults or another thread's work in the process
        // would pass for a slow path; a hang or a quadratic one is far above.
        slowSeconds = std::max(slowTimesSeeds * pass, 0.25);
      }
      // A few mutants always run: on a loaded machine the seeds alone can
      // outlast the budget, and a run of only seeds would test nothing.
      if (seeds.empty() || (clock::now() > deadline && i >= seeds.size() + kMinMutants)) break;
      input = gen.Mutate(seeds[gen.Below(seeds.size())], seeds[gen.Below(seeds.size())]);
    }
    if (keep) vxtest::WriteFile(saved, input);
    double start = CpuSeconds();
    bool ok = body(input);
    double took = CpuSeconds() - start;
    if (i >= seeds.size() && took > costliest) costliest = took;
    runs++;
    if (!ok || took > slowSeconds) {
      vxtest::WriteFile(saved, input);
      ADD_FAILURE() << name << ": input " << runs << (ok ? " took " : " was mishandled; ")
                    << (ok ? std::to_string(took) + " s, more than " +
                                 std::to_string(slowTimesSeeds) + " passes over the seeds (" +
                                 std::to_string(slowSeconds) + " s)"
                           : "")
                    << ", saved as " << saved;
      break;
    }
  }
  if (pass > 0)
    printf("[ figures  ] %s: %d inputs, the costliest %.0f passes over the seeds (%.6f s)\n", name,
           runs, costliest / pass, pass);
  return runs;
}

}  // namespace mutation

#endif  // TESTS_READER_FRAMEWORK_INPUT_MUTATION_H
