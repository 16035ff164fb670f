/*
 * Answers for signature fields on a page: mouse buttons, the right-click menu, focus, drawing and
 * form resets. A left press and release hand a simple field to the module for signing, while a
 * right press and release on any other field open a menu to show its properties, open its signed
 * version or clear it. Both buttons share one pressed flag, set by an accepted press and needed by
 * the release. A form reset takes two calls: the first asks the user for a reason and keeps it,
 * the second clears the signatures with it.
 */
#include "Signature/SG_AnnotHandler.h"

#include <QCursor>
#include <QImage>
#include <QPainter>

#include <cstring>

#include "Signature/SG_Clear.h"
#include "Signature/SG_Commands.h"
#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_SignaturePropertiesDlg.h"
#include "Signature/SG_SignatureWidget.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_signedversion.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_annot.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// One chooser serves all handlers; it is made on first use and starts empty, which leaves the
// choice to the real menu.
CSG_AnnotHandler::SG_MenuChooser& Chooser() {
  static CSG_AnnotHandler::SG_MenuChooser chooser;
  return chooser;
}

// The lowest byte of the colour becomes the first component: 0x0000FF with alpha 255 gives
// vx_argb_encode(255, 255, 0, 0).
unsigned Argb(int a, unsigned rgb) {
  return vx_argb_encode(a, (int)(rgb & 0xFF), (int)((rgb >> 8) & 0xFF), (int)((rgb >> 16) & 0xFF));
}

// A picture of the resources as a 32-bit ARGB bitmap of that size; the
// stand-in drawn here when the resources are not linked in, so that the
// status still shows.
vx_dib* LoadIcon(const char* file, int width, int height, QColor standIn) {
  QImage image(QStringLiteral(":/VexoReader/Resources/signature/") + QLatin1String(file));
  if (image.isNull()) {
    image = QImage(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(standIn);
    painter.drawEllipse(QRectF(2, 2, width - 4, height - 4));
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(QPointF(width * 0.33, height * 0.33), QPointF(width * 0.67, height * 0.67));
    painter.drawLine(QPointF(width * 0.67, height * 0.33), QPointF(width * 0.33, height * 0.67));
  }
  // Both the format and the exact size matter: the copy below takes `height` rows of four bytes
  // per pixel.
  image = image.convertToFormat(QImage::Format_ARGB32)
              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  vx_dib* dib = new vx_dib;
  if (!dib->Create(width, height, VX_DIB_Argb)) {
    // The getters keep no null, so after a failure here the next call tries to load the picture
    // again.
    delete dib;
    return nullptr;
  }
  // Copied row by row, because the bitmap's pitch and the image's own row length need not be
  // equal.
  for (int y = 0; y < height; y++)
    std::memcpy(dib->GetBuffer() + y * dib->GetPitch(), image.constScanLine(y),
                static_cast<size_t>(width) * 4);
  return dib;
}

// Fills the view rectangle with a colour multiplied onto the page.
void Tint(vx_render_device* device, const vx_rect& r, unsigned argb, bool withAlpha) {
  // An empty rectangle has nothing to colour. Otherwise the multiply blend gives white paper the
  // full tint and leaves black text black, so the field stays readable under it.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  vx_dib bitmap;
  if (!bitmap.Create(r.Width(), r.Height(), withAlpha ? VX_DIB_Argb : VX_DIB_Rgb)) return;
  bitmap.Clear(argb);
  device->SetDIBits(&bitmap, r.left, r.top, VX_BLEND_MULTIPLY);
}

void StrokeRect(vx_render_device* device, const pdf_rect& r, const vx_matrix* matrix, float width,
                unsigned argb, bool dashed) {
  vx_path path;
  path.AppendRect(r.left, r.bottom, r.right, r.top);
  vx_graph_state state;
  state.m_fWidth = width;
  // Dashes are set only when room for two lengths was made: one unit drawn, one unit left out.
  // Otherwise the line stays solid.
  if (dashed && state.SetDashCount(2)) {
    state.m_pDashes[0] = 1;
    state.m_pDashes[1] = 1;
  }
  device->DrawPath(&path, matrix, &state, 0, argb, 0);
}

// The right and bottom edges are outside: a span from 10 to 20 holds 10 and 19 but not 20, so two
// touching rectangles never both claim a point.
bool InsideHalfOpen(const vx_rect& r, vx_point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Null when the annotation, its page or the document is missing, so callers need a single test.
CRF_Document* DocOf(CRF_Annot* annot) {
  CRF_Page* page = annot ? annot->GetPage() : nullptr;
  return page ? page->GetDocument() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ life

CSG_AnnotHandler::CSG_AnnotHandler(CSG_Module* module) : m_pModule(module) {}

// The handler owns the pictures its getters loaded; those never asked for are still null, which
// delete accepts.
CSG_AnnotHandler::~CSG_AnnotHandler() {
  delete m_pFieldIcon;
  delete m_pUnknownIcon;
  delete m_pInvalidIcon;
}

// Loaded at the first drawing that needs it and kept until the handler goes; callers must not
// delete it. The other two getters work alike.
vx_dib* CSG_AnnotHandler::GetFieldIcon() const {
  if (!m_pFieldIcon) m_pFieldIcon = LoadIcon("signature_field.png", 32, 15, QColor(255, 160, 0));
  return m_pFieldIcon;
}

vx_dib* CSG_AnnotHandler::GetUnknownIcon() const {
  if (!m_pUnknownIcon)
    m_pUnknownIcon = LoadIcon("signature_unknown.png", 32, 32, QColor(230, 170, 0));
  return m_pUnknownIcon;
}

vx_dib* CSG_AnnotHandler::GetInvalidIcon() const {
  if (!m_pInvalidIcon)
    m_pInvalidIcon = LoadIcon("signature_invalid.png", 32, 32, QColor(220, 0, 0));
  return m_pInvalidIcon;
}

// Replaces the choice for every handler at once. An empty chooser brings the real menu back.
void CSG_AnnotHandler::SetMenuChooser(SG_MenuChooser chooser) { Chooser() = std::move(chooser); }

// The field is looked up anew on each call instead of being kept, so a field that has gone shows
// as null and not as a stale pointer.
CSG_SignatureField* CSG_AnnotHandler::FieldOf(CRF_Annot* annot) const {
  return annot ? CSG_SignatureField::GetSignatureF(annot, m_pModule) : nullptr;
}

CRF_Annot* CSG_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  // The cast is unchecked: the caller must pass a pdf_annot.
  return new CSG_SignatureWidget(static_cast<pdf_annot*>(pdfAnnot), page);
}

void CSG_AnnotHandler::ReleaseAnnot(CRF_Annot* annot) {
  if (!annot) return;
  // The annotation is the key for finding its signature field, so the field is taken out of the
  // list and deleted first, while the annotation still exists.
  if (CSG_Signatures* signatures = CSG_Signatures::GetSignatures(annot, m_pModule))
    delete signatures->Remove(annot);
  delete annot;
}

int CSG_AnnotHandler::CanAnswer(CRF_Annot* annot) const {
  VX_ASSERT(annot != nullptr);
  VX_ASSERT(annot->GetType() == "Widget");
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  CRF_Document* doc = DocOf(annot);
  if (!widget || !doc) return 0;
  if (doc->GetDocumentType() == RF_DOCTYPE_XFA_DYNAMIC) return 0;
  if (!annot->IsVisible()) return 0;
  CRF_Reader* reader = m_pModule ? m_pModule->GetReader() : nullptr;
  // Without a reader there are no masks or locks to ask about, and a visible widget is accepted.
  if (reader) {
    if (reader->IsMaskField(widget->GetFormField())) return 0;
    vx_wstring name = widget->GetName();
    if (reader->IsFieldFrozen(name) || reader->IsFieldExternalLocked(name)) return 0;
  }
  return 1;
}

vx_rect CSG_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  VX_ASSERT(annot != nullptr && view != nullptr);
  pdf_rect rect = annot->GetRect();
  rect.Normalize();
  vx_rect r = view->ViewRectFromDocRect(rect);
  // Five pixels on each side leave room for the focus frame, which lies just outside the field,
  // and widen the area that takes clicks: a field from 100 to 200 answers from 95 to 204.
  return vx_rect(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5);
}

int CSG_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  if (!view || !annot || !InsideHalfOpen(GetViewBBox(view, annot), point)) return 0;
  CSG_SignatureWidget* widget = dynamic_cast<CSG_SignatureWidget*>(annot);
  if (!widget || !widget->IsDirectiveReview()) return 1;
  // A review takes clicks only in its text box, not on its line or arrow.
  return InsideHalfOpen(view->ViewRectFromDocRect(widget->GetTextRect()), point) ? 1 : 0;
}

// ------------------------------------------------------------ actions

void CSG_AnnotHandler::RunAction(CRF_Widget* widget, int trigger, unsigned flags,
                                 CRF_PageView* view) {
  // Does nothing when the widget has no action for this trigger, so callers may pass a null widget
  // or call it for every event.
  auto type = static_cast<pdf_aaction::AActionType>(trigger);
  if (!widget || !widget->HasAAction(type)) return;
  // While this is set, OnMouseEnter and OnMouseLeave do nothing, so an action that moves the
  // pointer's target cannot start another one from inside itself.
  m_bInAction = 1;
  RF_FieldAction action;
  action.m_bModifier = RF_IsControlKeyPressed(flags) != 0;
  action.m_bShift = RF_IsShiftKeyPressed(flags) != 0;
  widget->OnAAction(type, action, view);
  m_bInAction = 0;
}

void CSG_AnnotHandler::Focus(CRF_PageView* view, CRF_Annot* annot) {
  CRF_Document* doc = DocOf(annot);
  if (!doc) return;
  // The pressed fill is drawn only on the focused annotation. When the focus is already here no
  // change of focus will bring a repaint, so it is asked for directly.
  if (doc->GetFocusAnnot() == annot) {
    if (view) view->InvalidateRect(nullptr);
  } else {
    doc->SetFocusAnnot(annot);
  }
}

// ------------------------------------------------------------ buttons

int CSG_AnnotHandler::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                    vx_point) {
  VX_ASSERT(annot != nullptr);
  // A second press while a button is held, left or right, is swallowed and leaves the first one in
  // force.
  if (m_bButtonDown) return 1;
  CRF_Document* doc = DocOf(annot);
  // A document opened as a signed version takes no presses on its signatures.
  if (!doc || doc->GetSignedVersion()) return 0;
  CSG_SignatureField* field = FieldOf(annot);
  if (!field) return 0;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  // These tests guard signing, so they apply to simple fields only. Any other field takes the
  // press even when read-only, since its release signs nothing.
  if (field->IsSimpleField() && (!widget || widget->IsReadOnly() || widget->IsWidgetNA() ||
                                 widget->IsWidgetVoid() || !doc->CanFillSign()))
    return 0;
  // Set only after every refusal, so that the release after a refused press does nothing.
  m_bButtonDown = 1;
  Focus(view, annot);
  RunAction(widget, pdf_aaction::ButtonDown, static_cast<unsigned>(info.m_nFlag), view);
  return 1;
}

int CSG_AnnotHandler::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                                  vx_point) {
  VX_ASSERT(annot != nullptr);
  // A release without an accepted press, such as one that began elsewhere, must not start signing.
  if (!m_bButtonDown) return 0;
  // Cleared before anything that can return early, or the next press would be swallowed.
  m_bButtonDown = 0;
  if (view) view->InvalidateRect(nullptr);
  CSG_SignatureField* field = FieldOf(annot);
  if (!field) return 0;
  CRF_Document* doc = DocOf(annot);
  if (!field->IsSimpleField()) {
    // A click on a field that is not simple only gives up the focus its press took.
    if (doc) doc->SetFocusAnnot(nullptr);
    return 1;
  }
  // The field's own button-up action runs before signing starts.
  RunAction(dynamic_cast<CRF_Widget*>(annot), pdf_aaction::ButtonUp,
            static_cast<unsigned>(info.m_nFlag), view);
  m_pModule->AddSignSignatureByField(view, field);
  return 1;
}

int CSG_AnnotHandler::OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                    vx_point) {
  VX_ASSERT(annot != nullptr);
  if (m_bButtonDown) return 1;
  CRF_Document* doc = DocOf(annot);
  if (!doc || doc->GetSignedVersion()) return 0;
  CSG_SignatureField* field = FieldOf(annot);
  // Simple fields have no menu, so the right press is left unhandled and the flag stays clear.
  if (!field || field->IsSimpleField()) return 0;
  m_bButtonDown = 1;
  Focus(view, annot);
  return 1;
}

SG_MenuEntries CSG_AnnotHandler::MenuEntries(CSG_SignatureField* field) {
  SG_MenuEntries entries;
  CRF_Reader* reader = m_pModule ? m_pModule->GetReader() : nullptr;
  // Properties are offered only when the reader verifies signatures, because showing them starts a
  // verification.
  entries.bProperties = reader && reader->m_bSignatureVerify ? 1 : 0;
  // Whether it may be cleared depends on who signed it, which only the
  // verification tells: verify a never-verified value before deciding.
  CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
  if (value && !value->GetLastCheckedResult()) SG_Verify(value, m_pModule, 0);
  entries.bClear = field && CSG_SignatureField::CanClearSignature(field) ? 1 : 0;
  return entries;
}

void CSG_AnnotHandler::RunMenuChoice(SG_MenuChoice choice, CSG_SignatureField* field,
                                     CRF_PageView* view) {
  if (!field) return;
  if (choice == SG_MENU_PROPERTIES) {
    // Goes through the verification, so the properties dialog follows a fresh check.
    VerifySignature(field, view);
  } else if (choice == SG_MENU_VERSION) {
    // Each link may be missing: no document, no version manager, no V value or no matching
    // version. In each case the choice opens nothing.
    CSG_Signatures* signatures = field->GetSignatures();
    CRF_Document* doc = signatures ? signatures->GetDocument() : nullptr;
    CSG_PDFVersionMgr* versions = doc ? CSG_ModifyDetector::GetVersionMgr(doc) : nullptr;
    pdf_dictionary* fieldDict = field->GetValueFieldDict();
    pdf_dictionary* valueDict = fieldDict ? fieldDict->GetDict("V") : nullptr;
    // The revision its bytes cover, not the one a later copy of its value
    // was written in.
    CSG_PDFVersion* version =
        versions && fieldDict && valueDict ? versions->GetVersionOfValue(valueDict) : nullptr;
    if (version) m_pModule->GetReader()->OpenSignatureVersion(doc, version);
  } else if (choice == SG_MENU_CLEAR) {
    CRF_Reader* reader = m_pModule->GetReader();
    // Without an application object the dialogs get no parent widget.
    QWidget* parent = CRF_App::Get() ? CRF_App::Get()->GetDialogParentWidget(reader) : nullptr;
    SG_ClearSignatureByUser(m_pModule, field, parent);
  }
}

int CSG_AnnotHandler::OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&,
                                  vx_point) {
  // Unlike the left button, a right release without a press is reported as handled, though nothing
  // is done.
  if (!m_bButtonDown) return 1;
  m_bButtonDown = 0;
  if (view) view->InvalidateRect(nullptr);
  CSG_SignatureField* field = FieldOf(annot);
  if (!field || field->IsSimpleField()) return 1;
  // Worked out before the menu opens, since this may verify the signature first.
  SG_MenuEntries entries = MenuEntries(field);
  SG_MenuChoice choice = SG_MENU_NONE;
  if (Chooser()) {
    choice = Chooser()(entries);
  } else {
    CQV_Menu menu(m_pModule->GetReader(), nullptr);
    // Stays null when properties are not offered; the comparison below has to allow for that.
    QAction* properties =
        entries.bProperties ? menu.addAction(QObject::tr("Show Signature Properties")) : nullptr;
    QAction* version = menu.addAction(QObject::tr("View Signed Version"));
    menu.addSeparator();
    QAction* clear = menu.addAction(QObject::tr("Clear Signature"));
    // The entry is hidden, not left out, so `clear` is a valid pointer either way.
    clear->setVisible(entries.bClear != 0);
    QAction* chosen = menu.exec(QCursor::pos());
    // A cancelled menu returns null. Without the test of `chosen` it would equal a null
    // `properties` and count as choosing an entry that was never offered.
    if (chosen && chosen == properties) choice = SG_MENU_PROPERTIES;
    if (chosen && chosen == version) choice = SG_MENU_VERSION;
    if (chosen && chosen == clear) choice = SG_MENU_CLEAR;
  }
  // The field may have gone while the menu ran its own loop.
  field = FieldOf(annot);
  if (field) RunMenuChoice(choice, field, view);
  return 1;
}

int CSG_AnnotHandler::OnMouseMove(CRF_PageView*, CRF_Annot* annot, _RF_PointerInfo&, vx_point) {
  CSG_SignatureField* field = FieldOf(annot);
  if (!field) return 0;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  CRF_Document* doc = DocOf(annot);
  // Where a simple field cannot be signed, the move is left unhandled and the cursor unchanged, so
  // the field does not look clickable.
  if (field->IsSimpleField() &&
      (!widget || widget->IsWidgetNA() || widget->IsWidgetVoid() || !doc || !doc->CanFillSign()))
    return 0;
  CRF_Reader* reader = m_pModule->GetReader();
  if (CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr)
    system->SetCursor(RF_CURSOR_ARROW);
  return 1;
}

void CSG_AnnotHandler::OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  // An action already running would otherwise be interrupted by this one, as the pointer may enter
  // or leave while it runs.
  if (m_bInAction) return;
  if (view) view->InvalidateRect(nullptr);
  RunAction(dynamic_cast<CRF_Widget*>(annot), pdf_aaction::CursorEnter, flags, view);
}

void CSG_AnnotHandler::OnMouseLeave(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) {
  if (m_bInAction) return;
  if (view) view->InvalidateRect(nullptr);
  RunAction(dynamic_cast<CRF_Widget*>(annot), pdf_aaction::CursorExit, flags, view);
}

int CSG_AnnotHandler::OnSetFocus(CRF_Annot* annot) {
  ChangeFocus(annot, pdf_aaction::GetFocus, true);
  return 1;
}

int CSG_AnnotHandler::OnKillFocus(CRF_Annot* annot) {
  ChangeFocus(annot, pdf_aaction::LoseFocus, false);
  return 1;
}

// Serves both focus events in one order: ask for a repaint, run the field's action, then change
// the capture. The action for gaining focus thus runs before the input is captured, the one for
// losing it before the capture ends.
void CSG_AnnotHandler::ChangeFocus(CRF_Annot* annot, int trigger, bool focused) {
  CRF_Document* doc = DocOf(annot);
  VX_ASSERT(doc != nullptr);
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  // The page needs no null test here: a document view exists only if the document was found, and
  // that was reached through the page.
  CRF_PageView* view = docView ? docView->GetPageView(annot->GetPage()->GetPageIndex()) : nullptr;
  if (view) view->InvalidateRect(nullptr);
  RunAction(dynamic_cast<CRF_Widget*>(annot), trigger, 0, view);
  // The focused widget's page view takes the input until focus leaves.
  if (doc) doc->SetPageViewCaptured(focused ? 1 : 0);
  if (docView) docView->m_pCapturedPageView = focused ? view : nullptr;
}

// ------------------------------------------------------------ verify

int CSG_AnnotHandler::VerifySignature(CSG_SignatureField* field, CRF_PageView*) {
  CSG_SignatureV* value = field ? field->GetSignature() : nullptr;
  // A field without a value has nothing to verify, and the call still counts as handled.
  if (!value) return 1;
  int code = SG_Verify(value, m_pModule, 1);
  VX_ASSERT(code >= 0 && code <= 8);
  CRF_Reader* reader = m_pModule->GetReader();
  QString text;
  // The unknown result has two causes. A stored check result means the handler was there but could
  // not deal with the format; no stored result means no handler was found.
  if (code == SG_RESULT_UNKNOWN) {
    vx_string filter, subFilter;
    value->GetHandlerName(filter, subFilter);
    // Both names go into a single arg call, so a "%2" inside the filter name is not replaced by
    // the second one.
    text =
        value->GetLastCheckedResult()
            ? QObject::tr("The '%1' signature handler could not support '%2' format")
                  .arg(QString::fromLatin1(filter.c_str()), QString::fromLatin1(subFilter.c_str()))
            : QObject::tr("The '%1' signature handler could not be found.")
                  .arg(QString::fromLatin1(filter.c_str()));
    SG_ShowPlainWarning(reader, text);
    return 1;
  }
  // Every other result, good or bad, is explained by the properties dialog.
  SG_ShowSignatureProperties(field, m_pModule);
  return 1;
}

// ------------------------------------------------------------ drawing

int IsSignatureFieldForSignedVersion(CRF_Widget* widget) {
  CRF_Document* doc = DocOf(widget);
  if (!doc || !doc->IsSignedVersion()) return 0;
  IRF_SignedVersion* version = doc->GetSignedVersion();
  pdf_form_field* field = widget->GetFormField();
  // A version without a field number is refused here, or a dictionary whose own number is also 0
  // would match it.
  if (!version || !field || !version->GetSignatureFieldObjNum()) return 0;
  pdf_dictionary* dict = field->GetFieldDict();
  return dict && dict->GetObjNum() == version->GetSignatureFieldObjNum() ? 1 : 0;
}

void CSG_AnnotHandler::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                              const vx_matrix* matrix) {
  VX_ASSERT(annot != nullptr);
  CSG_SignatureField* field = FieldOf(annot);
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  CRF_Document* doc = DocOf(annot);
  // Without the field, not even the widget's appearance is drawn.
  if (!field || !widget || !view || !device || !doc) return;
  CRF_Reader* reader = m_pModule->GetReader();
  CSG_SignatureWidget* sigWidget = dynamic_cast<CSG_SignatureWidget*>(annot);
  pdf_rect drawRect =
      sigWidget && sigWidget->IsDirectiveReview() ? sigWidget->GetTextRect() : annot->GetRect();
  drawRect.Normalize();
  // The device is the page's bitmap, placed by `matrix`: rectangles go
  // through it, not through the view's own place for the page.
  const vx_matrix deviceMatrix = matrix ? *matrix : view->GetDisplayMatrix();
  pdf_rect mapped = drawRect;
  mapped.Transform(deviceMatrix);
  // Tints, icons and fills need whole device pixels, so the mapped field is widened to its outer
  // rectangle; outlines keep `drawRect` and the matrix.
  vx_rect r = mapped.GetOutterRect();
  // The appearance comes first because the tints are multiplied onto what is already there.
  widget->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);

  const vx_wstring name = widget->GetName();
  const bool frozen = reader && reader->IsFieldFrozen(name);
  const bool extLocked = reader && reader->IsFieldExternalLocked(name);
  const bool isVoid = widget->IsWidgetVoid() != 0, na = widget->IsWidgetNA() != 0;
  const unsigned kVersionTint = vx_argb_encode(128, 78, 184, 202);
  // Set for a field locked by a signed version: it gets its tint, focus and selection frames, but
  // no icon, mask, grey or mouse-over frame.
  bool skipToFocus = false;
  if (field->IsSimpleField()) {
    // Only one tint applies, the first that fits: version lock, then mark, then the general
    // highlight, which needs a field that can be filled.
    if (RF_IsLockedForSignedVersion(widget)) {
      Tint(device, r, kVersionTint, true);
      skipToFocus = true;
    } else if (reader && RF_HasMark(reader, widget)) {
      Tint(device, r, Argb(255, reader->m_MarkHighlightColor), false);
    } else if (!doc->IsFileReadOnly() && reader && reader->m_bHighlight && !widget->IsReadOnly() &&
               !na && !isVoid && !frozen && !extLocked) {
      // On the page's bitmap, where `r` lies: the widget's own highlight is
      // placed by the view and lands beside the field once the page does
      // not start at the view's origin.
      Tint(device, r, Argb(255, reader->GetFieldHighlightColor()), false);
      pdf_form_field* formField = widget->GetFormField();
      if (reader->IsRequiredHighlightOn() && formField &&
          ((formField->GetFieldFlags() & PDF_FIELDFLAG_REQUIRED) || !formField->IsAllowEmpty()))
        StrokeRect(device, drawRect, &deviceMatrix, 0.001f,
                   Argb(255, reader->GetFieldRequiredColor()), false);
    }
    if (!skipToFocus) {
      // Drawn unscaled at the top left corner, whatever the field's size.
      if (vx_dib* icon = GetFieldIcon()) device->SetDIBits(icon, r.left, r.top);
    }
  } else {
    if (IsSignatureFieldForSignedVersion(widget))
      Tint(device, r, kVersionTint, true);
    else if (reader && RF_HasMark(reader, widget))
      Tint(device, r, Argb(255, reader->m_MarkHighlightColor), false);
    else if (reader && reader->m_bSignatureHighlight)
      Tint(device, r, Argb(255, reader->m_SignatureHighlightColor), true);
    CSG_SignatureV* value = field->GetSignatureIfAny();
    // Drawing reads the result of the last check and starts none; a signature not yet checked gets
    // no status picture.
    CSG_VerifyResult* result = value ? SG_GetLastCheckedResult(value) : nullptr;
    if (result) {
      int icon = result->GetReturnIconType();
      // Type 6 shows the invalid picture and type 3 none; every other type shows the unknown one.
      vx_dib* picture = icon == 6 ? GetInvalidIcon() : (icon == 3 ? nullptr : GetUnknownIcon());
      // The picture is 32 pixels wide, so a field ending at 300 has it from 268, flush with the
      // right edge.
      if (picture) device->SetDIBits(picture, r.right - 32, r.top);
    }
  }
  if (doc->GetFocusAnnot() == annot) {
    if (m_bButtonDown) device->FillRect(&r, vx_argb_encode(150, 0, 50, 0));
    // `r` is already in device pixels, so no matrix is passed, and the frame lies one pixel
    // outside the field.
    StrokeRect(device, pdf_rect(r.left - 1, r.right + 1, r.top - 1, r.bottom + 1), nullptr, 2,
               vx_argb_encode(255, 0, 0, 0), true);
  }
  vx_matrix display = deviceMatrix;
  if (annot->IsSelected(view))
    StrokeRect(device, drawRect, &display, 2, vx_argb_encode(255, 255, 0, 0), false);
  if (skipToFocus) return;
  // One cover at most: a mask hides the field and its selection frame in opaque black, and wins
  // over the greys for locked, void or unavailable fields.
  if (reader && reader->IsMaskField(widget->GetFormField())) {
    device->FillRect(&r, vx_argb_encode(255, 0, 0, 0));
  } else if (extLocked || frozen) {
    // All three components are equal, so their order does not matter; multiplied, white turns to
    // grey 229 and the content still shows.
    Tint(device, r, Argb(255, 229 | 229 << 8 | 229u << 16), false);
  } else if (isVoid || na) {
    Tint(device, r, Argb(255, 240 | 240 << 8 | 240u << 16), false);
  }
  // Drawn last, so the frame shows even over a masked field.
  if (reader && reader->m_bMouseOverHighlight && doc->GetMouseOverAnnot() == annot)
    StrokeRect(device, drawRect, &display, 2, Argb(255, reader->m_MouseOverHighlightColor), false);
}

// ------------------------------------------------------------ form reset

int CSG_AnnotHandler::BeforeFormReset(CRF_InterForm* form) {
  // Forget any answer left from an earlier reset that never reached AfterFormReset.
  m_bResetAsked = 0;
  m_ResetReason = vx_wstring();
  CRF_Document* doc = form ? form->GetDocument() : nullptr;
  CSG_Signatures* signatures = doc ? CSG_Signatures::GetSignatures(doc, m_pModule) : nullptr;
  // With nothing to clear the reset may go on unasked, and the flag stays 0.
  if (SG_ClearableSignatures(m_pModule, signatures).empty()) return 1;
  // A reset would take the user's signatures with it: only with their
  // word, and with the reason they give, whoever started the reset.
  CRF_Reader* reader = m_pModule->GetReader();
  QWidget* parent = CRF_App::Get() ? CRF_App::Get()->GetDialogParentWidget(reader) : nullptr;
  vx_wstring reason;
  // Returning 0 stops the reset when the user declines; no reason is kept.
  if (!SG_AskClearReason(m_pModule, parent, reason)) return 0;
  m_ResetReason = reason;
  m_bResetAsked = 1;
  return 1;
}

void CSG_AnnotHandler::AfterFormReset(CRF_InterForm* form) {
  VX_ASSERT(form != nullptr);
  CRF_Document* doc = form ? form->GetDocument() : nullptr;
  VX_ASSERT(doc != nullptr);
  CSG_Signatures* signatures = doc ? CSG_Signatures::GetSignatures(doc, m_pModule) : nullptr;
  if (!doc || !signatures) return;
  // Nothing is cleared that the user was not asked about.
  if (m_bResetAsked) {
    for (CSG_SignatureField* field : SG_ClearableSignatures(m_pModule, signatures))
      SG_ClearSignature(m_pModule, field, m_ResetReason, SG_CLEAR_BY_RESET);
  }
  // One answer serves one reset: the next must ask again.
  m_bResetAsked = 0;
  m_ResetReason = vx_wstring();
  // Done even when no signature was cleared, as the reset itself may have changed the form. It
  // follows the clearing so that the views and the signature list show the final state.
  doc->SetModified(1, 1);
  doc->UpdateAllViews(nullptr);
  doc->RefreshSignaturesNaviga();
}
