// Every benchmark checks what its loop did (pages visited, bytes made, a
// checksum of the output) against what one run outside the timing gives or
// the input says. A loop the compiler emptied or ran with a misread bound
// then reports an error instead of a figure, and the program exits with
// status 1 (bench_main.cpp).
#pragma once

#include <benchmark/benchmark.h>
#include <stdint.h>

#include <string>

class bench_check {
 public:
  explicit bench_check(benchmark::State& state) : m_State(state) {}

  // One iteration's result.
  void Add(uint64_t value) {
    if (!m_Count) m_First = value;
    m_Sum += value;
    m_Count++;
  }
  // True when every iteration added `expected` (and there was one at
  // least); otherwise the benchmark fails, naming `what`.
  bool Expect(uint64_t expected, const char* what) {
    if (m_State.error_occurred()) return false;
    const uint64_t iterations = (uint64_t)m_State.iterations();
    if (m_Count > 0 && m_Count == iterations && m_Sum == expected * m_Count) return true;
    const std::string message = std::string("wrong ") + what + ": " + std::to_string(m_Count) +
                                " results for " + std::to_string(iterations) +
                                " iterations, summing to " + std::to_string(m_Sum) +
                                " where each should be " + std::to_string(expected);
    m_State.SkipWithError(message.c_str());
    return false;
  }
  // For results known only by running (objects parsed over the corpus):
  // true when every iteration added the same value, and not 0.
  bool ExpectSame(const char* what) {
    if (m_Count && !m_First) {
      m_State.SkipWithError((std::string("no ") + what).c_str());
      return false;
    }
    return Expect(m_First, what);
  }
  // A check with nothing to compare against: fails the benchmark unless
  // `ok`.
  static bool Require(benchmark::State& state, bool ok, const char* what) {
    if (!ok && !state.error_occurred()) state.SkipWithError(what);
    return ok;
  }

 private:
  benchmark::State& m_State;
  uint64_t m_First = 0;
  uint64_t m_Sum = 0;
  uint64_t m_Count = 0;
};

// A checksum of bytes, for comparing outputs.
inline uint64_t BenchChecksum(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
