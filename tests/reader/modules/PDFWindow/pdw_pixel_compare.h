// Pixel comparisons of the widget drawing tests: the page written with the
// widgets' content, our device drawing against an outside renderer's picture
// of that file, region by region; the pictures listed by pdfimages; and
// files kept for a look under VX_RENDER_KEEP=dir.
#ifndef PDW_PIXEL_COMPARE_H
#define PDW_PIXEL_COMPARE_H

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_page.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace pdwtest {

// A font map whose fonts land in the document the widgets are written into.
class doc_font_map : public CVXE_FontMap {
 public:
  explicit doc_font_map(pdf_document* doc) : m_pDoc(doc) {}
  pdf_document* GetDocument() override { return m_pDoc; }

 private:
  pdf_document* m_pDoc;
};

// A region of a bitmap in device pixels.
struct pixel_box {
  int left;
  int top;
  int width;
  int height;
};

// Whether two 0xRRGGBB colours are within 32 levels in every channel.
inline bool Close(uint32_t p, uint32_t q) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 32)
      return false;
  }
  return true;
}

// Whether b has a pixel close to a's pixel at (x, y), at the same place
// or, with slack, that many pixels around it (two rasterisers shade glyph
// edges and place half-pixel lines differently).
inline bool Matched(const vx_dib& a, const vx_dib& b, int x, int y, int slack) {
  const uint32_t p = rendertest::Rgb(a, x, y);
  for (int dy = -slack; dy <= slack; ++dy)
    for (int dx = -slack; dx <= slack; ++dx) {
      const int bx = x + dx, by = y + dy;
      if (bx < 0 || by < 0 || bx >= b.GetWidth() || by >= b.GetHeight()) continue;
      if (Close(p, rendertest::Rgb(b, bx, by))) return true;
    }
  return false;
}

// The share of the box's pixels of a that b does not match; 1 for an
// empty box.
inline double MissingShare(const vx_dib& a, const vx_dib& b, const pixel_box& box, int slack) {
  int missing = 0;
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) missing += !Matched(a, b, x, y, slack);
  const int total = box.width * box.height;
  return total > 0 ? static_cast<double>(missing) / total : 1;
}

// Both ways: what we draw is in the tool's picture, and the reverse.
inline double TwoWayShare(const vx_dib& a, const vx_dib& b, const pixel_box& box, int slack) {
  return std::max(MissingShare(a, b, box, slack), MissingShare(b, a, box, slack));
}

// The share of the box's pixels that either bitmap fails to match in the
// other; 1 for an empty box.
inline double EitherMissingShare(const vx_dib& a, const vx_dib& b, const pixel_box& box,
                                 int slack) {
  int differing = 0;
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x)
      differing += !Matched(a, b, x, y, slack) || !Matched(b, a, x, y, slack);
  const int total = box.width * box.height;
  return total > 0 ? static_cast<double>(differing) / total : 1;
}

// Writes data as name into VX_RENDER_KEEP's folder, for a look; nothing
// when that is not set.
inline void KeepFile(const std::string& name, const std::string& data) {
  if (const char* keep = getenv("VX_RENDER_KEEP"))
    vxtest::WriteFile(std::string(keep) + "/" + name, data);
}

// The bitmap kept as a binary PPM.
inline void KeepPpm(const vx_dib& bitmap, const std::string& name) {
  if (!getenv("VX_RENDER_KEEP")) return;
  std::string data = "P6\n" + std::to_string(bitmap.GetWidth()) + " " +
                     std::to_string(bitmap.GetHeight()) + "\n255\n";
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      const uint32_t p = rendertest::Rgb(bitmap, x, y);
      data += static_cast<char>(p >> 16);
      data += static_cast<char>((p >> 8) & 0xFF);
      data += static_cast<char>(p & 0xFF);
    }
  KeepFile(name, data);
}

// Writes the page's objects as its content and the document as name in
// the scratch folder (kept under VX_RENDER_KEEP too); the file's path, empty
// when it could not be written.
inline std::string SavePage(pdf_page& page, pdf_document* doc, const std::string& name) {
  pdf_content_generator generator(&page);
  generator.GenerateContent();
  const std::string path = vxtest::ScratchDir() + "/" + name;
  {
    pdf_creator creator(doc);
    if (!creator.Create(path.c_str(), 0)) return std::string();
  }
  KeepFile(name, pdfopen::ReadAll(path));
  return path;
}

// The pictures `pdfimages -list` finds in the file, as "type WxH colour"
// ("image 40x30 rgb", "smask 40x30 gray"); its output goes to raw. Returns
// the tool's exit status.
inline int ListImages(const std::string& path, std::multiset<std::string>* listed,
                      std::string* raw) {
  const int status = vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(path), raw);
  std::istringstream lines(*raw);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string page_no, num, type, w, h, colour;
    if (!(f >> page_no >> num >> type >> w >> h >> colour) || page_no == "page" ||
        page_no[0] == '-')
      continue;
    listed->insert(type + " " + w + "x" + h + " " + colour);
  }
  return status;
}

}  // namespace pdwtest

#endif  // PDW_PIXEL_COMPARE_H
