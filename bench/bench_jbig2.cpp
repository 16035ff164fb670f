// JBIG2 decoding of a 300-dpi A4 page (2480 x 3508) of text-like content,
// coded as one generic region with the arithmetic coder (template 0 with
// typical prediction) and with MMR, and as a text region over a symbol
// dictionary; and encoding of that page with our generic-region encoder.
// The streams are made once by the test writers and also written, wrapped
// in one-image PDFs, to /tmp/vx_bench_jbig2/ so that pdfimages and mutool
// can be timed on the same data.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../tests/codec/jbig2/jbig2_test_encoder.h"
#include "../tests/codec/jbig2/jbig2_test_symbol.h"
#include "bench_check.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_memory.h"

namespace {

// Times the JBIG2 decoder and the generic-region encoder on synthetic A4 pages. Test writers build
// the coded streams on first use and keep them in static storage, so the timed loops only see
// finished data. The decoding benchmarks make one untimed run first and use its checksum as the
// value the timed runs must repeat; the encoder does the same with its output size. Fixed seeds
// keep the pages, and so the figures, comparable between runs. The PDFs written along the way
// serve outside tools and are not read back here.
const int kWidth = 2480, kHeight = 3508;

// Lines of word-like blobs with margins, as a scanned text page.
jbig2test::Bitmap TextPage() {
  jbig2test::Bitmap page(kWidth, kHeight);
  uint32_t s = 4242;
  // A linear congruential generator modulo 2^32. The low bits of such a generator repeat quickly,
  // so they are shifted out before the remainder is taken. n must not be 0.
  auto rnd = [&s](uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  };
  for (int line = 300; line + 40 < kHeight - 300; line += 50) {
    int x = 250;
    while (x < kWidth - 300) {
      const int word = 40 + (int)rnd(160);
      // A word may start as late as x = 2179 and be 199 wide, so the second test stops its blobs
      // at the right margin. Steps of at least 12 against widths of at most 10 keep white columns
      // between blobs.
      for (int cx = x; cx < x + word && cx < kWidth - 250; cx += 12 + (int)rnd(6)) {
        const int h = 18 + (int)rnd(14), w = 6 + (int)rnd(5);
        for (int y = line + 32 - h; y < line + 32; y++)
          for (int xx = cx; xx < cx + w; xx++)
            if (rnd(10) < 8) page.Set(xx, y, 1);
      }
      x += word + 25;
    }
  }
  return page;
}

const std::vector<uint8_t>& Stream(bool mmr) {
  static std::vector<uint8_t> streams[2];
  // Slot 0 holds the arithmetic-coded stream and slot 1 the MMR one. An empty slot means not built
  // yet; both are coded from the same static page.
  std::vector<uint8_t>& d = streams[mmr];
  if (d.empty()) {
    static const jbig2test::Bitmap page = TextPage();
    jbig2test::GenericParams p;
    p.tpgdon = true;
    // Segment types are those of the JBIG2 standard: 48 is page information, 38 an immediate
    // generic region and 49 the end of the page. The page information has to precede the region
    // that is drawn on it.
    d = jbig2test::Segment(0, 48, {}, jbig2test::PageInfo(kWidth, kHeight));
    jbig2test::Append(&d, jbig2test::Segment(1, 38, {}, GenericRegionData(page, 0, 0, 0, mmr, p)));
    jbig2test::Append(&d, jbig2test::Segment(2, 49, {}, {}));
    mkdir("/tmp/vx_bench_jbig2", 0755);
    const std::string pdf = jbig2test::WrapInPdf(d, {}, kWidth, kHeight);
    const std::string path =
        std::string("/tmp/vx_bench_jbig2/") + (mmr ? "a4_mmr.pdf" : "a4_arith.pdf");
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fwrite(pdf.data(), 1, pdf.size(), f);
      fclose(f);
    }
  }
  return d;
}

void DecodePage(benchmark::State& state, bool mmr) {
  const std::vector<uint8_t>& data = Stream(mmr);
  // Bytes per row, rounded up to whole bytes: 2480 pixels take 310.
  const int pitch = (kWidth + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * kHeight);
  auto run = [&] {
    // Clearing the buffer each time keeps a previous result from passing for a new one. The
    // clearing and the checksum are part of the timed work.
    memset(rows.data(), 0, rows.size());
    const int ret =
        VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(),
                                VX_JBIG2_ORG_EMBEDDED, rows.data(), kWidth, kHeight, pitch);
    return ret == VX_JBIG2_OK ? BenchChecksum(rows.data(), rows.size()) : 0;
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  // run returns 0 when decoding fails, so a zero reference is reported as a failure and is not
  // used as an expected checksum.
  if (bench_check::Require(state, want != 0, "decode failed")) check.Expect(want, "page checksum");
  state.counters["bytes"] = (double)data.size();
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

void WritePdf(const std::vector<uint8_t>& data, const std::vector<uint8_t>& globals,
              const char* name) {
  mkdir("/tmp/vx_bench_jbig2", 0755);
  const std::string pdf = jbig2test::WrapInPdf(data, globals, kWidth, kHeight);
  if (FILE* f = fopen((std::string("/tmp/vx_bench_jbig2/") + name).c_str(), "wb")) {
    fwrite(pdf.data(), 1, pdf.size(), f);
    fclose(f);
  }
}

// A text page of 96 glyph shapes in 8 height classes, set in lines of
// words: a symbol dictionary in the globals, one text region on the page.
void SymbolStreams(std::vector<uint8_t>* data, std::vector<uint8_t>* globals) {
  static std::vector<uint8_t> d, g;
  // d and g are filled together, so testing d is enough. Callers receive copies.
  if (d.empty()) {
    jbig2test::DictParams dict;
    std::vector<jbig2test::Bitmap> glyphs;
    int height = 0;
    for (int c = 0; c < 8; c++) {
      jbig2test::HeightClass hc;
      // Heights are coded as differences between classes: 18 for the first class, then 2 each time
      // up to a height of 32.
      hc.dh = 18 + 2 * c - height;
      height = 18 + 2 * c;
      int width = 0;
      for (int i = 0; i < 12; i++) {
        jbig2test::DictSymbol s;
        const int w = 7 + (i * 5 + c) % 8;
        // Widths are differences too, starting again from 0 in each class. For c = 0 the widths 7,
        // 12, 9 become 7, 5, -3.
        s.dw = w - width;
        width = w;
        s.bitmap = jbig2test::BlobBitmap(w, height, 100 + c * 12 + i);
        // Must follow the order of the dictionary, because the text region refers to a symbol by
        // its index here, 12 * c + i.
        glyphs.push_back(s.bitmap);
        hc.symbols.push_back(s);
      }
      dict.classes.push_back(hc);
    }
    dict.num_exported = (int)glyphs.size();
    // Run lengths alternate between symbols not exported and exported, starting with the former:
    // none left out, then all 96 exported.
    dict.export_runs = {0, (int)glyphs.size()};
    g = jbig2test::Segment(0, 0, {}, jbig2test::SymbolDictData(dict, {}));
    jbig2test::TextParams t;
    t.refcorner = 0;  // BOTTOMLEFT: the baseline
    uint32_t s = 77;
    auto rnd = [&s](uint32_t n) {
      s = s * 1664525u + 1013904223u;
      return (int)((s >> 8) % n);
    };
    int prev = 0;
    for (int line = 340; line < kHeight - 300; line += 50) {
      jbig2test::TextStrip st;
      // Strip positions are relative to the strip before: 340 for the first, 50 for the others.
      st.dt = line - prev;
      prev = line;
      int x = 250;
      bool first = true;
      while (x < kWidth - 300) {
        jbig2test::TextInstance in;
        const int gap = rnd(5) == 0 ? 14 : 2;
        in.id = rnd((uint32_t)glyphs.size());
        in.ds = first ? 250 : gap;
        first = false;
        st.instances.push_back(in);
        // x only decides when the line is full; the position itself is not stored in the stream.
        x += glyphs[in.id].width + gap;
      }
      t.strips.push_back(st);
    }
    d = jbig2test::Segment(1, 48, {}, jbig2test::PageInfo(kWidth, kHeight));
    // The region refers to segment 0, the dictionary in the globals. Numbering continues from
    // there, so the page's own segments start at 1.
    jbig2test::Append(
        &d, jbig2test::Segment(2, 6, {0},
                               jbig2test::TextRegionData(t, glyphs, kWidth, kHeight, 0, 0, 0)));
    jbig2test::Append(&d, jbig2test::Segment(3, 49, {}, {}));
    WritePdf(d, g, "a4_symbols.pdf");
  }
  *data = d;
  *globals = g;
}

void BM_Jbig2SymbolTextA4(benchmark::State& state) {
  std::vector<uint8_t> data, globals;
  SymbolStreams(&data, &globals);
  const int pitch = (kWidth + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * kHeight);
  auto run = [&] {
    memset(rows.data(), 0, rows.size());
    const int ret = VX_Jbig2DecodeFirstPage(globals.data(), (VX_DWORD)globals.size(), data.data(),
                                            (VX_DWORD)data.size(), VX_JBIG2_ORG_EMBEDDED,
                                            rows.data(), kWidth, kHeight, pitch);
    return ret == VX_JBIG2_OK ? BenchChecksum(rows.data(), rows.size()) : 0;
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  if (bench_check::Require(state, want != 0, "decode failed")) check.Expect(want, "page checksum");
  state.counters["bytes"] = (double)(data.size() + globals.size());
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

void BM_Jbig2EncodeGenericA4(benchmark::State& state) {
  static const jbig2test::Bitmap page = TextPage();
  const int pitch = (kWidth + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * kHeight, 0);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      if (page.Get(x, y)) rows[(size_t)y * pitch + x / 8] |= (VX_BYTE)(0x80 >> (x % 8));
  VX_DWORD size = 0, want = 0;
  bench_check check(state);
  for (auto _ : state) {
    VX_BYTE* out = nullptr;
    if (VX_Jbig2EncodeGeneric(rows.data(), kWidth, kHeight, pitch, 300, 300, true, true, &out,
                              &size) != VX_JBIG2_OK) {
      state.SkipWithError("encode failed");
    }
    // The same page encodes to the same number of bytes every time.
    if (!want) want = out ? size : 0;
    check.Add(out ? size : 0);
    // The library may call this function several times while it settles the iteration count; the
    // static flag limits the file to one write. The bytes are copied out before the buffer is
    // freed below.
    static bool written = false;
    if (!written && out) {
      WritePdf(std::vector<uint8_t>(out, out + size), {}, "a4_encoded.pdf");
      written = true;
    }
    VX_FreeMemory(out);
  }
  // want stays 0 if no iteration produced output, which is reported as such instead of being
  // compared.
  if (bench_check::Require(state, want > 0, "nothing encoded")) check.Expect(want, "encoded bytes");
  state.counters["bytes"] = (double)size;
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

// The flag picks both the cached stream and its PDF: false is a4_arith.pdf, true is a4_mmr.pdf.
void BM_Jbig2GenericArithA4(benchmark::State& state) { DecodePage(state, false); }
void BM_Jbig2GenericMmrA4(benchmark::State& state) { DecodePage(state, true); }

}  // namespace

BENCHMARK(BM_Jbig2GenericArithA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2GenericMmrA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2SymbolTextA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2EncodeGenericA4)->Unit(benchmark::kMillisecond);
