// Generators of hostile one-page files: each page is small to write but asks
// the renderer for unbounded time or memory (or once reached undefined
// behaviour). The render tests draw them under CPU and memory limits; the
// render fuzzer takes them as seeds.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace hostile {

inline std::string Num(double v) {
  // Content streams have no exponents.
  char text[64];
  snprintf(text, sizeof(text), "%.6f", v);
  return text;
}

// A stream object body with extra dictionary entries.
inline std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data +
         "\nendstream";
}

// zlib-compresses `period` repeated until `total` bytes were fed.
inline std::string Deflate(const std::string& period, size_t total) {
  z_stream z{};
  deflateInit(&z, 6);
  std::string out;
  std::vector<unsigned char> chunk;
  while (chunk.size() < (1u << 20) && !period.empty())
    chunk.insert(chunk.end(), period.begin(), period.end());
  const size_t step = period.empty() ? 0 : chunk.size() / period.size() * period.size();
  size_t fed = 0;
  unsigned char buffer[1 << 16];
  for (;;) {
    const size_t n = total - fed < step ? total - fed : step;
    z.next_in = chunk.data();
    z.avail_in = (uInt)n;
    fed += n;
    const int flush = fed >= total ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof(buffer);
      rc = deflate(&z, flush);
      out.append((const char*)buffer, sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return out;
}

// A file of one 200 × 200 point page: object 3 is the page, object 4 its
// content; `more` are objects 5, 6, ...
inline std::string Page(const std::string& content, const std::string& resources,
                        const std::vector<std::string>& more = {}) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources " +
          resources + " >>",
      Stream(content)};
  bodies.insert(bodies.end(), more.begin(), more.end());
  std::string file = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// A Type 3 glyph drawing an image, in a font whose matrix is finite,
// invertible and extreme.
inline std::string Type3ExtremeMatrix() {
  return Page(
      "BT /T3 1 Tf 10 10 Td (A) Tj ET", "<< /Font << /T3 5 0 R >> >>",
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 100000000000 0 0.01 0 0] /FontBBox [0 0 "
       "0 0] /FirstChar 65 /LastChar 65 /Widths [1] /Encoding << /Differences [65 /g] >> "
       "/CharProcs << /g 6 0 R >> /Resources << /XObject << /Im 7 0 R >> >> >>",
       Stream("0 0 d0 q 100 0 0 100 0 0 cm /Im Do Q"),
       Stream("\x10\x80\xC0\xF0",
              "/Type /XObject /Subtype /Image /Width 2 /Height 2 "
              "/ColorSpace /DeviceGray /BitsPerComponent 8")});
}

// `count` forms, each drawing the next `fanout` times; the last fills a
// square. Drawn once, the first form paints fanout^(count-1) squares.
inline std::string FormFanout(int count, int fanout) {
  std::vector<std::string> forms;
  for (int i = 0; i < count; i++) {
    std::string content;
    if (i + 1 < count) {
      for (int k = 0; k < fanout; k++) content += "q 0.9 0 0 0.9 1 1 cm /X Do Q\n";
    } else {
      content = "0 0 1 rg 10 10 100 100 re f";
    }
    std::string resources =
        i + 1 < count ? "/Resources << /XObject << /X " + std::to_string(6 + i) + " 0 R >> >>" : "";
    forms.push_back(
        Stream(content, "/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources));
  }
  return Page("/X Do", "<< /XObject << /X 5 0 R >> >>", forms);
}

// A dash of a thousandth of a point along a line and along a curve far
// larger than the page.
inline std::string DashedLine() {
  return Page("[0.001 0.001] 0 d 1 w 0 0 m 1000000 1000000 l S", "<< >>");
}
inline std::string DashedCurve() {
  return Page(
      "[0.001 0.002] 0 d 2 w -1000000 -1000000 m 1000000 -1000000 -1000000 1000000 1000000 1000000 "
      "c S",
      "<< >>");
}

// A 2 × 2 image whose soft mask declares 30000 × 30000 and holds 4 bytes.
inline std::string SMaskDeclaredHuge() {
  return Page("200 0 0 200 0 0 cm /Im Do", "<< /XObject << /Im 5 0 R >> >>",
              {Stream(std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\0", 12),
                      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /SMask 6 0 R"),
               Stream("\xFF\x80\x40\x00",
                      "/Type /XObject /Subtype /Image /Width 30000 /Height "
                      "30000 /ColorSpace /DeviceGray /BitsPerComponent 8")});
}

// A 65535 × 65535 one-bit image of zeros, drawn at 200 × 200 points.
inline std::string HugeImage() {
  const size_t row = (65535 + 7) / 8;
  return Page("200 0 0 200 0 0 cm /Im Do", "<< /XObject << /Im 5 0 R >> >>",
              {Stream(Deflate(std::string(4096, '\0'), row * 65535),
                      "/Type /XObject /Subtype /Image /Width 65535 /Height 65535 /ColorSpace "
                      "/DeviceGray /BitsPerComponent 1 /Filter /FlateDecode")});
}

// 100,000 nested clips: rectangles, then triangles.
inline std::string NestedClipRects() {
  std::string content;
  for (int i = 0; i < 100000; i++)
    content += Num(i * 0.0005) + " " + Num(i * 0.0005) + " 190 190 re W n\n";
  return Page(content + "1 0 0 rg 0 0 200 200 re f", "<< >>");
}
inline std::string NestedClipTriangles() {
  std::string content;
  for (int i = 0; i < 100000; i++) content += Num(i * 0.0005) + " 0 m 200 0 l 100 200 l h W n\n";
  return Page(content + "1 0 0 rg 0 0 200 200 re f", "<< >>");
}

// A free-form mesh (type 4) of 10^6 triangles, most outside the page (or
// all on it, `size` points wide), and
// a Coons patch mesh (type 6) of 10^6 patches.
inline std::string MeshTriangles(int size = 30) {
  // Flag, x, y (16 bits over -2000..2000), grey.
  std::string period;
  auto vertex = [&](int x, int y, int grey) {
    const unsigned ux = (unsigned)((x + 2000) * 65535 / 4000),
                   uy = (unsigned)((y + 2000) * 65535 / 4000);
    period += (char)0;
    period += (char)(ux >> 8);
    period += (char)ux;
    period += (char)(uy >> 8);
    period += (char)uy;
    period += (char)grey;
  };
  for (int i = 0; i < 1000; i++) {
    // Small ones spread far beyond the page, or large ones on it.
    const int x = size > 30 ? (i * 7) % 100 : (i * 37) % 4000 - 2000;
    const int y = size > 30 ? (i * 13) % 100 : (i * 91) % 4000 - 2000;
    vertex(x, y, 0);
    vertex(x + size, y, 128);
    vertex(x, y + size, 255);
  }
  const std::string data = Deflate(period, period.size() * 1000);
  return Page("/Sh sh", "<< /Shading << /Sh 5 0 R >> >>",
              {Stream(data,
                      "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 16 "
                      "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [-2000 2000 -2000 2000 0 1] "
                      "/Filter /FlateDecode")});
}
inline std::string MeshPatches() {
  std::string period;
  for (int i = 0; i < 100; i++) {
    period += (char)0;
    const int x = (i * 7) % 180, y = (i * 13) % 180;
    const int points[12][2] = {{0, 0},   {0, 7},   {0, 13}, {0, 20}, {7, 20}, {13, 20},
                               {20, 20}, {20, 13}, {20, 7}, {20, 0}, {13, 0}, {7, 0}};
    for (const auto& p : points) {
      period += (char)(x + p[0]);
      period += (char)(y + p[1]);
    }
    for (int c = 0; c < 4; c++) period += (char)(c * 80);
  }
  const std::string data = Deflate(period, period.size() * 10000);
  return Page("/Sh sh", "<< /Shading << /Sh 5 0 R >> >>",
              {Stream(data,
                      "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                      "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1] "
                      "/Filter /FlateDecode")});
}

// Text used as a clip: 200,000 glyphs.
inline std::string TextClip() {
  std::string content = "BT /F1 2 Tf 7 Tr 0 198 Td\n";
  const std::string line = "(" + std::string(1000, 'O') + ") Tj 0 -1 Td\n";
  for (int i = 0; i < 200; i++) content += line;
  content += "ET 0 0 1 rg 0 0 200 200 re f";
  return Page(content, "<< /Font << /F1 5 0 R >> >>",
              {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Text drawn as paths (glyphs far above 50 pixels): 40,000 letters each
// as large as the page, drawn over one another (each advance taken back);
// 400 letters a hundred thousand times the page, whose stroke covers it;
// and 200,000 letters along a line that leaves the page at once.
// A page drawing `content` (compressed) as a form, with Helvetica as /F1.
inline std::string TextForm(const std::string& content) {
  return Page("/X Do", "<< /XObject << /X 5 0 R >> >>",
              {Stream(Deflate(content, content.size()),
                      "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode "
                      "/Resources << /Font << /F1 6 0 R >> >>"),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}
inline std::string TextPathsOverPage() {
  std::string letters;
  for (int i = 0; i < 40000; i++) letters += "(O)778";
  return TextForm("BT /F1 300 Tf -20 -20 Td [" + letters + "] TJ ET");
}
inline std::string TextPathsHuge() {
  std::string letters;
  for (int i = 0; i < 400; i++) letters += "(O)778";
  return TextForm("BT /F1 20000000 Tf -14000000 -7200100 Td [" + letters + "] TJ ET");
}
inline std::string TextPathsOffPage() {
  return TextForm("0 0 1 rg 0 0 20 20 re f BT /F1 60 Tf 0 100 Td (" + std::string(200000, 'O') +
                  ") Tj ET");
}

// A chain of soft masks: each mask's group draws under the next mask.
inline std::string SMaskChain(int length) {
  std::vector<std::string> more;
  // Objects from 5: per link a graphics state (5 + 2i) and its group (6 + 2i).
  for (int i = 0; i < length; i++) {
    const int group = 6 + 2 * i, next = 5 + 2 * (i + 1);
    more.push_back("<< /Type /ExtGState /SMask << /S /Luminosity /G " + std::to_string(group) +
                   " 0 R >> >>");
    const std::string inner = i + 1 < length ? "/GS " + std::to_string(next) + " 0 R" : "";
    more.push_back(Stream(i + 1 < length ? "/GS gs 1 g 0 0 200 200 re f" : "1 g 0 0 200 200 re f",
                          "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S "
                          "/Transparency /CS /DeviceGray >> /Resources << /ExtGState << " +
                              inner + " >> >>"));
  }
  return Page("/GS gs 1 0 0 rg 20 20 160 160 re f", "<< /ExtGState << /GS 5 0 R >> >>", more);
}

// An axial shading whose function cannot be loaded.
inline std::string ShadingBadFunction() {
  return Page("/Sh sh", "<< /Shading << /Sh 5 0 R >> >>",
              {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function 99 0 R >>"});
}

// A tiling pattern stepping by a millionth of a point, and one whose cell
// paints with itself.
inline std::string TilingTinyStep() {
  return Page("/Pattern cs /P scn 0 0 200 200 re f", "<< /Pattern << /P 5 0 R >> >>",
              {Stream("0 0 1 rg 0 0 0.5 0.5 re f",
                      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 0.000001 "
                      "/YStep 0.000001 /Resources << >>")});
}
inline std::string TilingSelfReference() {
  return Page("/Pattern cs /P scn 0 0 200 200 re f", "<< /Pattern << /P 5 0 R >> >>",
              {Stream("0 0 1 rg 0 0 5 5 re f /Pattern cs /P scn 5 5 5 5 re f",
                      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                      "/YStep 10 /Resources << /Pattern << /P 5 0 R >> >>")});
}

// Images that declare 65535 x 65535 pixels in each encoding, over a blue
// square: the image is left out (the render says so), the square stays.
inline std::string DeclaredHugeImage(const std::string& filter, const std::string& data,
                                     const std::string& extra) {
  return Page("0 0 1 rg 10 10 50 50 re f q 180 0 0 180 10 10 cm /Im Do Q",
              "<< /XObject << /Im 5 0 R >> >>",
              {Stream(data, "/Type /XObject /Subtype /Image /Width 65535 /Height 65535 " + extra +
                                " /Filter /" + filter)});
}
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += (char)b;
  return out;
}
inline std::string HugeJpeg() {
  // SOI, a quantisation table, a baseline frame of 65535 x 65535 with three
  // components, two one-code Huffman tables, a scan, a little data, EOI.
  std::string jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00}) + std::string(64, '\1') +
                     Bytes({0xFF, 0xC0, 0x00, 0x11, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x01, 0x11,
                            0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00});
  for (int table : {0x00, 0x10})
    jpeg +=
        Bytes({0xFF, 0xC4, 0x00, 0x14, table, 1}) + std::string(15, '\0') + std::string(1, '\0');
  jpeg +=
      Bytes({0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x3F, 0x00}) +
      std::string(1000, '\0') + Bytes({0xFF, 0xD9});
  return DeclaredHugeImage("DCTDecode", jpeg, "/ColorSpace /DeviceRGB /BitsPerComponent 8");
}
inline std::string HugeJpx() {
  // A codestream: SOC, SIZ (65535 x 65535, one 8-bit component), COD, QCD,
  // one tile part with a little data, EOC.
  std::string j2k =
      Bytes({0xFF, 0x4F, 0xFF, 0x51, 0x00, 41, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF,
             0xFF}) +
      std::string(8, '\0') + Bytes({0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}) +
      std::string(8, '\0') +
      Bytes({0x00, 0x01, 0x07, 0x01, 0x01, 0xFF, 0x52, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01,
             0x00, 0x05, 0x04, 0x04, 0x00, 0x00, 0xFF, 0x5C, 0x00, 0x04, 0x40, 0x40, 0xFF,
             0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0x93}) +
      std::string(500, '\0') + Bytes({0xFF, 0xD9});
  return DeclaredHugeImage("JPXDecode", j2k, "/ColorSpace /DeviceGray /BitsPerComponent 8");
}
inline std::string HugeJbig2() {
  // An embedded stream: a page information segment of 65535 x 65535, then
  // an immediate generic region as large.
  std::string info =
      Bytes({0, 0, 0, 0, 48, 0, 1, 0, 0, 0, 19, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}) +
      std::string(10, '\0') + Bytes({0});
  std::string region =
      Bytes({0, 0, 0, 1, 38, 0, 1, 0, 0, 0, 118, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}) +
      std::string(9, '\0') + Bytes({0x00, 0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE}) +
      std::string(92, '\0');
  return DeclaredHugeImage("JBIG2Decode", info + region,
                           "/ColorSpace /DeviceGray /BitsPerComponent 1");
}
inline std::string HugePredictorImage() {
  return DeclaredHugeImage(
      "FlateDecode", Deflate(std::string(4096, '\0'), 1 << 20),
      "/ColorSpace /DeviceRGB /BitsPerComponent 8 /DecodeParms << /Predictor 15 /Colors 3 "
      "/Columns 65535 /BitsPerComponent 8 >>");
}
// Page content in two streams: the first paints a blue square, the second
// (red squares elsewhere) does not decode whole (damaged data, as data past
// the decoded size limit are cut): what it held is left out, and the
// render says so.
inline std::string ContentUnread() {
  std::string bad = Deflate("1 0 0 rg 150 150 20 20 re f\n", 1 << 16);
  for (size_t i = bad.size() / 2; i < bad.size() / 2 + 64; i++) bad[i] = (char)0xFF;
  std::string file =
      Page("", "<< >>", {Stream("0 0 1 rg 10 10 50 50 re f"), Stream(bad, "/Filter /FlateDecode")});
  // The page's Contents: both streams.
  file.replace(file.find("/Contents 4 0 R"), 15, "/Contents [5 0 R 6 0 R]");
  return file;
}

struct page {
  const char* name;
  std::string (*make)();
};

inline const std::vector<page>& Pages() {
  static const std::vector<page> pages = {
      {"type3-extreme-matrix", Type3ExtremeMatrix},
      {"form-fanout-10x10", [] { return FormFanout(10, 10); }},
      {"form-fanout-12x4", [] { return FormFanout(12, 4); }},
      {"dash-line", DashedLine},
      {"dash-curve", DashedCurve},
      {"smask-declared-huge", SMaskDeclaredHuge},
      {"image-huge-1bit", HugeImage},
      {"clip-nested-rects", NestedClipRects},
      {"clip-nested-triangles", NestedClipTriangles},
      {"mesh-triangles", [] { return MeshTriangles(); }},
      {"mesh-triangles-on-page", [] { return MeshTriangles(100); }},
      {"mesh-patches", MeshPatches},
      {"text-clip", TextClip},
      {"text-paths-over-page", TextPathsOverPage},
      {"text-paths-huge", TextPathsHuge},
      {"text-paths-off-page", TextPathsOffPage},
      {"smask-chain-5", [] { return SMaskChain(5); }},
      {"smask-chain-100", [] { return SMaskChain(100); }},
      {"shading-bad-function", ShadingBadFunction},
      {"tiling-tiny-step", TilingTinyStep},
      {"tiling-self-reference", TilingSelfReference},
      {"image-jpeg-declared-huge", HugeJpeg},
      {"image-jpx-declared-huge", HugeJpx},
      {"image-jbig2-declared-huge", HugeJbig2},
      {"image-predictor-declared-huge", HugePredictorImage},
      {"content-unread", ContentUnread},
  };
  return pages;
}

}  // namespace hostile
