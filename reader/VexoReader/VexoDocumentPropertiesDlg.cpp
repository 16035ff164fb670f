/*
 * Shows a document's metadata and the actions allowed on it in two tabs. The constructor builds
 * the labels from row tables and records them by object name in m_Values; the two Init methods
 * then find them through Value() and set their text. So the labels must exist before either Init
 * method runs, and a name in the tables must match the one used there. Both methods read the
 * reader's current document and leave the values blank when there is none.
 */
#include "VexoDocumentPropertiesDlg.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QVBoxLayout>

#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "pdf/pdf_parser.h"

namespace {

// One line of a group: a caption label and a value label. The strings are literals, and nameText
// is only marked for translation here; tr() translates it when the label is built.
struct Row {
  const char* nameObject;
  const char* nameText;
  // Also the key in m_Values, so it must be unique across both tabs.
  const char* valueObject;
};

// The General group, top to bottom.
const Row kGeneral[] = {
    {"label", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "File:"), "fileLabel"},
    {"label_2", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Title:"), "titleLabel"},
    {"label_3", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Author:"), "authorLabel"},
    {"label_4", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Subject:"), "subjectLabel"},
    {"label_5", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Keywords:"), "keywordsLabel"},
    {"label_6", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Create Date:"), "createdLabel"},
    {"label_7", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Modify Date:"), "modifiedLabel"},
    {"label_8", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Creator:"), "applicationLabel"},
    {"label_10", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "PDF Version:"), "pdfVersionLabel"},
    {"label_11", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "File Location:"), "locationLabel"},
    {"label_12", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "File Size:"), "fileSizeLabel"},
    {"label_13", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Page Size:"), "pageSizeLabel"},
    {"label_14", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Page Count:"),
     "numberOfPageLabel"},
};

// InitSecurity finds these rows by their value names, so reordering them changes just the display.
const Row kPermissions[] = {
    {"label_18", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Changing the Document:"),
     "modifyLabel"},
    {"label_19", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Printing:"), "printLabel"},
    {"label_17", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Document Assembly:"),
     "assembleLabel"},
    {"label_16", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Content Copying:"), "copyLabel"},
    {"label_20", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Page Extraction:"),
     "pageExtractionLabel"},
    {"label_21", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Commenting:"), "commentLabel"},
    {"label_22", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Filling of form fields:"),
     "fillFormLabel"},
    {"label_23", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Signing:"), "signLabel"},
    {"label_24", QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Cerifying:"), "certifyLabel"},
};

// Places a column by hand and gives it a vertical layout. Callers use layout() on the result
// without a check, so the layout must be set here.
QWidget* Column(QWidget* parent, const char* name, const QRect& rect) {
  QWidget* column = new QWidget(parent);
  column->setObjectName(QString::fromLatin1(name));
  column->setGeometry(rect);
  QVBoxLayout* layout = new QVBoxLayout(column);
  layout->setSpacing(6);
  layout->setContentsMargins(11, 11, 11, 11);
  return column;
}

// A key that GetString does not fill leaves the string empty, which shows as a blank value.
QString Meta(pdf_metadata& metadata, const char* key) {
  vx_wstring value;
  metadata.GetString(key, value);
  return RF_VXWS2QString(value.c_str());
}

}  // namespace

// Bit 1 of the flags marks a read-only field, and the first field without it ends the search. With
// flags 1, 3 and 2 the third gives 2 & 1 = 0, so the answer is 0. No document, no form or no
// fields also answers 1, which makes InitSecurity show form filling as not allowed.
int IsAllFieldsLocked(CRF_Document* document) {
  CRF_InterForm* layer = document ? RF_GetInterForm(document, 1) : nullptr;
  pdf_interactive_form* form = layer ? layer->GetPDFInterForm() : nullptr;
  if (!form) return 1;
  int count = form->CountFields();
  for (int i = 0; i < count; ++i) {
    pdf_form_field* field = form->GetField(i);
    if (field && !(field->GetFieldFlags() & 1)) return 0;
  }
  return 1;
}

VexoDocumentPropertiesDlg::VexoDocumentPropertiesDlg(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setObjectName(QStringLiteral("VexoDocumentPropertiesDlg"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(599, 556);
  setSizeGripEnabled(false);
  setWindowTitle(tr("Document Attributes"));

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setGeometry(10, 10, 581, 501);
  tabWidget->setMinimumSize(581, 441);
  tabWidget->setTabShape(QTabWidget::Rounded);
  QWidget* description = new QWidget;
  description->setObjectName(QStringLiteral("descriptionView"));
  description->setAutoFillBackground(true);
  tabWidget->addTab(description, tr("Metadata"));
  QWidget* security = new QWidget;
  security->setObjectName(QStringLiteral("securityView"));
  security->setAutoFillBackground(true);
  tabWidget->addTab(security, tr("Security"));
  tabWidget->setCurrentIndex(0);

  auto group = [this](QWidget* page, const char* name, const QString& title, const QRect& rect) {
    QGroupBox* box = new QGroupBox(title, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    // Boxes and columns are positioned by hand, so they are collected for AdaptSceenForUI. The
    // labels are left out because their layouts place them.
    m_Adapted << box;
    return box;
  };
  // Captions and values sit in two separate layouts. Their rows line up because both columns get
  // the same number of labels and the callers give them equal heights and margins.
  auto fill = [this](QWidget* names, QWidget* values, const Row* rows, int count) {
    m_Adapted << names << values;
    for (int i = 0; i < count; ++i) {
      QLabel* name = new QLabel(tr(rows[i].nameText), names);
      name->setObjectName(QString::fromLatin1(rows[i].nameObject));
      name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      names->layout()->addWidget(name);
      QLabel* value = new QLabel(values);
      value->setObjectName(QString::fromLatin1(rows[i].valueObject));
      value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      // Document text is shown as typed, never as markup.
      value->setTextFormat(Qt::PlainText);
      values->layout()->addWidget(value);
      m_Values.insert(value->objectName(), value);
    }
  };
  // Before adaptation the caption column covers x 6 to 136 and the value column starts at 130. The
  // 11 pixel margins keep the texts apart: captions end at 125 and values begin at 141.
  QGroupBox* general = group(description, "groupBox", tr("General"), QRect(20, 10, 541, 381));
  // The name column is wider than the classic form's 101 pixels: this
  // platform's interface font does not fit "Create Date:" into it.
  fill(Column(general, "verticalLayoutWidget", QRect(6, 20, 130, 351)),
       Column(general, "verticalLayoutWidget_2", QRect(130, 20, 401, 351)), kGeneral,
       int(sizeof kGeneral / sizeof kGeneral[0]));
  QGroupBox* advanced = group(description, "groupBox_2", tr("Advanced"), QRect(20, 400, 541, 61));
  // A local array is enough, since fill copies the strings into the labels and keeps no pointer to
  // the rows.
  const Row certify[] = {{"label_15",
                          QT_TRANSLATE_NOOP("VexoDocumentPropertiesDlg", "Certify Number:"),
                          "certifySNLabel"}};
  QWidget* certifyNames = Column(advanced, "verticalLayoutWidget_3", QRect(0, 20, 128, 21));
  QWidget* certifyValues = Column(advanced, "verticalLayoutWidget_4", QRect(130, 20, 401, 21));
  // These columns are 21 pixels high, less than the 11 + 11 pixels of margin that Column sets, so
  // the margins are removed to leave room for the row.
  certifyNames->layout()->setContentsMargins(0, 0, 0, 0);
  certifyValues->layout()->setContentsMargins(0, 0, 0, 0);
  fill(certifyNames, certifyValues, certify, 1);
  QGroupBox* permissions =
      group(security, "groupBox_3", tr("Permissions"), QRect(20, 40, 541, 391));
  fill(Column(permissions, "verticalLayoutWidget_5", QRect(30, 20, 141, 361)),
       Column(permissions, "verticalLayoutWidget_6", QRect(180, 20, 341, 361)), kPermissions,
       int(sizeof kPermissions / sizeof kPermissions[0]));

  okButton = new QPushButton(tr("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(260, 520, 93, 28);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  // Adapting must follow the last setGeometry call, and centring needs the adapted size.
  AdaptSceenForUI();
  RFSA_CenterWidget(this);
  InitDocumentAttributes();
  InitSecurity();
}

void VexoDocumentPropertiesDlg::AdaptSceenForUI() {
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetGeometry(tabWidget);
  // A child's geometry is relative to its parent, so boxes and the columns inside them are each
  // adapted on their own.
  for (QWidget* w : m_Adapted) RFSA_AdaptWidgetGeometry(w);
  RFSA_AdaptWidgetGeometry(okButton);
}

// Fills the first tab. Without a PDF document it returns early and the values stay blank.
void VexoDocumentPropertiesDlg::InitDocumentAttributes() {
  CRF_Reader* reader = GetReader();
  CRF_Document* document = reader ? reader->GetCurrentDocument() : nullptr;
  pdf_document* pdf = document ? document->GetPDFDocument() : nullptr;
  if (!pdf) return;
  pdf_metadata metadata;
  metadata.LoadDoc(pdf);
  // The frame's path is preferred; the document's own path is used when there is no frame or its
  // path is empty.
  QString path = document->m_pFrame ? document->m_pFrame->GetFilePath() : QString();
  if (path.isEmpty()) path = RF_VXWS2QString(document->GetFilePath().c_str());
  QFileInfo file(path);
  Value("fileLabel")->setText(file.fileName());
  // Pairs each value label with its metadata key. The certify number sits in another group but
  // comes from the same metadata.
  const struct {
    const char* label;
    const char* key;
  } entries[] = {{"titleLabel", "Title"},      {"authorLabel", "Author"},
                 {"subjectLabel", "Subject"},  {"keywordsLabel", "Keywords"},
                 {"certifySNLabel", "RZBH"},   {"createdLabel", "CreationDate"},
                 {"modifiedLabel", "ModDate"}, {"applicationLabel", "Creator"}};
  for (const auto& entry : entries)
    Value(QString::fromLatin1(entry.label))->setText(Meta(metadata, entry.key));
  // The parser's version is ten times the shown one: 17 becomes 1.7, and %g hides the float's
  // rounding error.
  pdf_parser* parser = document->GetParser();
  Value("pdfVersionLabel")
      ->setText(parser ? QString::asprintf("%g", double(parser->GetFileVersion() / 10.0f))
                       : QString());
  Value("locationLabel")->setText(file.absolutePath());
  // The size is shown in plain bytes, and a file that is not on disk shows 0.
  Value("fileSizeLabel")
      ->setText(QString::asprintf("%lld", static_cast<long long>(file.exists() ? file.size() : 0)));
  // Measures the page the view is on. PDF units are 72 to the inch, so 612 by 792 shows as "8.50 x
  // 11.00 in". Without a view, or when the size cannot be read, the label stays empty.
  CRF_DocView* view = document->GetCurrentDocView();
  float width = 0, height = 0;
  if (view && view->GetPageSize(view->GetCurrentPageIndex(), &width, &height))
    Value("pageSizeLabel")
        ->setText(
            QString::asprintf("%.2f x %.2f in", double(width / 72.0f), double(height / 72.0f)));
  Value("numberOfPageLabel")->setText(QString::asprintf("%d", pdf->GetPageCount()));
}

// Combines the document's permission bits with the state of the reader and the file, so a right
// granted by the document can still show as not allowed.
void VexoDocumentPropertiesDlg::InitSecurity() {
  CRF_Reader* reader = GetReader();
  CRF_Document* document = reader ? reader->GetCurrentDocument() : nullptr;
  if (!document) return;
  const unsigned int p = document->GetPermissions();
  const bool writable = !document->IsFileReadOnly();
  const bool initialised = document->IsInitialized() != 0;
  // The bool parameter turns a masked value into yes or no: 0x400 left by a mask counts as true.
  auto show = [this](const char* label, bool allowed) {
    Value(QString::fromLatin1(label))->setText(allowed ? tr("Allowed") : tr("Not Allowed"));
  };
  show("modifyLabel", !reader->IsReadOnlyMode() && writable && (p & 0x8));
  show("printLabel", reader->m_bPrint && initialised && (p & 0x4));
  // Assembly and page extraction test the same bit, so these two rows agree.
  show("assembleLabel", p & 0x400);
  show("copyLabel", reader->IsCopyOn() && (p & 0x10));
  show("pageExtractionLabel", p & 0x400);
  show("commentLabel", reader->IsAnnotatePermissionOn() && writable && initialised && (p & 0x20));
  // Either bit of 0x120 is enough. The walk over the fields comes last, so it is skipped once an
  // earlier test fails.
  show("fillFormLabel", reader->IsFillPermissionOn() && writable && initialised && (p & 0x120) &&
                            !IsAllFieldsLocked(document));
  // Signing and certifying are answered by the document itself, without the bits in p.
  show("signLabel", document->CanFillSign());
  show("certifyLabel", document->CanCertify());
}
