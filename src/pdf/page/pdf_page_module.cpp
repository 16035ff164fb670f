// The page module: stock colour spaces and the per-document caches that the
// document's loaders fill.
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_acc.h"

// Buckets of every per-document cache.
static const VX_DWORD kCacheBuckets = 17;

pdf_docpage_data::pdf_docpage_data(pdf_document* doc) : m_pDocument(doc) {
  identity_map* maps[] = {&m_FontMap,  &m_ColorSpaceMap, &m_PatternMap,
                          &m_ImageMap, &m_IccProfileMap, &m_FontFileMap};
  for (identity_map* map : maps) map->InitHashTable(kCacheBuckets);
}

pdf_docpage_data::~pdf_docpage_data() { Clear(); }

void pdf_docpage_data::Clear() {
  // Fonts go before the font files they read.
  VX_POSITION font_pos = m_FontMap.GetStartPosition();
  while (font_pos) {
    uint64_t key = 0;
    void* value = nullptr;
    m_FontMap.GetNextAssoc(font_pos, key, value);
    delete static_cast<pdf_font*>(value);
  }
  m_FontMap.RemoveAll();
  VX_POSITION pat = m_PatternMap.GetStartPosition();
  while (pat) {
    uint64_t key = 0;
    void* value = nullptr;
    m_PatternMap.GetNextAssoc(pat, key, value);
    delete static_cast<pdf_pattern*>(value);
  }
  m_PatternMap.RemoveAll();
  VX_POSITION img = m_ImageMap.GetStartPosition();
  while (img) {
    uint64_t key = 0;
    void* value = nullptr;
    m_ImageMap.GetNextAssoc(img, key, value);
    delete static_cast<pdf_image*>(value);
  }
  m_ImageMap.RemoveAll();
  VX_POSITION pos = m_ColorSpaceMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    void* value = nullptr;
    m_ColorSpaceMap.GetNextAssoc(pos, key, value);
    if (value) static_cast<pdf_colorspace*>(value)->ReleaseCS();
  }
  m_ColorSpaceMap.RemoveAll();
  // Spaces go first: ICC-based ones point at the profiles.
  pos = m_IccProfileMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    void* value = nullptr;
    m_IccProfileMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_icc_profile*>(value);
  }
  m_IccProfileMap.RemoveAll();
  pos = m_FontFileMap.GetStartPosition();
  while (pos) {
    uint64_t key = 0;
    void* value = nullptr;
    m_FontFileMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_stream_acc*>(value);
  }
  m_FontFileMap.RemoveAll();
}

pdf_page_module::pdf_page_module() {
  m_StockGrayCS = new pdf_colorspace(nullptr, PDFCS_DEVICEGRAY, 1);
  m_StockRGBCS = new pdf_colorspace(nullptr, PDFCS_DEVICERGB, 3);
  m_StockCMYKCS = new pdf_colorspace(nullptr, PDFCS_DEVICECMYK, 4);
  m_StockPatternCS = new pdf_colorspace(nullptr, PDFCS_PATTERN, 1);
}

pdf_page_module::~pdf_page_module() {
  delete m_StockGrayCS;
  delete m_StockRGBCS;
  delete m_StockCMYKCS;
  delete m_StockPatternCS;
}

pdf_docpage_data* pdf_page_module::CreateDocData(pdf_document* doc) {
  return new pdf_docpage_data(doc);
}

void pdf_page_module::ReleaseDoc(pdf_document* doc) {
  if (doc && doc->GetPageData()) doc->GetPageData()->Clear();
}

void pdf_page_module::DestroyDocData(pdf_docpage_data* data) { delete data; }

pdf_colorspace* pdf_page_module::GetStockCS(int family) {
  switch (family) {
    case PDFCS_DEVICEGRAY:
      return m_StockGrayCS;
    case PDFCS_DEVICERGB:
      return m_StockRGBCS;
    case PDFCS_DEVICECMYK:
      return m_StockCMYKCS;
    case PDFCS_PATTERN:
      return m_StockPatternCS;
    default:
      return nullptr;
  }
}
