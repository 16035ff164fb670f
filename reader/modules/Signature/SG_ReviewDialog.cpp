// The sign dialog's review parts: the old and new value of one reviewed
// field with its pickers, and the data-review list of extra fields.
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>

#include <algorithm>
#include <cwchar>

#include "Signature/SG_Dialogs.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Sign.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_geometry.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_value_picker.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_interform.h"

namespace {

// Grey marks a value box that is read-only; white is set again when a row of the data-review list
// changes to a field that can be typed in.
const char kGrey[] = "QTextEdit{background:#f0f0f0}";
const char kWhite[] = "QTextEdit{background:#ffffff}";

QStringList ToQt(const vx_objectarray_tmpl<vx_wstring>& list) {
  QStringList out;
  for (int i = 0; i < list.GetSize(); i++) out << RF_VXWS2QString(list[i].c_str());
  return out;
}

bool IsDateKind(const QString& type) {
  return type == "date" || type == "time" || type == "datetime";
}

// Every type other than "time" and "datetime" comes out as a date, so callers test IsDateKind
// first.
RF_ValuePickKind KindOf(const QString& type) {
  if (type == "time") return RF_PICK_TIME;
  if (type == "datetime") return RF_PICK_DATETIME;
  return RF_PICK_DATE;
}

// The display name of the seal's certificate, empty without one.
QString CertName(CRF_Seal* seal) {
  X509* cert = seal ? seal->GetCert() : nullptr;
  return cert ? RF_VXWS2QString((CRF_CertStore::GetCertName(cert, 0)).c_str()) : QString();
}

}  // namespace

// ------------------------------------------------------------ options

bool SG_HasExtraFields(CRF_Document* doc) {
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config) return false;
  // The field map is read only while the config's mutex is held.
  QMutexLocker lock(&config->m_Mutex);
  return config->m_ExtFieldMap.GetCount() > 0;
}

// Copies all extra fields into plain option maps, so that the dialog can use them after the lock
// is released without touching the config again. A document without a reader or config gives an
// empty list.
QList<QVariant> SG_FetchExtFieldOptionList(CRF_Document* doc) {
  QList<QVariant> options;
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config) return options;
  CRF_InterForm* interForm = RF_GetInterForm(doc);
  // The lock lasts to the end of the function, so the GetFieldValue calls below run with the
  // config's mutex held.
  QMutexLocker lock(&config->m_Mutex);
  // Hash order is not stable: the options go by ascending name.
  std::vector<std::pair<vx_wstring, CRF_DataSpec*>> fields;
  VX_POSITION pos = config->m_ExtFieldMap.GetStartPosition();
  while (pos) {
    vx_wstring name;
    void* value = nullptr;
    config->m_ExtFieldMap.GetNextAssoc(pos, name, value);
    if (value) fields.push_back({name, static_cast<CRF_DataSpec*>(value)});
  }
  std::sort(fields.begin(), fields.end(),
            [](const std::pair<vx_wstring, CRF_DataSpec*>& a,
               const std::pair<vx_wstring, CRF_DataSpec*>& b) {
              // Names compare by character value, not by language rules, so "Z" comes before "a".
              return std::wcscmp(a.first.c_str(), b.first.c_str()) < 0;
            });
  for (const auto& field : fields) {
    const CRF_DataSpec* ds = field.second;
    QVariantMap option;
    option["name"] = RF_VXWS2QString(field.first.c_str());
    option["alt_name"] = RF_VXWS2QString(ds->m_CnName.c_str());
    option["type"] = RF_VXWS2QString(ds->m_Type.c_str());
    option["format"] = RF_VXWS2QString(ds->m_Format.c_str());
    // These two only receive GetFieldValue's extra results. The option's type comes from the data
    // spec instead.
    vx_string type;
    int handwriting = 0;
    vx_wstring old =
        interForm ? interForm->GetFieldValue(field.first, type, handwriting) : vx_wstring();
    option["old_val"] = RF_VXWS2QString(old.c_str());
    option["code_name"] = RF_VXWS2QString(ds->m_Code.c_str());
    QList<QVariant> codes;
    // Codes lead and a missing title becomes empty, which keeps the pairs aligned: codes 1, 2 with
    // the single title "Yes" give {1, "Yes"} and {2, ""}.
    for (int i = 0; i < ds->m_CodeArray.GetSize(); i++) {
      QVariantMap pair;
      pair["code"] = RF_VXWS2QString(ds->m_CodeArray[i].c_str());
      pair["title"] =
          i < ds->m_TitleArray.GetSize() ? RF_VXWS2QString(ds->m_TitleArray[i].c_str()) : QString();
      codes << pair;
    }
    option["codes"] = codes;
    option["ds_name"] = RF_VXWS2QString(ds->m_Name.c_str());
    option["ds_data"] = QString::fromUtf8(ds->m_JsonText.c_str());
    options << option;
  }
  return options;
}

// ------------------------------------------------------------ layout

void SG_SignDocDlg::BuildReviewGroups() {
  // Both group boxes must exist before this runs, because they become the parents of the controls
  // made here and delete them in the end.
  QLabel* label_3 = new QLabel(tr("Old Value:"), reviewGroupBox);
  label_3->setObjectName("label_3");
  label_3->setGeometry(20, 30, 61, 31);
  label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  reviewOldTextEdit = new QTextEdit(reviewGroupBox);
  reviewOldTextEdit->setObjectName("reviewOldTextEdit");
  reviewOldTextEdit->setGeometry(90, 30, 151, 31);
  reviewOldTextEdit->setReadOnly(true);
  QLabel* label_4 = new QLabel(tr("New Value:"), reviewGroupBox);
  label_4->setObjectName("label_4");
  label_4->setGeometry(20, 70, 61, 31);
  label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  reviewNewTextEdit = new QTextEdit(reviewGroupBox);
  reviewNewTextEdit->setObjectName("reviewNewTextEdit");
  reviewNewTextEdit->setGeometry(90, 70, 151, 31);
  reviewNewTextEdit->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  reviewChooseButton = new QPushButton(tr("Choose"), reviewGroupBox);
  reviewChooseButton->setObjectName("reviewChooseButton");
  reviewChooseButton->setGeometry(244, 70, 50, 31);
  // Hidden until InitializeReviewUI finds a field that has a picker.
  reviewChooseButton->hide();

  reviewFormListWidget = new QListWidget(reviewFormGroupBox);
  reviewFormListWidget->setObjectName("reviewFormListWidget");
  reviewFormListWidget->setGeometry(10, 20, 281, 161);
  reviewFormAddButton = new QPushButton(tr("Add"), reviewFormGroupBox);
  reviewFormAddButton->setObjectName("reviewFormAddButton");
  reviewFormAddButton->setGeometry(10, 190, 81, 31);
  reviewFormRemoveButton = new QPushButton(tr("Remove"), reviewFormGroupBox);
  reviewFormRemoveButton->setObjectName("reviewFormRemoveButton");
  reviewFormRemoveButton->setGeometry(100, 190, 81, 31);

  // From here on, text set by code reaches the handler just as typing does, so the handler has to
  // cope with a dialog that has no preview yet.
  connect(reviewNewTextEdit, &QTextEdit::textChanged, this,
          [this]() { on_reviewNewTextEdit_textChanged(); });
  connect(reviewChooseButton, &QPushButton::clicked, this,
          [this]() { on_reviewChooseButton_clicked(); });
  connect(reviewFormAddButton, &QPushButton::clicked, this,
          [this]() { on_reviewFormAddButton_clicked(); });
  connect(reviewFormRemoveButton, &QPushButton::clicked, this,
          [this]() { on_reviewFormRemoveButton_clicked(); });
  // The row is -1 when no row is current, which disables the button.
  connect(reviewFormListWidget, &QListWidget::currentRowChanged, this,
          [this](int row) { reviewFormRemoveButton->setEnabled(row >= 0); });
}

// ------------------------------------------------------------ review mode

void SG_SignDocDlg::InitializeReviewUI() {
  const pdf_form_control* control = m_pRequest->pReviewControl;
  if (!control) {
    reviewGroupBox->hide();
    m_pChoices.reset(new CSG_ReviewChoices(QString(), QStringList(), QStringList()));
    return;
  }
  // An empty lookup goes in first, so that the early returns below still leave a usable object
  // that hands text through unchanged.
  m_pChoices.reset(new CSG_ReviewChoices(QString(), QStringList(), QStringList()));
  pdf_form_field* field = control->GetField();
  CRF_Reader* reader = m_pModule ? m_pModule->GetReader() : nullptr;
  // The request's own document comes first; the reader's current document only fills in when the
  // request names none.
  CRF_Document* doc = m_pRequest->pDocument ? m_pRequest->pDocument
                                            : (reader ? reader->GetCurrentDocument() : nullptr);
  CRF_InterForm* interForm = doc ? RF_GetInterForm(doc) : nullptr;
  if (!field || !interForm) return;
  vx_string type;
  int handwriting = 0;
  vx_wstring value = interForm->GetFieldValue(field, type, handwriting);
  m_pRequest->ReviewFieldType = type;
  // A handwritten field is treated as having no old value, so both boxes start empty for it.
  m_pRequest->wsReviewFieldValue = handwriting ? vx_wstring() : value;
  CRF_Widget* widget = interForm->GetWidget(const_cast<pdf_form_control*>(control));
  if (!widget) return;
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  widget->GetCodeList(codes, titles);
  // The request gets the same lists as m_pChoices. The Choose button tests the request's codes but
  // takes its labels from m_pChoices, so the two must be filled together.
  m_pRequest->CodeListCodes.clear();
  m_pRequest->CodeListTitles.clear();
  for (int i = 0; i < codes.GetSize(); i++) m_pRequest->CodeListCodes.push_back(codes[i]);
  for (int i = 0; i < titles.GetSize(); i++) m_pRequest->CodeListTitles.push_back(titles[i]);
  const QString kind = QString::fromUtf8(type.c_str());
  m_pChoices.reset(new CSG_ReviewChoices(kind, ToQt(codes), ToQt(titles)));

  // The request keeps the stored code while the boxes show the title: for a text field with code
  // "1" titled "Male", the request holds "1" and both boxes read "Male".
  QString shown = SG_GetItemTitleVal(RF_VXWS2QString(m_pRequest->wsReviewFieldValue.c_str()));
  reviewOldTextEdit->setPlainText(shown);
  reviewOldTextEdit->setReadOnly(true);
  reviewOldTextEdit->setStyleSheet(kGrey);
  // The new value starts out equal to the old one.
  reviewNewTextEdit->setPlainText(shown);
  // With a picker the box is read-only, so values come from the picker and not from free typing.
  // This test goes first, so a signature field that has a code list gets the picker too.
  if (m_pChoices->HasPicker()) {
    reviewNewTextEdit->setReadOnly(true);
    reviewNewTextEdit->setStyleSheet(kGrey);
    reviewChooseButton->show();
  } else if (kind == "signature") {
    // The seal's signer goes in (SetUpReviewPreview and seal changes).
    reviewNewTextEdit->setReadOnly(true);
    reviewNewTextEdit->setStyleSheet(kGrey);
    reviewChooseButton->hide();
  } else {
    reviewChooseButton->hide();
  }
}

QString SG_SignDocDlg::SG_GetItemTitleVal(const QString& code) const {
  return m_pChoices ? m_pChoices->TitleFor(code) : code;
}

QString SG_SignDocDlg::SG_GetItemCodeVal(const QString& text) const {
  return m_pChoices ? m_pChoices->CodeFor(text) : text;
}

// Brings the preview in line with what the dialog holds: one reviewed field or a filled
// data-review list turns the review display on, and the new-value text follows.
void SG_SignDocDlg::SetUpReviewPreview() {
  CRF_SignaturePreview* preview = GetPreview();
  if (!preview) return;
  bool review = m_pRequest->pReviewControl || !m_pRequest->ReviewForms.isEmpty();
  preview->SetReview(review ? 1 : 0, 0);
  preview->SetReviewText(RF_QString2VXWS(reviewNewTextEdit->toPlainText()), 0);
  // Done last, because for a signature field it replaces the text in the box, and the change
  // handler then sends the signer's name to the preview.
  if (sealComboBox->count()) ShowSealForReview(CurrentSeal());
}

// Applies only when the reviewed field is itself a signature. A null seal, or one without a
// certificate, empties the box.
void SG_SignDocDlg::ShowSealForReview(CRF_Seal* seal) {
  if (!m_pRequest->pReviewControl || m_pRequest->ReviewFieldType != "signature") return;
  reviewNewTextEdit->setPlainText(CertName(seal));
}

// Runs for typed text and for text set by a picker or a seal change alike, so those callers need
// not update the preview or the buttons themselves.
void SG_SignDocDlg::on_reviewNewTextEdit_textChanged() {
  if (CRF_SignaturePreview* preview = GetPreview())
    preview->SetReviewText(RF_QString2VXWS(reviewNewTextEdit->toPlainText()), 1);
  UpdatePreviewRect();
  UpdateButtonStates();
}

void SG_SignDocDlg::on_reviewChooseButton_clicked() {
  if (!m_pChoices) return;
  const QString type = QString::fromUtf8(m_pRequest->ReviewFieldType.c_str());
  RF_ValuePickRequest pick;
  pick.anchor = reviewChooseButton;
  // Date kinds are tested before the code list, so a date field that also has codes opens the date
  // picker.
  if (IsDateKind(type)) {
    pick.kind = KindOf(type);
    pick.format = m_pRequest->DateTimeFormat;
  } else if (!m_pRequest->CodeListCodes.empty()) {
    pdf_form_field* field =
        m_pRequest->pReviewControl ? m_pRequest->pReviewControl->GetField() : nullptr;
    // Without a field the kind is 0 and the popup is treated as a plain choice. Check boxes and
    // radio buttons get the extra ":Empty" label, which maps to an empty code.
    int kind = field ? field->GetFieldType() : 0;
    bool checkable = kind == PDF_FIELDTYPE_CHECKBOX || kind == PDF_FIELDTYPE_RADIOBUTTON;
    pick.kind = RF_PICK_CHOICE;
    pick.labels = m_pChoices->ChoiceLabels(checkable, &pick.labelToCode);
    // The box shows a title, so it is turned back into a code before it can mark the current
    // choice in the popup.
    pick.selectedCode = SG_GetItemCodeVal(reviewNewTextEdit->toPlainText());
  } else {
    return;
  }
  QString result;
  // Without a picked value the box keeps its text.
  if (!RF_PickValue(m_pModule ? m_pModule->GetReader() : nullptr, this, pick, &result)) return;
  // A choice result is treated as a code: "1" titled "Male" is shown as "Male" for a text field
  // and as "1" for other types. A date or time is shown as it was returned.
  reviewNewTextEdit->setPlainText(pick.kind == RF_PICK_CHOICE ? SG_GetItemTitleVal(result)
                                                              : result);
}

// ------------------------------------------------------------ data-review list

void SG_SignDocDlg::InitializeReviewFormUI() {
  // The list of extra fields is offered only when the request names neither a reviewed field nor
  // an existing signature field and the document has extra fields. Otherwise the whole group is
  // hidden, and UpdateSealForReviewForm relies on that state.
  if (reviewFormListWidget && !m_pRequest->pReviewControl && !m_pRequest->pSignField &&
      SG_HasExtraFields(m_pRequest->pDocument)) {
    reviewFormListWidget->setItemDelegate(
        new SG_FixedRowDelegate(RFSA_AdaptHeight(48), reviewFormListWidget));
    reviewFormListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    reviewFormListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reviewFormRemoveButton->setEnabled(false);
    return;
  }
  reviewFormGroupBox->hide();
}

// Finds the row by searching for the control's parent instead of storing an index, since removing
// a row shifts the ones after it. This works only while the controls are direct children of the
// row widget. A null or unknown control gives -1.
int SG_SignDocDlg::RowOf(QWidget* control) const {
  QWidget* row = control ? control->parentWidget() : nullptr;
  for (int i = 0; row && i < reviewFormListWidget->count(); i++)
    if (reviewFormListWidget->itemWidget(reviewFormListWidget->item(i)) == row) return i;
  return -1;
}

// This and the next two methods look a control up by its class, which is clear only because a row
// holds a single combo box, text box and button. A second control of the same class in a row would
// make the result ambiguous.
QComboBox* SG_SignDocDlg::ReviewFormFieldBox(int row) const {
  QListWidgetItem* item = reviewFormListWidget->item(row);
  QWidget* w = item ? reviewFormListWidget->itemWidget(item) : nullptr;
  return w ? w->findChild<QComboBox*>() : nullptr;
}

QTextEdit* SG_SignDocDlg::ReviewFormValueBox(int row) const {
  QListWidgetItem* item = reviewFormListWidget->item(row);
  QWidget* w = item ? reviewFormListWidget->itemWidget(item) : nullptr;
  return w ? w->findChild<QTextEdit*>() : nullptr;
}

QPushButton* SG_SignDocDlg::ReviewFormChooseButton(int row) const {
  QListWidgetItem* item = reviewFormListWidget->item(row);
  QWidget* w = item ? reviewFormListWidget->itemWidget(item) : nullptr;
  return w ? w->findChild<QPushButton*>() : nullptr;
}

void SG_SignDocDlg::on_reviewFormAddButton_clicked() {
  QListWidgetItem* item = new QListWidgetItem(reviewFormListWidget);
  QWidget* row = new QWidget;
  QHBoxLayout* layout = new QHBoxLayout(row);
  layout->setSpacing(RFSA_AdaptWidth(2));
  QComboBox* box = new QComboBox(row);
  box->setFixedWidth(reviewFormListWidget->width() / 2);
  box->setFixedHeight(RFSA_AdaptHeight(32));
  box->setItemDelegate(new SG_FixedRowDelegate(RFSA_AdaptHeight(32), box));
  QTextEdit* value = new QTextEdit(row);
  value->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  // Pasted formatting is dropped, as only the plain text is ever read back.
  value->setAcceptRichText(false);
  value->setAlignment(Qt::AlignCenter);
  value->setFixedHeight(RFSA_AdaptHeight(32));
  QPushButton* choose = new QPushButton("...", row);
  choose->setFixedSize(RFSA_AdaptWidth(24), RFSA_AdaptHeight(32));
  layout->addWidget(box);
  layout->addWidget(value);
  layout->addWidget(choose);
  // Taken after the three controls are in the layout, since the hint of an empty row would be too
  // small.
  item->setSizeHint(row->sizeHint());
  // The list takes ownership of the row widget here. It must be attached before the combo box is
  // filled below, or RowOf would not find it.
  reviewFormListWidget->setItemWidget(item, row);
  connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this, box](int) { OnReviewFormFieldChanged(box); });
  connect(value, &QTextEdit::textChanged, this, [this]() { UpdateReviewFormFields(); });
  connect(choose, &QPushButton::clicked, this,
          [this, choose](bool) { OnReviewFormChoose(choose); });
  // Adding the first option makes it current, and that signal calls OnReviewFormFieldChanged,
  // which fills the value box and gathers the rows. The row therefore has to be in the list and
  // the signals connected by now. Each item carries its whole option map as data.
  for (const QVariant& option : SG_FetchExtFieldOptionList(m_pRequest->pDocument))
    box->addItem(option.toMap().value("alt_name").toString(), option);
}

// Resets the row to the chosen field: its old value replaces whatever was in the box, and the box
// becomes read-only or editable to suit the field's type.
void SG_SignDocDlg::OnReviewFormFieldChanged(QComboBox* box) {
  int row = RowOf(box);
  QTextEdit* value = row >= 0 ? ReviewFormValueBox(row) : nullptr;
  QPushButton* choose = row >= 0 ? ReviewFormChooseButton(row) : nullptr;
  if (!value || !choose) return;
  QVariantMap option = box->currentData().toMap();
  QList<QVariant> codes = option.value("codes").toList();
  // The old value is stored as a code and shown as its title, or as it is when the list has no
  // such code.
  value->setPlainText(CSG_ReviewChoices::TitleForForm(codes, option.value("old_val").toString()));
  if (IsDateKind(option.value("type").toString()) || !codes.isEmpty()) {
    value->setReadOnly(true);
    value->setStyleSheet(kGrey);
    choose->show();
  } else {
    // All three settings are undone, because the same row may have shown a date or a coded field
    // before.
    value->setReadOnly(false);
    value->setStyleSheet(kWhite);
    choose->hide();
  }
  UpdateReviewFormFields();
  update();
}

void SG_SignDocDlg::OnReviewFormChoose(QPushButton* button) {
  int row = RowOf(button);
  QComboBox* box = row >= 0 ? ReviewFormFieldBox(row) : nullptr;
  QTextEdit* value = row >= 0 ? ReviewFormValueBox(row) : nullptr;
  if (!box || !value) return;
  QVariantMap option = box->currentData().toMap();
  QList<QVariant> codes = option.value("codes").toList();
  const QString type = option.value("type").toString();
  RF_ValuePickRequest pick;
  pick.anchor = button;
  if (IsDateKind(type)) {
    pick.kind = KindOf(type);
    // The extra field's format is converted before the picker gets it, whereas the reviewed
    // field's DateTimeFormat is passed on as it stands.
    pick.format = CRF_Widget::DTFormat_PDF2QT(option.value("format").toString());
  } else if (!codes.isEmpty()) {
    QStringList c, t;
    for (const QVariant& item : codes) {
      c << item.toMap().value("code").toString();
      t << item.toMap().value("title").toString();
    }
    pick.kind = RF_PICK_CHOICE;
    // ChoiceLabels does not look at the field type, so "text" has no effect on the labels. Passing
    // false leaves out the ":Empty" choice.
    pick.labels = CSG_ReviewChoices("text", c, t).ChoiceLabels(false, &pick.labelToCode);
    pick.selectedCode = CSG_ReviewChoices::CodeForForm(codes, value->toPlainText());
  } else {
    return;
  }
  QString result;
  if (!RF_PickValue(m_pModule ? m_pModule->GetReader() : nullptr, this, pick, &result)) return;
  value->setPlainText(pick.kind == RF_PICK_CHOICE ? CSG_ReviewChoices::TitleForForm(codes, result)
                                                  : result);
  UpdateReviewFormFields();
}

// Rebuilds the request's whole list from the rows on each change instead of patching single
// entries, so the request cannot drift from what is shown. It also refreshes the preview and the
// buttons.
void SG_SignDocDlg::UpdateReviewFormFields() {
  QList<QPair<QVariantMap, QString>> rows;
  for (int i = 0; i < reviewFormListWidget->count(); i++) {
    QComboBox* box = ReviewFormFieldBox(i);
    QTextEdit* value = ReviewFormValueBox(i);
    // A new item has no row widget until the Add handler attaches one, and such an item is passed
    // over. A row whose combo box has no option yields an empty map, which GatherFormEntries drops
    // for want of a name.
    if (!box || !value) continue;
    rows << qMakePair(box->currentData().toMap(), value->toPlainText());
  }
  // Two rows for the same field leave one entry, with the later row's value. The value box's title
  // is turned into a code here: "Male" is stored as "1" when the field's list pairs them.
  m_pRequest->ReviewForms = CSG_ReviewChoices::GatherFormEntries(rows);
  if (CRF_SignaturePreview* preview = GetPreview()) {
    // When no entry is left, the preview's text is emptied and its review display is turned off.
    bool any = !m_pRequest->ReviewForms.isEmpty();
    QString text = any ? CSG_ReviewChoices::FormPreviewText(m_pRequest->ReviewForms) : QString();
    preview->SetReviewText(RF_QString2VXWS(text), 1);
    preview->SetReview(any ? 1 : 0, 1);
  }
  UpdatePreviewRect();
  UpdateButtonStates();
  reviewFormRemoveButton->setEnabled(reviewFormListWidget->currentRow() >= 0);
}

void SG_SignDocDlg::on_reviewFormRemoveButton_clicked() {
  QListWidgetItem* item = reviewFormListWidget->currentItem();
  if (!item) return;
  // The widget must be fetched before removeItemWidget, since the item no longer leads to it
  // afterwards.
  QWidget* row = reviewFormListWidget->itemWidget(item);
  reviewFormListWidget->removeItemWidget(item);
  delete row;
  // Deleting the item also takes it out of the list, so the update that follows gathers only the
  // remaining rows.
  delete item;
  UpdateReviewFormFields();
}

void SG_SignDocDlg::UpdateSealForReviewForm() {
  // isVisibleTo asks whether the group would show along with the dialog, so the answer is right
  // even before the dialog is on screen. For a group hidden by InitializeReviewFormUI it is false,
  // and the request's entries are left alone.
  if (reviewFormListWidget && reviewFormGroupBox->isVisibleTo(this)) UpdateReviewFormFields();
}
