/*
 * Keeps one field filler per widget annotation and stands between the page views, the widgets'
 * scripts and the fillers' edit windows. Pointer, key and focus events arrive with an annotation,
 * which is looked up in m_FillerMap and passed to its filler. The windows call back with their
 * PFF_PrivateData, which leads to the widget and so to the same filler. Trigger, keystroke,
 * validate and click scripts share m_bRunningAction, so an event raised by one of them starts no
 * second one. Since a script can delete the widget, the annotation is checked against its page
 * before it is used again.
 */
#include "PFF_FormFiller.h"

#include "PDFWindow/pdw_combobox.h"
#include "PFF_Fillers.h"

#include "PFF_FormField.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_action_handler.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_key_refusal.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_system.h"

namespace {

// Sets the running-action flag for one scope and gives back what it found:
// a nested event loop (an alert, a picker) that runs another path inside
// this one cannot leave the flag cleared under the outer script.
class running_action {
 public:
  explicit running_action(int& flag) : m_Flag(flag), m_nOld(flag) { m_Flag = 1; }
  ~running_action() { m_Flag = m_nOld; }

 private:
  // The filler's own flag, not a copy, so it must outlive the guard.
  int& m_Flag;
  int m_nOld;
};

// The cast itself checks nothing: the caller must pass a widget annotation that is not null.
// Several handlers call this without using the result, just for the assertion.
CRF_Widget* AsWidget(CRF_Annot* annot) {
  VX_ASSERT(annot != nullptr && annot->GetType() == "Widget");
  return static_cast<CRF_Widget*>(annot);
}

// Fills in the modifier keys and nothing else. Callers add the value, selection or commit marks
// their trigger needs before they run the script.
RF_FieldAction Record(unsigned flags) {
  RF_FieldAction record;
  record.m_bModifier = RF_IsControlKeyPressed(flags) != 0;
  record.m_bShift = RF_IsShiftKeyPressed(flags) != 0;
  return record;
}

}  // namespace

CPFF_FormFiller::CPFF_FormFiller(CRF_Reader* reader)
    : m_pApp(reader), m_bRunningAction(0), m_Factory(PFF_CreateFieldFiller) {}

CPFF_FormFiller::~CPFF_FormFiller() {
  // The map is emptied before the first delete, so a filler that looks itself or another one up
  // while being destroyed finds nothing instead of a pointer to freed memory.
  std::map<CRF_Annot*, CPFF_FormField*> fillers;
  fillers.swap(m_FillerMap);
  for (auto& entry : fillers) delete entry.second;
}

// A pure lookup that never creates. The map is keyed by the annotation's address and nothing is
// read through it, so an unknown or null annotation just gives null.
CPFF_FormField* CPFF_FormFiller::GetFormFiller(CRF_Annot* annot) {
  auto found = m_FillerMap.find(annot);
  return found == m_FillerMap.end() ? nullptr : found->second;
}

// With `create` set, makes the filler on first need. Null still comes back for a field type
// outside the push button to text field range, without a factory, or when the factory declines, so
// callers test the result even when they ask for creation.
CPFF_FormField* CPFF_FormFiller::GetFormFiller(CRF_Annot* annot, int create) {
  CPFF_FormField* filler = GetFormFiller(annot);
  if (filler || !create) return filler;
  CRF_Widget* widget = AsWidget(annot);
  const int kind = widget->GetFieldType();
  if (kind < PDF_FIELDTYPE_PUSHBUTTON || kind > PDF_FIELDTYPE_TEXTFIELD || !m_Factory)
    return nullptr;
  filler = m_Factory(m_pApp, widget, kind);
  // A null from the factory is not stored, so the next creating call asks the factory again.
  if (filler) m_FillerMap[annot] = filler;
  return filler;
}

void CPFF_FormFiller::UnRegisterFormFiller(CRF_Annot* annot) {
  auto found = m_FillerMap.find(annot);
  if (found == m_FillerMap.end()) return;
  CPFF_FormField* filler = found->second;
  // Erased before the delete, for the same reason as in the destructor: no lookup may find a
  // filler that is being destroyed.
  m_FillerMap.erase(found);
  delete filler;
}

int CPFF_FormFiller::IsFillingAllowed(CRF_Widget* widget) {
  VX_ASSERT(widget != nullptr);
  CRF_Document* doc = widget->GetDocument();
  VX_ASSERT(doc != nullptr);
  // A push button holds no value to fill in, so it is refused whatever the permissions are. For
  // other fields either one of the two permissions is enough.
  if (widget->GetFieldType() == PDF_FIELDTYPE_PUSHBUTTON) return 0;
  return (doc->GetPermissions() & (RF_PERM_FILLFORM | RF_PERM_ANNOTATE)) ? 1 : 0;
}

int CPFF_FormFiller::IsValidAnnot(CRF_Reader*, CRF_Document*, CRF_DocView*, CRF_PageView* view,
                                  CRF_Annot* annot) {
  // Asks the page whether it still holds this annotation. A missing view or page counts as not
  // valid, so callers without a view take the "widget is gone" path after a script.
  CRF_Page* page = view ? view->GetPage() : nullptr;
  return page && page->IsValidAnnot(annot);
}

// Focus events carry no page view, so it is found through the annotation's page and the document's
// current view. Any missing link on the way gives null.
CRF_PageView* CPFF_FormFiller::PageViewOf(CRF_Annot* annot) {
  CRF_Page* page = annot->GetPage();
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  return docView ? docView->GetPageView(page->GetPageIndex()) : nullptr;
}

// Brings the edit window in line with what a script did to the widget. The caller notes both ages
// before the script and passes them here afterwards; an unchanged appearance age means there is
// nothing to do. With ages 4 and 7 before and 5 and 7 after, only the look changed and
// restoreValue is 1. With 5 and 8 after, the script set a value too and restoreValue is 0. The
// widget must have passed IsValidAnnot first.
void CPFF_FormFiller::AfterScript(CRF_Annot* annot, CRF_PageView* view, unsigned appearanceAge,
                                  unsigned valueAge) {
  CRF_Widget* widget = AsWidget(annot);
  if (widget->m_nAppearanceAge == appearanceAge) return;
  if (CPFF_FormField* filler = GetFormFiller(annot))
    filler->ResetPDFWindow(view, widget->m_nValueAge == valueAge);
}

// Runs one of the widget's trigger scripts. False means that the widget did not survive it and the
// caller must not touch the annotation again. True also covers the cases where nothing ran: no
// such action, or another script already running.
bool CPFF_FormFiller::RunTrigger(CRF_Annot* annot, CRF_PageView* view,
                                 pdf_aaction::AActionType trigger, unsigned flags) {
  CRF_Widget* widget = AsWidget(annot);
  if (m_bRunningAction || !widget->HasAAction(trigger)) return true;
  const unsigned appearanceAge = widget->m_nAppearanceAge, valueAge = widget->m_nValueAge;
  {
    // The inner scope ends the guard before the window is rebuilt, so the flag has its old value
    // back when AfterScript runs.
    running_action guard(m_bRunningAction);
    RF_FieldAction record = Record(flags);
    if (trigger == pdf_aaction::GetFocus) {
      if (CPFF_FormField* filler = GetFormFiller(annot))
        filler->GetActionData(view, trigger, record);
    }
    widget->OnAAction(trigger, record, view);
  }
  // This has to come before AfterScript, which reads the ages through the annotation pointer.
  if (!IsValidAnnot(m_pApp, nullptr, nullptr, view, annot)) return false;
  AfterScript(annot, view, appearanceAge, valueAge);
  return true;
}

// ------------------------------------------------------------ widget events

void CPFF_FormFiller::OnCreate(CRF_Annot* annot) {
  AsWidget(annot);
  if (CPFF_FormField* filler = GetFormFiller(annot)) filler->OnCreate(annot);
}

void CPFF_FormFiller::OnRelease(CRF_Annot* annot) {
  AsWidget(annot);
  // The filler hears of the release while it still exists; only then is it taken out of the map
  // and deleted.
  if (CPFF_FormField* filler = GetFormFiller(annot)) filler->OnRelease(annot);
  UnRegisterFormFiller(annot);
}

vx_rect CPFF_FormFiller::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  AsWidget(annot);
  if (CPFF_FormField* filler = GetFormFiller(annot)) return filler->GetViewBBox(view, annot);
  // Without a filler the box is the widget's rectangle in view units, grown by one on each side:
  // left 10, top 20, right 110, bottom 40 becomes 9, 19, 111, 41.
  vx_rect box = view->ViewRectFromDocRect(annot->GetRect());
  box.left -= 1;
  box.top -= 1;
  box.right += 1;
  box.bottom += 1;
  return box;
}

int CPFF_FormFiller::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                   vx_point point) {
  AsWidget(annot);
  VX_ASSERT(view && view->GetDocView() && view->GetDocView()->GetDocument());
  CRF_Document* doc = view->GetDocView()->GetDocument();
  // Focus moves before the filler sees the press, so the field being left gets its chance to
  // commit first.
  if (doc->GetFocusAnnot() != annot) doc->SetFocusAnnot(annot);
  // A script of the focus change may have taken the widget away.
  if (!IsValidAnnot(m_pApp, doc, nullptr, view, annot)) return 0;
  CPFF_FormField* filler = GetFormFiller(annot, 1);
  if (!filler) return 0;
  int result = filler->OnLButtonDown(view, annot, flags, point);
  if (!result) return 0;
  // The result of RunTrigger can be ignored because the annotation is not used afterwards;
  // `result` is a plain number taken before the script ran.
  RunTrigger(annot, view, pdf_aaction::ButtonDown, flags);
  return result;
}

int CPFF_FormFiller::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                 vx_point point) {
  CPFF_FormField* filler = GetFormFiller(annot);
  int result = filler ? filler->OnLButtonUp(view, annot, flags, point) : 0;
  CRF_Document* doc = annot->GetDocument();
  // The mouse-up script runs only if the filler took the release and the widget still has the
  // focus, so a release on a field that has lost the focus starts nothing.
  if (result && doc && doc->GetFocusAnnot() == annot) {
    int reset = 0, exit = 0;
    OnButtonUp(AsWidget(annot), view, flags, reset, exit);
    // The widget is gone, but the release was used up, so the event still counts as handled.
    if (exit) return 1;
  }
  return result;
}

int CPFF_FormFiller::OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                     vx_point point) {
  CPFF_FormField* filler = GetFormFiller(annot);
  return filler ? filler->OnLButtonDblClk(view, annot, flags, point) : 0;
}

int CPFF_FormFiller::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                   vx_point point) {
  CRF_Widget* widget = AsWidget(annot);
  // Such a field ignores the right button entirely: the press returns before the focus moves, and
  // OnRButtonUp makes the same test so that no unmatched release reaches the filler.
  if (PFF_TextFieldIsCustomizeControl(widget)) return 0;
  CRF_Document* doc = annot->GetDocument();
  if (doc && doc->GetFocusAnnot() != annot) doc->SetFocusAnnot(annot);
  if (!IsValidAnnot(m_pApp, doc, nullptr, view, annot)) return 0;
  CPFF_FormField* filler = GetFormFiller(annot, 1);
  return filler ? filler->OnRButtonDown(view, annot, flags, point) : 0;
}

int CPFF_FormFiller::OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                 vx_point point) {
  if (PFF_TextFieldIsCustomizeControl(AsWidget(annot))) return 0;
  CPFF_FormField* filler = GetFormFiller(annot);
  return filler ? filler->OnRButtonUp(view, annot, flags, point) : 0;
}

int CPFF_FormFiller::OnRButtonDblClk(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                     vx_point point) {
  CPFF_FormField* filler = GetFormFiller(annot);
  return filler ? filler->OnRButtonDblClk(view, annot, flags, point) : 0;
}

int CPFF_FormFiller::OnMouseMove(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                 vx_point point) {
  // Moving the pointer over a field is enough to create its filler, unlike the release,
  // double-click and wheel handlers, which use one only if it exists.
  CPFF_FormField* filler = GetFormFiller(annot, 1);
  return filler ? filler->OnMouseMove(view, annot, flags, point) : 0;
}

int CPFF_FormFiller::OnMouseWheel(CRF_PageView* view, CRF_Annot* annot, unsigned flags, short delta,
                                  vx_point point) {
  CPFF_FormField* filler = GetFormFiller(annot);
  return filler ? filler->OnMouseWheel(view, annot, flags, delta, point) : 0;
}

void CPFF_FormFiller::OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned flags) {
  AsWidget(annot);
  if (view) view->InvalidateRect(nullptr);
  // The script runs before the filler is created or told, so a widget deleted by its own enter
  // script gets no new filler.
  if (!RunTrigger(annot, view, pdf_aaction::CursorEnter, flags)) return;
  if (CPFF_FormField* filler = GetFormFiller(annot, 1)) filler->OnMouseEnter(view, annot, flags);
}

void CPFF_FormFiller::OnMouseExit(CRF_PageView* view, CRF_Annot* annot, unsigned flags) {
  AsWidget(annot);
  if (view) view->InvalidateRect(nullptr);
  if (!RunTrigger(annot, view, pdf_aaction::CursorExit, flags)) return;
  // Leaving never creates a filler: a field that has none has no hover state to end.
  if (CPFF_FormField* filler = GetFormFiller(annot)) filler->OnMouseExit(view, annot, flags);
}

// Runs the get-focus script, then lets the filler take the focus. Returns 0 if the widget must not
// get it: it is gone, the script moved the focus, or the filler refused. A field type without a
// filler accepts the focus and returns 1.
int CPFF_FormFiller::OnSetFocus(CRF_Annot* annot, unsigned flags) {
  CRF_Widget* widget = AsWidget(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!m_bRunningAction && widget->HasAAction(pdf_aaction::GetFocus) && doc) {
    CRF_PageView* view = PageViewOf(annot);
    // Noted before the script as the reference for the test below. What counts is whether the
    // script changed the focus, not whether this widget already holds it.
    CRF_Annot* focus = doc->GetFocusAnnot();
    const unsigned appearanceAge = widget->m_nAppearanceAge, valueAge = widget->m_nValueAge;
    {
      running_action guard(m_bRunningAction);
      RF_FieldAction record = Record(flags);
      if (CPFF_FormField* filler = GetFormFiller(annot, 1))
        filler->GetActionData(view, pdf_aaction::GetFocus, record);
      widget->OnAAction(pdf_aaction::GetFocus, record, view);
    }
    if (!view || !IsValidAnnot(m_pApp, doc, nullptr, view, annot)) return 0;
    AfterScript(annot, view, appearanceAge, valueAge);
    // The script moved the focus elsewhere: this widget does not take it.
    if (doc->GetFocusAnnot() != focus) return 0;
  }
  // Looked up again because the filler found above belongs to the script's scope, and that whole
  // block is skipped when there is no script.
  CPFF_FormField* filler = GetFormFiller(annot, 1);
  if (!filler) return 1;
  if (!filler->OnSetFocus(annot, flags)) return 0;
  if (CRF_Page* page = annot->GetPage()) page->UpdateAllViews(nullptr, annot);
  return 1;
}

// Lets the filler finish, then runs the blur script. A 0 from the filler, such as for a refused
// value, stops everything here: the typing stays pending and the blur script does not run.
int CPFF_FormFiller::OnKillFocus(CRF_Annot* annot, unsigned flags) {
  CRF_Widget* widget = AsWidget(annot);
  CPFF_FormField* filler = GetFormFiller(annot);
  if (!filler) return 1;
  // Taken before the filler runs, because finishing the edit can run scripts that detach the
  // annotation from its document.
  CRF_Document* leaving = annot->GetDocument();
  if (!filler->OnKillFocus(annot, flags)) return 0;
  // Committed or dropped, the typing is no longer pending.
  if (leaving) leaving->SetPendingTyping(0);
  CRF_Page* page = annot->GetPage();
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  if (page && !page->IsValidAnnot(annot)) return 0;
  if (page) page->UpdateAllViews(nullptr, annot);
  if (!m_bRunningAction && doc) {
    vx_wstring script = widget->GetBlurJS();
    if (!script.IsEmpty()) {
      CRF_Annot* focus = doc->GetFocusAnnot();
      if (CRF_DocView* docView = doc->GetCurrentDocView())
        docView->ExecuteJavaScript(annot, pdf_aaction::LoseFocus, script);
      // As with gaining focus, a script that removed the widget or moved the focus itself
      // overrides the change in progress.
      if (!page->IsValidAnnot(annot) || doc->GetFocusAnnot() != focus) return 0;
    }
  }
  return 1;
}

int CPFF_FormFiller::KeepPendingInput(CRF_Annot* annot) {
  // No filler is created here: a field that never had one cannot hold typing, so the answer is 0.
  CPFF_FormField* filler = GetFormFiller(annot, 0);
  return filler ? filler->KeepPendingInput() : 0;
}

int CPFF_FormFiller::PendingInput(CRF_Annot* annot, vx_wstring* text) {
  CPFF_FormField* filler = GetFormFiller(annot, 0);
  return filler ? filler->PendingInput(text) : 0;
}

namespace {

// Typing the focused field holds and has not committed is a change: the
// title marks it while it lasts.
void NoteTyping(CPFF_FormFiller* filler, CRF_Document* doc) {
  CRF_Annot* focus = doc ? doc->GetFocusAnnot() : nullptr;
  // PendingInput gets a null text pointer because only its yes or no matters here. The focus is
  // read afresh, since the key just handled may have moved it to another field.
  doc->SetPendingTyping(focus && filler->PendingInput(focus, nullptr));
}

}  // namespace

void CPFF_FormFiller::OnSelected(CRF_Annot* annot) {
  CRF_Widget* widget = AsWidget(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return;
  doc->UpdateAllViews(nullptr);
  if (doc->m_pFrame) doc->m_pFrame->SetSelectedControl(widget->GetFormControl());
}

void CPFF_FormFiller::OnDeSelected(CRF_Annot* annot) {
  AsWidget(annot);
  CRF_Document* doc = annot->GetDocument();
  if (!doc) return;
  doc->UpdateAllViews(nullptr);
  if (doc->m_pFrame) doc->m_pFrame->SetSelectedControl(nullptr);
}

int CPFF_FormFiller::OnKeyDown(CRF_Annot* annot, unsigned key, unsigned flags) {
  CRF_Document* doc = annot->GetDocument();
  // A key can run a script that closes the document. The serial is taken while the pointer is
  // good, and FromSerial then tells whether the document still exists before NoteTyping uses it.
  const quint64 serial = doc ? doc->GetSerial() : 0;
  CPFF_FormField* filler = GetFormFiller(annot);
  if (!doc || doc->GetFocusAnnot() != annot || !filler) return 0;
  // Still typing: a waiting word waits on (a key that takes text away
  // may mend what was refused).
  RF_HoldKey(0);
  const int result = filler->OnKeyDown(annot, key, flags);
  if (CRF_Document::FromSerial(serial)) NoteTyping(this, doc);
  return result;
}

int CPFF_FormFiller::OnChar(CRF_Annot* annot, unsigned ch, unsigned flags) {
  CRF_Document* doc = annot->GetDocument();
  const quint64 serial = doc ? doc->GetSerial() : 0;
  if (!doc || doc->GetFocusAnnot() != annot) return 0;
  // Tab moves between fields; it never reaches the edit.
  if (ch == 0x1000001) return 1;
  // After a refused key the keys that follow are refused too, until the
  // person has been told why: the field keeps what was typed before it,
  // never another number made of the rest.
  const bool adds = ch >= 0x20 && ch != 0x7F && ch < 0x1000000 && !RF_IsControlKeyPressed(flags);
  // Called for every character that gets this far, with 0 for those that add nothing. A non-zero
  // answer swallows the key: 1 reports it as handled and the filler never sees it.
  if (RF_HoldKey(adds) != 0) return 1;
  CPFF_FormField* filler = GetFormFiller(annot);
  const int result = filler ? filler->OnChar(annot, ch, flags) : 0;
  if (CRF_Document::FromSerial(serial)) NoteTyping(this, doc);
  return result;
}

// ------------------------------------------------------------ window notifications

void CPFF_FormFiller::QueryWherePopup(void* privateData, float popupMin, float popupMax, int& below,
                                      float& height) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget && data->pPageView);
  CRF_PageView* view = data->pPageView;
  CRF_DocView* docView = view->GetDocView();
  vx_rect visible = view->GetPageViewRect();
  const vx_rect client = docView ? docView->GetClientRect() : vx_rect();
  // An empty client rectangle means that no clipping area is known, so the whole page rectangle is
  // used rather than an empty intersection.
  if (!client.IsEmpty()) visible.Intersect(client);
  pdf_rect area = view->DocRectFromViewRect(visible);
  area.Normalize();
  pdf_rect field = data->pWidget->GetRect();
  field.Normalize();
  float above = 0, under = 0;
  // Above and under are meant as the field's own reader sees them, so the page edges change with
  // the rotation. At 90 degrees the field's top points to the page's left, and the room above it
  // is the gap between the two left edges.
  switch (data->pWidget->GetRotate() / 90) {
    case 1:
      above = field.left - area.left;
      under = area.right - field.right;
      break;
    case 2:
      above = field.bottom - area.bottom;
      under = area.top - field.top;
      break;
    case 3:
      above = area.right - field.right;
      under = field.left - area.left;
      break;
    default:
      above = area.top - field.top;
      under = field.bottom - area.bottom;
      break;
  }
  // A list of up to 140 is shown in full; a longer one gets 140, or popupMin if that is more. A
  // popupMax of 90 gives 90; 300 with a popupMin of 20 gives 140; 300 with a popupMin of 160 gives
  // 160.
  const float wanted = popupMax <= 140 ? popupMax : std::max(popupMin, 140.0f);
  // The under side wins whenever the list fits there. With 100 under, 680 above and 140 wanted,
  // the list goes above at 140. With 60 under and 90 above neither side fits, so it goes above,
  // cut to 90.
  if (under > wanted) {
    below = 0;
    height = wanted;
  } else if (above > wanted) {
    below = 1;
    height = wanted;
  } else {
    below = above > under ? 1 : 0;
    // A field partly outside the view has negative room on the side it
    // sticks out of, even on both: the list never gets a negative height,
    // and at worst opens at its wanted height where the room is larger.
    const float room = std::max(above, under);
    height = room > 0 ? room : wanted;
  }
}

void CPFF_FormFiller::OnBeforeKeyStroke(int editOrList, void* privateData, int keyCode,
                                        unsigned flags, vx_wstring& change,
                                        const vx_wstring& changeEx, int selStart, int selEnd,
                                        int keyDown, int& rc, int& exit) {
  // Widget and view are copied out of the window's record here, and the record is not read after
  // the script: a rebuilt or destroyed window may take it along.
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget);
  CRF_Widget* widget = data->pWidget;
  CPFF_FormField* filler = GetFormFiller(widget);
  VX_ASSERT(filler != nullptr);
  CRF_PageView* view = data->pPageView;
  filler->IsFieldFull(view);
  // Without a keystroke script rc and exit stay as the caller set them, and the edit goes on with
  // its normal handling.
  if (m_bRunningAction || !widget->HasAAction(pdf_aaction::KeyStroke)) return;
  VX_ASSERT(view && view->GetDocView() && view->GetDocView()->GetDocument());
  CRF_Document* doc = view->GetDocView()->GetDocument();
  const unsigned appearanceAge = widget->m_nAppearanceAge, valueAge = widget->m_nValueAge;
  running_action guard(m_bRunningAction);
  RF_FieldAction record;
  record.m_wsChange = change;
  record.m_wsChangeEx = changeEx;
  record.m_bKeyDown = keyDown != 0;
  record.m_nSelStart = selStart;
  record.m_nSelEnd = selEnd;
  filler->GetActionData(view, pdf_aaction::KeyStroke, record);
  // Saved before the script so that RestoreState below can bring back the state from before a
  // refused key.
  filler->SaveState(view);
  if (!widget->OnAAction(pdf_aaction::KeyStroke, record, view)) {
    if (!IsValidAnnot(m_pApp, doc, nullptr, view, widget)) exit = 1;
    return;
  }
  // Noted before the widget is checked, so a refusal is recorded even if the script also removed
  // the widget.
  if (!record.m_bRC) RF_NoteKeyRefused();
  if (!IsValidAnnot(m_pApp, doc, nullptr, view, widget)) {
    exit = 1;
    return;
  }
  if (widget->m_nAppearanceAge != appearanceAge) {
    // The window that sent this notification may be replaced here, so exit tells its code to stop
    // instead of going on with its own members.
    filler->ResetPDFWindow(view, widget->m_nValueAge == valueAge);
    exit = 1;
  }
  if (record.m_bRC)
    filler->SetActionData(view, pdf_aaction::KeyStroke, record);
  else
    filler->RestoreState(view);
  // Cleared for an accepted and a refused key alike: by now the filler has applied the script's
  // result or restored the old state itself.
  rc = 0;
  if (doc->GetFocusAnnot() != widget) {
    // The script moved the focus away, so the value is committed now. The guard is still in force,
    // so OnKeyStrokeCommit, OnValidate, OnCalculate and OnFormat return at once if the commit
    // reaches them.
    filler->CommitData(view, flags);
    exit = 1;
  }
}

void CPFF_FormFiller::OnAfterKeyStroke(int editOrList, void* privateData, int& exit) {
  // A non-zero editOrList ends here. For zero, the filler's OnKeyStroke decides whether to set
  // exit; the base version does nothing.
  if (editOrList) return;
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget);
  if (CPFF_FormField* filler = GetFormFiller(data->pWidget)) filler->OnKeyStroke(exit);
}

// Tells the person that a paste was shortened. With a limit of 10, 4 kept and 9 given, the text
// reads: This field takes 10 characters at most: 4 of the 9 pasted were kept. It goes to
// RF_DeferKeyMessage instead of being shown from inside the edit's paste.
void CPFF_FormFiller::OnTextCut(void* privateData, int kept, int given) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget);
  CRF_Document* doc = data->pWidget->GetDocument();
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  const QString text = QObject::tr(
                           "This field takes %1 characters at most: %2 of the %3 pasted "
                           "were kept.")
                           .arg(data->pWidget->GetMaxLen())
                           .arg(kept)
                           .arg(given);
  RF_DeferKeyMessage(reader, RF_QString2VXWS(text));
}

void CPFF_FormFiller::OnPopupPreOpen(void* privateData, unsigned, int&) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget);
}

void CPFF_FormFiller::OnPopupPostOpen(void* privateData, unsigned, int&) {
  PFF_PrivateData* data = static_cast<PFF_PrivateData*>(privateData);
  VX_ASSERT(data && data->pWidget);
}

// ------------------------------------------------------------ field events

void CPFF_FormFiller::OnKeyStrokeCommit(CRF_Widget* widget, CRF_PageView* view, unsigned flags,
                                        int& rc, int& exit) {
  // rc and exit are written only if the script runs, so the caller must set them to "accepted" and
  // "still there" beforehand.
  if (m_bRunningAction || !widget->HasAAction(pdf_aaction::KeyStroke)) return;
  VX_ASSERT(view && view->GetDocView() && view->GetDocView()->GetDocument());
  CPFF_FormField* filler = GetFormFiller(widget);
  VX_ASSERT(filler != nullptr);
  running_action guard(m_bRunningAction);
  RF_FieldAction record = Record(flags);
  // This mark is what tells the script that the whole value is being committed, not a single key
  // typed: both cases use the same KeyStroke trigger.
  record.m_bWillCommit = true;
  filler->GetActionData(view, pdf_aaction::KeyStroke, record);
  filler->SaveState(view);
  widget->OnAAction(pdf_aaction::KeyStroke, record, view);
  // Unlike the per-key path, a refusal is only reported here; restoring the saved state is left to
  // the caller.
  rc = record.m_bRC ? 1 : 0;
  exit = IsValidAnnot(m_pApp, nullptr, nullptr, view, widget) ? 0 : 1;
}

void CPFF_FormFiller::OnValidate(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& rc,
                                 int& exit) {
  if (m_bRunningAction) return;
  vx_wstring script = widget->GetValidateJS();
  if (script.IsEmpty()) return;
  VX_ASSERT(view && view->GetDocView() && view->GetDocView()->GetDocument());
  CRF_Document* doc = view->GetDocView()->GetDocument();
  CPFF_FormField* filler = GetFormFiller(widget);
  VX_ASSERT(filler != nullptr);
  running_action guard(m_bRunningAction);
  RF_FieldAction record = Record(flags);
  filler->GetActionData(view, pdf_aaction::Validate, record);
  filler->SaveState(view);
  IRF_DocumentServices* services = RF_GetDocumentServices();
  CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
  if (handler)
    handler->RunFieldJavaScript(doc, widget->GetFormField(), pdf_aaction::Validate, record, script);
  // Without an action handler no script has touched the record, so rc simply reflects its initial
  // m_bRC.
  rc = record.m_bRC ? 1 : 0;
  exit = IsValidAnnot(m_pApp, doc, nullptr, view, widget) ? 0 : 1;
}

void CPFF_FormFiller::OnCalculate(CRF_Widget* widget, CRF_PageView* view, unsigned, int& exit) {
  // Only checks the flag: the form's own steps keep their own guard, and
  // a flag set by an outer path stays set.
  if (m_bRunningAction) return;
  CRF_Document* doc = widget->GetDocument();
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (form) {
    // Fetched once while the widget is known to exist. Each step below can run scripts, so the
    // widget is checked again before the next one, and the remaining steps are skipped once it is
    // gone.
    pdf_form_field* field = widget->GetFormField();
    form->OnResetQueryStates();
    if (IsValidAnnot(m_pApp, doc, nullptr, view, widget)) form->OnLogicalControl(field);
    if (IsValidAnnot(m_pApp, doc, nullptr, view, widget)) form->OnCalculate(field);
    if (IsValidAnnot(m_pApp, doc, nullptr, view, widget)) form->OnLogicalVerify(field);
  }
  exit = IsValidAnnot(m_pApp, doc, nullptr, view, widget) ? 0 : 1;
}

void CPFF_FormFiller::OnFormat(CRF_Widget* widget, CRF_PageView* view, unsigned, int& exit) {
  if (m_bRunningAction) return;
  CRF_InterForm* form = RF_GetInterForm(widget->GetDocument(), 1);
  pdf_form_field* field = widget->GetFormField();
  if (!form || !field) return;
  int changed = 0;
  // The formatted text only goes into the appearance below; the field's value is not changed here.
  // If `changed` stays 0, the appearance is left alone.
  vx_wstring text = form->OnFormat(field, changed);
  if (!IsValidAnnot(m_pApp, nullptr, nullptr, view, widget)) {
    exit = 1;
    return;
  }
  if (changed) {
    form->ResetFieldAppearance(field, text.c_str(), 1, -1);
    form->UpdateField(field);
  }
}

// Runs the widget's own action. exit is set when the widget is gone, reset when its appearance
// changed; neither is cleared otherwise, so the caller must start both at 0.
void CPFF_FormFiller::OnClick(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& reset,
                              int& exit) {
  if (m_bRunningAction) return;
  pdf_action action = widget->GetAction();
  if (!action.GetDict()) return;
  const unsigned appearanceAge = widget->m_nAppearanceAge, valueAge = widget->m_nValueAge;
  {
    running_action guard(m_bRunningAction);
    RF_FieldAction record = Record(flags);
    record.m_wsValue = widget->GetWidgetValue();
    IRF_DocumentServices* services = RF_GetDocumentServices();
    CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
    if (handler)
      handler->DoAction_Field(action, pdf_aaction::ButtonUp, widget->GetDocument(),
                              view ? view->GetDocView() : nullptr, widget->GetFormField(), record);
  }
  if (!IsValidAnnot(m_pApp, nullptr, nullptr, view, widget)) {
    exit = 1;
    return;
  }
  // AfterScript makes the same test itself; it is repeated here because reset must be set only if
  // the appearance really changed.
  if (widget->m_nAppearanceAge != appearanceAge) {
    AfterScript(widget, view, appearanceAge, valueAge);
    reset = 1;
  }
}

// The same pattern as OnClick, but for the mouse-up script, which runs through the document view.
// Without a view nothing runs, and the validity check then sets exit.
void CPFF_FormFiller::OnButtonUp(CRF_Widget* widget, CRF_PageView* view, unsigned flags, int& reset,
                                 int& exit) {
  if (m_bRunningAction) return;
  vx_wstring script = widget->GetMouseUpJS();
  if (script.IsEmpty()) return;
  const unsigned appearanceAge = widget->m_nAppearanceAge, valueAge = widget->m_nValueAge;
  {
    running_action guard(m_bRunningAction);
    CRF_DocView* docView = view ? view->GetDocView() : nullptr;
    if (docView) docView->ExecuteJavaScript(widget, pdf_aaction::ButtonUp, script);
  }
  if (!IsValidAnnot(m_pApp, nullptr, nullptr, view, widget)) {
    exit = 1;
    return;
  }
  if (widget->m_nAppearanceAge != appearanceAge) {
    AfterScript(widget, view, appearanceAge, valueAge);
    reset = 1;
  }
}

// ------------------------------------------------------------ undo and pages

void CPFF_FormFiller::BeforeUndo(IRF_UndoItem*) {
  CRF_Document* doc = m_pApp->GetCurrentDocument();
  if (!doc) {
    // A reader without a current document (a bare viewer): the field
    // being edited, wherever it is, ends.
    for (auto& entry : m_FillerMap) {
      CRF_Document* owner = entry.first->GetDocument();
      if (owner && owner->GetFocusAnnot() == entry.first) {
        doc = owner;
        break;
      }
    }
    if (!doc) return;
  }
  // The field being edited is closed before the document's own undo step, so no open editor is
  // left holding text from before it. If nothing is focused or the focus has no filler, nothing
  // happens.
  CRF_Annot* focus = doc->GetFocusAnnot();
  CPFF_FormField* filler = focus ? GetFormFiller(focus) : nullptr;
  if (!filler) return;
  CRF_DocView* docView = doc->GetCurrentDocView();
  CRF_PageView* view = docView ? docView->GetCurrentPageView() : nullptr;
  if (view) filler->EscapeFiller(view, 1);
  // Leaves the field without a commit: the escape cleared the edit.
  doc->SetFocusAnnot(nullptr);
}

void CPFF_FormFiller::BeforeRedo(IRF_UndoItem* item) { BeforeUndo(item); }

// Sends the undo or redo key to the open editor first and to the document once the editor has no
// step left. After two undoable edits in a field, the first two undo keys go to the editor and the
// third to the document.
int CPFF_FormFiller::UndoKey(CRF_Document* doc, int redo) {
  if (!doc) return 0;
  CRF_Annot* focus = doc->GetFocusAnnot();
  CPFF_FormField* filler = focus ? GetFormFiller(focus) : nullptr;
  CRF_DocView* docView = doc->GetCurrentDocView();
  CRF_PageView* view = docView ? docView->GetCurrentPageView() : nullptr;
  if (filler && filler->IsValid() && view) {
    CPDW_Wnd* window = filler->GetPDFWindow(view, 0);
    CPDW_EditCtrl* edit = dynamic_cast<CPDW_EditCtrl*>(window);
    // A combo box is not an edit control itself, so the first cast gives null for it and its inner
    // edit is used.
    if (CPDW_ComboBox* combo = dynamic_cast<CPDW_ComboBox*>(window)) edit = combo->GetEdit();
    if (edit && (redo ? edit->CanRedo() : edit->CanUndo())) {
      redo ? edit->Redo() : edit->Undo();
      return 1;
    }
  }
  return redo ? doc->Redo() : doc->Undo();
}

// Gives the caret position in the focused field's edit, or -1 if no widget is focused or its
// filler has no text edit. PutCaret ignores negative positions, so the result can be handed back
// to it unchecked.
int CPFF_FormFiller::FocusedCaret(CRF_Document* doc) {
  CRF_Widget* widget = FocusedWidget(doc, nullptr, false);
  CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr;
  CPDW_Edit* edit = filler && filler->IsValid() ? filler->CurrentEdit(doc) : nullptr;
  return edit ? edit->GetCaret() : -1;
}

void CPFF_FormFiller::PutCaret(CRF_Document* doc, int caret) {
  CRF_Widget* widget = FocusedWidget(doc, nullptr, false);
  CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr;
  CPDW_Edit* edit = filler && filler->IsValid() ? filler->CurrentEdit(doc) : nullptr;
  // Equal start and end make an empty selection, which places the caret without selecting text.
  if (edit && caret >= 0) edit->SetSel(caret, caret);
}

void CPFF_FormFiller::OnPageClose(CRF_PageView* view) {
  // Any filler may have a window on this view, so all are asked. The fillers themselves stay
  // registered until their widgets are released.
  for (auto& entry : m_FillerMap) entry.second->DestroyPDFWindow(view);
}

// ------------------------------------------------------------ clipboard

CRF_Widget* CPFF_FormFiller::FocusedWidget(CRF_Document* doc, void* selection, bool needSelection) {
  CRF_Annot* focus = doc ? doc->GetFocusAnnot() : nullptr;
  if (!focus || !focus->IsWidget()) return nullptr;
  if (needSelection && selection != focus) return nullptr;
  return static_cast<CRF_Widget*>(focus);
}

// Generates a query that answers 0 unless the selected object is the focused widget and that
// widget has a filler.
#define PFF_CLIP_CAN(Name)                                             \
  int CPFF_FormFiller::Name(CRF_Document* doc, void* selection) {      \
    CRF_Widget* widget = FocusedWidget(doc, selection, true);          \
    CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr; \
    return filler ? filler->Name(doc) : 0;                             \
  }
// The second name is the filler's method, needed where it differs from the handler's:
// DoDeselectAll calls DoDeselect. Without a matching widget or filler the command does nothing.
#define PFF_CLIP_DO(Name, Field)                                       \
  void CPFF_FormFiller::Name(CRF_Document* doc, void* selection) {     \
    CRF_Widget* widget = FocusedWidget(doc, selection, true);          \
    CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr; \
    if (filler) filler->Field(doc);                                    \
  }

PFF_CLIP_CAN(CanSelectAll)
PFF_CLIP_CAN(CanDelete)
PFF_CLIP_CAN(CanCopy)
PFF_CLIP_CAN(CanCut)
PFF_CLIP_DO(DoSelectAll, DoSelectAll)
PFF_CLIP_DO(DoDelete, DoDelete)
PFF_CLIP_DO(DoCopy, DoCopy)
PFF_CLIP_DO(DoCut, DoCut)
PFF_CLIP_DO(DoDeselectAll, DoDeselect)

#undef PFF_CLIP_CAN
#undef PFF_CLIP_DO

int CPFF_FormFiller::CanPaste(CRF_Document* doc) {
  // Pasting needs only a focused widget. No selection is passed in, so the comparison is switched
  // off, unlike in the generated commands above.
  CRF_Widget* widget = FocusedWidget(doc, nullptr, false);
  CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr;
  return filler ? filler->CanPaste(doc) : 0;
}

void CPFF_FormFiller::DoPaste(CRF_Document* doc) {
  CRF_Widget* widget = FocusedWidget(doc, nullptr, false);
  if (CPFF_FormField* filler = widget ? GetFormFiller(widget) : nullptr) filler->DoPaste(doc);
}

void CPFF_FormFiller::LosingSelection(CRF_Document* doc, void*, int) {
  // Clears the document's selected annotation whatever object was losing the selection; the
  // field's focus and open editor are not touched.
  if (doc) doc->SetSelectedAnnot(nullptr);
}
