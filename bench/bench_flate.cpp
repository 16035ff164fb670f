// Flate decoding of large streams: our whole-buffer decoder (with and without
// a size hint, and with the PNG predictor undone), zlib's uncompress() called
// directly into a buffer of the known size, and the zlib-flate tool on the
// same data. The ratios between them are the figures to watch.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "vx/vx_flate.h"

namespace {

// Page-content-like data: operators and numbers with some repetition, about
// 4:1 under zlib's default level.
const std::vector<unsigned char>& Plain() {
  static std::vector<unsigned char> data = [] {
    std::vector<unsigned char> out;
    out.reserve(48 << 20);
    unsigned seed = 1;
    char line[96];
    while (out.size() < (48u << 20)) {
      seed = seed * 1103515245u + 12345u;
      int n =
          snprintf(line, sizeof line, "%u.%02u %u.%02u %s\n", (seed >> 8) % 612, (seed >> 4) % 100,
                   (seed >> 12) % 792, seed % 100, (seed >> 20) % 3 ? "l" : "m 0 0 1 rg");
      out.insert(out.end(), line, line + n);
    }
    return out;
  }();
  return data;
}

std::vector<unsigned char> Compress(const std::vector<unsigned char>& in) {
  uLongf len = compressBound(in.size());
  std::vector<unsigned char> out(len);
  compress(out.data(), &len, in.data(), in.size());
  out.resize(len);
  return out;
}

const std::vector<unsigned char>& Compressed() {
  static std::vector<unsigned char> data = Compress(Plain());
  return data;
}

// The same data with the PNG Up predictor of 1000-byte rows, as image and
// cross-reference streams carry it.
const std::vector<unsigned char>& CompressedPredicted() {
  static std::vector<unsigned char> data = [] {
    const std::vector<unsigned char>& plain = Plain();
    vx_flate_module flate;
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    flate.FlateEncode(plain.data(), (VX_DWORD)plain.size(), 12, 1, 8, 1000, out, len);
    std::vector<unsigned char> v(out, out + len);
    VX_FreeMemory(out);
    return v;
  }();
  return data;
}

// The decoded size when the output ends as the plain data does, else 0.
uint64_t DecodedSize(const unsigned char* out, size_t len) {
  const std::vector<unsigned char>& plain = Plain();
  if (!out || len != plain.size() || len < 64) return 0;
  return memcmp(out + len - 64, plain.data() + len - 64, 64) == 0 ? len : 0;
}

void SetCounters(benchmark::State& state) {
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Plain().size());
}

void BM_FlateDecode_NoHint(benchmark::State& state) {
  const std::vector<unsigned char>& z = Compressed();
  vx_flate_module flate;
  bench_check check(state);
  for (auto _ : state) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    flate.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, 0, 1, 8, 1, 0, out, len);
    check.Add(DecodedSize(out, len));
    VX_FreeMemory(out);
  }
  check.Expect(Plain().size(), "decoded bytes");
  SetCounters(state);
}
BENCHMARK(BM_FlateDecode_NoHint)->Unit(benchmark::kMillisecond);

void BM_FlateDecode_ExactHint(benchmark::State& state) {
  const std::vector<unsigned char>& z = Compressed();
  vx_flate_module flate;
  bench_check check(state);
  for (auto _ : state) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    flate.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, 0, 1, 8, 1,
                           (VX_DWORD)Plain().size(), out, len);
    check.Add(DecodedSize(out, len));
    VX_FreeMemory(out);
  }
  check.Expect(Plain().size(), "decoded bytes");
  SetCounters(state);
}
BENCHMARK(BM_FlateDecode_ExactHint)->Unit(benchmark::kMillisecond);

void BM_FlateDecode_PngPredictor(benchmark::State& state) {
  const std::vector<unsigned char>& z = CompressedPredicted();
  vx_flate_module flate;
  bench_check check(state);
  for (auto _ : state) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    flate.FlateOrLZWDecode(FALSE, z.data(), (VX_DWORD)z.size(), FALSE, 12, 1, 8, 1000, 0, out, len);
    check.Add(DecodedSize(out, len));
    VX_FreeMemory(out);
  }
  check.Expect(Plain().size(), "decoded bytes");
  SetCounters(state);
}
BENCHMARK(BM_FlateDecode_PngPredictor)->Unit(benchmark::kMillisecond);

// zlib alone, told the exact output size: the floor for any Flate decoder.
void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<unsigned char>& z = Compressed();
  bench_check check(state);
  for (auto _ : state) {
    uLongf len = Plain().size();
    unsigned char* out = (unsigned char*)malloc(len);
    const int ret = uncompress(out, &len, z.data(), z.size());
    check.Add(ret == Z_OK ? DecodedSize(out, len) : 0);
    free(out);
  }
  check.Expect(Plain().size(), "decoded bytes");
  SetCounters(state);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

// zlib inflating into one 64 KB block over and over, output discarded: what
// a streaming tool does. The gap to BM_ZlibUncompress is the cost of
// writing the whole output to memory.
void BM_ZlibInflateDiscard(benchmark::State& state) {
  const std::vector<unsigned char>& z = Compressed();
  std::vector<unsigned char> block(65536);
  bench_check check(state);
  for (auto _ : state) {
    z_stream s = {};
    inflateInit(&s);
    s.next_in = (Bytef*)z.data();
    s.avail_in = (uInt)z.size();
    int ret;
    do {
      s.next_out = block.data();
      s.avail_out = (uInt)block.size();
      ret = inflate(&s, Z_NO_FLUSH);
    } while (ret == Z_OK);
    check.Add(ret == Z_STREAM_END ? s.total_out : 0);
    inflateEnd(&s);
  }
  check.Expect(Plain().size(), "decoded bytes");
  SetCounters(state);
}
BENCHMARK(BM_ZlibInflateDiscard)->Unit(benchmark::kMillisecond);

// The zlib-flate tool on the same data (a process per run, output to
// /dev/null). Besides the wall time it reports the tool's own CPU time per
// run (child_cpu_ms), the figure to compare with the CPU times above on a
// busy machine.
void BM_ZlibFlateTool(benchmark::State& state) {
  if (system("command -v zlib-flate >/dev/null 2>&1") != 0) {
    state.SkipWithError("zlib-flate is not installed");
    return;
  }
  char path[] = "/tmp/vx_bench_flate_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  const std::vector<unsigned char>& z = Compressed();
  bool written = write(fd, z.data(), z.size()) == (ssize_t)z.size();
  close(fd);
  // Once, untimed: the tool gives the plain data back.
  const std::string size_cmd = std::string("zlib-flate -uncompress < ") + path + " | wc -c";
  FILE* pipe = written ? popen(size_cmd.c_str(), "r") : nullptr;
  char count[32] = {0};
  if (pipe) {
    if (!fgets(count, sizeof count, pipe)) count[0] = 0;
    pclose(pipe);
  }
  if (!bench_check::Require(state, strtoull(count, nullptr, 10) == Plain().size(),
                            "zlib-flate gave another size")) {
    unlink(path);
    return;
  }
  std::string cmd = std::string("zlib-flate -uncompress < ") + path + " > /dev/null";
  struct rusage before, after;
  getrusage(RUSAGE_CHILDREN, &before);
  for (auto _ : state) {
    if (!written || system(cmd.c_str()) != 0) {
      state.SkipWithError("zlib-flate failed");
      break;
    }
  }
  getrusage(RUSAGE_CHILDREN, &after);
  auto ms = [](const struct timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  double cpu = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  state.counters["child_cpu_ms"] = cpu / (state.iterations() ? state.iterations() : 1);
  unlink(path);
  SetCounters(state);
}
BENCHMARK(BM_ZlibFlateTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
