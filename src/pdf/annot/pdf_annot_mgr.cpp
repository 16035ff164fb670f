/*
 * Maps annotation type strings to handlers, and draws one annotation type whose ink lies in a form
 * stream. The manager owns what is registered with it and gives it up through Release. For
 * drawing, GetInkForm parses the stream once and keeps the result per annotation, InkMatrix fits
 * it to Rect, and the form is then either rendered at once or appended to the caller's context.
 * Cached forms belong to the handler and are deleted with it, so callers must not free them.
 */
#include "pdf/pdf_annot.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_render_context.h"

pdf_annot_mgr* pdf_annot_mgr::m_pAnnotMgr = nullptr;

pdf_annot_mgr* pdf_annot_mgr::Create() {
  if (!m_pAnnotMgr) m_pAnnotMgr = new pdf_annot_mgr;
  return m_pAnnotMgr;
}

void pdf_annot_mgr::Destroy() {
  delete m_pAnnotMgr;
  m_pAnnotMgr = nullptr;
}

pdf_annot_mgr::~pdf_annot_mgr() {
  VX_POSITION pos = m_HandlerMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_HandlerMap.GetNextAssoc(pos, key, value);
    static_cast<pdfi_plugin_annothandler*>(value)->Release();
  }
}

void pdf_annot_mgr::RegisterAnnotHandler(pdfi_plugin_annothandler* handler) {
  if (!handler) return;
  vx_string type = handler->GetType();
  void* old = nullptr;
  // Registering the same handler twice must not release it, or the map would be left holding a
  // released pointer.
  if (m_HandlerMap.Lookup(type, old) && old != handler)
    static_cast<pdfi_plugin_annothandler*>(old)->Release();
  m_HandlerMap.SetAt(type, handler);
}

void pdf_annot_mgr::UnRegisterAnnotHandler(pdfi_plugin_annothandler* handler) {
  if (!handler) return;
  vx_string type = handler->GetType();
  // The entry is found by type, so the handler stored there is the one released; a type with no
  // entry releases nothing.
  void* old = nullptr;
  if (!m_HandlerMap.Lookup(type, old)) return;
  m_HandlerMap.RemoveKey(type);
  static_cast<pdfi_plugin_annothandler*>(old)->Release();
}

pdfi_plugin_annothandler* pdf_annot_mgr::GetHandlerFromType(const vx_string& type) const {
  void* handler = nullptr;
  if (type.IsEmpty() || !m_HandlerMap.Lookup(type, handler)) return nullptr;
  return static_cast<pdfi_plugin_annothandler*>(handler);
}

pdf_psink_annothandler::~pdf_psink_annothandler() {
  VX_POSITION pos = m_FormMap.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_FormMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_form*>(value);
  }
}

void pdf_psink_annothandler::GetRect(const pdf_dictionary* annot, pdf_rect& rect) const {
  if (!annot) return;
  rect = annot->GetRect("Rect");
  rect.Normalize();
}

pdf_form* pdf_psink_annothandler::GetInkForm(pdf_annot* annot, const pdf_page* page) {
  pdf_dictionary* dict = annot ? annot->GetAnnotDict() : nullptr;
  if (!dict || dict->GetString("Subtype") != "PSInk") return nullptr;
  pdf_stream* stream = dict->GetStream("PSInkData");
  void* cached = nullptr;
  if (m_FormMap.Lookup(annot, cached)) {
    // The cache is keyed by address: a form of an annotation that is gone,
    // whose address a new one now has, must not be drawn (its objects are
    // freed).
    pdf_form* form = static_cast<pdf_form*>(cached);
    // A hit also needs the same stream object. Otherwise the old form goes, and the code below
    // parses afresh if there is a form stream to parse.
    if (stream && form->m_pFormStream == stream) return form;
    delete form;
    m_FormMap.RemoveKey(annot);
  }
  if (!stream || !stream->GetDict() || stream->GetDict()->GetString("Subtype") != "Form")
    return nullptr;
  pdf_document* doc =
      annot->GetList() ? annot->GetList()->GetDocument() : (page ? page->m_pDocument : nullptr);
  pdf_form* form = new pdf_form(doc, page ? page->m_pPageResources : nullptr, stream);
  form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  m_FormMap.SetAt(annot, form);
  return form;
}

namespace {

// BBox goes through Matrix first and is then matched to Rect; the user matrix comes last because
// it acts on the placed result. With no Matrix, a 100 by 50 box at the origin and a Rect from
// (200, 300) to (250, 325) give a scale of 0.5 and an offset of (200, 300).
vx_matrix InkMatrix(pdf_form* form, const pdf_rect& rect, const vx_matrix* user) {
  pdf_rect bbox = form->m_pFormDict ? form->m_pFormDict->GetRect("BBox") : pdf_rect();
  bbox.Transform(form->m_pFormDict ? form->m_pFormDict->GetMatrix("Matrix") : vx_matrix());
  vx_matrix matrix;
  matrix.MatchRect(rect, bbox);
  if (user) matrix.Concat(*user);
  return matrix;
}

}  // namespace

int pdf_psink_annothandler::DrawAppearance(pdf_annot* annot, const pdf_page* page,
                                           vx_render_device* device, const vx_matrix* matrix,
                                           pdf_annot::AppearanceMode mode,
                                           const pdf_render_options* options) {
  pdf_form* form = GetInkForm(annot, page);
  if (!form || !device) return 0;
  pdf_rect rect;
  // GetInkForm returns null for a null annot or dictionary, so both can be used unchecked once a
  // form came back.
  GetRect(annot->GetAnnotDict(), rect);
  vx_matrix m = InkMatrix(form, rect, matrix);
  pdf_render_context context;
  if (page) {
    context.Create(const_cast<pdf_page*>(page));
  } else {
    context.Create(form->m_pDocument, nullptr, nullptr);
  }
  context.DrawObjectList(device, form, &m, options);
  return 1;
}

int pdf_psink_annothandler::DrawInContext(pdf_annot* annot, const pdf_page* page,
                                          pdf_render_context* context, const vx_matrix* matrix,
                                          pdf_annot::AppearanceMode mode) {
  pdf_form* form = GetInkForm(annot, page);
  if (!form || !context) return 0;
  pdf_rect rect;
  GetRect(annot->GetAnnotDict(), rect);
  vx_matrix m = InkMatrix(form, rect, matrix);
  context->AppendObjectList(form, &m);
  return 1;
}
