// The font engine: scanning the system font folders, opening a 20 MB CJK
// collection, and rendering 10,000 glyphs cold and from the glyph cache,
// each beside a plain FreeType loop doing the same work. The ratios between
// the pairs are the figures to watch.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_files.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"
#include "vx/vx_glyphcache.h"

namespace {

const char kCJKCollection[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const int kGlyphs = 10000;

// The context is created on the first call and shared from then on; callers use this for its
// effect and ignore the pointer.
vx_context* Context() {
  static vx_context* ctx = vx_context::Create();
  return ctx;
}

// The result of BenchReadFile is dropped, so a file that cannot be opened comes back as an empty
// string, which the benchmarks test for.
std::string ReadAll(const char* path) {
  std::string out;
  BenchReadFile(path, &out);
  return out;
}

void BM_ScanSystemFonts(benchmark::State& state) {
  Context();
  int faces = 0;
  // Every scan builds its own manager, so no list of fonts is carried over from the scan before.
  auto scan = [] {
    vx_font_mgr mgr;
    mgr.SetSystemFontInfo(vxi_systemfont_accessor::CreateDefault());
    mgr.GetBuiltinMapper()->LoadInstalledFonts();
    return mgr.GetBuiltinMapper()->GetInstalledFonts().GetSize();
  };
  const int want = scan();
  bench_check check(state);
  for (auto _ : state) {
    faces = scan();
    check.Add(faces);
  }
  // Without this test a machine with no fonts would pass, since zero names before the loop and
  // zero names inside it agree.
  if (!bench_check::Require(state, want > 0, "no installed fonts found")) return;
  check.Expect(want, "installed font names");
  state.counters["names"] = faces;
}
BENCHMARK(BM_ScanSystemFonts)->Unit(benchmark::kMillisecond);

// FreeType opening every face of the same folders for its names.
void BM_ScanSystemFonts_FreeType(benchmark::State& state) {
  vxi_systemfont_accessor* info = vxi_systemfont_accessor::CreateDefault();
  // The cast is unchecked and holds only where CreateDefault() returns a vx_linux_fontinfo; the
  // folder list is reached through that type.
  vx_linux_fontinfo* folders = static_cast<vx_linux_fontinfo*>(info);
  std::vector<std::string> files;
  for (int i = 0; i < folders->GetFolderCount(); i++)
    BenchListFiles(folders->GetFolder(i).c_str(), {".ttf", ".otf", ".ttc"}, &files);
  // The paths in files are copies, so the accessor is no longer needed.
  info->Release();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  // -1 marks that no iteration has run yet. The first one sets want, and later ones are held to
  // it.
  int faces = 0, want = -1;
  bench_check check(state);
  for (auto _ : state) {
    faces = 0;
    for (const std::string& file : files) {
      // The number of faces is known only after opening one. For a collection of four, count
      // starts at 1, face 0 raises it to 4, and the loop goes on through faces 1 to 3. A file that
      // fails to open adds nothing.
      FT_Long count = 1;
      for (FT_Long i = 0; i < count; i++) {
        FT_Face face;
        if (FT_New_Face(lib, file.c_str(), i, &face)) break;
        count = face->num_faces;
        benchmark::DoNotOptimize(face->family_name);
        faces++;
        FT_Done_Face(face);
      }
    }
    if (want < 0) want = faces;
    check.Add(faces);
  }
  FT_Done_FreeType(lib);
  if (!bench_check::Require(state, want > 0, "no faces opened")) return;
  check.Expect(want, "faces opened");
  state.counters["faces"] = faces;
}
BENCHMARK(BM_ScanSystemFonts_FreeType)->Unit(benchmark::kMillisecond);

void BM_LoadCJKCollection(benchmark::State& state) {
  Context();
  vx_font_mgr* mgr = VX_GetFontMgr();
  bench_check check(state);
  for (auto _ : state) {
    // Reading the file is part of the timed work, here and in the FreeType counterpart.
    std::string bytes = ReadAll(kCJKCollection);
    if (bytes.empty()) {
      state.SkipWithError("fonts-noto-cjk is not installed");
      return;
    }
    VX_LPBYTE data = (VX_LPBYTE)VX_AllocMemory(bytes.size());
    memcpy(data, bytes.data(), bytes.size());
    VX_DWORD checksum = 0;
    // The sum covers the first 256 VX_DWORD values, so the file must be at least that long.
    // Together with the size it is passed to AddCachedTTCFace to identify the collection.
    for (int i = 0; i < 256; i++) checksum += ((const VX_DWORD*)data)[i];
    VX_DWORD size = (VX_DWORD)bytes.size();
    FT_Face face = mgr->AddCachedTTCFace(size, checksum, data, size, 0);
    check.Add(face && face->num_glyphs > 0);
    mgr->ReleaseFace(face);
  }
  check.Expect(1, "faces loaded");
  state.SetBytesProcessed(state.iterations() * (int64_t)ReadAll(kCJKCollection).size());
}
BENCHMARK(BM_LoadCJKCollection)->Unit(benchmark::kMillisecond);

void BM_LoadCJKCollection_FreeType(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  bench_check check(state);
  for (auto _ : state) {
    std::string bytes = ReadAll(kCJKCollection);
    if (bytes.empty()) {
      state.SkipWithError("fonts-noto-cjk is not installed");
      break;
    }
    FT_Face face;
    // FreeType does not copy the memory it is given, so bytes has to outlive the face;
    // FT_Done_Face runs before the string goes out of scope at the end of the iteration.
    if (FT_New_Memory_Face(lib, (const FT_Byte*)bytes.data(), (FT_Long)bytes.size(), 0, &face) ==
        0) {
      check.Add(FT_Set_Pixel_Sizes(face, 64, 64) == 0);
      FT_Done_Face(face);
    } else {
      check.Add(0);
    }
  }
  FT_Done_FreeType(lib);
  check.Expect(1, "faces loaded");
  state.SetBytesProcessed(state.iterations() * (int64_t)ReadAll(kCJKCollection).size());
}
BENCHMARK(BM_LoadCJKCollection_FreeType)->Unit(benchmark::kMillisecond);

// The collection's first face, kept for the glyph benchmarks.
struct GlyphFixture {
  // Declared before font and so destroyed after it, which keeps the data passed to LoadEmbedded
  // valid for the font's whole life.
  std::string bytes;
  vx_font font;
  bool ok = false;
  GlyphFixture() {
    Context();
    bytes = ReadAll(kCJKCollection);
    ok = !bytes.empty() && font.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size());
  }
};

// Built on first use and shared by the cold and cached benchmarks, so the collection is read once
// for both, outside their timed loops.
GlyphFixture& Glyphs() {
  static GlyphFixture f;
  return f;
}

// 16 pixels per em, device space growing downward.
const vx_matrix kMatrix(16, 0, 0, -16, 0, 0);

void BM_Render10kGlyphs_Cold(benchmark::State& state) {
  GlyphFixture& f = Glyphs();
  if (!f.ok) {
    state.SkipWithError("fonts-noto-cjk is not installed");
    return;
  }
  // A new vx_font_cache for each run is what makes it cold: no bitmap from an earlier run can be
  // found in it. The opened font itself is shared between runs.
  auto run = [&] {
    vx_font_cache cache;
    vx_face_cache* faces = cache.GetCachedFace(&f.font);
    int unused = 0, drawn = 0;
    for (int g = 1; g <= kGlyphs; g++)
      drawn += faces->LoadGlyphBitmap(&f.font, g, &kMatrix, 0, 0, unused) != nullptr;
    return drawn;
  };
  const int want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  // Equal counts prove little if few glyphs were drawn, so more than 5,000 of the 10,000 must give
  // a bitmap.
  if (!bench_check::Require(state, want > kGlyphs / 2, "most glyphs not drawn")) return;
  check.Expect(want, "glyph bitmaps");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_Render10kGlyphs_Cold)->Unit(benchmark::kMillisecond);

void BM_Render10kGlyphs_Cached(benchmark::State& state) {
  GlyphFixture& f = Glyphs();
  if (!f.ok) {
    state.SkipWithError("fonts-noto-cjk is not installed");
    return;
  }
  // This cache outlives all iterations. The loop below fills it untimed, and the timed loop then
  // asks for the same glyphs with the same matrix, which must not change if the requests are to be
  // met from the cache.
  vx_font_cache cache;
  vx_face_cache* faces = cache.GetCachedFace(&f.font);
  int unused = 0;
  int want = 0;
  for (int g = 1; g <= kGlyphs; g++)
    want += faces->LoadGlyphBitmap(&f.font, g, &kMatrix, 0, 0, unused) != nullptr;
  bench_check check(state);
  for (auto _ : state) {
    int drawn = 0;
    for (int g = 1; g <= kGlyphs; g++)
      drawn += faces->LoadGlyphBitmap(&f.font, g, &kMatrix, 0, 0, unused) != nullptr;
    check.Add(drawn);
  }
  if (!bench_check::Require(state, want > kGlyphs / 2, "most glyphs not drawn")) return;
  check.Expect(want, "glyph bitmaps");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_Render10kGlyphs_Cached)->Unit(benchmark::kMillisecond);

// FreeType alone: transform, load and render each glyph of the same face.
void BM_Render10kGlyphs_FreeType(benchmark::State& state) {
  std::string bytes = ReadAll(kCJKCollection);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  if (bytes.empty() ||
      FT_New_Memory_Face(lib, (const FT_Byte*)bytes.data(), (FT_Long)bytes.size(), 0, &face)) {
    state.SkipWithError("fonts-noto-cjk is not installed");
    FT_Done_FreeType(lib);
    return;
  }
  FT_Set_Pixel_Sizes(face, 64, 64);
  // FT_Matrix entries are 16.16 fixed point: 16 * 65536 / 64 = 16384, or 0.25, which brings the
  // 64-pixel em set above down to 16 pixels. The negative last entry flips the glyph vertically,
  // as kMatrix does.
  FT_Matrix m = {16 * 65536 / 64, 0, 0, -16 * 65536 / 64};
  auto run = [&] {
    int drawn = 0;
    for (int g = 1; g <= kGlyphs; g++) {
      // FT_Load_Glyph applies the transform to the outline it loads, so it has to be set first.
      // FT_LOAD_NO_BITMAP ignores embedded bitmaps, so outlines are what gets rendered.
      FT_Set_Transform(face, &m, nullptr);
      if (FT_Load_Glyph(face, g, FT_LOAD_NO_BITMAP) == 0)
        drawn += FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }
    return drawn;
  };
  const int want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  // There is no early return here as in the benchmarks above, because the face and the library
  // still have to be freed.
  if (bench_check::Require(state, want > kGlyphs / 2, "most glyphs not drawn"))
    check.Expect(want, "glyphs rendered");
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_Render10kGlyphs_FreeType)->Unit(benchmark::kMillisecond);

}  // namespace
