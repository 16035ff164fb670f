/*
 * Links a form widget to the windows that edit it, one per page view, made on demand and kept in
 * m_WindowMap. Mouse events are converted from view to window coordinates and forwarded; keys go
 * to the current page view's window while m_bValid is set. CommitData carries a changed value back
 * to the field through the key stroke, validate, save and calculate steps, in that order. Drawing
 * uses the window if there is one and the annotation's appearance otherwise. Windows reach the
 * system through CPFF_ViewSystemHandler, which takes a document view as their host.
 */
#include "PFF_FormField.h"

#include <set>

#include <QObject>

#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_editctrl.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "PFF_UndoItems.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_key_refusal.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_system.h"

// m_bValid starts at 0, so keys and the wheel are ignored until a left press or OnSetFocus sets
// it. No window is made yet; GetPDFWindow does that on the first request to create one.
CPFF_FormField::CPFF_FormField(CRF_Reader* reader, CRF_Widget* widget)
    : m_pApp(reader),
      m_pWidget(widget),
      m_bValid(0),
      m_ViewHandler(reader ? reader->GetSystemHandler() : nullptr) {
  VX_ASSERT(reader != nullptr && widget != nullptr);
}

// The derived part of the object is already gone here, so virtual calls made while the windows are
// destroyed reach the versions of this class.
CPFF_FormField::~CPFF_FormField() { DestroyAllPDFWindow(); }

IRF_SystemHandler* CPFF_FormField::GetSystemHandler() const { return m_pApp->GetSystemHandler(); }

// ------------------------------------------------------------ view host

void* CPFF_ViewSystemHandler::Widget(void* view) {
  // Windows carry a CRF_DocView as their host handle, but the base handler wants the view's real
  // window. The calls that pass a handle on to m_pBase convert it here, and a null host stays
  // null.
  return view ? static_cast<CRF_DocView*>(view)->GetViewWnd() : nullptr;
}

// Goes to the document view itself instead of m_pBase, so the handle is not converted. Without a
// host the request is dropped.
void CPFF_ViewSystemHandler::InvalidateRect(void* view, vx_rect rect) {
  if (view) static_cast<CRF_DocView*>(view)->InvalidateView(&rect);
}

vx_wstring CPFF_ViewSystemHandler::GetClipboardText(void* view) {
  return m_pBase->GetClipboardText(Widget(view));
}

int CPFF_ViewSystemHandler::SetClipboardText(void* view, vx_wstring text) {
  return m_pBase->SetClipboardText(Widget(view), text);
}

void CPFF_ViewSystemHandler::ClientToScreen(void* view, int& x, int& y) {
  m_pBase->ClientToScreen(Widget(view), x, y);
}

void CPFF_ViewSystemHandler::ScreenToClient(void* view, int& x, int& y) {
  m_pBase->ScreenToClient(Widget(view), x, y);
}

void CPFF_ViewSystemHandler::SetCursor(RF_CursorType type) { m_pBase->SetCursor(type); }
void CPFF_ViewSystemHandler::ShowCursor(int show) { m_pBase->ShowCursor(show); }
void CPFF_ViewSystemHandler::Beep(int type) { m_pBase->Beep(type); }
void* CPFF_ViewSystemHandler::CreatePopupMenu() { return m_pBase->CreatePopupMenu(); }

int CPFF_ViewSystemHandler::AppendMenuItem(void* menu, int id, vx_wstring text) {
  return m_pBase->AppendMenuItem(menu, id, text);
}

int CPFF_ViewSystemHandler::EnableMenuItem(void* menu, int id, int enable) {
  return m_pBase->EnableMenuItem(menu, id, enable);
}

int CPFF_ViewSystemHandler::TrackPopupMenu(void* menu, int x, int y, void* view) {
  return m_pBase->TrackPopupMenu(menu, x, y, Widget(view));
}

void CPFF_ViewSystemHandler::DestroyMenu(void* menu) { m_pBase->DestroyMenu(menu); }

int CPFF_ViewSystemHandler::SetTimer(int elapse, void (*callback)(int)) {
  return m_pBase->SetTimer(elapse, callback);
}

void CPFF_ViewSystemHandler::KillTimer(int id) { m_pBase->KillTimer(id); }
pdf_datetime CPFF_ViewSystemHandler::GetLocalTime() { return m_pBase->GetLocalTime(); }

// ------------------------------------------------------------ coordinates

vx_matrix CPFF_FormField::GetCurMatrix() {
  // Builds the matrix from window space, with its origin at a corner of the widget, to page space.
  // Take a widget with left 100, bottom 50, right 120 and top 150, rotated by 90: window point
  // (30, 5) lands at x = -5 + 120 = 115 and y = 30 + 50 = 80.
  pdf_rect r = m_pWidget->GetRect();
  r.Normalize();
  switch (m_pWidget->GetRotate()) {
    case 90:
      return vx_matrix(0, 1, -1, 0, r.right, r.bottom);
    case 180:
      return vx_matrix(-1, 0, 0, -1, r.right, r.top);
    case 270:
      return vx_matrix(0, -1, 1, 0, r.left, r.top);
    // Rotation 0 and any value not listed above only shift the origin to the lower left corner.
    default:
      return vx_matrix(1, 0, 0, 1, r.left, r.bottom);
  }
}

// Page space to window space. GetCurMatrix yields quarter turns and shifts with a determinant of
// 1, so the inverse always exists.
vx_gpoint CPFF_FormField::PFFtoPDW(const vx_gpoint& point) {
  vx_matrix inverse;
  inverse.SetInverse(GetCurMatrix());
  vx_gpoint out = point;
  inverse.TransformPoint(out);
  return out;
}

pdf_rect CPFF_FormField::PFFtoPDW(const pdf_rect& rect) {
  vx_matrix inverse;
  inverse.SetInverse(GetCurMatrix());
  pdf_rect out = rect;
  out.Transform(inverse);
  return out;
}

vx_gpoint CPFF_FormField::PDWtoPFF(const vx_gpoint& point) {
  vx_gpoint out = point;
  GetCurMatrix().TransformPoint(out);
  return out;
}

pdf_rect CPFF_FormField::PDWtoPFF(const pdf_rect& rect) {
  pdf_rect out = rect;
  out.Transform(GetCurMatrix());
  return out;
}

vx_rect CPFF_FormField::PFFtoWnd(CRF_PageView* view, const pdf_rect& rect) {
  VX_ASSERT(view != nullptr);
  return view->ViewRectFromDocRect(rect);
}

// Mouse points reach the windows through here in two steps, view pixels to page space and then
// page space to window space.
vx_gpoint CPFF_FormField::WndtoPDW(CRF_PageView* view, const vx_point& point) {
  VX_ASSERT(view != nullptr);
  return PFFtoPDW(view->DocPointFromViewPoint(point));
}

pdf_rect CPFF_FormField::GetPDFWindowRect() {
  pdf_rect r = m_pWidget->GetRect();
  r.Normalize();
  float w = r.right - r.left, h = r.top - r.bottom;
  // A window rotated by 90 or 270 lies on its side, so its width is the widget's height. 90 / 90 =
  // 1 and 270 / 90 = 3 are odd and swap; 180 / 90 = 2 does not.
  if ((m_pWidget->GetRotate() / 90) % 2) std::swap(w, h);
  // The argument order is left, right, bottom, top.
  return pdf_rect(0, w, 0, h);
}

// ------------------------------------------------------------ windows

PDW_CREATEPARAM CPFF_FormField::GetCreateParam() {
  PDW_CREATEPARAM cp;
  cp.rcRectWnd = GetPDFWindowRect();
  // Null when the reader has no system handler, because m_ViewHandler would then have nothing to
  // forward to. GetPDFWindow compares this pointer to decide whether the window gets a host.
  cp.pSystemHandler = m_pApp->GetSystemHandler() ? &m_ViewHandler : nullptr;
  cp.pProvider = this;
  // Any one of these conditions makes the window read-only; it is still created with the visible
  // flag.
  const bool readOnly = m_pApp->IsReadOnlyMode() || m_pWidget->IsReadOnly() ||
                        m_pWidget->IsWidgetNA() || m_pWidget->IsWidgetVoid();
  cp.dwFlags = PDWS_BORDER | PDWS_BACKGROUND | PDWS_VISIBLE;
  if (readOnly) cp.dwFlags |= PDWS_READONLY;
  const float fontSize = m_pWidget->GetFontSize();
  // A size of 0 or less leaves the choice of size to the window. The raw value is still copied to
  // fFontSize below.
  if (fontSize <= 0) cp.dwFlags |= PDWS_AUTOFONTSIZE;
  pdf_form_control* control = m_pWidget->GetFormControl();
  if (control) {
    int type = 0;
    // type reports the kind of colour found, and 0 leaves the parameter at its default. The colour
    // is read as 0xAARRGGBB: 0xFF336699 gives 0x33, 0x66 and 0x99.
    unsigned int argb = control->GetColor(type, "BG");
    if (type)
      cp.sBackgroundColor.COLORREF2PDWColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    // Cleared so that a background found above cannot pass for a border colour.
    type = 0;
    argb = control->GetColor(type, "BC");
    if (type)
      cp.sBorderColor.COLORREF2PDWColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    // Text is black unless the default appearance names a colour.
    cp.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
    pdf_default_appearance da = control->GetDefaultAppearance();
    if (da.HasColor()) {
      unsigned int text = 0;
      da.GetColor(text, type);
      cp.sTextColor.COLORREF2PDWColor((text >> 16) & 0xFF, (text >> 8) & 0xFF, text & 0xFF);
    }
  } else {
    cp.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  }
  cp.fFontSize = fontSize;
  cp.nTransparency = 255;
  cp.dwBorderWidth = m_pWidget->GetBorderWidth();
  switch (m_pWidget->GetBorderStyle()) {
    case 1:
      cp.nBorderStyle = PDW_BORDER_DASH;
      cp.sDash = CPDW_Dash(3, 3, 0);
      break;
    case 2:
      cp.nBorderStyle = PDW_BORDER_BEVELED;
      // Beveled and inset borders get double width: a widget border of 1 becomes 2.
      cp.dwBorderWidth *= 2;
      break;
    case 3:
      cp.nBorderStyle = PDW_BORDER_INSET;
      cp.dwBorderWidth *= 2;
      break;
    case 4:
      cp.nBorderStyle = PDW_BORDER_UNDERLINE;
      break;
    default:
      cp.nBorderStyle = PDW_BORDER_SOLID;
      break;
  }
  return cp;
}

// Finds the window of this page view. With create 0 it only looks, so the result may be null or a
// window older than the widget's appearance. With create 1 it makes a missing window and has an
// outdated one reset.
CPDW_Wnd* CPFF_FormField::GetPDFWindow(CRF_PageView* view, int create) {
  VX_ASSERT(view != nullptr);
  auto found = m_WindowMap.find(view);
  CPDW_Wnd* window = found == m_WindowMap.end() ? nullptr : found->second;
  if (!create) return window;
  if (window) {
    PFF_PrivateData* data = static_cast<PFF_PrivateData*>(window->GetAttachedData());
    VX_ASSERT(data != nullptr);
    // The ages were copied when the window was made. Say they were appearance 4 and value 2: if
    // the widget now has 5 and 2, the reset is told to restore the value; with 5 and 3 it is not,
    // since the field itself has changed.
    if (data->nAppearanceAge != m_pWidget->m_nAppearanceAge)
      return ResetPDFWindow(view, data->nValueAge == m_pWidget->m_nValueAge);
    return window;
  }
  PDW_CREATEPARAM cp = GetCreateParam();
  // The host is the document view itself (see CPFF_ViewSystemHandler).
  cp.hAttachedWnd = cp.pSystemHandler == &m_ViewHandler ? view->GetDocView() : nullptr;
  // Must live as long as the window that points to it. DestroyWindow frees it, or the failure
  // branch below if no window was made.
  PFF_PrivateData* data = new PFF_PrivateData;
  data->pWidget = m_pWidget;
  data->pPageView = view;
  data->nAppearanceAge = m_pWidget->m_nAppearanceAge;
  data->nValueAge = m_pWidget->m_nValueAge;
  cp.pAttachedData = data;
  window = NewPDFWindow(cp, view);
  if (!window) {
    delete data;
    return nullptr;
  }
  // Stored only now, so a lookup for this view during NewPDFWindow does not find the new window.
  m_WindowMap[view] = window;
  return window;
}

// The base version rebuilds nothing and hands back the present window, if any. The text, combo and
// list fillers override it.
CPDW_Wnd* CPFF_FormField::ResetPDFWindow(CRF_PageView* view, int) { return GetPDFWindow(view, 0); }

// Both callers in this class take the window out of m_WindowMap first, so code that runs during
// the teardown cannot find it through GetPDFWindow.
void CPFF_FormField::DestroyWindow(CPDW_Wnd* window) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(window->GetAttachedData());
  // The window asks for its matrix while it goes: no page view by then.
  if (data) data->pPageView = nullptr;
  // The window's typing steps cannot outlive it.
  CPDW_Edit* edit = dynamic_cast<CPDW_Edit*>(window);
  // A combo box keeps its typing steps in the edit inside it. For a window that is neither an edit
  // nor a combo box, edit stays null.
  if (CPDW_ComboBox* combo = dynamic_cast<CPDW_ComboBox*>(window)) edit = combo->GetEdit();
  CPFF_EditUndoItem::DropStepsOf(edit, m_pWidget->GetDocument());
  window->Destroy();
  delete window;
  // Freed last, because the window holds this pointer and may pass it to GetWindowMatrix while it
  // is being destroyed.
  delete data;
}

void CPFF_FormField::DestroyPDFWindow(CRF_PageView* view) {
  auto found = m_WindowMap.find(view);
  if (found == m_WindowMap.end()) return;
  CPDW_Wnd* window = found->second;
  m_WindowMap.erase(found);
  DestroyWindow(window);
}

void CPFF_FormField::DestroyAllPDFWindow() {
  std::map<CRF_PageView*, CPDW_Wnd*> windows;
  // Swapping first empties the member map. Lookups during the teardown find nothing, and changes
  // to the map cannot disturb the loop.
  windows.swap(m_WindowMap);
  for (auto& entry : windows) DestroyWindow(entry.second);
}

// Window space goes to page space first and then to the view, so the order of the two matrices
// matters. Without a page view, as during DestroyWindow, the result is a default matrix.
vx_matrix CPFF_FormField::GetWindowMatrix(void* privateData) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  if (!data || !data->pPageView) return vx_matrix();
  vx_matrix m = GetCurMatrix();
  m.Concat(data->pPageView->GetDisplayMatrix());
  return m;
}

vx_rect CPFF_FormField::GetFocusBox(CRF_PageView* view) {
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  if (!window) return vx_rect(0, 0, 0, 0);
  return PFFtoWnd(view, PDWtoPFF(window->GetFocusRect()));
}

vx_rect CPFF_FormField::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  pdf_rect rect = m_pWidget->GetRect();
  rect.Normalize();
  // The window may reach beyond the widget's rectangle. The two are joined so that a repaint
  // covers both.
  if (CPDW_Wnd* window = GetPDFWindow(view, 0)) {
    pdf_rect own = PDWtoPFF(window->GetWindowRect());
    own.Normalize();
    rect = CPFF_Utils::MaxRect(rect, own);
  }
  vx_rect box = PFFtoWnd(view, rect);
  vx_rect focus = GetFocusBox(view);
  // An empty focus box is left out, since joining 0, 0, 0, 0 could stretch the box to the view's
  // origin.
  if (focus.left < focus.right && focus.top < focus.bottom) box.Union(focus);
  // One pixel of margin on each side takes in edges shifted by rounding: 10, 10, 50, 30 becomes 9,
  // 9, 51, 31.
  box.left -= 1;
  box.top -= 1;
  box.right += 1;
  box.bottom += 1;
  return box;
}

void CPFF_FormField::InvalidateBox(CRF_PageView* view) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  if (!docView) return;
  vx_rect box = GetViewBBox(view, m_pWidget);
  docView->InvalidateView(&box);
}

void CPFF_FormField::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                            const vx_matrix* matrix) {
  VX_ASSERT(annot->GetType() == "Widget");
  // Drawing uses a window that already exists and never makes one. The window needs the step from
  // window to page space before the caller's matrix; the annotation's appearance takes the
  // caller's matrix alone.
  if (CPDW_Wnd* window = view ? GetPDFWindow(view, 0) : nullptr) {
    vx_matrix m = GetCurMatrix();
    if (matrix) m.Concat(*matrix);
    window->DrawAppearance(device, &m);
  } else if (annot->IsVisible()) {
    annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  }
}

// Passes over the window even if there is one, so typing that is not yet saved does not show.
void CPFF_FormField::OnDrawDeactive(CRF_PageView*, CRF_Annot* annot, vx_render_device* device,
                                    const vx_matrix* matrix) {
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
}

// ------------------------------------------------------------ events

int CPFF_FormField::OnLButtonDown(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  if (!window) return 0;
  // From here on the key and wheel handlers accept events for this filler.
  m_bValid = 1;
  InvalidateBox(view);
  window->OnLButtonDown(WndtoPDW(view, point), flags);
  return 1;
}

int CPFF_FormField::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                vx_point point) {
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  if (!window) return 0;
  CRF_Document* doc = m_pWidget->GetDocument();
  // If the focus is elsewhere at the release, the editing state ends. The window still receives
  // the release, so that it can finish a press it has begun.
  if (!doc || doc->GetFocusAnnot() != m_pWidget) {
    m_bValid = 0;
    InvalidateBox(view);
  }
  window->OnLButtonUp(WndtoPDW(view, point), flags);
  return 1;
}

// Generates the handlers that merely convert the point and call the window method of the same
// name. The double clicks and the right release pass create 0 and return 0 when there is no
// window; a mouse move or a right press makes one.
#define PFF_FORWARD(Name, create)                                                            \
  int CPFF_FormField::Name(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) { \
    CPDW_Wnd* window = GetPDFWindow(view, create);                                           \
    if (!window) return 0;                                                                   \
    window->Name(WndtoPDW(view, point), flags);                                              \
    return 1;                                                                                \
  }

PFF_FORWARD(OnLButtonDblClk, 0)
PFF_FORWARD(OnRButtonUp, 0)
PFF_FORWARD(OnRButtonDblClk, 0)
PFF_FORWARD(OnMouseMove, 1)
PFF_FORWARD(OnRButtonDown, 1)

#undef PFF_FORWARD

int CPFF_FormField::OnMouseWheel(CRF_PageView* view, CRF_Annot*, unsigned flags, short delta,
                                 vx_point point) {
  // Unlike the generated mouse handlers, this returns the window's own answer, so the caller
  // learns whether the wheel was used.
  if (!m_bValid) return 0;
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  return window ? window->OnMouseWheel(delta, WndtoPDW(view, point), flags) : 0;
}

int CPFF_FormField::OnKeyDown(CRF_Annot*, unsigned key, unsigned flags) {
  // A result of 0 means the key was not used: the filler is not being edited, no view or window
  // exists, or the window declined it.
  if (!m_bValid) return 0;
  CRF_PageView* view = GetCurPageView();
  CPDW_Wnd* window = view ? GetPDFWindow(view, 0) : nullptr;
  return window ? window->OnKeyDown(key, flags) : 0;
}

int CPFF_FormField::OnChar(CRF_Annot*, unsigned ch, unsigned flags) {
  if (!m_bValid) return 0;
  CRF_PageView* view = GetCurPageView();
  CPDW_Wnd* window = view ? GetPDFWindow(view, 0) : nullptr;
  return window ? window->OnChar(ch, flags) : 0;
}

int CPFF_FormField::OnSetFocus(CRF_Annot*, unsigned) {
  CRF_PageView* view = GetCurPageView();
  VX_ASSERT(view != nullptr);
  // The window is created here if needed, so a field can be focused without a mouse press.
  if (CPDW_Wnd* window = GetPDFWindow(view, 1)) window->SetFocus();
  m_bValid = 1;
  return 1;
}

int CPFF_FormField::OnKillFocus(CRF_Annot*, unsigned flags) {
  // EscapeFiller has cleared m_bValid when a field was left through PFF_CommitAndLeave, so a focus
  // loss that follows does not commit a second time.
  if (!m_bValid) return 1;
  CRF_PageView* view = GetCurPageView();
  VX_ASSERT(view != nullptr);
  // The focus moves on whether or not the value was taken.
  CommitData(view, flags);
  // Looked up after the commit, because the hooks run there may have replaced or removed the
  // window.
  if (CPDW_Wnd* window = GetPDFWindow(view, 0)) window->KillFocus();
  // Buttons and list boxes lose their window and are drawn from the annotation again. The other
  // kinds keep the window and give up only the editing state.
  switch (m_pWidget->GetFieldType()) {
    case PDF_FIELDTYPE_PUSHBUTTON:
    case PDF_FIELDTYPE_CHECKBOX:
    case PDF_FIELDTYPE_RADIOBUTTON:
    case PDF_FIELDTYPE_LISTBOX:
      EscapeFiller(view, 1);
      break;
    default:
      m_bValid = 0;
      InvalidateBox(view);
      break;
  }
  return 1;
}

void CPFF_FormField::EscapeFiller(CRF_PageView* view, int destroy) {
  m_bValid = 0;
  // Has to come before the window is destroyed: the box includes the window's own rectangle and
  // focus area, which could not be found afterwards.
  InvalidateBox(view);
  if (destroy) DestroyPDFWindow(view);
}

CRF_PageView* CPFF_FormField::GetCurPageView() {
  // Null when the widget has no document or page, or the document has no current view.
  CRF_Document* doc = m_pWidget->GetDocument();
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  CRF_Page* page = m_pWidget->GetPage();
  return docView && page ? docView->GetPageView(page->GetPageIndex()) : nullptr;
}

void CPFF_FormField::SetChangeMark() {
  if (CRF_Document* doc = m_pWidget->GetDocument()) doc->SetModified(1, 1);
}

int CPFF_FormField::PendingInput(vx_wstring* text) {
  CRF_PageView* view = GetCurPageView();
  CRF_Document* doc = m_pWidget->GetDocument();
  // Fillers whose CurrentEdit gives null have no pending text. On a result of 0 the caller's
  // string is left untouched.
  CPDW_Edit* edit = doc ? CurrentEdit(doc) : nullptr;
  if (!m_bValid || !view || !edit || !m_pWidget->GetFormField() || !IsDataChanged(view)) return 0;
  if (text) *text = edit->GetText();
  return 1;
}

int CPFF_FormField::KeepPendingInput() {
  vx_wstring text;
  // A result of 1 also proves that the form field and the document exist, which is why both are
  // used below without a test.
  if (!PendingInput(&text)) return 0;
  // The engine's own value and appearance, not the filler's save: that
  // runs the format and calculate scripts, and the engine may be what
  // failed. Nothing is told (no notification), the document is marked.
  m_pWidget->GetFormField()->SetFieldValue(text, 0, 0);
  // What the copy holds is what it draws (a viewer without our scripts,
  // pdftoppm, the reader itself on the next start).
  m_pWidget->ResetFieldAppearances();
  m_pWidget->GetDocument()->SetModified(1, 0);
  return 1;
}

// Returns 0 only when the key stroke or validate hook turns the value down. Unchanged data, a
// completed save and a raised exit all return 1, so 1 does not prove that something was saved.
int CPFF_FormField::CommitData(CRF_PageView* view, unsigned flags) {
  // The word a refused key waits with is said as the field is left. When
  // keys after it were dropped, the text the field kept is not what the
  // person typed: it is not saved, the field keeps its value.
  if (RF_TellKeyMessage() == RF_KEYMSG_DROPPED) SetText(m_pWidget->GetWidgetValue().c_str());
  if (!IsDataChanged(view)) return 1;
  CPFF_FormFiller* filler = CPFF_Module::GetFormFiller(m_pApp);
  VX_ASSERT(filler != nullptr);
  int rc = 1, exit = 0;
  filler->OnKeyStrokeCommit(m_pWidget, view, flags, rc, exit);
  // exit is tested before rc because it ends the commit whatever rc says: exit 1 with rc 0 still
  // returns 1, and nothing is saved.
  if (exit) return 1;
  if (!rc) return 0;
  filler->OnValidate(m_pWidget, view, flags, rc, exit);
  if (exit) return 1;
  if (!rc) return 0;
  SaveData(view);
  // Runs after SaveData, so calculations work from the new value. Its exit flag needs no test, as
  // no step follows.
  filler->OnCalculate(m_pWidget, view, flags, exit);
  return 1;
}

// ------------------------------------------------------------ provider

vx_wstring CPFF_FormField::LoadPopupMenuString(CPDW_Edit*, int id) {
  static const char* const kTexts[] = {"&Undo",  "&Redo",   "Cu&t",  "&Copy",
                                       "&Paste", "&Delete", "Clear", "&Select All"};
  // The ids run in the order of the table: 32753 gives index 2, the Cut text. An entry added to
  // the table needs this range widened too; ids outside it give an empty string.
  if (id < 32751 || id > 32758) return vx_wstring();
  return RF_QString2VXWS(QObject::tr(kTexts[id - 32751]));
}

// The document answers, but only if this editor has a step as well. Undo and Redo apply the same
// double test and let the document perform the step.
int CPFF_FormField::CanUndo(CPDW_Edit* edit) {
  CRF_Document* doc = m_pWidget->GetDocument();
  return edit && doc && edit->CanUndo() ? doc->CanUndo() : 0;
}

int CPFF_FormField::CanRedo(CPDW_Edit* edit) {
  CRF_Document* doc = m_pWidget->GetDocument();
  return edit && doc && edit->CanRedo() ? doc->CanRedo() : 0;
}

int CPFF_FormField::Undo(CPDW_Edit* edit) {
  CRF_Document* doc = m_pWidget->GetDocument();
  return edit && doc && edit->CanUndo() ? doc->Undo() : 0;
}

int CPFF_FormField::Redo(CPDW_Edit* edit) {
  CRF_Document* doc = m_pWidget->GetDocument();
  return edit && doc && edit->CanRedo() ? doc->Redo() : 0;
}

// ------------------------------------------------------------ helpers

pdf_rect CPFF_Utils::MaxRect(const pdf_rect& a, const pdf_rect& b) {
  // The smallest rectangle that holds both, provided each is normalized.
  return pdf_rect(std::min(a.left, b.left), std::max(a.right, b.right),
                  std::min(a.bottom, b.bottom), std::max(a.top, b.top));
}

pdf_rect CPFF_Utils::InflateRect(const pdf_rect& r, const float& width) {
  pdf_rect out(r.left - width, r.right + width, r.bottom - width, r.top + width);
  out.Normalize();
  return out;
}

pdf_rect CPFF_Utils::DeflateRect(const pdf_rect& r, const float& width) {
  pdf_rect out(r.left + width, r.right - width, r.bottom + width, r.top - width);
  // Deflating by more than half a side makes the edges cross, and Normalize swaps them back. Left
  // 0 and right 10 deflated by 6 become 6 and 4, then 4 and 6.
  out.Normalize();
  return out;
}

namespace {

void Trace(pdf_object* obj, std::set<pdf_object*>& seen, int depth) {
  // Objects can refer back to each other, so each is visited once; without the set a cycle would
  // be followed down to the depth limit. The limit itself bounds the recursion on deeply nested
  // objects.
  if (!obj || depth > 64 || !seen.insert(obj).second) return;
  switch (obj->GetType()) {
    case PDFOBJ_ARRAY: {
      pdf_array* array = obj->GetArray();
      for (int i = 0; i < array->GetCount(); i++) Trace(array->GetElement(i), seen, depth + 1);
      break;
    }
    case PDFOBJ_DICTIONARY: {
      pdf_dictionary* dict = obj->GetDict();
      VX_POSITION pos = dict->GetStartPosition();
      // GetNextElement moves pos forward, and the loop ends when it becomes null.
      while (pos) {
        vx_string key;
        pdf_object* value = dict->GetNextElement(pos, key);
        Trace(value, seen, depth + 1);
      }
      break;
    }
    case PDFOBJ_STREAM:
      // A stream is followed through its dictionary; its data is not read.
      Trace(obj->GetDict(), seen, depth + 1);
      break;
    case PDFOBJ_REFERENCE:
      Trace(obj->GetDirect(), seen, depth + 1);
      break;
    default:
      break;
  }
}

}  // namespace

int CPFF_Utils::TraceObject(pdf_object* obj) {
  if (!obj) return 0;
  std::set<pdf_object*> seen;
  Trace(obj, seen, 0);
  // The answer depends on the object's own number. Direct objects have number 0, so an indirect
  // one gives 1.
  return obj->GetObjNum() != 0 ? 1 : 0;
}

void CPFF_EditInput::OnCharsetChanged(unsigned char charset, unsigned int) {
  m_pEdit->SetCharSet(charset);
}

void CPFF_EditInput::OnUnicodeChar(const wchar_t* text, int length, unsigned int flags) {
  vx_wstring chars(text, length);
  for (int i = 0; i < chars.GetLength(); i++) {
    // Stops at the first character the editor refuses, and the rest is dropped: if the third of
    // five is refused, two have been entered.
    if (!m_pEdit->OnChar((unsigned)chars[i], flags)) break;
  }
}

void CPFF_EditInput::OnGetPosition(vx_point& point) { m_pEdit->GetCaretPos(point.x, point.y); }

// ------------------------------------------------------------ edit commands

int CPFF_FormField::CanSelectAll(CRF_Document* doc) {
  // The edit commands below share this pattern. Without a current editor the queries answer 0 and
  // the actions do nothing.
  CPDW_Edit* edit = CurrentEdit(doc);
  return edit ? edit->CanSelectAll() : 0;
}
int CPFF_FormField::CanDelete(CRF_Document* doc) {
  CPDW_Edit* edit = CurrentEdit(doc);
  return edit ? edit->CanClear() : 0;
}
int CPFF_FormField::CanCopy(CRF_Document* doc) {
  CPDW_Edit* edit = CurrentEdit(doc);
  return edit ? edit->CanCopy() : 0;
}
int CPFF_FormField::CanCut(CRF_Document* doc) {
  CPDW_Edit* edit = CurrentEdit(doc);
  return edit ? edit->CanCut() : 0;
}
int CPFF_FormField::CanPaste(CRF_Document* doc) {
  CPDW_Edit* edit = CurrentEdit(doc);
  return edit ? edit->CanPaste() : 0;
}
void CPFF_FormField::DoSelectAll(CRF_Document* doc) {
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->SelectAll();
}
void CPFF_FormField::DoDelete(CRF_Document* doc) {
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->Clear();
}
void CPFF_FormField::DoCopy(CRF_Document* doc) {
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->CopyText();
}
void CPFF_FormField::DoCut(CRF_Document* doc) {
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->CutText();
}
void CPFF_FormField::DoPaste(CRF_Document* doc) {
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->PasteText();
}
void CPFF_FormField::DoDeselect(CRF_Document* doc) {
  // A range of -1 to -1 stands for no selection.
  if (CPDW_Edit* edit = CurrentEdit(doc)) edit->SetSel(-1, -1);
}
