// Pages: inherited attributes, boxes, rotation and the display matrix.
#include "pdf/pdf_page.h"

#include "pdf/pdf_content_parser.h"

#include <math.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_render_cache.h"

// The page dictionary and at most 999 ancestors are examined: a Parent chain
// that loops through several nodes, or is absurdly deep, ends here.
static const int kMaxInheritDepth = 1000;

pdf_page::pdf_page()
    : pdf_pageobjects(1), m_PageWidth(0), m_PageHeight(0), m_pPageRender(nullptr), m_Rotation(0) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_PageMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

pdf_page::~pdf_page() {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  if (mgr && mgr->GetRenderModule())
    mgr->GetRenderModule()->DestroyPageCache(m_pPageRender);
  else
    delete m_pPageRender;
  m_pPageRender = nullptr;
  pthread_mutex_destroy(&m_PageMutex);
}

// The value of `key` in the dictionary or its nearest ancestor.
static pdf_object* InheritedAttr(pdf_dictionary* dict, const vx_stringc& key) {
  for (int examined = 0; dict && examined < kMaxInheritDepth; examined++) {
    pdf_object* value = dict->GetElementValue(key);
    if (value) return value;
    pdf_dictionary* parent = dict->GetDict("Parent");
    if (parent == dict) return nullptr;
    dict = parent;
  }
  return nullptr;
}

pdf_object* pdf_page::GetPageAttr(const vx_stringc& key) const {
  return InheritedAttr(m_pFormDict, key);
}

// A box entry read as a rectangle; false when absent or not an array of
// four elements.
static bool ReadBox(pdf_object* value, pdf_rect& box) {
  if (!value || value->GetType() != PDFOBJ_ARRAY) return false;
  pdf_array* array = static_cast<pdf_array*>(value);
  if (array->GetCount() != 4) return false;
  box = array->GetRect();
  return true;
}

pdf_rect pdf_page::GetBleedBox() const {
  pdf_object* value = GetPageAttr("BleedBox");
  if (value && value->GetType() == PDFOBJ_ARRAY) return static_cast<pdf_array*>(value)->GetRect();
  return m_BBox;
}

float pdf_page::GetUserUnit() const {
  pdf_object* value = GetPageAttr("UserUnit");
  if (!value || value->GetType() != PDFOBJ_NUMBER) return 1.0f;
  float unit = value->GetNumber();
  return unit > 0 && isfinite(unit) ? unit : 1.0f;
}

// Rotate read as an integer: a real truncated toward zero (saturated), a
// boolean 0 or 1, anything else 0.
static int ReadRotate(pdf_object* value) {
  if (!value) return 0;
  if (value->GetType() == PDFOBJ_BOOLEAN) return value->GetInteger();
  if (value->GetType() != PDFOBJ_NUMBER) return 0;
  pdf_number* number = static_cast<pdf_number*>(value);
  if (number->IsInteger()) return number->GetInteger();
  float f = number->GetNumber();
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return 2147483647;
  if (f <= -2147483520.0f) return -2147483647;
  return (int)f;
}

void pdf_page::Load(pdf_document* doc, pdf_dictionary* page_dict, VX_BOOL render_cache) {
  m_pDocument = doc;
  if (render_cache && !m_pPageRender) m_pPageRender = new pdf_page_render_cache(this);
  m_pFormDict = page_dict;
  if (!page_dict) {
    m_PageWidth = m_PageHeight = 100.0f;
    m_pPageResources = m_pResources = nullptr;
    return;
  }
  pdf_object* resources = GetPageAttr("Resources");
  m_pResources = resources ? resources->GetDict() : nullptr;
  m_pPageResources = m_pResources;

  int quarter = ReadRotate(GetPageAttr("Rotate")) / 90 % 4;
  if (quarter < 0) quarter += 4;
  m_Rotation = quarter;

  // A page without a usable MediaBox is repaired with US Letter, and its
  // CropBox is clipped to that box like any other. An unusable CropBox is
  // read as absent, so the page stays visible.
  if (!ReadBox(GetPageAttr("MediaBox"), m_MediaBox))
    m_MediaBox = pdf_rect(0, PDF_DEFAULT_PAGE_WIDTH, 0, PDF_DEFAULT_PAGE_HEIGHT);
  if (!ReadBox(GetPageAttr("CropBox"), m_CropBox)) m_CropBox = m_MediaBox;
  m_BBox = m_CropBox;
  m_BBox.Intersect(m_MediaBox);

  float l = m_BBox.left, rt = m_BBox.right, b = m_BBox.bottom, t = m_BBox.top;
  if (m_Rotation % 2) {
    m_PageWidth = t - b;
    m_PageHeight = rt - l;
  } else {
    m_PageWidth = rt - l;
    m_PageHeight = t - b;
  }
  switch (m_Rotation) {
    case 0:
      m_PageMatrix.Set(1, 0, 0, 1, -l, -b);
      break;
    case 1:
      m_PageMatrix.Set(0, -1, 1, 0, -b, rt);
      break;
    case 2:
      m_PageMatrix.Set(-1, 0, 0, -1, rt, t);
      break;
    case 3:
      m_PageMatrix.Set(0, 1, -1, 0, t, -l);
      break;
  }
  // A page's group is always isolated.
  m_Transparency = PDFTRANS_ISOLATED;
  LoadTransInfo();
}

void pdf_page::GetDisplayMatrix(vx_matrix& matrix, int x, int y, int width, int height,
                                int rotate) const {
  if (m_PageWidth == 0 || m_PageHeight == 0) return;
  // Negative turns count the other way round: -1 is three turns clockwise.
  int r = rotate % 4;
  if (r < 0) r += 4;
  float w = (float)width, h = (float)height;
  float W = m_PageWidth, H = m_PageHeight;
  // Sums in 64 bits: a view far out cannot overflow them.
  float right = (float)((int64_t)x + width), bottom = (float)((int64_t)y + height);
  vx_matrix device;
  switch (r) {
    case 0:
      device.Set(w / W, 0, 0, -h / H, (float)x, bottom);
      break;
    case 1:
      device.Set(0, h / W, w / H, 0, (float)x, (float)y);
      break;
    case 2:
      device.Set(-w / W, 0, 0, h / H, right, (float)y);
      break;
    default:
      device.Set(0, -h / W, -w / H, 0, right, bottom);
      break;
  }
  matrix = m_PageMatrix;
  matrix.Concat(device);
}

void pdf_page::GetScaledDisplayMatrix(vx_matrix& matrix, float x, float y, float scale,
                                      int rotate) const {
  if (m_PageWidth == 0 || m_PageHeight == 0) return;
  int r = rotate % 4;
  if (r < 0) r += 4;
  const float W = m_PageWidth, H = m_PageHeight;
  // The shown page's extent: a quarter turn swaps the sides.
  const float w = (r % 2 ? H : W) * scale, h = (r % 2 ? W : H) * scale;
  vx_matrix device;
  switch (r) {
    case 0:
      device.Set(scale, 0, 0, -scale, x, y + h);
      break;
    case 1:
      device.Set(0, scale, scale, 0, x, y);
      break;
    case 2:
      device.Set(-scale, 0, 0, scale, x + w, y);
      break;
    default:
      device.Set(0, -scale, -scale, 0, x + w, y + h);
      break;
  }
  matrix = m_PageMatrix;
  matrix.Concat(device);
}

void pdf_page::ClearRenderCache() {
  if (m_pPageRender) m_pPageRender->ClearAll();
}

void pdf_page::StartParse(const pdf_parse_options* options) {
  if (m_ParseState == PDFPARSE_PARSING || m_ParseState == PDFPARSE_DONE) return;
  m_pParser = new pdf_content_parser;
  m_pParser->Start(this, options);
  m_ParseState = PDFPARSE_PARSING;
}

void pdf_page::ParseContent(const pdf_parse_options* options) {
  if (m_ParseState == PDFPARSE_DONE) return;
  StartParse(options);
  ContinueParse(nullptr);
}
