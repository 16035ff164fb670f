/*
 * Draws form widgets in design mode and handles clicks and keys on them, and also evaluates
 * signature field locks. Clicks change either the reader's set of picked field names or the
 * document's selected annotation, and the painter pass reads that state back to choose its frames.
 * Drawing is split in two: the device pass paints the appearance and tints unbound fields, and the
 * painter pass tints bound ones and adds labels and frames. The module owns the designer and lends
 * it to the reader.
 */
#include "PFD_Module.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"

namespace {

// These match Qt::Key_Return and Qt::Key_Enter, the main key and the keypad one.
const unsigned kKeyReturn = 0x1000004;
const unsigned kKeyEnter = 0x1000005;

// Gives null for a null annotation, another type or a failed cast, so callers need to test just
// the result.
CRF_Widget* AsWidget(CRF_Annot* annot) {
  return annot && annot->GetType() == "Widget" ? dynamic_cast<CRF_Widget*>(annot) : nullptr;
}

// Reader colours are stored red in the low byte.
QColor FromColorRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Qt centres a pen on the outline, so about half of the frame's width falls outside the rectangle.
QPen FramePen(const QColor& colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  pen.setStyle(Qt::SolidLine);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::BevelJoin);
  return pen;
}

// Prefers the document of the view and falls back to the annotation's own; the result can be null.
CRF_Document* DocumentOf(CRF_PageView* view, CRF_Annot* annot) {
  if (view && view->GetDocView() && view->GetDocView()->GetDocument())
    return view->GetDocView()->GetDocument();
  return annot ? annot->GetDocument() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ locks

int RF_IsFieldLocked(pdf_form_field* signatureField, vx_wstring& name) {
  pdf_dictionary* dict = signatureField ? signatureField->GetFieldDict() : nullptr;
  pdf_dictionary* lock = dict ? dict->GetDict("Lock") : nullptr;
  if (!lock) return 0;
  vx_string action = lock->GetString("Action");
  if (action == "All") return 1;
  if (action != "Include" && action != "Exclude") return 0;
  bool include = action == "Include";
  pdf_array* fields = lock->GetArray("Fields");
  // An absent or empty list names no field, so Include locks nothing and Exclude locks every name.
  if (!fields || fields->GetCount() == 0) return include ? 0 : 1;
  for (int i = 0; i < fields->GetCount(); i++) {
    pdf_object* element = fields->GetElementValue(i);
    if (!element) continue;
    vx_wstring entry = PDF_DecodeText(element->GetString());
    // Unusable entries are skipped, so an Exclude list holding nothing else ends below as a lock
    // on every name.
    if (entry.IsEmpty()) continue;
    if (entry == name) return include ? 1 : 0;
  }
  return include ? 0 : 1;
}

// The widget's own field supplies the Lock dictionary, and name is the field being asked about. An
// annotation that is no widget, or has no field, locks nothing.
int RF_IsFieldLockedForWidget(CRF_Annot* annot, vx_wstring& name) {
  CRF_Widget* widget = AsWidget(annot);
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  return field ? RF_IsFieldLocked(field, name) : 0;
}

// ------------------------------------------------------------ designer

vx_rect CPFD_FormDesigner::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  if (!view || !annot) return vx_rect();
  return view->ViewRectFromDocRect(annot->GetRect());
}

// Gives 0 when there is no reader, no configuration or no DSName. Both drawing passes ask this, so
// a field gets at most one of the two tints.
int CPFD_FormDesigner::IsFieldBound(CRF_Annot* annot) const {
  CRF_Widget* widget = AsWidget(annot);
  CRF_DataSpecConfig* config = m_pReader ? m_pReader->GetDataSpecConfig() : nullptr;
  if (!widget || !config) return 0;
  vx_wstring name = widget->GetDSName();
  return !name.IsEmpty() && config->GetDataSpec(name.c_str()) ? 1 : 0;
}

int CPFD_FormDesigner::OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, unsigned, vx_point) {
  VX_ASSERT(view && view->GetDocView() && view->GetDocView()->GetDocument());
  CRF_Widget* widget = AsWidget(annot);
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  if (!field) return 1;
  CRF_Document* document = view->GetDocView()->GetDocument();
  // In multi-selection a click toggles the field's full name in the reader and leaves the
  // document's selected annotation alone. The whole view is redrawn because the frames depend on
  // names, and other widgets may share the name.
  if (m_pReader && m_pReader->IsFieldMultiSelection()) {
    vx_wstring name = field->GetFullName();
    if (m_pReader->IsFieldSelected(name))
      m_pReader->UnselectField(name);
    else
      m_pReader->SelectField(name);
    view->InvalidateRect(nullptr);
    return 1;
  }
  document->SetSelectedAnnot(annot);
  return 1;
}

int CPFD_FormDesigner::OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) {
  if (m_pReader) m_pReader->GetSystemHandler()->SetCursor(static_cast<RF_CursorType>(7));
  return 1;
}

// Redraws the views and shows the control in the frame, if there is one. An annotation that is not
// a widget clears the frame's selected control.
void CPFD_FormDesigner::OnSelected(CRF_Annot* annot) {
  CRF_Document* document = annot ? annot->GetDocument() : nullptr;
  if (!document) return;
  document->UpdateAllViews(nullptr);
  CRF_Widget* widget = AsWidget(annot);
  if (document->m_pFrame)
    document->m_pFrame->SetSelectedControl(widget ? widget->GetFormControl() : nullptr);
}

void CPFD_FormDesigner::OnDeSelected(CRF_Annot* annot) {
  CRF_Document* document = annot ? annot->GetDocument() : nullptr;
  if (!document) return;
  document->UpdateAllViews(nullptr);
  if (document->m_pFrame) document->m_pFrame->SetSelectedControl(nullptr);
}

// Takes just Return or Enter, and just when the annotation is a signature widget holding the
// document's focus; 0 reports any other key as not handled.
int CPFD_FormDesigner::OnChar(CRF_Annot* annot, unsigned ch, unsigned) {
  if (ch != kKeyReturn && ch != kKeyEnter) return 0;
  CRF_Document* document = annot ? annot->GetDocument() : nullptr;
  CRF_Widget* widget = AsWidget(annot);
  if (!document || !widget || document->GetFocusAnnot() != annot) return 0;
  if (widget->GetFieldType() != PDF_FIELDTYPE_SIGNATURE) return 0;
  if (document->m_pFrame) document->m_pFrame->ChangePickFieldsStatus();
  return 1;
}

void CPFD_FormDesigner::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                               const vx_matrix* matrix) {
  VX_ASSERT(view && annot && annot->GetPage());
  CRF_Widget* widget = AsWidget(annot);
  if (!widget || !widget->GetFormField() || !device) return;
  annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr);
  vx_rect box = view->ViewRectFromDocRect(annot->GetRect());
  if (box.right <= box.left || box.bottom <= box.top) return;
  // The highlight switch governs this tint alone; the tint for bound fields in the painter pass
  // ignores it.
  if (!m_pReader || !m_pReader->m_bHighlight || IsFieldBound(annot)) return;
  vx_dib tint;
  if (!tint.Create(box.right - box.left, box.bottom - box.top, VX_DIB_Rgb)) return;
  unsigned c = m_pReader->GetFieldHighlightColor();
  // Swaps red and blue, as the bitmap wants alpha, red, green, blue from the top byte down:
  // 0x123456 becomes 0xFF563412.
  tint.Clear(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  // Multiplying over the drawn appearance colours white areas and leaves black text black.
  device->SetDIBits(&tint, box.left, box.top, VX_BLEND_MULTIPLY);
}

void CPFD_FormDesigner::OnDraw(CRF_PageView* view, CRF_Annot* annot, void* painter, vx_rect&) {
  VX_ASSERT(view && annot && annot->GetPage());
  CRF_Widget* widget = AsWidget(annot);
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  if (!field || !painter || !m_pReader) return;
  vx_rect box = view->ViewRectFromDocRect(annot->GetRect());
  if (box.right <= box.left || box.bottom <= box.top) return;
  CRF_Document* document = DocumentOf(view, annot);
  QPainter* p = static_cast<QPainter*>(painter);
  // The box excludes its right and bottom edges but this QRect constructor includes them, hence
  // the minus one: 10 to 30 stays 20 wide.
  QRect rect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
  vx_wstring fullName = field->GetFullName();
  p->save();
  if (IsFieldBound(annot)) {
    // The inner save and restore confine the multiply mode to the tint; label and frames are drawn
    // in the painter's previous mode.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Multiply);
    p->fillRect(rect, FromColorRef(m_pReader->m_DataSpecHighlightColor));
    p->restore();
  }
  QString label;
  if (m_nLabelMode == 1) {
    vx_string type;
    int handwriting = 0;
    CRF_InterForm* form = widget->GetInterForm();
    // The type comes back through the second argument. Without a form it stays empty, and so does
    // the label.
    if (form) form->GetFieldValue(field, type, handwriting);
    label = QString::fromUtf8(type.c_str());
  } else {
    label = RF_VXWS2QString(fullName.c_str());
  }
  // Plain text: a name is never markup.
  p->drawText(rect, Qt::AlignCenter | Qt::TextDontClip, label);
  if (annot->IsSelected(view)) {
    p->setPen(FramePen(QColor(0, 0, 255), 4));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect);
  }
  QColor frame(0, 138, 255);
  // The three modes exclude each other: control selection in the document comes first, then field
  // picking in the reader, then frames that depend on the focused widget.
  if (document && document->m_bControlSelection) {
    if (document->IsControlSelected(widget->GetFormControl())) {
      p->setPen(FramePen(FromColorRef(m_pReader->GetFieldSelectedColor()), 4));
      p->drawRect(rect);
    }
  } else if (m_pReader->IsFieldMultiSelection()) {
    if (m_pReader->IsFieldSelected(fullName)) {
      p->setPen(FramePen(FromColorRef(m_pReader->GetFieldSelectedColor()), 4));
      p->drawRect(rect);
    }
  } else if (document) {
    CRF_Widget* focus = AsWidget(document->GetFocusAnnot());
    if (focus) {
      // Both frames here have the same colour and differ in width: 4 when the focused widget's
      // calculation needs this field, 2 when the focused field's Lock covers it.
      if (focus->IsCalculateRequired(fullName)) {
        p->setPen(FramePen(frame, 4));
        p->drawRect(rect);
      }
      pdf_form_field* focusField = focus->GetFormField();
      if (focusField && RF_IsFieldLocked(focusField, fullName)) {
        p->setPen(FramePen(frame, 2));
        p->drawRect(rect);
      }
    }
  }
  p->restore();
}

// ------------------------------------------------------------ module

CPFD_Module::CPFD_Module(CRF_Reader* reader) : m_pReader(reader), m_pDesigner(nullptr) {
  VX_ASSERT(reader != nullptr);
  m_pDesigner = new CPFD_FormDesigner(reader);
  m_pReader->SetWidgetDesigner(m_pDesigner);
}

CPFD_Module::~CPFD_Module() {
  // The slot is emptied before the delete so the reader keeps no dangling pointer, and a designer
  // installed by someone else stays.
  if (m_pReader->GetWidgetDesigner() == m_pDesigner) m_pReader->SetWidgetDesigner(nullptr);
  delete m_pDesigner;
}

IRF_Module* PFD_CreateModule(CRF_Reader* reader) { return new CPFD_Module(reader); }

void PFD_InstallModule() {
  RF_ModuleFactory* table = RF_GetModuleFactories();
  for (int i = 0; i < RF_MODULE_COUNT; i++) {
    // Matching its own factory as well makes a second call harmless.
    if (table[i] == RF_CreateFormDesignerModule || table[i] == PFD_CreateModule) {
      table[i] = PFD_CreateModule;
      return;
    }
  }
}
