/*
 * Runs a text editing window for a free text annotation, with a page view for typing or without
 * one for layout alone. Both constructors build the window from the annotation's font, colour,
 * spacing and contents. The window has its own coordinates, with x along the line and the top of
 * the text at y 0, and GetCurMatrix turns them into page units. Boxes and drawing go forward
 * through that matrix, mouse points go back through its inverse. The typed text lives in m_pEdit
 * and is not written back to the annotation here.
 */
#include "FreeText/FT_Edit.h"

#include <math.h>

#include <QObject>

#include "FreeText/FT_Annot.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/rf_iinput_method.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_utility.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "vx/vx_system.h"

namespace {

const char kSource[] = "reader/modules/FreeText/FT_Edit";
// A damaged box must not make the window lay text out over light years.
const float kMaxExtent = 1e6f;

// A rectangle whose edges are all finite and within a million units only gets normalised.
// Otherwise it is cut to that range, so a right edge at 5e6 becomes 1e6.
pdf_rect Bounded(pdf_rect r) {
  r.Normalize();
  bool sane = isfinite(r.left) && isfinite(r.right) && isfinite(r.bottom) && isfinite(r.top) &&
              fabsf(r.left) <= kMaxExtent && fabsf(r.right) <= kMaxExtent &&
              fabsf(r.bottom) <= kMaxExtent && fabsf(r.top) <= kMaxExtent;
  if (!sane) r.Intersect(pdf_rect(-kMaxExtent, kMaxExtent, -kMaxExtent, kMaxExtent));
  return r;
}

pdf_rect MapRect(const vx_matrix& m, pdf_rect r) {
  r.Transform(m);
  return r;
}

void Check(bool ok, const char* condition, const char* function) {
  if (!ok) VX_AssertFailed(condition, function, kSource, 0);
}

}  // namespace

// Both pointers have to be null before Init runs, because GetCreateParam deletes the old
// m_pFontMap before it makes a new one.
CFT_Edit::CFT_Edit(CRF_PageView* view, CFT_Annot* annot, int expand)
    : m_pPageView(view), m_pAnnot(annot), m_pEdit(nullptr), m_pFontMap(nullptr) {
  Init(expand);
}

CFT_Edit::CFT_Edit(CFT_Annot* annot, int expand)
    : m_pPageView(nullptr), m_pAnnot(annot), m_pEdit(nullptr), m_pFontMap(nullptr) {
  Init(expand);
}

CFT_Edit::~CFT_Edit() {
  // The window was created with a pointer to the font map, so it goes first and the map last. The
  // annotation and the page view are not owned and must outlive this object.
  if (m_pEdit) {
    m_pEdit->Destroy();
    delete m_pEdit;
  }
  delete m_pFontMap;
}

// The window must be created before its spacing, scale and leading can be set, and the text goes
// in last so that it is laid out with all of them in place.
void CFT_Edit::Init(int expand) {
  m_pEdit = new CPDW_Edit;
  PDW_CREATEPARAM param = GetCreateParam(expand);
  m_pEdit->Create(param);
  m_pEdit->SetCharSpace(m_pAnnot->GetCharSpace(), 0);
  m_pEdit->SetHorzScale(m_pAnnot->GetHorzScale(), 0);
  m_pEdit->SetLineLeading(m_pAnnot->GetLineLeading(), 0);
  vx_wstring text = m_pAnnot->GetContents();
  m_pEdit->SetText(text.c_str());
}

PDW_CREATEPARAM CFT_Edit::GetCreateParam(int expand) {
  Check(m_pAnnot != nullptr, "m_pAnnot != nullptr", "GetCreateParam");
  CRF_Page* page = m_pAnnot->GetPage();
  Check(page != nullptr, "pPage != nullptr", "GetCreateParam");
  CRF_Document* doc = page->GetDocument();
  Check(doc != nullptr, "pDocument != nullptr", "GetCreateParam");

  PDW_CREATEPARAM cp;
  cp.rcRectWnd = GetEditBBox(expand);
  cp.pProvider = this;
  if (CRF_Reader* reader = CRF_Reader::From(doc->GetReader())) {
    cp.pSystemHandler = reader->GetSystemHandler();
  }
  CRF_InterForm* inter = RF_GetInterForm(doc, 1);
  delete m_pFontMap;
  m_pFontMap = new CRF_FontMap(doc->GetPDFDocument(), inter ? inter->GetPDFInterForm() : nullptr,
                               m_pAnnot->GetAnnotDict());
  m_pFontMap->Initial(nullptr);
  cp.pFontMap = m_pFontMap;
  cp.sTextColor.COLORREF2PDWColor(m_pAnnot->GetTextColor());
  cp.fFontSize = m_pAnnot->GetFontSize();
  cp.dwFlags = PDWS_VISIBLE | PES_AUTORETURN | PES_TOP | PES_MULTILINE;
  if (expand) cp.dwFlags |= PES_AUTOSCROLL;
  switch (m_pAnnot->GetAlign()) {
    case 0:
      cp.dwFlags |= PES_LEFT;
      break;
    case 1:
      cp.dwFlags |= PES_MIDDLE;
      break;
    case 2:
      cp.dwFlags |= PES_RIGHT;
      break;
    // An unknown alignment sets no flag; GetEditOrigin falls back to a default point for it as
    // well.
    default:
      break;
  }
  // Only an edit with a page view gets undo, spell check, a parent window and focus callbacks.
  // Without one the window still wraps and aligns text by the same flags.
  if (m_pPageView) {
    cp.dwFlags |= PES_UNDO | PES_SPELLCHECK;
    CRF_DocView* docView = m_pPageView->GetDocView();
    cp.hAttachedWnd = docView ? docView->GetViewWnd() : nullptr;
    cp.pFocusHandler = this;
  }
  return cp;
}

void CFT_Edit::SetNotify(IPDW_Edit_Notify* notify) { m_pEdit->SetEditNotify(notify); }
void CFT_Edit::Show(int visible) { m_pEdit->SetVisible(visible); }
void CFT_Edit::SetFocus() { m_pEdit->SetFocus(); }
void CFT_Edit::KillFocus() { m_pEdit->KillFocus(); }
int CFT_Edit::IsCaptured() const { return m_pEdit->IsCaptureMouse() ? 1 : 0; }

// ------------------------------------------------------------ geometry

vx_gpoint CFT_Edit::GetEditOrigin() const {
  Check(m_pAnnot != nullptr, "m_pAnnot != nullptr", "GetEditOrigin");
  pdf_rect t = m_pAnnot->GetTextRect();
  int r = m_pAnnot->GetQuarterRotate();
  int g = m_pAnnot->GetAlign();
  float cx = (t.left + t.right) / 2, cy = (t.bottom + t.top) / 2;
  if (g < 0 || g > 2) return vx_gpoint();
  switch (r) {
    case 0:
      return g == 0 ? vx_gpoint(t.left, t.top)
                    : (g == 1 ? vx_gpoint(cx, t.top) : vx_gpoint(t.right, t.top));
    case 90:
      return g == 0 ? vx_gpoint(t.left, t.bottom)
                    : (g == 1 ? vx_gpoint(t.left, cy) : vx_gpoint(t.left, t.top));
    case 180:
      return g == 0 ? vx_gpoint(t.right, t.bottom)
                    : (g == 1 ? vx_gpoint(cx, t.bottom) : vx_gpoint(t.left, t.bottom));
    case 270:
      return g == 0 ? vx_gpoint(t.right, t.top)
                    : (g == 1 ? vx_gpoint(t.right, cy) : vx_gpoint(t.right, t.bottom));
    default:
      return vx_gpoint();
  }
}

// Turns window coordinates about the edit origin into page units. At 90 degrees with the origin at
// 100, 500, the window point 10, -20 becomes 120, 510: moving along the line goes up the page, and
// moving down a line goes right.
vx_matrix CFT_Edit::GetCurMatrix() const {
  vx_gpoint o = GetEditOrigin();
  switch (m_pAnnot->GetQuarterRotate()) {
    case 90:
      return vx_matrix(0, 1, -1, 0, o.x, o.y);
    case 180:
      return vx_matrix(-1, 0, 0, -1, o.x, o.y);
    case 270:
      return vx_matrix(0, -1, 1, 0, o.x, o.y);
    default:
      return vx_matrix(1, 0, 0, 1, o.x, o.y);
  }
}

// Window coordinates go to page units first and then through the view's display matrix. Without a
// view the result stays in page units.
vx_matrix CFT_Edit::GetWindowMatrix(void*) {
  vx_matrix m = GetCurMatrix();
  if (m_pPageView) m.Concat(m_pPageView->GetDisplayMatrix());
  return m;
}

pdf_rect CFT_Edit::GetEditBBox(int expand) const {
  int kind = m_pAnnot->GetFTType();
  if (kind == FT_TYPEWRITER) return GetTWEditBBox(expand);
  if (kind == FT_TEXTBOX || kind == FT_CALLOUT) return GetTBCOEditBBox(expand);
  return pdf_rect();
}

pdf_rect CFT_Edit::GetTWEditBBox(int expand) const { return BoxRule(1, expand); }
pdf_rect CFT_Edit::GetTBCOEditBBox(int expand) const { return BoxRule(0, expand); }

// Gives the window's box in its own coordinates, where y runs from 0 down to negative values.
// Unexpanded it is the text rectangle laid along the text: 200 wide and 100 high, centred, gives
// -100 to 100 by -100 to 0, and after a quarter turn -50 to 50 by -200 to 0.
pdf_rect CFT_Edit::BoxRule(int typewriter, int expand) const {
  Check(m_pAnnot != nullptr, "m_pAnnot != nullptr",
        typewriter ? "GetTWEditBBox" : "GetTBCOEditBBox");
  pdf_rect t = m_pAnnot->GetTextRect();
  int r = m_pAnnot->GetQuarterRotate();
  int g = m_pAnnot->GetAlign();
  bool upright = r == 0 || r == 180;
  float w = t.right - t.left, h = t.top - t.bottom;
  float along = upright ? w : h, across = upright ? h : w;
  bool aligned = g >= 0 && g <= 2;
  if (!expand) {
    if (!aligned) return pdf_rect();
    if (g == 0) return pdf_rect(0, along, -across, 0);
    if (g == 1) return pdf_rect(-along / 2, along / 2, -across, 0);
    return pdf_rect(-along, 0, -across, 0);
  }
  CRF_Page* page = m_pAnnot->GetPage();
  Check(page != nullptr, "pPage != nullptr", typewriter ? "GetTWEditBBox" : "GetTBCOEditBBox");
  Check(page->GetDocument() != nullptr, "pDocument != nullptr",
        typewriter ? "GetTWEditBBox" : "GetTBCOEditBBox");
  Check(page->GetPDFPage() != nullptr, "pPDFPage != nullptr",
        typewriter ? "GetTWEditBBox" : "GetTBCOEditBBox");
  pdf_rect media = GetPageMediaBox(page);
  // The longer page side is enough room in any direction, so the box can be made too large here
  // and cut to the page below. A text box or callout grows only downwards and keeps its line
  // length.
  float e = media.Width() > media.Height() ? media.Width() : media.Height();
  pdf_rect p = GetPageBBox(page);
  pdf_rect box;
  if (aligned) {
    if (typewriter) {
      if (g == 0) {
        box = pdf_rect(0, e, -e, 0);
      } else if (g == 2) {
        box = pdf_rect(-e, 0, -e, 0);
      } else {
        float c, pc, lo, hi;
        if (upright) {
          c = (t.left + t.right) / 2, pc = (p.left + p.right) / 2, lo = p.left, hi = p.right;
        } else {
          c = (t.bottom + t.top) / 2, pc = (p.bottom + p.top) / 2, lo = p.bottom, hi = p.top;
        }
        // Centred text must grow equally to both sides, so the nearer page edge sets the limit. On
        // a page from 0 to 600, a centre at 200 gives -200 to 200 and one at 450 gives -150 to
        // 150.
        float d = c < pc ? c - lo : hi - c;
        box = pdf_rect(-d, d, -e, 0);
      }
    } else {
      if (g == 0) box = pdf_rect(0, along, -e, 0);
      if (g == 1) box = pdf_rect(-along / 2, along / 2, -e, 0);
      if (g == 2) box = pdf_rect(-along, 0, -e, 0);
    }
  }
  vx_matrix inv;
  inv.SetInverse(GetCurMatrix());
  // The page box is in page units and the other in window coordinates, so the page goes through
  // the inverse matrix before the two are compared.
  box = CFT_Annot::ClipPageRect(MapRect(inv, p), box, 1);
  if (!typewriter) {
    int bw = 0;
    if (!m_pAnnot->CRF_MarkupAnnot::GetBorderWidth(bw)) bw = 0;
    // Raises the lower limit to leave room for the border and the bottom margin: a bottom at -500
    // with a border of 2 and a margin of 10 becomes -488.
    box.bottom += bw + m_pAnnot->GetRDRect().bottom;
  }
  return box;
}

// Measures the text as it is now, in window coordinates, and maps the result to page units at the
// end. Width and height can therefore be treated alike for every rotation.
pdf_rect CFT_Edit::GetTextBBox() const {
  pdf_rect c = m_pEdit->GetContentRect();
  pdf_rect w = m_pEdit->GetWindowRect();
  pdf_rect r;
  int kind = m_pAnnot->GetFTType();
  if (kind == FT_TYPEWRITER) {
    // One unit wider than the typed text, at least 1 × 10.
    r.left = c.left;
    r.right = c.right - c.left < 1 ? c.left + 1 : c.right + 1;
    r.top = c.top;
    r.bottom = c.top - c.bottom < 10 ? c.top - 10 : c.bottom;
  } else if (kind == FT_TEXTBOX || kind == FT_CALLOUT) {
    // The window's own width: one more unit here would widen the box at
    // every regeneration.
    r.left = w.left;
    r.right = w.right - w.left < 1 ? w.left + 1 : w.right;
    r.top = c.top;
    r.bottom = c.bottom;
    // At least the text rectangle's extent across the text, turned or
    // not: a turned box must not shrink to its first line.
    pdf_rect t = m_pAnnot->GetTextRect();
    int rot = m_pAnnot->GetQuarterRotate();
    float across = (rot == 90 || rot == 270) ? t.right - t.left : t.top - t.bottom;
    // Only the bottom moves, so the first line stays where it is. With a rectangle 100 deep,
    // content of 30 still gives 100, while content of 150 keeps its 150.
    if (across > c.top - c.bottom) r.bottom = c.top - across;
  }
  return MapRect(GetCurMatrix(), r);
}

pdf_rect CFT_Edit::GetTextEditBBox() const {
  return MapRect(GetCurMatrix(), m_pEdit->GetWindowRect());
}

int CFT_Edit::GetPageRotate(CRF_Page* page) { return CRF_Utility::GetPageRotate(page); }

pdf_rect CFT_Edit::GetPageMediaBox(CRF_Page* page) {
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  pdf_object* box = pdfPage ? pdfPage->GetPageAttr("MediaBox") : nullptr;
  pdf_array* a = box ? box->GetArray() : nullptr;
  // A missing or short MediaBox falls back to 612 by 792 units, a US Letter page, so that BoxRule
  // still has a usable length.
  if (!a || a->GetCount() < 4) return pdf_rect(0, 612, 0, 792);
  return Bounded(a->GetRect());
}

pdf_rect CFT_Edit::GetPageBBox(CRF_Page* page) {
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  // Without a PDF page the result is an empty rectangle, with no fallback size as for the
  // MediaBox.
  if (!pdfPage) return pdf_rect();
  return Bounded(pdfPage->GetPageBBox());
}

// ------------------------------------------------------------ text

vx_wstring CFT_Edit::GetText() const { return m_pEdit->GetText(); }

// GetCurMatrix is not applied here, as it is in Draw, so placing the stream on the page is left to
// the caller.
vx_string CFT_Edit::GetAppearanceStream() const {
  return CPDW_Utils::GetEditAppStream(m_pEdit->GetEdit(), vx_gpoint(0, 0), nullptr, 1, 0);
}

int CFT_Edit::GetCaretPos() const { return m_pEdit->GetCaret(); }
void CFT_Edit::SetCaretPos(int pos) { m_pEdit->SetCaret(pos); }
void CFT_Edit::GetSel(int& start, int& end) const { m_pEdit->GetSel(start, end); }
void CFT_Edit::SetSel(int start, int end) { m_pEdit->SetSel(start, end); }
int CFT_Edit::Count() const { return m_pEdit->GetTotalWords(); }
int CFT_Edit::CanSelectAll() const { return m_pEdit->CanSelectAll(); }
void CFT_Edit::SelectAll() { m_pEdit->SelectAll(); }
int CFT_Edit::CanClear() const { return m_pEdit->CanClear(); }
void CFT_Edit::Clear() { m_pEdit->Clear(); }
int CFT_Edit::CanCopy() const { return m_pEdit->CanCopy(); }
void CFT_Edit::CopyText() { m_pEdit->CopyText(); }
int CFT_Edit::CanCut() const { return m_pEdit->CanCut(); }
void CFT_Edit::CutText() { m_pEdit->CutText(); }
int CFT_Edit::CanPaste() const { return m_pEdit->CanPaste(); }
void CFT_Edit::PasteText() { m_pEdit->PasteText(); }

// ------------------------------------------------------------ events

vx_gpoint CFT_Edit::ToEdit(const vx_gpoint& page) const {
  vx_matrix inv;
  inv.SetInverse(GetCurMatrix());
  vx_gpoint p = page;
  inv.TransformPoint(p);
  return p;
}

int CFT_Edit::OnKeyDown(unsigned key, unsigned flags) { return m_pEdit->OnKeyDown(key, flags); }
int CFT_Edit::OnKeyUp(unsigned key, unsigned flags) { return m_pEdit->OnKeyUp(key, flags); }
int CFT_Edit::OnChar(unsigned ch, unsigned flags) { return m_pEdit->OnChar(ch, flags); }
int CFT_Edit::OnLButtonDown(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnLButtonDown(ToEdit(p), f);
}
int CFT_Edit::OnLButtonUp(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnLButtonUp(ToEdit(p), f);
}
int CFT_Edit::OnLButtonDblClk(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnLButtonDblClk(ToEdit(p), f);
}
int CFT_Edit::OnMButtonDown(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnMButtonDown(ToEdit(p), f);
}
int CFT_Edit::OnMButtonUp(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnMButtonUp(ToEdit(p), f);
}
int CFT_Edit::OnMButtonDblClk(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnMButtonDblClk(ToEdit(p), f);
}
int CFT_Edit::OnRButtonDown(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnRButtonDown(ToEdit(p), f);
}
int CFT_Edit::OnRButtonUp(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnRButtonUp(ToEdit(p), f);
}
int CFT_Edit::OnRButtonDblClk(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnRButtonDblClk(ToEdit(p), f);
}
int CFT_Edit::OnMouseMove(const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnMouseMove(ToEdit(p), f);
}
int CFT_Edit::OnMouseWheel(short delta, const vx_gpoint& p, unsigned f) {
  return m_pEdit->OnMouseWheel(delta, ToEdit(p), f);
}

// The matrix passed in has to expect page units, because the window's own matrix is applied before
// it. With a null matrix the drawing stays in page units.
void CFT_Edit::Draw(vx_render_device* device, const vx_matrix* matrix) {
  vx_matrix m = GetCurMatrix();
  if (matrix) m.Concat(*matrix);
  m_pEdit->DrawAppearance(device, &m);
}

// ------------------------------------------------------------ provider

vx_wstring CFT_Edit::LoadPopupMenuString(CPDW_Edit*, int id) {
  // The ampersands mark the shortcut letter in Qt menus and have to be kept in translations. An
  // unknown id gives an empty string.
  switch (id) {
    case 32751:
      return RF_QString2VXWS(QObject::tr("&Undo"));
    case 32752:
      return RF_QString2VXWS(QObject::tr("&Redo"));
    case 32753:
      return RF_QString2VXWS(QObject::tr("Cu&t"));
    case 32754:
      return RF_QString2VXWS(QObject::tr("&Copy"));
    case 32755:
      return RF_QString2VXWS(QObject::tr("&Paste"));
    case 32756:
      return RF_QString2VXWS(QObject::tr("&Delete"));
    case 32757:
      return RF_QString2VXWS(QObject::tr("Clear"));
    case 32758:
      return RF_QString2VXWS(QObject::tr("&Select All"));
    default:
      return vx_wstring();
  }
}

// Undo is offered only if both the window and the document have a step to take back. Without a
// document the answer is no.
int CFT_Edit::CanUndo(CPDW_Edit* edit) {
  if (!edit || !edit->CanUndo()) return 0;
  CRF_Document* doc = m_pAnnot->GetDocument();
  return doc ? doc->CanUndo() : 0;
}

int CFT_Edit::CanRedo(CPDW_Edit* edit) {
  if (!edit || !edit->CanRedo()) return 0;
  CRF_Document* doc = m_pAnnot->GetDocument();
  return doc ? doc->CanRedo() : 0;
}

// The window is only asked whether it has a step; the step itself is taken by the document.
// Calling the window's own undo as well would be a second step.
int CFT_Edit::Undo(CPDW_Edit* edit) {
  if (!edit || !edit->CanUndo()) return 0;
  CRF_Document* doc = m_pAnnot->GetDocument();
  return doc ? doc->Undo() : 0;
}

int CFT_Edit::Redo(CPDW_Edit* edit) {
  if (!edit || !edit->CanRedo()) return 0;
  CRF_Document* doc = m_pAnnot->GetDocument();
  return doc ? doc->Redo() : 0;
}

// Each link from view to reader may be missing and then gives null. An edit without a page view
// therefore leaves the input method alone in both focus callbacks.
static IRF_InputMethod* InputMethodOf(CRF_PageView* view) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  CRF_Reader* reader = docView ? CRF_Reader::From(docView->GetReader()) : nullptr;
  return reader ? reader->GetInputMethod() : nullptr;
}

void CFT_Edit::OnSetFocus(CPDW_Wnd* wnd) {
  IRF_InputMethod* method = InputMethodOf(m_pPageView);
  // The input method is given the window's rectangle after PDWtoWnd has converted it, not in the
  // window's own coordinates.
  if (method && wnd) method->EnterInputStatus(wnd->PDWtoWnd(wnd->GetWindowRect()));
}

void CFT_Edit::OnKillFocus(CPDW_Wnd*) {
  if (IRF_InputMethod* method = InputMethodOf(m_pPageView)) method->ExitInputStatus();
}
