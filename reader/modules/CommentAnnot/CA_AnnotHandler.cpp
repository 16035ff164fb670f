/*
 * Connects the comment annotations to a reader and handles their mouse input, selection, deletion
 * and drawing. The module registers factories by name; each factory looks the module up again
 * through the document's reader and builds a tool or annotation handler for one name. Handler
 * methods first trade a grouped annotation for its group's header, so selecting or deleting one
 * member acts on the whole group. Selection is kept in the document and not here, and OnDraw reads
 * it from there to decide whether to add the outline.
 */
#include "CommentAnnot/CA_AnnotHandler.h"

#include <math.h>

#include <QCursor>
#include <QObject>
#include <memory>

#include "CommentAnnot/CA_Annot.h"
#include "CommentAnnot/CA_ToolHandler.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// The order matters: the factories pick their name by position in this table and the next. There
// is one more tool than there are types, since tool_replace has no annotation type of its own.
const char* const kTools[] = {"tool_underline", "tool_highlight", "tool_squiggly",
                              "tool_strikeout", "tool_caret",     "tool_replace"};
const char* const kTypes[] = {"Underline", "Highlight", "Squiggly", "StrikeOut", "Caret"};

// Yields null when the document has no reader or the reader has no such module; the factories
// below then build nothing.
CCA_Module* ModuleOf(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  return reader ? dynamic_cast<CCA_Module*>(reader->GetModuleByName("module_comment_annot"))
                : nullptr;
}

// The table holds plain function pointers, which cannot carry an index, so the index is compiled
// in as a template argument.
template <int N>
IRF_ToolHandler* MakeTool(CRF_Document* doc) {
  CCA_Module* module = ModuleOf(doc);
  return module ? new CCA_ToolHandler(module, kTools[N], doc) : nullptr;
}

template <int N>
IRF_AnnotHandler* MakeHandler(CRF_Document* doc) {
  CCA_Module* module = ModuleOf(doc);
  return module ? new CCA_AnnotHandler(module, kTypes[N]) : nullptr;
}

// Entry i must build the handler for name i, because Init pairs the tables by position.
const RF_ToolHandlerFactory kToolFactories[] = {MakeTool<0>, MakeTool<1>, MakeTool<2>,
                                                MakeTool<3>, MakeTool<4>, MakeTool<5>};
const RF_AnnotHandlerFactory kHandlerFactories[] = {MakeHandler<0>, MakeHandler<1>, MakeHandler<2>,
                                                    MakeHandler<3>, MakeHandler<4>};

CRF_MarkupAnnot* Markup(CRF_Annot* annot) { return dynamic_cast<CRF_MarkupAnnot*>(annot); }

pdf_array* QuadsOf(CRF_Annot* annot) {
  pdf_dictionary* dict = annot ? annot->GetAnnotDict() : nullptr;
  return dict ? dict->GetArray("QuadPoints") : nullptr;
}

// The edges count as inside. The rectangle must have left <= right and bottom <= top, or no point
// is held.
bool RectHolds(const pdf_rect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

}  // namespace

// ------------------------------------------------------------ module

CCA_Module::CCA_Module(CRF_Reader* reader) : m_pReader(reader) {}

// Clean calls into the reader, so the reader must still exist when the module is destroyed.
CCA_Module::~CCA_Module() { Clean(); }

int CCA_Module::Init() {
  if (!m_pReader) return 0;
  // The bounds 6 and 5 are the lengths of the tables above and have to change with them.
  for (int i = 0; i < 6; i++) m_pReader->RegisterToolHandlerFactory(kTools[i], kToolFactories[i]);
  for (int i = 0; i < 5; i++)
    m_pReader->RegisterAnnotHandlerFactory(kTypes[i], kHandlerFactories[i]);
  return 1;
}

void CCA_Module::Clean() {
  if (!m_pReader) return;
  for (const char* tool : kTools) m_pReader->UnregisterToolHandlerFactory(tool);
  for (const char* type : kTypes) m_pReader->UnregisterAnnotHandlerFactory(type);
}

int CCA_Module::IsCommentsType(const vx_string& type) {
  for (const char* name : kTypes)
    if (type == name) return 1;
  return 0;
}

IRF_Module* CA_CreateCommentAnnotModule(CRF_Reader* reader) {
  CCA_Module* module = new CCA_Module(reader);
  module->Init();
  return module;
}

// Only fills a slot in the factory table; the module itself is made when that factory is called
// with a reader.
void CA_InstallModule() { RF_GetModuleFactories()[11] = CA_CreateCommentAnnotModule; }

// ------------------------------------------------------------ handler

CCA_AnnotHandler::CCA_AnnotHandler(CCA_Module* module, const char* type)
    : m_pReader(module ? module->GetReader() : nullptr), m_pModule(module), m_Type(type) {}

CCA_AnnotHandler::~CCA_AnnotHandler() {}

CRF_Annot* CCA_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return new CCA_Annot(static_cast<pdf_annot*>(pdfAnnot), page);
}

// Pairs with the new in NewAnnot; the pointer is dead afterwards.
void CCA_AnnotHandler::ReleaseAnnot(CRF_Annot* annot) { delete annot; }

// All conditions must hold: one of the five types, annotating allowed by both the reader and the
// document's permissions, a document that is initialized and not read-only, and an annotation that
// is neither invisible nor hidden.
int CCA_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  if (!annot || !CCA_Module::IsCommentsType(annot->GetType())) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return 0;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!reader || !reader->IsAnnotatePermissionOn()) return 0;
  if (doc->IsFileReadOnly() || !doc->IsInitialized()) return 0;
  if (!(doc->GetPermissions() & RF_PERM_ANNOTATE)) return 0;
  return (annot->GetFlags() & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN)) ? 0 : 1;
}

// An annotation outside a group, or in a group without a header, stands for itself. Null comes
// back as null, so callers check the result.
CRF_Annot* CCA_AnnotHandler::HeaderOf(CRF_Annot* annot) {
  CRF_MarkupAnnot* markup = Markup(annot);
  if (!markup || !markup->IsGroup()) return annot;
  CRF_MarkupAnnot* header = markup->GetHeader();
  return header ? header : annot;
}

vx_rect CCA_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  if (!view || !annot) return vx_rect();
  CRF_Annot* header = HeaderOf(annot);
  pdf_rect box = annot->GetRect();
  CRF_MarkupAnnot* markup = Markup(header);
  if (markup && markup->IsGroup()) {
    vx_array_tmpl<CRF_Annot*> members;
    markup->GetGroupMembers(members);
    if (members.GetSize() > 0) {
      // Starting from the first member's rectangle keeps the result to the members alone; the
      // rectangle taken earlier serves only when there are none.
      box = members[0]->GetRect();
      for (int i = 1; i < members.GetSize(); i++) box.Union(members[i]->GetRect());
    }
  }
  vx_rect r = view->ViewRectFromDocRect(box);
  // Widened in view units, after the conversion, so the margin stays 3 at any zoom. A left and
  // right of 100 and 200 become 97 and 203.
  r.left -= 3;
  r.top -= 3;
  r.right += 3;
  r.bottom += 3;
  return r;
}

// With quadrilaterals present the rectangle is not consulted, so a click between two marked lines,
// or beside a short last line, misses. The annotation must not be null.
int CCA_AnnotHandler::HitsAnnot(CRF_Annot* annot, float x, float y) {
  pdf_array* quads = QuadsOf(annot);
  if (!quads) return RectHolds(annot->GetRect(), x, y) ? 1 : 0;
  int n = CCA_Annot::CountQuads(quads);
  vx_array_tmpl<vx_gpoint> polygon;
  for (int i = 0; i < n; i++) {
    float xs[4], ys[4];
    if (!CCA_Annot::GetQuad(quads, i, xs, ys)) continue;
    polygon.RemoveAll();
    // Walks the outline as corners 1, 2, 4, 3; the stored order would make a self-crossing shape
    // whose sides test as outside.
    const int order[] = {0, 1, 3, 2};
    for (int k : order) polygon.Add(vx_gpoint(xs[k], ys[k]));
    if (IsPointInPolygon(x, y, polygon)) return 1;
  }
  return 0;
}

int CCA_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  if (!view || !annot) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  CRF_Annot* header = HeaderOf(annot);
  CRF_MarkupAnnot* markup = Markup(header);
  // A hit on any member counts as a hit on the group, whichever member was asked.
  if (markup && markup->IsGroup()) {
    vx_array_tmpl<CRF_Annot*> members;
    markup->GetGroupMembers(members);
    for (int i = 0; i < members.GetSize(); i++)
      if (HitsAnnot(members[i], p.x, p.y)) return 1;
  }
  return HitsAnnot(header, p.x, p.y);
}

// Counts the edges met by a ray going right from the point; an odd count means inside. In a square
// from (0, 0) to (10, 10) the point (5, 5) passes the left edge and meets only the right one, so
// the count is 1.
int CCA_AnnotHandler::IsPointInPolygon(float x, float y, vx_array_tmpl<vx_gpoint>& polygon) {
  int n = polygon.GetSize();
  if (n < 3) return 0;
  int crossings = 0;
  for (int i = 0; i < n; i++) {
    vx_gpoint a = polygon[i], b = polygon[(i + 1) % n];
    vx_gpoint up = a.y >= b.y ? a : b;
    vx_gpoint down = a.y >= b.y ? b : a;
    float yx;
    if (fabsf(down.x - up.x) < 0.0001f) {
      if (fabsf(down.y - up.y) < 0.0001f) continue;
      // An upright edge has no single y at x and would divide by nearly zero. The huge value keeps
      // the y > yx test from rejecting it.
      yx = 3.4028235e38f;
    } else {
      yx = (x - up.x) * (down.y - up.y) / (down.x - up.x) + up.y;
    }
    if ((y > up.y && y > down.y) || (y < up.y && y < down.y)) continue;
    if (x > up.x && x > down.x) continue;
    // yx is the edge's height at x. On an edge falling to the right, a point above it lies to its
    // right, so the ray does not meet it; the last test treats rising edges the other way round.
    if (down.x > up.x && y > yx) continue;
    // An edge's upper end is left out so that a corner shared by two edges, one above and one
    // below, counts once. Level edges therefore never count, and in the square above (5, 0) is
    // inside but (5, 10) is not.
    if (y != up.y && (up.x <= down.x || yx <= y)) crossings++;
  }
  return crossings & 1;
}

void CCA_AnnotHandler::SelectHeader(CRF_PageView* view, CRF_Annot* header, int toggle) {
  CRF_Document* doc = header ? header->GetDocument() : nullptr;
  if (!doc) return;
  // Both the document's choice and the selection in this view must agree; otherwise the header is
  // selected anew. A set toggle clears an existing selection, while 0 leaves it alone.
  bool selected = doc->GetSelectedAnnot() == header && header->IsSelected(view);
  if (selected) {
    if (toggle) doc->SetSelectedAnnot(nullptr);
    return;
  }
  doc->SetSelectedAnnot(header);
}

int CCA_AnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point) {
  SelectHeader(view, HeaderOf(annot), 0);
  return 1;
}

int CCA_AnnotHandler::OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                      vx_point) {
  SelectHeader(view, HeaderOf(annot), 1);
  return 1;
}

void CCA_AnnotHandler::DeleteAnnot(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Annot* header = HeaderOf(annot);
  CRF_Document* doc = header ? header->GetDocument() : nullptr;
  CRF_Page* page = header ? header->GetPage() : nullptr;
  // These checks come before the lock, so leaving here needs no unlock. A return added further
  // down would have to release the mutex.
  if (!doc || !page || !page->IsValidAnnot(header)) return;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  // Taken now because the notice after the removal still needs the name, when the header can no
  // longer be asked.
  vx_string name = header->GetType();
  pthread_mutex_lock(&doc->m_UndoMutex);
  // Listeners are told while the annotation and its group are still whole.
  if (reader) reader->OnAnnotWillDelete(view, header, 0);
  CRF_MarkupAnnot* markup = Markup(header);
  if (markup && markup->IsGroup()) {
    // The notice names a group by its header's intent ("Replace"); the
    // markup base's GetIT reads RT, which a header does not carry.
    vx_string intent = header->GetAnnotDict()->GetString("IT");
    if (!intent.IsEmpty()) name = intent;
    // Members go before the header, which is the object their removal is called on.
    markup->RemoveAllMembers();
  }
  page->RemoveAnnot(header);
  doc->SetAnnotModified(1, 1);
  if (reader) reader->OnAnnotDidDelete(view, name.c_str(), 0);
  if (view) view->InvalidateRect(nullptr);
  pthread_mutex_unlock(&doc->m_UndoMutex);
}

int CCA_AnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point) {
  CRF_Annot* header = HeaderOf(annot);
  SelectHeader(view, header, 0);
  std::unique_ptr<CQV_Menu> menu(new CQV_Menu(m_pReader, nullptr));
  QAction* remove = menu->addAction(QObject::tr("Delete"));
  QAction* chosen = menu->exec(QCursor::pos());
  // A dismissed menu returns null, which differs from remove, so nothing is deleted.
  if (chosen == remove) DeleteAnnot(view, header);
  return 1;
}

int CCA_AnnotHandler::OnMouseMove(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) {
  CRF_SystemHandler* system = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)7);
  return 1;
}

int CCA_AnnotHandler::OnSelected(CRF_Annot* annot) {
  CRF_Document* doc = annot ? annot->GetDocument() : nullptr;
  // The outline is drawn by OnDraw, so a change of selection shows only after the views are
  // refreshed; deselecting needs the same and reuses this.
  if (doc) doc->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
  return 1;
}

int CCA_AnnotHandler::OnDeselected(CRF_Annot* annot) { return OnSelected(annot); }

void CCA_AnnotHandler::DrawPolygon(vx_render_device* device, vx_point* points, int count,
                                   unsigned int color) {
  if (!device || !points || count < 2) return;
  vx_path path;
  // One extra point leads back to the start: 4 corners give 5 points, the last one closing the
  // path.
  path.SetPointCount(count + 1);
  for (int i = 0; i < count; i++)
    path.SetPoint(i, (float)points[i].x, (float)points[i].y, i ? VXPATH_LINE : VXPATH_MOVE);
  path.SetPoint(count, (float)points[0].x, (float)points[0].y, VXPATH_LINE | VXPATH_CLOSE);
  vx_graph_state state;
  state.m_fWidth = 1;
  if (state.SetDashCount(2)) {
    state.m_pDashes[0] = 3;
    state.m_pDashes[1] = 3;
    // A phase of 3 skips the first dash, so the pattern begins with a gap of 3.
    state.m_fDashPhase = 3;
  }
  device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, color), 0);
}

void CCA_AnnotHandler::DrawRect(vx_render_device* device, const vx_rect& rect, unsigned int color) {
  // Corners are listed in order around the rectangle, as DrawPolygon joins neighbours.
  vx_point points[4] = {vx_point(rect.left, rect.top), vx_point(rect.right, rect.top),
                        vx_point(rect.right, rect.bottom), vx_point(rect.left, rect.bottom)};
  DrawPolygon(device, points, 4, color);
}

// Uses the same quadrilaterals and corner order as HitsAnnot, falling back to the rectangle in the
// same way, so the outline shows the area that answers the mouse. View and annotation must not be
// null.
void CCA_AnnotHandler::DrawOutline(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device) {
  const unsigned int red = vx_rgb_encode(255, 0, 0);
  pdf_array* quads = QuadsOf(annot);
  if (!quads) {
    DrawRect(device, view->ViewRectFromDocRect(annot->GetRect()), red);
    return;
  }
  int n = CCA_Annot::CountQuads(quads);
  for (int i = 0; i < n; i++) {
    float xs[4], ys[4];
    if (!CCA_Annot::GetQuad(quads, i, xs, ys)) continue;
    vx_point points[4];
    const int order[] = {0, 1, 3, 2};
    for (int k = 0; k < 4; k++)
      points[k] = view->ViewPointFromDocPoint(vx_gpoint(xs[order[k]], ys[order[k]]));
    DrawPolygon(device, points, 4, red);
  }
}

void CCA_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  if (!annot || !device) return;
  // Drawn first so that the outline lies on top of the appearance; an unselected annotation is
  // finished after this.
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  CRF_Document* doc = annot->GetDocument();
  CRF_Annot* header = HeaderOf(annot);
  if (!view || !doc || doc->GetSelectedAnnot() != header || !header->IsSelected(view)) return;
  DrawOutline(view, header, device);
  CRF_MarkupAnnot* markup = Markup(header);
  // True for a member other than the header and for the header itself, so drawing either one
  // outlines the whole group.
  if (header != annot || (markup && markup->IsHeader())) {
    vx_array_tmpl<CRF_Annot*> members;
    if (markup) markup->GetGroupMembers(members);
    for (int i = 0; i < members.GetSize(); i++) DrawOutline(view, members[i], device);
  }
}
