/*
 * Connects the form filler to the reader and fills text fields from modal pickers or the
 * handwriting dialog. FillTextField selects the path by kind; the date, time and dictionary kinds
 * meet in FillByPicker, while handwriting has its own path that also writes a signature record.
 * Both paths hold a busy handler on the document while a dialog runs, take the focus off the field
 * before changing its value, and mark the document modified only after a change. The notice
 * function is shared by all instances.
 */
#include "PFF_Module.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QScreen>

#include "FormFiller/pickers/DateDialog.h"
#include "FormFiller/pickers/MultiLevelSelect.h"
#include "FormFiller/pickers/PFF_PickText.h"
#include "FormFiller/pickers/PFF_ValuePicker.h"
#include "FormFiller/pickers/TimeDialog.h"
#include "PFF_FormFiller.h"
#include "PFF_Handwriting.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_sigfield.h"
#include "vx/vx_dib.h"
#include "vx/vx_system.h"

namespace {

void WarnBox(CRF_Reader* reader, const QString& text) {
  RF_MessageBox_Warning(reader, text, QString(), QMessageBox::Ok, QMessageBox::Ok);
}

// Never null, because SetNoticeFunc puts WarnBox back when given null; FillByPicker calls it
// unchecked.
PFF_NoticeFunc g_Notice = WarnBox;

// The parent's corners on the screen; without a parent the screen's.
void ParentCorners(QWidget* parent, QPoint& p0, QPoint& p1) {
  if (parent) {
    p0 = parent->mapToGlobal(QPoint(0, 0));
    p1 = parent->mapToGlobal(QPoint(parent->width(), parent->height()));
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  p0 = area.topLeft();
  // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the outer
  // corner, as in the parent branch: a width of 1024 from 0 has right() 1023 and gives 1024.
  p1 = QPoint(area.right() + 1, area.bottom() + 1);
}

// Uses the popup's size at the time of the call, so whatever changes that size has to be set on
// the picker before.
QPoint PlaceOver(QWidget* parent, const vx_rect& rect, QWidget* popup) {
  QPoint p0, p1;
  ParentCorners(parent, p0, p1);
  return PFF_PlacePopup(p0, p1, rect, popup->size());
}

}  // namespace

// The module owns the filler; the reader gets the same pointer three times, as widget filler, page
// event handler and undo event handler.
CPFF_Module::CPFF_Module(CRF_Reader* reader) : m_pApp(reader), m_pFiller(nullptr) {
  VX_ASSERT(reader != nullptr);
  m_pFiller = new CPFF_FormFiller(reader);
  m_pApp->SetWidgetFiller(m_pFiller);
  m_pApp->RegisterPageEventHandler(m_pFiller);
  m_pApp->RegisterUndoEventHandler(m_pFiller);
}

// All three registrations are withdrawn before the delete, so that the reader keeps no pointer to
// a destroyed filler. A registration added to the constructor needs its counterpart here.
CPFF_Module::~CPFF_Module() {
  m_pApp->UnregisterUndoEventHandler(m_pFiller);
  m_pApp->UnregisterPageEventHandler(m_pFiller);
  m_pApp->SetWidgetFiller(nullptr);
  delete m_pFiller;
}

CPFF_FormFiller* CPFF_Module::GetFormFiller(CRF_Reader* reader) {
  VX_ASSERT(reader != nullptr);
  CPFF_Module* module = dynamic_cast<CPFF_Module*>(reader->GetModuleByName("module_form_filler"));
  // The cast gives null both when no module has that name and when the one found is of another
  // class, so callers must expect null.
  return module ? module->GetFiller() : nullptr;
}

void CPFF_Module::SetNoticeFunc(PFF_NoticeFunc notice) { g_Notice = notice ? notice : WarnBox; }

// ------------------------------------------------------------ pickers

bool CPFF_Module::Popup_Dialog_Datetime(QWidget* parent, CRF_Widget* widget, vx_rect rect,
                                        int withTime, const QString& format, const QString&,
                                        QString& result) {
  qDebug() << "Popup_Dialog_Datetime start";
  DateDialog picker(m_pApp, widget, parent, withTime != 0);
  picker.SetFormat(format);
  // It opens at the field's own date, so that changing the year keeps its
  // month and day; today when the field holds none.
  if (widget) picker.ShowFieldValue(RF_VXWS2QString(widget->GetWidgetValue().c_str()));
  const QPoint at = PlaceOver(parent, rect, &picker);
  picker.move(at);
  picker.exec(at);
  qDebug() << "Popup_Dialog_Datetime end";
  // On cancel the caller's string stays as it was.
  if (picker.m_bAccepted) result = picker.GetSelectedDatetime();
  return picker.m_bAccepted != 0;
}

bool CPFF_Module::Popup_Dialog_Time(QWidget* parent, CRF_Widget* widget, vx_rect rect,
                                    const QString& format, const QString&, QString& result) {
  // Unlike the date picker, this one is not given the field's present value.
  qDebug() << "Popup_Dialog_Time start";
  TimeDialog picker(m_pApp, widget, parent);
  picker.SetFormat(format);
  const QPoint at = PlaceOver(parent, rect, &picker);
  picker.move(at);
  picker.exec(at);
  qDebug() << "Popup_Dialog_Time end";
  if (picker.m_bAccepted) result = picker.GetSelectedTime();
  return picker.m_bAccepted != 0;
}

bool CPFF_Module::Popup_Dialog_Dictionary(QWidget* parent, vx_rect rect, vxi_xml2_node* dict,
                                          CRF_DCDict* dcDict, QString& result) {
  MultiLevelSelect picker(m_pApp, parent, dict, dcDict);
  picker.exec(PlaceOver(parent, rect, &picker));
  // Assigned on cancel as well, so only the return value tells whether the text was chosen.
  result = picker.m_selectedText;
  return picker.m_bAccepted != 0;
}

// ------------------------------------------------------------ filling

int CPFF_Module::FillByPicker(PickerKind kind, CRF_PageView* view, CRF_Widget* widget, int withTime,
                              vxi_xml2_node* dict, CRF_DCDict* dcDict) {
  // 0 means that no picker was tried: the view or widget is missing, the widget is not focused in
  // this view, or there is no current document. Every later exit returns 1, also for a locked
  // field, a cancelled picker or an unchanged value.
  if (!view || !widget || !widget->IsFocus(view)) return 0;
  CRF_Document* doc = m_pApp->GetCurrentDocument();
  if (!doc) return 0;
  // The picker runs modally and the widget is used after it.
  CRF_BusyHandler busy(widget->GetDocument());
  // Qt hands input to an active popup first, so one that is still open is hidden before the modal
  // picker starts.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  // A locked field would silently keep its value: say so before the user
  // picks anything.
  CRF_InterForm* form = widget->GetInterForm();
  if (form && form->IsFieldLocked(widget)) {
    doc->SetFocusAnnot(nullptr);
    g_Notice(m_pApp, QObject::tr("This field is locked by a signature and cannot be changed."));
    return 1;
  }
  CRF_DocView* docView = view->GetDocView();
  QWidget* parent = docView ? docView->GetViewWnd() : nullptr;
  pdf_rect r = widget->GetRect();
  r.Normalize();
  const vx_rect rect = view->ViewRectFromDocRect(r);
  QString picked;
  bool accepted = false;
  switch (kind) {
    case kDate:
      accepted = Popup_Dialog_Datetime(parent, widget, rect, withTime, widget->GetQTDTFormat(),
                                       QString(), picked);
      break;
    case kTime:
      accepted =
          Popup_Dialog_Time(parent, widget, rect, widget->GetQTDTFormat(), QString(), picked);
      break;
    case kDictionary:
      accepted = Popup_Dialog_Dictionary(parent, rect, dict, dcDict, picked);
      break;
  }
  // The focus goes on cancel too. It goes before the old value is read below, so whatever leaving
  // the field does to the value is already part of the comparison.
  doc->SetFocusAnnot(nullptr);
  if (!accepted) return 1;
  const vx_wstring value = RF_QString2VXWS(picked);
  const vx_wstring before = widget->GetWidgetValue();
  // Picking the value the field already holds writes nothing and leaves the modified state alone.
  if (value == before) return 1;
  widget->SetWidgetValue(value);
  // Marked modified only when the value really changed.
  if (widget->GetWidgetValue() != before) doc->SetModified(1, 1);
  return 1;
}

int CPFF_Module::FillTextFieldByDatetimeControl(CRF_PageView* view, CRF_Widget* widget, CPDW_Edit*,
                                                int withTime) {
  return FillByPicker(kDate, view, widget, withTime, nullptr, nullptr);
}

int CPFF_Module::FillTextFieldByTimeControl(CRF_PageView* view, CRF_Widget* widget, CPDW_Edit*) {
  return FillByPicker(kTime, view, widget, 0, nullptr, nullptr);
}

int CPFF_Module::FillTextFieldByDictionaryControl(CRF_PageView* view, CRF_Widget* widget,
                                                  CPDW_Edit*, vxi_xml2_node* dict,
                                                  CRF_DCDict* dcDict) {
  return FillByPicker(kDictionary, view, widget, 0, dict, dcDict);
}

int CPFF_Module::FillTextFieldByHandwriting(CRF_PageView* view, CRF_Widget* widget) {
  // The view may be null, in which case the widget names its document; the widget itself must not
  // be null, which FillTextField ensures.
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  CRF_Document* doc = docView ? docView->GetDocument() : widget->GetDocument();
  if (!doc) return 1;
  // The pad runs modally and the widget is used after it.
  CRF_BusyHandler busy(widget->GetDocument());
  doc->SetFocusAnnot(nullptr);
  pdf_rect pageRect = widget->GetRect();
  if (CRF_Page* page = widget->GetPage()) {
    // The pad gets the rectangle as transformed by the page matrix; while no PDF page is there,
    // the field's own rectangle is used unchanged.
    if (page->GetPDFPage()) pageRect.Transform(page->GetPDFPage()->GetPageMatrix());
  }
  vx_dib* current = widget->AquireHWImage();
  QWidget* parent = CRF_App::Get() ? CRF_App::Get()->GetDialogParentWidget(m_pApp) : nullptr;
  int cleared = 0;
  float xdpi = 72, ydpi = 72;
  vx_dib* picture =
      RF_AquireHandwrittingDialog(m_pApp, parent, pageRect, widget->GetFontSize(),
                                  widget->IsMultiLine(), 1, current, cleared, xdpi, ydpi);
  // The current picture belongs to this function, so the dialog must return a new bitmap and never
  // this one.
  delete current;
  // No picture and no clearing means the user cancelled. No picture with `cleared` set goes on
  // with an empty text, which removes the stored value below.
  if (!picture && !cleared) return 1;
  // Taken once, after the dialog closes, so that the stamp, the stored value and the record carry
  // the same time.
  pdf_datetime now;
  now.CurrentSystem();
  vx_string text;
  if (picture) {
    // The stamp has to come before the encoding, since the date becomes part of the stored
    // picture.
    if (widget->IsFieldHandwriting() && m_pApp->m_bHWSignWithDate)
      RF_AddSignDateForHandwriting(picture, xdpi, ydpi, RF_GetDateTimeStringForSignature(now));
    text = RF_DIBToImageJpegBase64(picture);
    delete picture;
  }
  CRF_InterForm* form = widget->GetInterForm();
  pdf_form_field* field = widget->GetFormField();
  VX_ASSERT(field != nullptr);
  if (!form) return 1;
  vx_string type;
  int oldHW = 0;
  // Old value and handwriting flag are read before the field changes, because the record below
  // needs both states.
  const vx_wstring oldValue = form->GetFieldValue(field, type, oldHW);
  // Ends here when the encoded picture equals the stored one, or when an already empty field is
  // cleared: no record, no modified mark.
  if (oldValue == vx_wstring::FromLocal(text.c_str())) return 1;
  vx_string signTime;
  if (!text.IsEmpty()) {
    signTime = now.ToSystemDateTimeString();
    field->SetFieldHWBase64Value(text, now.ToPDFDateTimeString(), 1);
  } else {
    // A clearing is recorded with the time of the signature being removed, so that time is read
    // before the field is cleared.
    signTime = pdf_signature_field(field->GetFieldDict()).GetSignatureSignedSystemTime();
    field->ClearFieldHWValue(1);
  }
  // Read once and passed for both the old and the new state in the record.
  const int na = field->IsFieldNA() ? 1 : 0, isVoid = field->IsFieldVoid() ? 1 : 0;
  int newHW = 0;
  const vx_wstring newValue = form->GetFieldValue(field, newHW);
  const vx_wstring name = field->GetFullName();
  const vx_wstring locks =
      pdf_signature_field(field->GetFieldDict()).GetLockFields(form->GetPDFInterForm());
  // The sixth argument tells the two cases apart: 1 for a written picture, 0 for a cleared one.
  doc->AddDocumentSignatureModifyRecord(now, m_pApp->MR_GetUserID(), m_pApp->MR_GetUserName(), 0, 0,
                                        text.IsEmpty() ? 0 : 1, name, field->GetAlternateName(), 0,
                                        oldValue, na, isVoid, oldHW, newValue, na, isVoid, newHW,
                                        nullptr, name, m_pApp->MR_GetUserName(), signTime, locks,
                                        vx_string(), vx_string(), vx_string());
  doc->SetModified(1, 1);
  return 1;
}

int CPFF_Module::FillTextField(int kind, CRF_PageView* view, CRF_Annot* annot, CPDW_Edit* edit,
                               int option, vxi_xml2_node* node, CRF_DCDict* dict) {
  // An annotation that is null or no widget gives 0, as does an unknown kind. `option` reaches
  // only the date picker, `node` and `dict` only the dictionary picker.
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  if (!widget) return 0;
  switch (kind) {
    case RF_FILL_DATETIME:
      return FillTextFieldByDatetimeControl(view, widget, edit, option);
    case RF_FILL_TIME:
      return FillTextFieldByTimeControl(view, widget, edit);
    case RF_FILL_DICTIONARY:
      return FillTextFieldByDictionaryControl(view, widget, edit, node, dict);
    case RF_FILL_HANDWRITING:
      return FillTextFieldByHandwriting(view, widget);
    default:
      return 0;
  }
}

IRF_Module* PFF_CreateModule(CRF_Reader* reader) { return new CPFF_Module(reader); }

void PFF_InstallModule() {
  PFF_InstallValuePicker();
  RF_ModuleFactory* table = RF_GetModuleFactories();
  // The form filler's slot: the one that held its stand-in.
  for (int i = 0; i < RF_MODULE_COUNT; i++) {
    // Matching the module's own factory as well makes a repeated call find the same slot again.
    // The first match ends the search; with no match the table stays unchanged.
    if (table[i] == RF_CreateFormFillerModule || table[i] == PFF_CreateModule) {
      table[i] = PFF_CreateModule;
      return;
    }
  }
}
