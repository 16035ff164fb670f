// vxrender: renders pages of a PDF file to image files at a given
// resolution, for tests, benchmarks and people.
//
//   vxrender [-r dpi] [-f first] [-l last] [-p password] [-F format] [-A] file.pdf [prefix]
//
// Annotations are drawn over the page as viewers show them (widgets last,
// a plain border for those without an appearance); -A leaves them out.
// Formats: png (the default); ppm, the raw pixels, as PGM (.pgm) for a grey
// page and PPM (.ppm) otherwise; none, which renders and writes nothing
// (for timing). Pages are written as <prefix>-<n>.<ext> (n padded to the
// width of the page count); the prefix defaults to the file name without
// ".pdf".
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "open_problem.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_font.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"
#include "vx/vx_image.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"

namespace {

// The pixels of the page bitmaps, kept from page to page. On Linux they
// are asked for in 2 MiB pages: where the first touch of each 4 KiB page
// traps into a hypervisor, those faults cost more than drawing the page.
class page_pixels {
 public:
  ~page_pixels() { Release(); }

  // At least `size` bytes, or null.
  uint8_t* Get(size_t size) {
    if (size <= m_Size) return m_pData;
    Release();
#if defined(__linux__)
    const size_t huge = (size_t)2 << 20;
    const size_t rounded = (size + huge - 1) / huge * huge;
    void* block =
        mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE);
    m_pData = (uint8_t*)block;
    m_Size = rounded;
#else
    m_pData = (uint8_t*)malloc(size);
    m_Size = m_pData ? size : 0;
#endif
    return m_pData;
  }

 private:
  void Release() {
#if defined(__linux__)
    if (m_pData) munmap(m_pData, m_Size);
#else
    free(m_pData);
#endif
    m_pData = nullptr;
    m_Size = 0;
  }
  uint8_t* m_pData = nullptr;
  size_t m_Size = 0;
};

#if defined(__linux__)
// Addresses for a whole page of pixels where only the rows being drawn
// have memory, the rest reserved without access, so that a stray access
// outside them faults instead of touching other data. A band's rows are
// one band's memory that never moves: the page's addresses move instead,
// its row 0 put where the band's first row lands in that memory, inside a
// reservation a page long on either side of it. Moving the memory to each
// band's place made every 4 KiB page of it trap into the hypervisor again
// where a band is not a whole number of 2 MiB pages (a landscape page).
// Rows drawn taller than a band get fresh memory of their own in a page
// of addresses of their own.
class band_window {
 public:
  ~band_window() {
    DropTaller();
    Release();
  }

  // Readies a page of `height` rows of `pitch` bytes drawn in bands of
  // `band_rows` rows, a band a whole number of 4 KiB pages; false when
  // the memory is refused.
  bool Open(size_t pitch, int height, int band_rows) {
    DropTaller();
    const size_t band_bytes = pitch * band_rows;
    const size_t bands = ((size_t)height + band_rows - 1) / band_rows;
    m_PageBytes = bands * band_bytes;
    if (band_bytes != m_BandBytes || m_PageBytes > m_Margin) {
      Release();
      const size_t huge = (size_t)2 << 20;
      const size_t margin = (m_PageBytes + huge - 1) / huge * huge;
      uint8_t* reserved = (uint8_t*)Aligned(margin * 2 + band_bytes, PROT_NONE);
      if (!reserved) return false;
      m_pReserved = reserved;
      m_Margin = margin;
      m_BandBytes = band_bytes;
    }
    m_Pitch = pitch;
    m_BandRows = band_rows;
    return true;
  }

  // Gives rows [top, top + rows) memory and answers the address of the
  // page's row 0 for their draw, or null when the memory is refused: the
  // band's memory when the rows are one band, else fresh memory for them
  // all. Fresh memory given before goes back: its rows have been handed
  // over.
  uint8_t* Map(int top, int rows) {
    if (!m_pReserved) return nullptr;
    DropTaller();
    if (rows <= m_BandRows && top % m_BandRows == 0) {
      if (!m_bBand && !MakeBand()) return nullptr;
      return Band() - (size_t)top * m_Pitch;
    }
    // The band's memory goes while the taller rows have theirs (it is
    // made again for the next band): a page drawn so holds one or the
    // other, not both.
    DropBand();
    uint8_t* page = (uint8_t*)Aligned(m_PageBytes, PROT_NONE);
    if (!page) return nullptr;
    m_pTaller = page;
    // Whole 4 KiB pages around the rows: a band drawn again from a higher
    // row need not start on a page.
    const uintptr_t size = 4096;
    uint8_t* at = page + (size_t)top * m_Pitch;
    uint8_t* start = (uint8_t*)((uintptr_t)at & ~(size - 1));
    uint8_t* end = (uint8_t*)(((uintptr_t)at + (size_t)rows * m_Pitch + size - 1) & ~(size - 1));
    void* whole = mmap(start, end - start, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (whole == MAP_FAILED) return nullptr;
    madvise(whole, end - start, MADV_HUGEPAGE);
    return page;
  }

 private:
  uint8_t* Band() const { return m_pReserved + m_Margin; }
  // Memory for the band, in the middle of the reservation; false when
  // refused.
  bool MakeBand() {
    void* band = mmap(Band(), m_BandBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (band == MAP_FAILED) return false;
    m_bBand = true;
    // Huge pages for every whole 2 MiB of the band: where the first touch
    // of each 4 KiB page traps into a hypervisor, and every miss of the
    // translation cache walks two page tables, small pages cost more than
    // drawing the page.
    madvise(band, m_BandBytes, MADV_HUGEPAGE);
    memset(band, 0xFF, m_BandBytes);
    return true;
  }
  // Lets the band's memory go; its addresses stay reserved.
  void DropBand() {
    if (!m_bBand) return;
    mmap(Band(), m_BandBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
         -1, 0);
    m_bBand = false;
  }
  void DropTaller() {
    if (m_pTaller) munmap(m_pTaller, m_PageBytes);
    m_pTaller = nullptr;
  }
  void Release() {
    if (m_pReserved) munmap(m_pReserved, m_Margin * 2 + m_BandBytes);
    m_pReserved = nullptr;
    m_bBand = false;
    m_Margin = m_BandBytes = 0;
  }
  // `size` bytes at a 2 MiB boundary, so that the band's memory starts on
  // a huge page; null when refused.
  static void* Aligned(size_t size, int prot) {
    const size_t huge = (size_t)2 << 20;
    void* block =
        mmap(nullptr, size + huge, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    uint8_t* start = (uint8_t*)block;
    uint8_t* at = (uint8_t*)(((uintptr_t)start + huge - 1) & ~(uintptr_t)(huge - 1));
    if (at > start) munmap(start, at - start);
    if (start + huge > at) munmap(at + size, start + huge - at);
    return at;
  }

  // The band's memory lies at m_Margin into the reservation, which is
  // m_Margin * 2 + m_BandBytes long.
  uint8_t* m_pReserved = nullptr;
  bool m_bBand = false;
  // The page of addresses of the last taller draw (none: null).
  uint8_t* m_pTaller = nullptr;
  size_t m_Margin = 0, m_BandBytes = 0, m_PageBytes = 0, m_Pitch = 0;
  int m_BandRows = 0;
};

// The rows of a band and the pitch of a page `width` pixels wide and
// `height` rows high drawn in bands, three bytes a pixel. A band is a
// whole number of 2 MiB pages when that wastes little (a pitch of whole
// 4 KiB, 512 rows), so that it is all huge pages; else, as for a
// page narrower than a quarter of a 4 KiB pitch or one that fits in a
// band, a whole number of 4 KiB pages (a pitch of whole 64 bytes, rows a
// multiple of 64), so that a small page costs its own size rather than
// 2 MiB, and a wide one not half again.
struct band_geometry {
  size_t pitch;
  int rows;
};

band_geometry BandGeometry(int width, int height) {
  const size_t bytes = (size_t)width * 3;
  const size_t huge_pitch = (bytes + 4095) / 4096 * 4096;
  const int rows = 512;
  if (height > rows && (huge_pitch - bytes) * 8 <= bytes) return {huge_pitch, rows};
  const size_t pitch = (bytes + 63) / 64 * 64;
  const int fitted = (height + 63) / 64 * 64;
  return {pitch, fitted < rows ? fitted : rows};
}
#else
// Elsewhere pages are drawn whole.
class band_window {};
#endif

enum class output_format { png, ppm, none };

// Says on stderr, once per font name, which fonts that embed no program
// are drawn in a face of another name.
class subst_reporter : public vxi_subst_observer {
 public:
  void OnFontSubstituted(const vx_string& face_name, const vx_subst_font& subst,
                         FT_Face face) override {
    if (face && (subst.m_SubstFlags & VX_SUBSTFLAG_EXACT)) return;
    // The symbol fonts of the standard 14 are never embedded by design and
    // their clones stand in for them (check marks of most forms): nothing
    // worth saying.
    if (face && (face_name == vx_stringc("Symbol") || face_name == vx_stringc("ZapfDingbats")))
      return;
    if (!m_Reported.insert(std::string(face_name.c_str())).second) return;
    if (!face) {
      fprintf(stderr, "vxrender: font %s is not embedded and no face was found for it\n",
              face_name.c_str());
      return;
    }
    std::string shown = face->family_name ? face->family_name : "";
    if (face->style_name && strcmp(face->style_name, "Regular") != 0)
      shown += std::string(" ") + face->style_name;
    fprintf(stderr, "vxrender: font %s is not embedded: drawn with %s\n", face_name.c_str(),
            shown.c_str());
  }

 private:
  std::set<std::string> m_Reported;
};

const char kUsage[] =
    "usage: vxrender [-r dpi] [-f first] [-l last] [-p password] [-F png|ppm|none] [-A] "
    "file.pdf [prefix]\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  fputs(
      "Renders pages of a PDF file to image files <prefix>-<n>.png (or .ppm/.pgm).\n"
      "  -r dpi       resolution in dots per inch (default 150)\n"
      "  -f first     first page to render (default 1; past the end: the last page)\n"
      "  -l last      last page to render (default and past the end: the last page)\n"
      "  -p password  password of an encrypted file\n"
      "  -F format    png (default), ppm (raw pixels; grey pages as .pgm) or none\n"
      "  -A           leave annotations out\n"
      "  -h, --help   this text\n"
      "The prefix defaults to the file name without \".pdf\". Exit status: 0 done,\n"
      "1 bad arguments or a file that does not open, 2 a page that could not be\n"
      "rendered or written.\n",
      stdout);
}

// Reports a bad option value and answers 1, the exit status.
int BadValue(const char* option, const char* value, const char* wanted) {
  fprintf(stderr, "vxrender: bad value '%s' for %s: %s\n", value, option, wanted);
  Usage();
  return 1;
}

bool ParseInt(const char* text, int* value) {
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (!text[0] || *end || v < 1 || v > 100000) return false;
  *value = (int)v;
  return true;
}

// A page number: any integer, clamped to the document later.
bool ParsePage(const char* text, int* value) {
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (!text[0] || *end) return false;
  if (v < 0) v = 0;
  if (v > 1000000000 || errno == ERANGE) v = 1000000000;
  *value = (int)v;
  return true;
}

// Whether every pixel of a 24-bit RGB bitmap has equal blue, green and red.
bool IsGrey(const vx_dib& bitmap) {
  const int width = bitmap.GetWidth();
  for (int y = 0; y < bitmap.GetHeight(); y++) {
    const uint8_t* row = bitmap.GetScanline(y);
    unsigned differ = 0;
    for (int x = 0; x < width; x++, row += 3) differ |= (row[0] ^ row[1]) | (row[1] ^ row[2]);
    if (differ) return false;
  }
  return true;
}

// Makes `grey` an 8-bit grey view of a grey RGB bitmap, packed into the
// bitmap's own buffer: row y lands at y * width, never past the pixels
// still to be read.
bool PackGrey(vx_dib* bitmap, vx_dib* grey) {
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  uint8_t* buffer = bitmap->GetBuffer();
  for (int y = 0; y < height; y++) {
    const uint8_t* src = bitmap->GetScanline(y);
    uint8_t* dest = buffer + (size_t)y * width;
    for (int x = 0; x < width; x++) dest[x] = src[x * 3];
  }
  return grey->Create(width, height, VX_DIB_8bppIndexed, buffer, width);
}

// Writes a grey bitmap (one byte a pixel) as PGM or an RGB bitmap as
// PPM. False when the file cannot be written.
bool WritePnm(const vx_dib& bitmap, bool grey, const std::string& path) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  bool ok = fprintf(file, "%s\n%d %d\n255\n", grey ? "P5" : "P6", width, height) > 0;
  std::unique_ptr<uint8_t[]> rgb(grey ? nullptr : new uint8_t[(size_t)width * 3]);
  for (int y = 0; ok && y < height; y++) {
    const uint8_t* row = bitmap.GetScanline(y);
    if (!grey) {
      uint8_t* out = rgb.get();
      for (int x = 0; x < width; x++, row += 3, out += 3) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
      }
      row = rgb.get();
    }
    const size_t size = (size_t)width * (grey ? 1 : 3);
    ok = fwrite(row, 1, size, file) == size;
  }
  return fclose(file) == 0 && ok;
}

// Annotations without an appearance that the page render could not draw
// from their own entries get the plain border viewers draw; only rows
// `top` to `top + rows - 1` are drawn.
void DrawBorders(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params, int top,
                 int rows) {
  pdf_annot_list list(page);
  vx_device device;
  device.Attach(bitmap);
  const vx_rect band(0, top, bitmap->GetWidth(), top + rows);
  device.SetClip_Rect(&band);
  vx_matrix matrix;
  page->GetScaledDisplayMatrix(matrix, 0, 0, params.m_Scale, 0);
  for (int i = 0; i < list.Count(); i++) {
    pdf_annot* annot = list.GetAt(i);
    if (!PDF_GetAnnotAP(annot->GetAnnotDict(), pdf_annot::Normal) &&
        !PDF_IsDrawnFromEntries(annot->GetSubtype()))
      annot->DrawBorder(&device, &matrix, &params.m_Options);
  }
}

// 0 when the page was written, 2 when it could not be rendered or saved.
// `stem` is the output path without its extension.
int RenderPage(pdf_document* doc, int index, float dpi, output_format format, bool annots,
               page_pixels* pixels, band_window* window, const std::string& stem) {
  pdf_dictionary* dict = doc->GetPage(index);
  if (!dict) {
    fprintf(stderr, "vxrender: page %d cannot be read\n", index + 1);
    return 2;
  }
  pdf_page page;
  page.Load(doc, dict, TRUE);
  pdf_page_render_params params;
  if (!PDF_GetPageBitmapSize(&page, dpi, 0, &params.m_Width, &params.m_Height)) {
    fprintf(stderr, "vxrender: page %d has an unusable size\n", index + 1);
    return 2;
  }
  params.m_Scale = dpi / 72.0f;
  params.m_bAnnotations = annots;
  const int width = params.m_Width, height = params.m_Height;
  // Three bytes a pixel: the page is opaque, and a fourth byte would only
  // grow the largest block of the run by a third.
  int pitch = (width * 3 + 3) / 4 * 4;
  vx_dib bitmap;
  int incomplete = 0, left_out = 0;
  int status;
#if defined(__linux__)
  if (format == output_format::none) {
    // Nothing to keep: the page is drawn a band at a time through one
    // band's memory, so a large page needs no more than that.
    const band_geometry geometry = BandGeometry(width, height);
    pitch = (int)geometry.pitch;
    const int band_rows = geometry.rows;
    uint8_t* base = window->Open(pitch, height, band_rows) ? window->Map(0, band_rows) : nullptr;
    if (!base || !bitmap.Create(width, height, VX_DIB_Rgb, base, pitch)) {
      fprintf(stderr, "vxrender: page %d: out of memory\n", index + 1);
      return 2;
    }
    // Each draw has the page's addresses where its rows have memory.
    bool mapped = true;
    status = PDF_RenderPageInBands(
        &page, &bitmap, params, band_rows,
        [&](int top, int rows) {
          if (annots) DrawBorders(&page, &bitmap, params, top, rows);
          return true;
        },
        [&](int top, int rows) {
          uint8_t* row0 = window->Map(top, rows);
          mapped = row0 && bitmap.Create(width, height, VX_DIB_Rgb, row0, pitch);
          return mapped;
        },
        &incomplete, &left_out);
    if (!mapped) {
      fprintf(stderr, "vxrender: page %d: out of memory\n", index + 1);
      return 2;
    }
  } else
#endif
  {
    uint8_t* buffer = pixels->Get((size_t)pitch * height);
    if (!buffer || !bitmap.Create(width, height, VX_DIB_Rgb, buffer, pitch)) {
      fprintf(stderr, "vxrender: page %d: out of memory\n", index + 1);
      return 2;
    }
    status = PDF_RenderPage(&page, &bitmap, params, &incomplete, &left_out);
    if (status == PDF_RENDER_DONE && annots) DrawBorders(&page, &bitmap, params, 0, height);
  }
  if (status != PDF_RENDER_DONE) {
    fprintf(stderr, "vxrender: page %d could not be rendered\n", index + 1);
    return 2;
  }
  if (incomplete) {
    // As for a damaged file, with what was left out.
    std::string what;
    if (left_out & PDF_LEFT_OUT_IMAGE)
      what += "; an image left out: damaged, or past the size limits";
    if (left_out & PDF_LEFT_OUT_CONTENT)
      what += "; page content left out: damaged, or decoding past the size limit";
    fprintf(stderr, "vxrender: page %d: some content could not be drawn%s\n", index + 1,
            what.c_str());
  }
  if (format == output_format::none) return 0;
  // A grey page goes out grey: the same pixels in a third of the bytes,
  // which deflate compresses in about half the time.
  vx_dib grey;
  const bool is_grey = IsGrey(bitmap) && PackGrey(&bitmap, &grey);
  std::string path;
  bool written;
  if (format == output_format::ppm) {
    path = stem + (is_grey ? ".pgm" : ".ppm");
    written = WritePnm(is_grey ? grey : bitmap, is_grey, path);
  } else {
    path = stem + ".png";
    std::unique_ptr<vxi_stream_writer> file(
        vxi_stream_writer::CreateFileStreamWriter(path.c_str()));
    std::unique_ptr<vxi_image_encoder> encoder(VX_NewPngEncoder());
    written =
        file && encoder && encoder->Encode(is_grey ? &grey : &bitmap, file.get()) && file->Flush();
  }
  if (!written) {
    fprintf(stderr, "vxrender: cannot write %s\n", path.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int dpi = 150, first = 1, last = 0;
  output_format format = output_format::png;
  bool annots = true;
  std::string password, input, prefix;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool is_option = arg[0] == '-' && arg[1];
    if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
      Help();
      return 0;
    }
    if (is_option && strchr("rflpF", arg[1]) && !arg[2] && i + 1 >= argc) {
      fprintf(stderr, "vxrender: %s needs a value\n", arg);
      Usage();
      return 1;
    }
    if (!strcmp(arg, "-r")) {
      const char* value = argv[++i];
      if (!ParseInt(value, &dpi)) return BadValue("-r", value, "dots per inch from 1 to 100000");
    } else if (!strcmp(arg, "-f")) {
      const char* value = argv[++i];
      if (!ParsePage(value, &first)) return BadValue("-f", value, "a page number");
    } else if (!strcmp(arg, "-l")) {
      const char* value = argv[++i];
      if (!ParsePage(value, &last)) return BadValue("-l", value, "a page number");
      if (last < 1) return BadValue("-l", value, "a page number from 1");
    } else if (!strcmp(arg, "-p")) {
      password = argv[++i];
    } else if (!strcmp(arg, "-F")) {
      const char* name = argv[++i];
      if (!strcmp(name, "png")) {
        format = output_format::png;
      } else if (!strcmp(name, "ppm")) {
        format = output_format::ppm;
      } else if (!strcmp(name, "none")) {
        format = output_format::none;
      } else {
        return BadValue("-F", name, "png, ppm or none");
      }
    } else if (!strcmp(arg, "-A")) {
      annots = false;
    } else if (is_option) {
      fprintf(stderr, "vxrender: unknown option %s\n", arg);
      Usage();
      return 1;
    } else if (input.empty()) {
      input = arg;
    } else if (prefix.empty()) {
      prefix = arg;
    } else {
      fprintf(stderr, "vxrender: too many arguments: %s\n", arg);
      Usage();
      return 1;
    }
  }
  if (input.empty()) {
    fprintf(stderr, "vxrender: no file given\n");
    Usage();
    return 1;
  }
  const std::string problem = vxtool::FileProblem(input);
  if (!problem.empty()) {
    fprintf(stderr, "vxrender: cannot open %s: %s\n", input.c_str(), problem.c_str());
    return 1;
  }
  if (prefix.empty()) {
    prefix = input;
    if (prefix.size() > 4 && prefix.compare(prefix.size() - 4, 4, ".pdf") == 0)
      prefix.resize(prefix.size() - 4);
  }
#if defined(__GLIBC__)
  // Blocks freed after a page stay in the heap for the next one instead of
  // going back to the system, to be faulted in again.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  vx_context::Create();
  subst_reporter reporter;
  if (vx_font_mgr* fonts = VX_GetFontMgr()) fonts->SetSubstObserver(&reporter);
  int result = 0;
  {
    page_pixels pixels;
    band_window window;
    pdf_parser parser;
    if (!password.empty()) parser.SetPassword(password.c_str());
    const int error = parser.StartParse(input.c_str());
    if (error != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "vxrender: cannot open %s: %s\n", input.c_str(),
              vxtool::ParseProblem(error, input, !password.empty()).c_str());
      result = 1;
    } else {
      pdf_document* doc = parser.GetDocument();
      // The document's form, loaded once: pages that regenerate widget
      // appearances test shared streams against it instead of loading
      // the form again for every page.
      std::unique_ptr<pdf_interactive_form> form;
      if (annots) form.reset(new pdf_interactive_form(doc));
      const int count = doc->GetPageCount();
      if (count <= 0) {
        fprintf(stderr, "vxrender: cannot open %s: it has no pages\n", input.c_str());
        result = 1;
      }
      // Pages past either end are clamped, and said so.
      if (count > 0 && (first < 1 || first > count)) {
        const int clamped = first < 1 ? 1 : count;
        fprintf(stderr,
                "vxrender: page %d is out of range (the file has %d page%s); "
                "rendering from page %d\n",
                first, count, count == 1 ? "" : "s", clamped);
        first = clamped;
      }
      if (last == 0 || last > count) last = count;
      if (count > 0 && last < first) {
        fprintf(stderr, "vxrender: the last page (%d) is before the first (%d)\n", last, first);
        result = 1;
      }
      const int digits = (int)std::to_string(count).size();
      for (int n = first; n <= last; n++) {
        char number[16];
        snprintf(number, sizeof(number), "%0*d", digits, n);
        if (RenderPage(doc, n - 1, (float)dpi, format, annots, &pixels, &window,
                       prefix + "-" + number))
          result = 2;
      }
      // Damage read around is still said: what it held is not drawn.
      for (uint32_t objnum : parser.GetRefusedStreams())
        fprintf(stderr,
                "vxrender: object %u is a stream inside an object stream, which may hold "
                "none: read as its dictionary alone\n",
                objnum);
    }
  }
  if (vx_font_mgr* fonts = VX_GetFontMgr()) fonts->SetSubstObserver(nullptr);
  vx_context::Destroy();
  return result;
}
