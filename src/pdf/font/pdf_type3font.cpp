// Type 3 fonts: font matrix, widths and encoding, and glyphs parsed from
// their procedures on first use.
#include "pdf/pdf_type3font.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_dib.h"

// Rounds half away from zero, saturating at the int range (NaN gives 0): an
// extreme font matrix scales widths and boxes far beyond it.
static int RoundAway(float v) {
  // NaN is the one value that differs from itself, so this test catches it before the range
  // checks, which it would pass through.
  if (!(v == v)) return 0;
  // Working in double keeps the added half exact for every int-sized value; 2.5 becomes 3.0 and
  // -2.5 becomes -3.0, and the cast then cuts toward zero.
  const double r = v > 0 ? (double)v + 0.5 : (double)v - 0.5;
  // Both limits must be tested before the cast, since converting an out-of-range double to int is
  // undefined.
  if (r >= 2147483647.0) return INT_MAX;
  if (r <= -2147483648.0) return INT_MIN;
  return (int)r;
}

// The zero box matters: LoadChar takes an empty box as "none declared" and measures the content
// instead.
pdf_type3_char::pdf_type3_char()
    : m_bColored(0), m_bResourceMissing(0), m_pForm(nullptr), m_pBitmap(nullptr), m_Width(0) {
  m_BBox.left = m_BBox.top = m_BBox.right = m_BBox.bottom = 0;
}

// The glyph owns its form and bitmap. The form may already be null, because LoadChar drops one
// without objects.
pdf_type3_char::~pdf_type3_char() {
  delete m_pForm;
  delete m_pBitmap;
}

pdf_type3_font::pdf_type3_font()
    : pdf_simple_font(PDFFONT_TYPE3),
      m_pCharProcs(nullptr),
      m_pPageResources(nullptr),
      m_pFontResources(nullptr) {
  // Zero stands for "no width given" and sends GetCharWidthF to the glyph itself.
  memset(m_CharWidthL, 0, sizeof(m_CharWidthL));
  m_CacheMap.InitHashTable(10);
}

// The cache owns its glyphs, so pointers returned by LoadChar must not outlive the font.
pdf_type3_font::~pdf_type3_font() {
  VX_POSITION pos = m_CacheMap.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_CacheMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_type3_char*>(value);
  }
  m_CacheMap.RemoveAll();
}

// Widths and FontBBox are stored in thousandths of text space, using only the a and d terms of the
// matrix: a width of 50 with a = 0.01 becomes 50 * 0.01 * 1000 = 500. Every entry is optional, and
// the result is 1 even when all are absent.
int pdf_type3_font::_Load() {
  m_pFontResources = m_pFontDict->GetDict("Resources");
  float sx = 1, sy = 1;
  pdf_array* matrix = m_pFontDict->GetArray("FontMatrix");
  if (matrix) {
    m_FontMatrix = matrix->GetMatrix();
    sx = m_FontMatrix.a;
    sy = m_FontMatrix.d;
  }
  pdf_array* bbox = m_pFontDict->GetArray("FontBBox");
  if (bbox) {
    m_FontBBox[0] = RoundAway(bbox->GetNumber(0) * sx * 1000);
    m_FontBBox[1] = RoundAway(bbox->GetNumber(1) * sy * 1000);
    m_FontBBox[2] = RoundAway(bbox->GetNumber(2) * sx * 1000);
    m_FontBBox[3] = RoundAway(bbox->GetNumber(3) * sy * 1000);
  }
  // A negative first code would place widths before the table.
  int first = m_pFontDict->GetInteger("FirstChar", 0);
  pdf_array* widths = m_pFontDict->GetArray("Widths");
  if (widths && first >= 0 && first <= 255) {
    int count = widths->GetCount();
    // Keeps first + i within the 256 entries: with FirstChar 250, at most 6 widths are read.
    if (count > 256 - first) count = 256 - first;
    for (int i = 0; i < count; i++)
      m_CharWidthL[first + i] = RoundAway(widths->GetNumber(i) * sx * 1000);
  }
  m_pCharProcs = m_pFontDict->GetDict("CharProcs");
  pdf_object* encoding = m_pFontDict->GetElementValue("Encoding");
  if (encoding) {
    vx_string* names = nullptr;
    LoadPDFEncoding(encoding, m_BaseEncoding, names, FALSE, FALSE);
    if (names) {
      for (int code = 0; code < 256; code++) {
        m_CharNames[code] = names[code];
        wchar_t u = names[code].IsEmpty() ? 0 : PDF_UnicodeFromAdobeName(names[code].c_str());
        // A name without a Unicode value falls back to the code itself, so code 65 gives U+0041;
        // only code 0 may stay 0.
        m_Unicodes[code] = u || code == 0 ? u : (wchar_t)code;
      }
      delete[] names;
    }
  }
  return 1;
}

// Returns the cached glyph or parses its procedure; the cache keeps ownership. Failures are not
// cached, so a code without a procedure is looked up again on each call. The level test comes
// first, so even a cached glyph is refused at the nesting limit.
pdf_type3_char* pdf_type3_font::LoadChar(uint32_t code, int level) {
  if (level >= PDF_TYPE3_MAX_NESTING) return nullptr;
  void* cached = nullptr;
  if (m_CacheMap.Lookup((void*)(uintptr_t)code, cached))
    return static_cast<pdf_type3_char*>(cached);
  if (code > 255) return nullptr;
  const char* name = GetCharName((uint8_t)code);
  if (!name || !*name || !m_pCharProcs) return nullptr;
  pdf_object* proc = m_pCharProcs->GetElementValue(name);
  if (!proc || proc->GetType() != PDFOBJ_STREAM) return nullptr;
  pdf_type3_char* glyph = new pdf_type3_char;
  glyph->m_pForm = new pdf_form(m_pDocument, m_pFontResources ? m_pFontResources : m_pPageResources,
                                static_cast<pdf_stream*>(proc));
  // The glyph is passed in to receive its declared width and box. It is not cached yet, so a
  // procedure that shows itself re-enters LoadChar, and only the growing level ends that
  // recursion.
  glyph->m_pForm->ParseContent(nullptr, nullptr, glyph, nullptr, level + 1);
  glyph->m_Width = RoundAway(glyph->m_Width * m_FontMatrix.GetXUnit());
  pdf_rect box(glyph->m_BBox.left / 1000.0f, glyph->m_BBox.right / 1000.0f,
               glyph->m_BBox.bottom / 1000.0f, glyph->m_BBox.top / 1000.0f);
  // An empty or inverted box is replaced by the bounds of the parsed objects, so this must run
  // before an empty form is deleted below.
  if (box.right <= box.left || box.top <= box.bottom) box = glyph->m_pForm->CalcBoundingBox();
  // The whole matrix applies here, so rotation and skew count, unlike in the FontBBox scaling of
  // _Load.
  box.Transform(m_FontMatrix);
  glyph->m_BBox.left = RoundAway(box.left * 1000);
  glyph->m_BBox.top = RoundAway(box.top * 1000);
  glyph->m_BBox.right = RoundAway(box.right * 1000);
  glyph->m_BBox.bottom = RoundAway(box.bottom * 1000);
  // A procedure that shows its own glyph measured it again while parsing,
  // without content; the full parse replaces that stand-in.
  if (m_CacheMap.Lookup((void*)(uintptr_t)code, cached))
    delete static_cast<pdf_type3_char*>(cached);
  m_CacheMap.SetAt((void*)(uintptr_t)code, glyph);
  // A glyph that draws nothing keeps its width and box but has a null m_pForm, which users of the
  // glyph must expect.
  if (glyph->m_pForm->CountObjects() == 0) {
    delete glyph->m_pForm;
    glyph->m_pForm = nullptr;
  }
  return glyph;
}

// A nonzero entry from Widths wins without parsing anything. A zero entry, declared or not, loads
// the glyph and uses its own width.
float pdf_type3_font::GetCharWidthF(uint32_t code, int level) {
  if (code < 256 && m_CharWidthL[code]) return (float)m_CharWidthL[code];
  pdf_type3_char* glyph = LoadChar(code, level);
  return glyph ? (float)glyph->m_Width : 0.0f;
}

void pdf_type3_font::GetCharBBox(uint32_t code, vx_rect& rect, int level) {
  pdf_type3_char* glyph = LoadChar(code, level);
  if (!glyph) {
    rect.left = rect.top = rect.right = rect.bottom = 0;
    return;
  }
  rect = glyph->m_BBox;
}
