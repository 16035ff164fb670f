/*
 * Gives a page of the open document its annotation objects, its text and its drawing. The engine's
 * page is loaded at construction, but contents, text page and annotations wait for first use. Two
 * lists run side by side: the engine's annotations, and the objects made for them in the same
 * order, where some engine entries may have no object. Handlers, found by annotation type, create,
 * draw, hit-test and release the objects they serve, and plain ones are handled here.
 */
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"

// If the document has no such page, m_pPage stays null, and the methods that need it test for
// that.
CRF_Page::CRF_Page(CRF_Document* document, int index)
    : m_pDocument(document),
      m_nIndex(index),
      m_pPage(nullptr),
      m_pAnnotList(nullptr),
      m_bAnnotsLoaded(0),
      m_pTextPage(nullptr) {
  pdf_document* doc = document ? document->GetPDFDocument() : nullptr;
  pdf_dictionary* dict = doc ? doc->GetPage(index) : nullptr;
  if (!dict) return;
  m_pPage = new pdf_page;
  m_pPage->Load(doc, dict, TRUE);
}

// Objects go first, while the engine annotations they were made from still exist. The text page
// was built from the engine page, so the page is deleted last.
CRF_Page::~CRF_Page() {
  for (int i = 0; i < m_AnnotArray.GetSize(); i++) {
    CRF_Annot* annot = m_AnnotArray[i];
    if (m_pDocument) m_pDocument->OnAnnotRemoved(annot);
    ReleaseAnnotObject(annot);
  }
  m_AnnotArray.RemoveAll();
  delete m_pAnnotList;
  delete m_pTextPage;
  delete m_pPage;
}

pdf_dictionary* CRF_Page::GetPageDict() const { return m_pPage ? m_pPage->m_pFormDict : nullptr; }

// Asks the document for the current position and does not use the index given at construction.
int CRF_Page::GetPageIndex() const { return m_pDocument ? m_pDocument->GetPageIndex(this) : -1; }

int CRF_Page::IsParsed() const { return m_pPage && m_pPage->IsParsed(); }

void CRF_Page::ParseContents() {
  if (!m_pPage || m_pPage->IsParsed()) return;
  pdf_parse_options options;
  m_pPage->ParseContent(&options);
}

CRF_TextPage* CRF_Page::GetTextPage() {
  if (!m_pPage) return nullptr;
  if (!m_pTextPage) {
    // The text page is built from parsed contents, so parsing has to come first. The result is
    // kept and belongs to this page; callers must not delete it.
    ParseContents();
    m_pTextPage = new CRF_TextPage(m_pPage, false);
  }
  return m_pTextPage;
}

// Without a handler for the type a plain object is made. A handler may return null; callers then
// leave the annotation without an object.
CRF_Annot* CRF_Page::NewAnnot(pdf_annot* annot, CRF_Page* page) {
  if (!annot) return nullptr;
  vx_string type = annot->GetSubtype();
  IRF_AnnotHandler* handler =
      m_pDocument && !type.IsEmpty() ? m_pDocument->GetAnnotHandlerByType(type.c_str()) : nullptr;
  if (!handler) return new CRF_Annot(annot, page);
  CRF_Annot* made = handler->NewAnnot(annot, page);
  if (made) made->m_pHandler = handler;
  return made;
}

void CRF_Page::LoadAnnots() {
  if (m_bAnnotsLoaded || !m_pPage) return;
  // Set before any handler runs, so a handler that calls back into LoadAnnots returns at once
  // instead of building the lists twice.
  m_bAnnotsLoaded = 1;
  m_pAnnotList = new pdf_annot_list(m_pPage);
  for (int i = 0; i < m_pAnnotList->Count(); i++) {
    CRF_Annot* annot = NewAnnot(m_pAnnotList->GetAt(i), this);
    if (annot) m_AnnotArray.Add(annot);
  }
  // A separate pass, so that every annotation of the page is already in the array when the first
  // OnCreate runs.
  for (int i = 0; i < m_AnnotArray.GetSize(); i++) {
    CRF_Annot* annot = m_AnnotArray[i];
    if (annot->m_pHandler) annot->m_pHandler->OnCreate(annot);
  }
}

CRF_Annot* CRF_Page::GetAnnotAt(int index) const {
  if (index < 0 || index >= m_AnnotArray.GetSize()) return nullptr;
  return m_AnnotArray[index];
}

int CRF_Page::IsValidAnnot(CRF_Annot* annot) const {
  return annot && m_AnnotArray.Find(annot) >= 0;
}

// Compares dictionaries by identity. It does not load anything, so before LoadAnnots it finds
// nothing.
CRF_Annot* CRF_Page::FindAnnot(pdf_dictionary* dict) const {
  if (!dict) return nullptr;
  for (int i = 0; i < m_AnnotArray.GetSize(); i++) {
    if (m_AnnotArray[i]->GetAnnotDict() == dict) return m_AnnotArray[i];
  }
  return nullptr;
}

CRF_Annot* CRF_Page::GetAnnot(CRF_PageView* view, vx_point point, const char* type) {
  if (!view) return nullptr;
  LoadAnnots();
  // Goes backwards because later annotations are drawn over earlier ones: the first hit is the
  // topmost.
  for (int i = m_AnnotArray.GetSize() - 1; i >= 0; i--) {
    CRF_Annot* annot = m_AnnotArray[i];
    vx_string subtype = annot->GetType();
    if (type && subtype != type) continue;
    // What is not shown cannot be pointed at.
    int flags = annot->GetFlags();
    if (flags & (PDF_ANNOT_FLAG_HIDDEN | PDF_ANNOT_FLAG_NOVIEW)) continue;
    if (subtype == "Popup") {
      pdf_dictionary* dict = annot->GetAnnotDict();
      if (!dict || !dict->GetBoolean("Open")) continue;
    }
    // An annotation no handler serves takes no event, so it must not hide
    // what lies under it: a reviewer's square drawn round a field left the
    // field out of reach of the mouse.
    IRF_AnnotHandler* handler = annot->GetAnnotHandler();
    if (!handler) continue;
    vx_rect box = handler->GetViewBBox(view, annot);
    // Right and bottom edges are outside: a box from 10 to 20 takes 10 but not 20, so a point on
    // the shared edge of two adjoining boxes falls in only one.
    if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom)
      continue;
    if (!handler->OnHitTest(view, annot, point)) continue;
    return annot;
  }
  return nullptr;
}

CRF_Annot* CRF_Page::AddAnnot(pdf_dictionary* dict, int index) {
  if (!dict || !m_pPage || dict->GetString("Subtype").IsEmpty()) return nullptr;
  // Creates m_pAnnotList, which the lines below use without a test. It must run before the new
  // annotation goes in.
  LoadAnnots();
  pdf_annot* pdfAnnot = new pdf_annot(dict);
  // A negative or too large index means the end of the list.
  int listIndex = index < 0 || index > m_pAnnotList->Count() ? m_pAnnotList->Count() : index;
  m_pAnnotList->Insert(listIndex, pdfAnnot);
  CRF_Annot* annot = NewAnnot(pdfAnnot, this);
  if (!annot) return nullptr;
  // Objects follow the engine list's order; some engine annotations have none.
  int at = 0;
  // Say the engine list is A, B, C and B has no object. Inserting at 2 moves C to 3; A at 0 is
  // passed, C stops the loop, and the new object goes in at 1, between A and C.
  while (at < m_AnnotArray.GetSize() &&
         m_pAnnotList->GetIndex(m_AnnotArray[at]->GetPDFAnnot()) < listIndex)
    at++;
  m_AnnotArray.InsertAt(at, annot);
  if (annot->m_pHandler) annot->m_pHandler->OnCreate(annot);
  return annot;
}

CRF_Annot* CRF_Page::AddAnnot(const char* subtype, const pdf_rect& rect) {
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  pdf_dictionary* pageDict = GetPageDict();
  if (!doc || !pageDict || !subtype || !*subtype) return nullptr;
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Annot");
  dict->SetAtName("Subtype", subtype);
  pdf_rect normal = rect;
  // Callers may give the corners in any order, as when a box is dragged upwards.
  normal.Normalize();
  dict->SetAtRect("Rect", normal);
  // The page can be named only by object number, so a page dictionary without one gets no P entry.
  if (pageDict->GetObjNum()) dict->SetAtReference("P", doc, pageDict->GetObjNum());
  if (!doc->AddIndirectObject(dict)) {
    dict->Destroy();
    return nullptr;
  }
  return AddAnnot(dict, -1);
}

// An object is given back to its handler, which made it and frees it; a plain one is deleted here.
void CRF_Page::ReleaseAnnotObject(CRF_Annot* annot) {
  IRF_AnnotHandler* handler = annot->GetAnnotHandler();
  if (handler) {
    handler->OnRelease(annot);
    handler->ReleaseAnnot(annot);
  } else {
    delete annot;
  }
}

void CRF_Page::RemoveAnnot(CRF_Annot* annot) {
  int index = annot ? m_AnnotArray.Find(annot) : -1;
  if (index < 0) return;
  // Whoever keeps the annotation (the form layer's widget map) hears first,
  // then the document lets go of it, and only then is it freed.
  annot->NotifyObservers();
  if (m_pDocument) m_pDocument->OnAnnotRemoved(annot);
  m_AnnotArray.RemoveAt(index);
  // Fetched now because annot is gone after the release. The engine annotation is removed last,
  // since the object may still use it while it is being released.
  pdf_annot* pdfAnnot = annot->GetPDFAnnot();
  ReleaseAnnotObject(annot);
  int listIndex = m_pAnnotList ? m_pAnnotList->GetIndex(pdfAnnot) : -1;
  if (listIndex >= 0) m_pAnnotList->Remove(listIndex);
}

namespace {

// The page's annotations in drawing order: the file's, but the focused one
// last, so that what it draws beyond its box (an open list) lies over the
// fields below it.
template <typename draw_fn>
void InDrawingOrder(const vx_array_tmpl<CRF_Annot*>& annots, CRF_Annot* focus, draw_fn draw) {
  // The focused annotation may be on another page, so it is drawn only if met here. With A, F, B
  // and F in focus the order is A, B, F.
  bool focusHere = false;
  for (int i = 0; i < annots.GetSize(); i++) {
    if (annots[i] == focus)
      focusHere = true;
    else
      draw(annots[i]);
  }
  if (focusHere) draw(focus);
}

}  // namespace

void CRF_Page::DrawAnnots(CRF_PageView* view, vx_render_device* device, const vx_matrix& matrix) {
  LoadAnnots();
  InDrawingOrder(m_AnnotArray, m_pDocument ? m_pDocument->GetFocusAnnot() : nullptr,
                 [&](CRF_Annot* annot) {
                   if (!annot->IsVisible()) return;
                   // The handler draws if there is one. Otherwise the stored appearance is used,
                   // and the bare border only if that could not be drawn.
                   if (annot->GetAnnotHandler()) {
                     annot->GetAnnotHandler()->OnDraw(view, annot, device, &matrix);
                   } else if (!annot->DrawAppearance(device, &matrix, pdf_annot::Normal, nullptr)) {
                     annot->GetPDFAnnot()->DrawBorder(device, &matrix, nullptr);
                   }
                 });
}

// Draws only annotations that have a handler; plain ones have no painter fallback here.
void CRF_Page::DrawAnnotsByPainter(CRF_PageView* view, void* painter, vx_rect& clip) {
  LoadAnnots();
  InDrawingOrder(m_AnnotArray, m_pDocument ? m_pDocument->GetFocusAnnot() : nullptr,
                 [&](CRF_Annot* annot) {
                   if (annot->IsVisible() && annot->GetAnnotHandler())
                     annot->GetAnnotHandler()->OnDraw(view, annot, painter, clip);
                 });
}

// Without an annotation all views are refreshed. With one, each view that shows this page repaints
// just its box.
void CRF_Page::UpdateAllViews(CRF_PageView* view, CRF_Annot* annot) {
  if (!m_pDocument) return;
  if (!annot) {
    m_pDocument->UpdateAllViews(nullptr);
    return;
  }
  int index = GetPageIndex();
  for (int i = 0; i < m_pDocument->CountDocViews(); i++) {
    CRF_PageView* pageView = m_pDocument->GetDocView(i)->GetPageView(index);
    if (!pageView) continue;
    IRF_AnnotHandler* handler = annot->GetAnnotHandler();
    // Worked out for each view, since the same annotation can lie at different view coordinates in
    // each.
    vx_rect box = handler ? handler->GetViewBBox(pageView, annot)
                          : pageView->ViewRectFromDocRect(annot->GetRect());
    pageView->InvalidateRect(&box);
  }
}
