// Buffer, text builder and stream figures, each beside the standard-library
// way of doing the same work.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "vx/vx_buffer.h"
#include "vx/vx_stream.h"

namespace {

// Appending single bytes (growth policy: 128 bytes, then a quarter).
void BM_BinaryBufAppendByte(benchmark::State& state) {
  // Arg gives n: 4096, or 1 << 20, which is 1,048,576 bytes.
  const int n = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    // A fresh buffer per iteration puts the growth from empty into the time, along with the
    // buffer's release.
    vx_binary_buf buf;
    for (int i = 0; i < n; i++) buf.AppendByte(static_cast<VX_BYTE>(i));
    check.Add(buf.GetSize());
  }
  check.Expect(n, "bytes");
  // iterations() is a 64-bit count, so the product is too; at n = 1 << 20 an int would overflow
  // after 2048 iterations.
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_BinaryBufAppendByte)->Arg(4096)->Arg(1 << 20);

void BM_StdVectorPushBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    // No reserve() here, so the vector's own growth is timed as well.
    std::vector<unsigned char> buf;
    for (int i = 0; i < n; i++) buf.push_back(static_cast<unsigned char>(i));
    check.Add(buf.size());
  }
  check.Expect(n, "bytes");
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(4096)->Arg(1 << 20);

// Object syntax as the serialiser writes it: names, integers, reals.
void BM_ByteTextBufSyntax(benchmark::State& state) {
  vx_bytetext_buf buf;
  bench_check check(state);
  for (auto _ : state) {
    // One buffer serves the whole run; clearing it first makes the size below that of one round of
    // text and not a running total.
    buf.Clear();
    // The reals run from 0 to 382.5 in steps of 1.5, which float holds exactly.
    for (int i = 0; i < 256; i++) buf << "/Rect [" << i << ' ' << 1.5f * (float)i << "] ";
    check.Add(buf.GetSize());
  }
  check.ExpectSame("bytes");
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ByteTextBufSyntax);

void BM_StdStringSnprintfSyntax(benchmark::State& state) {
  std::string buf;
  char num[64];
  bench_check check(state);
  for (auto _ : state) {
    buf.clear();
    for (int i = 0; i < 256; i++) {
      buf += "/Rect [";
      // The snprintf argument is evaluated before append() runs, so num already holds the digits
      // and the result is their count: i = 12 gives "12" and 2.
      buf.append(num, (size_t)snprintf(num, sizeof num, "%d", i));
      buf += ' ';
      // %f writes six decimals, 1.500000 for i = 1, so the byte count need not equal that of
      // BM_ByteTextBufSyntax.
      buf.append(num, (size_t)snprintf(num, sizeof num, "%f", 1.5 * i));
      buf += "] ";
    }
    check.Add(buf.size());
  }
  check.ExpectSame("bytes");
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_StdStringSnprintfSyntax);

// Many small appends to a memory writer, with and without the archive.
void BM_ArchiveSmallAppends(benchmark::State& state) {
  bench_check check(state);
  for (auto _ : state) {
    vx_memory_streamwriter out;
    // Declared after out, so it is destroyed first, while the writer it is attached to still
    // exists.
    vx_filebuffer_archive ar(32768);
    ar.AttachFile(&out, FALSE);
    for (int i = 0; i < 20000; i++) {
      ar.AppendDWord((VX_DWORD)i);
      ar.AppendString(vx_stringc(" 0 R "));
    }
    // Bytes still waiting in the archive's buffer must reach out before its size is read.
    ar.Flush();
    check.Add(out.GetSize());
  }
  check.ExpectSame("bytes");
  // One item is a number together with its " 0 R ".
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ArchiveSmallAppends);

void BM_MemoryWriterSmallWrites(benchmark::State& state) {
  char num[16];
  bench_check check(state);
  for (auto _ : state) {
    vx_memory_streamwriter out;
    for (int i = 0; i < 20000; i++) {
      // The digits come to 88,890 bytes and the suffixes to 100,000, handed over in 40,000
      // separate Write calls per iteration.
      out.Write(num, snprintf(num, sizeof num, "%u", (unsigned)i));
      out.Write(" 0 R ", 5);
    }
    check.Add(out.GetSize());
  }
  check.ExpectSame("bytes");
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_MemoryWriterSmallWrites);

// Reading 12-bit codes, as an LZW-style decoder would.
void BM_BitstreamReadBits(benchmark::State& state) {
  std::vector<unsigned char> data(64 * 1024);
  // Only the low byte is kept: 0, 131, 6, 137 and so on. As 131 is odd, all 256 values appear
  // before the pattern repeats.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i * 131);
  vx_memory_streamreader src(data.data(), (int)data.size(), FALSE);
  bench_check check(state);
  for (auto _ : state) {
    vx_bitstream bs;
    // The reader is shared by all iterations, so it has to go back to the start before the bit
    // stream is set up on it.
    src.SeekPos(0);
    bs.Init(&src);
    unsigned v, sum = 0;
    while (bs.ReadBits(12, &v)) sum += v;
    check.Add(sum);
  }
  check.ExpectSame("sum of values");
  state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_BitstreamReadBits);

void BM_PlainReadBits(benchmark::State& state) {
  std::vector<unsigned char> data(64 * 1024);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i * 131);
  bench_check check(state);
  for (auto _ : state) {
    size_t bit = 0;
    const size_t total = data.size() * 8;
    unsigned sum = 0;
    // 524,288 bits hold 43,690 whole codes; the last 8 bits are too few for another and stay
    // unread.
    while (bit + 12 <= total) {
      unsigned v = 0;
      // Bits are taken from the high end of each byte: bit 12 is in byte 1, shifted down by 3. The
      // data starts 0x00 0x83 0x06, so the first two codes are 0x008 and 0x306.
      for (int k = 0; k < 12; k++, bit++) v = (v << 1) | ((data[bit >> 3] >> (7 - (bit & 7))) & 1);
      sum += v;
    }
    check.Add(sum);
  }
  check.ExpectSame("sum of values");
  state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_PlainReadBits);

}  // namespace
