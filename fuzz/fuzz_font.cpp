// Fuzz entry point: font files as the engine meets them. The bytes are
// opened as an embedded face (metrics, widths, boxes, outlines and
// bitmaps of the first glyphs) and scanned as a file of a font folder
// (collection header, table directory, 'name' and 'OS/2' tables).
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_glyphcache.h"

namespace {

std::string ScratchFile() {
  static std::string path;
  if (path.empty()) {
    char templ[] = "/tmp/fuzz_font_XXXXXX";
    int fd = mkstemp(templ);
    if (fd < 0) return std::string();
    close(fd);
    path = templ;
    atexit([] { unlink(path.c_str()); });
  }
  return path;
}

void ScanAsFile(const uint8_t* data, size_t size) {
  std::string path = ScratchFile();
  if (path.empty()) return;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  vx_folderfont_accessor accessor;
  accessor.ScanFile(path.c_str());
  for (int i = 0; i < accessor.GetFaceCount(); i++) {
    void* handle = const_cast<vx_fontface_record*>(accessor.GetFace(i));
    uint8_t buf[256];
    accessor.GetFontData(handle, VX_FONTTAG_TTCF, buf, sizeof(buf));
    accessor.GetFontData(handle, 0, buf, sizeof(buf));
    accessor.GetFontData(handle, 0x6E616D65u, buf, sizeof(buf));
  }
  VX_GetNameFromTT(data, (VX_DWORD)size, 1);
}

void LoadAsFace(const uint8_t* data, size_t size) {
  vx_font font;
  if (!font.LoadEmbedded(data, (VX_DWORD)size)) return;
  font.GetAscent();
  font.GetDescent();
  vx_rect box;
  font.GetBBox(box);
  font.GetPsName();
  vx_font_cache cache;
  vx_face_cache* faces = cache.GetCachedFace(&font);
  FT_Long glyphs = font.GetFace()->num_glyphs;
  if (glyphs > 8) glyphs = 8;
  const vx_matrix m(24, 0, 4, -24, 0, 0);
  for (FT_Long g = 0; g < glyphs; g++) {
    font.GetGlyphWidth((VX_DWORD)g);
    font.GetGlyphBBox((VX_DWORD)g, box);
    if (faces) {
      faces->LoadGlyphPath(&font, (VX_DWORD)g, 0);
      int unused = 0;
      faces->LoadGlyphBitmap(&font, (VX_DWORD)g, &m, 0, (int)(g % 4), unused);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vx_context* ctx = vx_context::Create();
  (void)ctx;
  // Fonts larger than this are not what a fuzzer needs to explore.
  if (size > (4u << 20)) return 0;
  LoadAsFace(data, size);
  ScanAsFile(data, size);
  return 0;
}
