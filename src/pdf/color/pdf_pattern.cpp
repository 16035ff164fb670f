// Tiling and shading patterns.
#include "pdf/pdf_pattern.h"

#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_stream_acc.h"

static pdf_dictionary* DictOf(pdf_object* obj) {
  if (!obj) return nullptr;
  obj = obj->GetDirect();
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(obj)->GetDict();
  if (obj->GetType() == PDFOBJ_DICTIONARY) return static_cast<pdf_dictionary*>(obj);
  return nullptr;
}

// ----------------------------------------------------------------- tiling

pdf_tiling_pattern::pdf_tiling_pattern(pdf_document* doc, pdf_object* obj)
    : m_bColored(0), m_XStep(0), m_YStep(0), m_pForm(nullptr) {
  m_PatternType = PDFPATTERN_TILING;
  m_pPatternObj = obj;
  m_pDocument = doc;
  pdf_dictionary* dict = DictOf(obj);
  VX_ASSERT(dict != nullptr);
  m_Pattern2Form = dict->GetMatrix("Matrix");
  m_bColored = dict->GetInteger("PaintType") == 1;
}

pdf_tiling_pattern::~pdf_tiling_pattern() { delete m_pForm; }

int pdf_tiling_pattern::Load() {
  if (m_pForm) return 1;
  pdf_dictionary* dict = DictOf(m_pPatternObj);
  if (!dict) return 0;
  m_bColored = dict->GetInteger("PaintType") == 1;
  float xstep = dict->GetNumber("XStep"), ystep = dict->GetNumber("YStep");
  m_XStep = xstep < 0 ? -xstep : xstep;
  m_YStep = ystep < 0 ? -ystep : ystep;
  pdf_object* direct = m_pPatternObj->GetDirect();
  if (!direct || direct->GetType() != PDFOBJ_STREAM) return 0;
  pdf_stream* stream = static_cast<pdf_stream*>(direct);
  m_pForm = new pdf_form(m_pDocument, nullptr, stream);
  pdf_stream_acc acc;
  acc.LoadAllData(stream, FALSE, 0, FALSE);
  pdf_stream_content_parser parser;
  parser.PrepareParse(m_pDocument, nullptr, nullptr, m_pForm, m_pForm->m_pResources, nullptr,
                      nullptr, nullptr, 1);
  if (acc.GetData()) parser.Parse(acc.GetData(), acc.GetSize(), 0);
  // The list is complete: left unmarked, the renderer would parse the
  // stream again as a form, adding its objects a second time under the
  // pattern matrix (a form's /Matrix) and clipped to the cell box.
  m_pForm->m_ParseState = PDFPARSE_DONE;
  m_BBox = dict->GetRect("BBox");
  return 1;
}

// ----------------------------------------------------------------- shading

pdf_shading_pattern::pdf_shading_pattern(pdf_document* doc, pdf_object* obj, int sh)
    : m_pShadingObj(nullptr), m_bShadingObj(sh), m_ShadingType(0), m_pCS(nullptr), m_nFuncs(0) {
  memset(m_pFunctions, 0, sizeof(m_pFunctions));
  m_PatternType = PDFPATTERN_SHADING;
  m_pDocument = doc;
  if (sh) {
    m_pShadingObj = obj;
  } else {
    m_pPatternObj = obj;
    pdf_dictionary* dict = DictOf(obj);
    VX_ASSERT(dict != nullptr);
    m_Pattern2Form = dict->GetMatrix("Matrix");
    m_pShadingObj = dict->GetElementValue("Shading");
  }
}

pdf_shading_pattern::~pdf_shading_pattern() { Clear(); }

void pdf_shading_pattern::Clear() {
  for (int i = 0; i < m_nFuncs; i++) delete m_pFunctions[i];
  memset(m_pFunctions, 0, sizeof(m_pFunctions));
  m_nFuncs = 0;
  m_ShadingType = 0;
  m_pCS = nullptr;
}

int pdf_shading_pattern::Load() {
  if (m_ShadingType) return 1;
  pdf_dictionary* dict = DictOf(m_pShadingObj);
  if (!dict) return 0;
  // Functions of an earlier load without a type are released first.
  Clear();
  pdf_object* funcs = dict->GetElementValue("Function");
  // A function named but missing leaves no colours either.
  if (!funcs && dict->KeyExist("Function")) return 0;
  if (funcs) {
    if (funcs->GetType() == PDFOBJ_ARRAY) {
      pdf_array* array = static_cast<pdf_array*>(funcs);
      int n = array->GetCount() < PDF_SHADING_MAX_FUNCS ? array->GetCount() : PDF_SHADING_MAX_FUNCS;
      for (int i = 0; i < n; i++)
        m_pFunctions[m_nFuncs++] = pdf_function::Load(array->GetElementValue(i));
    } else {
      m_pFunctions[m_nFuncs++] = pdf_function::Load(funcs);
    }
    // Functions none of which can be loaded leave no colours to paint
    // with: the shading is unusable rather than black.
    bool any = false;
    for (int i = 0; i < m_nFuncs; i++) any = any || m_pFunctions[i] != nullptr;
    if (!any) return 0;
  }
  pdf_object* cs = dict->GetElementValue("ColorSpace");
  if (!cs) return 0;
  m_pCS = m_pDocument ? m_pDocument->LoadColorSpace(cs, nullptr) : nullptr;
  m_ShadingType = dict->GetInteger("ShadingType");
  return 1;
}

int pdf_shading_pattern::Reload() {
  Clear();
  return Load();
}
