/*
 * Takes the mouse, key, focus and draw events of free-text annotations and passes them to one of
 * three handlers, chosen by the annotation's kind. A press picks a move type, mouse moves preview
 * the change and the release commits it; the state of that drag is kept once, in the outer
 * handler, for all kinds. Gaining focus opens an in-place editor in the handler for that kind, and
 * losing it writes changed text back, rebuilds the appearance and marks the document modified.
 * Each of the three handlers owns at most one editor, and opening one first closes those still
 * open.
 */
#include "FreeText/FT_AnnotHandler.h"

#include <math.h>
#include <pthread.h>

#include <QCursor>
#include <QObject>
#include <memory>

#include "FreeText/FT_Module.h"
#include "PDFWindow/pdw_utils.h"
#include "framework/base/rf_draw.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"

namespace {

// Ends the process on failure, whatever the build settings, so code after a check can rely on its
// condition.
void Check(bool ok, const char* condition, const char* function) {
  if (ok) return;
  fprintf(stderr, "%s: reader/modules/FreeText/FT_AnnotHandler: assertion \"%s\" failed\n",
          function, condition);
  abort();
}

// Gives null for a null pointer as well as for an annotation of another class, so one test of the
// result covers both.
CFT_Annot* FT(CRF_Annot* annot) { return dynamic_cast<CFT_Annot*>(annot); }

unsigned Flags(const _RF_PointerInfo& info) { return (unsigned)info.m_nFlag; }

const unsigned kBlue = 0xFF0000;  // (0, 0, 255), red in the low byte
const unsigned kWhite = 0xFFFFFF;
// Qt's key code for Escape. It lies above 0x10FFFF, the last Unicode code point, so a typed
// character cannot be mistaken for it.
const unsigned kEscape = 0x1000000;

}  // namespace

// ------------------------------------------------------------ base

CFT_BaseAnnotHandler::CFT_BaseAnnotHandler(CFT_Module* module, CFT_AnnotHandler* owner)
    : m_pReader(module ? module->GetReader() : nullptr),
      m_pModule(module),
      m_pOwner(owner),
      m_pEdit(nullptr) {}

CFT_BaseAnnotHandler::~CFT_BaseAnnotHandler() { DropEditing(); }

// Throws the editor away without saving: the text is not read and the annotation is not touched.
// The view is detached before the delete. Does nothing when no editor is open.
void CFT_BaseAnnotHandler::DropEditing() {
  if (!m_pEdit) return;
  m_pEdit->DetachView();
  delete m_pEdit;
  m_pEdit = nullptr;
}

// Ignores the changed area and redraws the whole page view.
void CFT_BaseAnnotHandler::OnContentChange(const pdf_rect&) {
  if (m_pEdit && m_pEdit->GetPageView()) m_pEdit->GetPageView()->InvalidateRect(nullptr);
}

// Both annotation and page view have to match. If the same page is shown in a second view, events
// from there find no editor and do not disturb the one that is open.
CFT_Edit* CFT_BaseAnnotHandler::GetAnnotEdit(CRF_PageView* view, CFT_Annot* annot) const {
  if (!m_pEdit || m_pEdit->GetAnnot() != annot || m_pEdit->GetPageView() != view) return nullptr;
  return m_pEdit;
}

// Tests against the editor's current text box, not the stored Rect, which is not updated until
// editing ends. Points exactly on the edge count as outside.
static bool InsideText(CFT_Edit* edit, const vx_gpoint& p) {
  pdf_rect t = edit->GetTextBBox();
  return t.left < p.x && p.x < t.right && t.bottom < p.y && p.y < t.top;
}

// Answers 0 when no editor is open here or the press is outside the text, so the caller can handle
// the click itself.
int CFT_BaseAnnotHandler::OnLButtonDown(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                        const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  return InsideText(edit, p) ? edit->OnLButtonDown(p, flags) : 0;
}

// Has no inside test, unlike the press: a text selection may be dragged out of the box, and the
// editor still has to see the button come up.
int CFT_BaseAnnotHandler::OnLButtonUp(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                      const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 1;
  return edit->OnLButtonUp(view->DocPointFromViewPoint(point), flags);
}

int CFT_BaseAnnotHandler::OnLButtonDblClk(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                          const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  return InsideText(edit, p) ? edit->OnLButtonDblClk(p, flags) : 0;
}

int CFT_BaseAnnotHandler::OnMouseMove(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                      const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  // While the editor has captured the mouse it keeps getting moves from outside the text, so a
  // selection can go on there.
  return edit->IsCaptured() || InsideText(edit, p) ? edit->OnMouseMove(p, flags) : 0;
}

int CFT_BaseAnnotHandler::OnRButtonDown(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                        const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  if (!InsideText(edit, p)) return 0;
  // The editor's own answer is dropped; a right press inside the text counts as handled.
  edit->OnRButtonDown(p, flags);
  return 1;
}

int CFT_BaseAnnotHandler::OnRButtonUp(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                      const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 1;
  return edit->OnRButtonUp(view->DocPointFromViewPoint(point), flags);
}

int CFT_BaseAnnotHandler::OnRButtonDblClk(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                                          const vx_point& point) {
  CFT_Edit* edit = GetAnnotEdit(view, annot);
  if (!edit) return 0;
  vx_gpoint p = view->DocPointFromViewPoint(point);
  return InsideText(edit, p) ? edit->OnRButtonDblClk(p, flags) : 0;
}

// Keys go to the open editor whichever annotation is passed in.
int CFT_BaseAnnotHandler::OnKeyDown(CRF_Annot*, unsigned key, unsigned, unsigned flags) {
  return m_pEdit ? m_pEdit->OnKeyDown(key, flags) : 0;
}

int CFT_BaseAnnotHandler::OnChar(CRF_Annot* annot, unsigned ch, unsigned, unsigned flags) {
  if (!m_pEdit) return 0;
  if (ch == kEscape || (ch == 10 && RF_IsControlKeyPressed(flags))) {
    // Losing the focus ends editing and keeps the text.
    CRF_Document* doc = annot ? annot->GetDocument() : nullptr;
    // Losing the focus leads through OnKillFocus to QuitEditing, which deletes m_pEdit. The editor
    // must not be touched after this call, hence the immediate return.
    if (doc) doc->SetFocusAnnot(nullptr);
    return 1;
  }
  return m_pEdit->OnChar(ch, flags);
}

// Needs the previous editor to be gone; the outer handler sees to that by calling QuitEditing
// first. The new editor belongs to this object until one of the ending methods deletes it.
void CFT_BaseAnnotHandler::EnterEditing(CRF_PageView* view, CFT_Annot* annot, int, int show) {
  Check(m_pEdit == nullptr, "m_pEdit == nullptr", "EnterEditing");
  m_pEdit = new CFT_Edit(view, annot, 1);
  m_pEdit->Show(show);
  // Set before the focus, so that changes reported from then on reach OnContentChange.
  m_pEdit->SetNotify(this);
  m_pEdit->SetFocus();
}

// Commits the text and closes the editor. View and annotation are taken from the editor itself and
// the arguments are ignored, so a caller cannot commit to the wrong annotation.
void CFT_BaseAnnotHandler::QuitEditing(CRF_PageView*, CFT_Annot*, int) {
  Check(m_pEdit != nullptr, "m_pEdit != nullptr", "QuitEditing");
  CFT_Annot* annot = m_pEdit->GetAnnot();
  Check(annot != nullptr, "pEditAnnot != nullptr", "QuitEditing");
  CRF_PageView* view = m_pEdit->GetPageView();
  m_pEdit->KillFocus();
  vx_wstring text = m_pEdit->GetText();
  vx_wstring old = annot->GetContents();
  // Unchanged text writes nothing: regenerating would rewrite Rect and the
  // stream without the document knowing it changed.
  if (text.Compare(old) != 0) {
    // The text goes in before the appearance is rebuilt, because the new layout is made from the
    // annotation. The argument 1 then fits Rect to that text.
    annot->SetContents(text);
    Stamp(annot);
    annot->ResetAppearance(1);
    // An editor without a page view still commits: the page then comes from the annotation, and
    // the redraw is skipped.
    CRF_Page* page = view ? view->GetPage() : annot->GetPage();
    Check(page != nullptr, "pPage != nullptr", "QuitEditing");
    Check(page->GetDocument() != nullptr, "pDocument != nullptr", "QuitEditing");
    page->GetDocument()->SetAnnotModified(1, 1);
    if (view) view->InvalidateRect(nullptr);
  }
  delete m_pEdit;
  m_pEdit = nullptr;
}

// Does nothing when no editor is open, so it can be called for a handler that may be idle.
void CFT_BaseAnnotHandler::QuitEditing(CRF_Document*, int) {
  if (m_pEdit) QuitEditing(m_pEdit->GetPageView(), m_pEdit->GetAnnot(), 1);
}

// Closes the editor without writing its text back. Unlike DropEditing it demands an open editor
// and takes the focus from it first.
void CFT_BaseAnnotHandler::ExitEditing() {
  Check(m_pEdit != nullptr, "m_pEdit != nullptr", "ExitEditing");
  m_pEdit->KillFocus();
  delete m_pEdit;
  m_pEdit = nullptr;
}

void CFT_BaseAnnotHandler::SetCursor(int cursor) const {
  CRF_SystemHandler* system = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)cursor);
}

// Returns 2 plus the index of the first selection square under the point, or 0 when none is hit.
// The numbers have to agree with the cases in CursorOfMoveType and ResizeBox.
int CFT_BaseAnnotHandler::HandleMoveType(const vx_rect& box, const vx_point& point) {
  vx_array_tmpl<vx_rect> squares;
  RF_GetSelectRects(box, squares);
  for (int i = 0; i < squares.GetSize(); i++)
    if (squares[i].Contains(point.x, point.y)) return 2 + i;
  return 0;
}

// Opposite handles share a cursor, since they resize along the same line: 2 with 6, 3 with 7, 4
// with 8 and 5 with 9. Other types get the plain cursor 7.
int CFT_BaseAnnotHandler::CursorOfMoveType(int type) {
  switch (type) {
    case 2:
    case 6:
      return 11;
    case 3:
    case 7:
      return 9;
    case 4:
    case 8:
      return 12;
    case 5:
    case 9:
      return 10;
    default:
      return 7;
  }
}

// Types run clockwise from the top left corner (2) to the left edge (9), in view coordinates where
// y grows downwards. The dragged edge stops F or E pixels short of the opposite one, so the box
// cannot turn inside out: with right = 200 and F = 30, dragging the left edge to 190 leaves it at
// 170.
void CFT_BaseAnnotHandler::ResizeBox(vx_rect& b, int type, const vx_point& p, int F, int E) {
  int x = p.x, y = p.y;
  switch (type) {
    case 2:
      b.left = std::min(x, b.right - F), b.top = std::min(y, b.bottom - E);
      break;
    case 3:
      b.top = std::min(y, b.bottom - E);
      break;
    case 4:
      b.right = std::max(x, b.left + F), b.top = std::min(y, b.bottom - E);
      break;
    case 5:
      b.right = std::max(x, b.left + F);
      break;
    case 6:
      b.right = std::max(x, b.left + F), b.bottom = std::max(y, b.top + E);
      break;
    case 7:
      b.bottom = std::max(y, b.top + E);
      break;
    case 8:
      b.left = std::min(x, b.right - F), b.bottom = std::max(y, b.top + E);
      break;
    case 9:
      b.left = std::min(x, b.right - F);
      break;
    default:
      break;
  }
}

// Only the size matters, so the rectangle is mapped from the origin. One pixel is added so that
// rounding cannot make the limit too small: 30 by 12 pixels gives F = 31 and E = 13.
void CFT_BaseAnnotHandler::MinSizeInView(CRF_PageView* view, float w, float h, int& F, int& E) {
  vx_rect r = view->ViewRectFromDocRect(pdf_rect(0, w, 0, h));
  F = r.Width() + 1;
  E = r.Height() + 1;
}

void CFT_BaseAnnotHandler::DrawSelection(vx_render_device* device, const vx_rect& box,
                                         unsigned colour, int focus) {
  // The frame stands one pixel outside the box, which is why GetViewBBox in the outer handler adds
  // a pixel on each side.
  DrawFrame(device, vx_rect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1), colour);
  vx_array_tmpl<vx_rect> squares;
  RF_GetSelectRects(box, squares);
  for (int i = 0; i < squares.GetSize(); i++) {
    if (focus) {
      RF_DrawSelectControlPoint(device, squares[i], colour, 1, 1);
    } else {
      // White goes first to cover what lies beneath, then the colour. In the other order the white
      // would hide the coloured square.
      RF_DrawSelectControlPoint(device, squares[i], kWhite, 1, 1);
      RF_DrawSelectControlPoint(device, squares[i], colour, 0, 1);
    }
  }
}

void CFT_BaseAnnotHandler::DrawFrame(vx_render_device* device, const vx_rect& r, unsigned colour) {
  if (!device || r.IsEmpty()) return;
  // Centred on pixel centres: a line on the pixel edges would smear into
  // two half-tone rows.
  vx_path path;
  // With left = 10 and right = 20 the path runs from 10.5 to 19.5, and a line of width 1 fills
  // exactly the pixel columns 10 and 19.
  path.AppendRect(r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f);
  vx_graph_state state;
  state.m_fWidth = 1;
  device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, colour), 0);
}

// Sets the annotation's date and nothing else; marking the document modified is a separate step
// for the caller.
void CFT_BaseAnnotHandler::Stamp(CFT_Annot* annot) {
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetModifiedDate(now.ToPDFDateTimeString());
}

// Marks the document first and then redraws the whole view. A missing page or document ends the
// process.
void CFT_BaseAnnotHandler::MarkModified(CRF_PageView* view) {
  CRF_Page* page = view->GetPage();
  Check(page != nullptr, "pPage != nullptr", "OnMoved");
  CRF_Document* doc = page->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "OnMoved");
  doc->SetAnnotModified(1, 1);
  view->InvalidateRect(nullptr);
}

// Draws background and border around the text area t while it is still changing, without rewriting
// the stored appearance. Coordinates are in page space, and matrix takes them to the device.
void CFT_BaseAnnotHandler::DrawLiveBox(CRF_PageView* view, CFT_Annot* annot, const pdf_rect& t,
                                       vx_render_device* device, const vx_matrix* matrix) {
  unsigned fill = kWhite;
  // Without a fill colour the box is painted white, so that what lies beneath does not show
  // through the text being typed.
  if (!annot->GetFillColor(fill)) fill = kWhite;
  unsigned border = annot->GetBorderColor();
  float w = (float)annot->BorderWidth();
  // A border of width 0 is still shown 1 wide here, so the user can see the box.
  if (w <= 0) w = 1;
  vx_path box;
  box.AppendRect(t.left, t.bottom, t.right, t.top);
  vx_graph_state none;
  device->DrawPath(&box, matrix, &none, vx_argb_encode(255, fill), 0, VX_FILLRULE_NONZERO);
  vx_path frame;
  if (annot->IsCloudy()) {
    // The cloud is drawn by the appearance when editing ends; while typing
    // its box shows where it will stand.
    pdf_rect c = annot->GetBBoxByTextRect(t, 0);
    frame.AppendRect(c.left + w / 2, c.bottom + w / 2, c.right - w / 2, c.top - w / 2);
  } else {
    // The path runs half a width outside the text, so the inner edge of the stroke just touches
    // it: with t.left = 100 and w = 2 it runs at 99 and covers 98 to 100.
    frame.AppendRect(t.left - w / 2, t.bottom - w / 2, t.right + w / 2, t.top + w / 2);
  }
  vx_graph_state state;
  state.m_fWidth = w;
  MKA_BorderStyle style = MKA_BS_PLAIN;
  annot->GetBorderStyle(style);
  if (style == MKA_BS_DASHED) {
    vx_array_tmpl<int> dash;
    annot->GetBorderDash(dash);
    // A single dash length is used for both dash and gap, as in the written stream: 3 becomes 3,
    // 3. An empty array or more than 64 entries leaves the line solid.
    int n = dash.GetSize() == 1 ? 2 : dash.GetSize();
    if (n > 0 && n <= 64 && state.SetDashCount(n)) {
      for (int i = 0; i < n; i++) state.m_pDashes[i] = (float)dash[dash.GetSize() == 1 ? 0 : i];
    }
  }
  device->DrawPath(&frame, matrix, &state, 0, vx_argb_encode(255, border), 0);
  (void)view;
}

// ------------------------------------------------------------ dispatch

CFT_AnnotHandler::CFT_AnnotHandler(CFT_Module* module)
    : m_pReader(module ? module->GetReader() : nullptr), m_pModule(module) {
  m_pTB = new CFT_TBAnnotHandler(module, this);
  m_pCO = new CFT_COAnnotHandler(module, this);
  m_pTW = new CFT_TWAnnotHandler(module, this);
}

// Deleting a handler also drops an editor it still has open, without saving.
CFT_AnnotHandler::~CFT_AnnotHandler() {
  delete m_pTB;
  delete m_pCO;
  delete m_pTW;
}

// The new object is given back by pointer and later deleted in ReleaseAnnot.
CRF_Annot* CFT_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return pdfAnnot ? new CFT_Annot(static_cast<pdf_annot*>(pdfAnnot), page) : nullptr;
}

void CFT_AnnotHandler::ReleaseAnnot(CRF_Annot* annot) {
  // An editor over the annotation goes with it, unsaved.
  for (CFT_BaseAnnotHandler* sub :
       {(CFT_BaseAnnotHandler*)m_pTB, (CFT_BaseAnnotHandler*)m_pCO, (CFT_BaseAnnotHandler*)m_pTW})
    if (sub->IsEditing(FT(annot))) sub->DropEditing();
  // Has to come after the loop, because an open editor still points at the annotation.
  delete annot;
}

// Unknown kinds are treated as text boxes, the same choice ResetAppearance makes.
CFT_BaseAnnotHandler* CFT_AnnotHandler::GetSubHandler(int kind) const {
  if (kind == FT_CALLOUT) return m_pCO;
  if (kind == FT_TYPEWRITER) return m_pTW;
  return m_pTB;
}

// Says yes only when reader and document both allow annotating, the file is writable and
// initialized, and the annotation is neither invisible nor hidden. One failed test is enough for
// 0.
int CFT_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  if (!annot) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return 0;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!reader || !reader->IsAnnotatePermissionOn()) return 0;
  if (doc->IsFileReadOnly() || !doc->IsInitialized()) return 0;
  if (!(doc->GetPermissions() & RF_PERM_ANNOTATE)) return 0;
  return (annot->GetFlags() & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN)) ? 0 : 1;
}

vx_rect CFT_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  Check(annot != nullptr, "pAnnot != nullptr", "GetViewBBox");
  CFT_Annot* ft = FT(annot);
  if (!ft || !view) return vx_rect();
  vx_rect r = GetSubHandler(ft->GetFTType())->GetViewBBox(view, ft);
  return vx_rect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
}

// A callout has its own test because its bounding box also takes in empty page around the line,
// where a click should not hit.
int CFT_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  CFT_Annot* ft = FT(annot);
  if (!ft || !view) return 0;
  if (ft->GetFTType() == FT_CALLOUT) return m_pCO->HitTest(view, ft, point);
  return GetViewBBox(view, annot).Contains(point.x, point.y) ? 1 : 0;
}

int CFT_AnnotHandler::GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  switch (annot->GetFTType()) {
    case FT_CALLOUT:
      return m_pCO->GetMoveType(view, annot, p);
    case FT_TYPEWRITER:
      return m_pTW->GetMoveType(view, annot, p);
    default:
      return m_pTB->GetMoveType(view, annot, p);
  }
}

// m_LastPoint still holds the previous position during this call and p the new one; the caller
// updates it afterwards.
void CFT_AnnotHandler::OnMoving(CRF_PageView* view, CFT_Annot* annot, const vx_point& p) {
  switch (annot->GetFTType()) {
    case FT_CALLOUT:
      m_pCO->OnMoving(view, annot, m_nMoveType, m_PressPoint, m_LastPoint, p, 1);
      break;
    case FT_TYPEWRITER:
      m_pTW->OnMoving(view, annot, m_nMoveType, m_PressPoint, m_LastPoint, p, 1);
      break;
    default:
      m_pTB->OnMoving(view, annot, m_nMoveType, m_PressPoint, m_LastPoint, p, 1);
      break;
  }
}

// By now m_LastPoint is where the button came up, so press and last point together give the whole
// movement.
void CFT_AnnotHandler::OnMoved(CRF_PageView* view, CFT_Annot* annot) {
  switch (annot->GetFTType()) {
    case FT_CALLOUT:
      m_pCO->OnMoved(view, annot, m_nMoveType, m_PressPoint, m_LastPoint);
      break;
    case FT_TYPEWRITER:
      m_pTW->OnMoved(view, annot, m_nMoveType, m_PressPoint, m_LastPoint);
      break;
    default:
      m_pTB->OnMoved(view, annot, m_nMoveType, m_PressPoint, m_LastPoint);
      break;
  }
}

// Three cases: an annotation that is not current gets selected, a selected one is ready to be
// moved or resized, and one being edited passes the press to its editor.
int CFT_AnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                    vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnLButtonDown");
  CFT_Annot* ft = FT(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!ft || !doc || !view) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  m_bPressed = 1;
  m_PressPoint = m_LastPoint = point;
  if (doc->GetCurrentAnnot() != annot) {
    doc->SetSelectedAnnot(annot);
    // The move type is already set on the selecting press, so the user can select and drag in one
    // movement.
    m_nMoveType = GetMoveType(view, ft, point);
    sub->OnSetCursor(view, ft, point);
    view->InvalidateRect(nullptr);
  } else if (annot->IsSelected(view)) {
    m_nMoveType = GetMoveType(view, ft, point);
    sub->OnSetCursor(view, ft, point);
    view->InvalidateRect(nullptr);
  } else {
    // If the editor does not take the press, because it fell outside the text, only the cursor is
    // updated.
    if (sub->GetAnnotEdit(view, ft) && sub->OnLButtonDown(view, ft, Flags(info), point)) return 1;
    sub->OnSetCursor(view, ft, point);
  }
  return 1;
}

int CFT_AnnotHandler::OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                  vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnMouseMove");
  CFT_Annot* ft = FT(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!ft || !doc || !view) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  if (doc->GetCurrentAnnot() != annot) {
    sub->SetCursor(7);
    return 1;
  }
  if (!annot->IsSelected(view)) {
    // Current but not selected: moves go to the editor if this view has one, and no drag is
    // started.
    return sub->GetAnnotEdit(view, ft) ? sub->OnMouseMove(view, ft, Flags(info), point) : 1;
  }
  sub->OnSetCursor(view, ft, point);
  // A drag needs a held button, a move type other than 0 and a changed position. Repeated events
  // at the same point are dropped.
  if (m_bPressed && m_nMoveType && (point.x != m_LastPoint.x || point.y != m_LastPoint.y)) {
    OnMoving(view, ft, point);
    m_LastPoint = point;
  }
  return 1;
}

int CFT_AnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                  vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnLButtonUp");
  CFT_Annot* ft = FT(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!ft || !doc || !view) return 0;
  // A release without a matching press here, or after another annotation became current, is not
  // handled.
  if (doc->GetCurrentAnnot() != annot || !m_bPressed) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  // The press ends before OnMoved runs, so IsMoving already answers 0 while the change is being
  // committed.
  m_bPressed = 0;
  m_LastPoint = point;
  if (annot->IsSelected(view)) {
    if (m_nMoveType) {
      // A click that did not move changes nothing: no rewrite, no stamp.
      if (m_LastPoint.x != m_PressPoint.x || m_LastPoint.y != m_PressPoint.y) OnMoved(view, ft);
      m_nMoveType = 0;
      view->InvalidateRect(nullptr);
    }
    return 1;
  }
  if (sub->GetAnnotEdit(view, ft)) return sub->OnLButtonUp(view, ft, Flags(info), point);
  sub->OnSetCursor(view, ft, point);
  return 1;
}

// On a focused annotation the double click belongs to the editor. Otherwise it opens the editor
// and replays one click in it.
int CFT_AnnotHandler::OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                      vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnLButtonDblClk");
  CFT_Annot* ft = FT(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!ft || !doc || !view) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  if (doc->GetCurrentAnnot() == annot && annot->IsFocus(view))
    return sub->OnLButtonDblClk(view, ft, Flags(info), point);
  // Setting the focus is what opens the editor, through OnSetFocus, so it must come before the
  // replayed press and release.
  doc->SetFocusAnnot(annot);
  sub->OnLButtonDown(view, ft, Flags(info), point);
  sub->OnLButtonUp(view, ft, Flags(info), point);
  // The presses of the double click set these too. Clearing them keeps later mouse moves from
  // being taken for a drag.
  m_bPressed = 0;
  m_nMoveType = 0;
  return 1;
}

void CFT_AnnotHandler::DeleteAnnot(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  // An annotation that is no longer on the page is ignored, before the lock is taken or the reader
  // is told.
  if (!doc || !page->IsValidAnnot(annot)) return;
  CRF_Document* current = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  CRF_Document* locked = current ? current : doc;
  // Held across the removal and both notices, so other holders of this mutex do not see a
  // half-finished deletion. An early return added below would have to unlock it.
  pthread_mutex_lock(&locked->m_UndoMutex);
  // Sent while the annotation still exists. The notice after the removal carries just the type
  // name, because the pointer must not be used by then.
  if (m_pReader) m_pReader->OnAnnotWillDelete(view, annot, 0);
  page->RemoveAnnot(annot);
  doc->SetAnnotModified(1, 1);
  if (m_pReader) m_pReader->OnAnnotDidDelete(view, "FreeText", 0);
  view->InvalidateRect(nullptr);
  pthread_mutex_unlock(&locked->m_UndoMutex);
}

int CFT_AnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                    vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnRButtonDown");
  CFT_Annot* ft = FT(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!ft || !doc || !view) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  if (doc->GetCurrentAnnot() == annot && annot->IsFocus(view)) {
    if (sub->GetAnnotEdit(view, ft)) sub->OnRButtonDown(view, ft, Flags(info), point);
    return 1;
  }
  // Selects the annotation only when nothing else is current; an existing selection is left alone.
  if (!doc->GetCurrentAnnot()) doc->SetSelectedAnnot(annot);
  std::unique_ptr<CQV_Menu> menu(new CQV_Menu(m_pReader, nullptr));
  QAction* remove = menu->addAction(QObject::tr("Delete"));
  // Waits until the menu closes. Dismissing it gives null, which matches no entry, so nothing is
  // deleted.
  QAction* chosen = menu->exec(QCursor::pos());
  // The annotation may be gone after this, so it is not used again.
  if (chosen == remove) DeleteAnnot(view, annot);
  return 1;
}

int CFT_AnnotHandler::OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                  vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnRButtonUp");
  CFT_Annot* ft = FT(annot);
  if (!ft || !view) return 1;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  // Without an editor in this view the release still counts as handled, as it may belong to the
  // press that opened the menu.
  return sub->GetAnnotEdit(view, ft) ? sub->OnRButtonUp(view, ft, Flags(info), point) : 1;
}

int CFT_AnnotHandler::OnRButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                      vx_point point) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnRButtonDblClk");
  CFT_Annot* ft = FT(annot);
  if (!ft || !view) return 1;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  return sub->GetAnnotEdit(view, ft) ? sub->OnRButtonDblClk(view, ft, Flags(info), point) : 1;
}

int CFT_AnnotHandler::OnSetFocus(CRF_Annot* annot) {
  Check(annot != nullptr, "pAnnot", "OnSetFocus");
  CRF_Document* doc = annot->GetDocument();
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  // Falls back to the first view when none is current.
  if (!docView && doc && doc->CountDocViews() > 0) docView = doc->GetDocView(0);
  CRF_PageView* view = docView ? docView->GetCurrentPageView() : nullptr;
  // The current page view may show another page; edit where the
  // annotation is.
  if ((!view || view->GetPage() != annot->GetPage()) && docView && annot->GetPage())
    view = docView->GetPageView(annot->GetPage()->GetPageIndex());
  // Without a page view to edit in, no editor is opened, yet the focus is still accepted.
  if (view) EnterEditing(view, annot);
  return 1;
}

// Saves and closes whatever editor is open, not just one on this annotation.
int CFT_AnnotHandler::OnKillFocus(CRF_Annot* annot) {
  Check(annot != nullptr, "pAnnot", "OnKillFocus");
  QuitEditing(annot->GetDocument());
  return 1;
}

// Asks all three handlers, because the open editor may belong to a different kind than the
// annotation now in use.
int CFT_AnnotHandler::QuitEditing(CRF_Document* doc) {
  for (CFT_BaseAnnotHandler* sub :
       {(CFT_BaseAnnotHandler*)m_pCO, (CFT_BaseAnnotHandler*)m_pTB, (CFT_BaseAnnotHandler*)m_pTW})
    if (sub->IsEditing()) sub->QuitEditing(doc, 1);
  return 1;
}

// Redraws the annotation in the views of its page, so the selection frame appears; deselecting
// needs the same redraw to remove it.
int CFT_AnnotHandler::OnSelected(CRF_Annot* annot) {
  CRF_Page* page = annot ? annot->GetPage() : nullptr;
  if (page) page->UpdateAllViews(nullptr, annot);
  return 1;
}

int CFT_AnnotHandler::OnDeselected(CRF_Annot* annot) { return OnSelected(annot); }

// The kind is looked up on each key, so the key reaches the handler whose editor was opened for
// that kind.
int CFT_AnnotHandler::OnKeyDown(CRF_Annot* annot, unsigned int key, unsigned int second,
                                unsigned int flags) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnKeyDown");
  CFT_Annot* ft = FT(annot);
  return ft ? GetSubHandler(ft->GetFTType())->OnKeyDown(annot, key, second, flags) : 0;
}

int CFT_AnnotHandler::OnChar(CRF_Annot* annot, unsigned int ch, unsigned int second,
                             unsigned int flags) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnChar");
  CFT_Annot* ft = FT(annot);
  return ft ? GetSubHandler(ft->GetFTType())->OnChar(annot, ch, second, flags) : 0;
}

void CFT_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  Check(annot != nullptr, "pAnnot != nullptr", "OnDraw");
  CFT_Annot* ft = FT(annot);
  if (!ft || !view || !device) return;
  GetSubHandler(ft->GetFTType())->OnDraw(view, ft, device, matrix);
}

// Returns 1 only when a new editor was opened. It answers 0 for another annotation class, for a
// document without the annotate permission, and when this annotation is already being edited.
int CFT_AnnotHandler::EnterEditing(CRF_PageView* view, CRF_Annot* annot) {
  Check(annot != nullptr, "pAnnot != nullptr", "EnterEditing");
  CRF_Page* page = annot->GetPage();
  Check(page != nullptr, "pPage != nullptr", "EnterEditing");
  CRF_Document* doc = page->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "EnterEditing");
  CFT_Annot* ft = FT(annot);
  if (!ft || !(doc->GetPermissions() & RF_PERM_ANNOTATE)) return 0;
  CFT_BaseAnnotHandler* sub = GetSubHandler(ft->GetFTType());
  // Leaves a running editor alone; starting over would close it and lose the caret and selection.
  if (sub->IsEditing(ft)) return 0;
  // One editor at a time, whatever kind held it before.
  QuitEditing(doc);
  sub->EnterEditing(view, ft, 1, 1);
  return 1;
}

// True once the pointer has left the pressed position with the button still down. A press at (10,
// 10) that has not moved gives 0.
int CFT_AnnotHandler::IsMoving(CRF_Annot* annot) const {
  CRF_Document* doc = annot ? annot->GetDocument() : nullptr;
  if (!doc || doc->GetCurrentAnnot() != annot || !annot->IsSelected(nullptr)) return 0;
  return m_bPressed && (m_LastPoint.x != m_PressPoint.x || m_LastPoint.y != m_PressPoint.y);
}
