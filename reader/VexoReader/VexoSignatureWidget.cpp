/*
 * Builds the panel that lists a document's signed revisions as a tree, with a toolbar above it and
 * a context menu on the heading rows. LoadSignaturesFromDocument walks the revisions in order,
 * verifies live signatures when asked, and adds a row for a revision, followed by the changes a
 * detector found for that step. Rows that can be acted on carry raw addresses and an action code
 * in Qt::UserRole, which the click and menu handlers read back. Loading only appends, so the tree
 * is cleared before a load. m_pLoaded names the document the rows came from and is null when
 * nothing was loaded.
 */
#include "VexoSignatureWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QSpacerItem>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

#include "Signature/SG_AnnotHandler.h"
#include "Signature/SG_Clear.h"
#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "VexoNavigateBar.h"
#include "VexoPDFViewer.h"
#include "VexoXmlText.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_sourcedata.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_sigfield.h"

namespace {

// Values start at 1 because toInt() on a missing action gives 0, which then matches no case, and
// the click does nothing.
enum { kFieldLine = 1, kViewVersion = 2, kViewRecords = 3, kHeading = 4, kGotoWidget = 5 };

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

// QVariant remembers the exact type it is given and PtrOf asks for void*, so the const has to come
// off here. No ownership goes with the address: it is good only while the object lives, so a row
// must not be used after its object is gone.
QVariant Ptr(const void* p) { return QVariant::fromValue(const_cast<void*>(p)); }

// All three keys go in even when a pointer is null, because the number of entries matters:
// MenuEntriesFor wants at least 3 and the click handler at least 2. The two-key maps of the change
// lists can therefore be clicked but get no menu.
QVariantMap Data(const void* version, const void* field, int action) {
  QVariantMap map;
  map.insert(QStringLiteral("version"), Ptr(version));
  map.insert(QStringLiteral("field"), Ptr(field));
  map.insert(QStringLiteral("action"), action);
  return map;
}

// A missing key yields an invalid QVariant and so a null pointer. Callers must cast back to the
// very class whose pointer was stored, since a void* keeps no record of base or derived type.
void* PtrOf(const QVariantMap& map, const char* key) {
  return map.value(QLatin1String(key)).value<void*>();
}

void _SetBoldFont(QTreeWidgetItem* item) {
  QFont font = item->font(0);
  // On the 0 to 99 weight scale 75 is QFont::Bold.
  font.setWeight(75);
  item->setFont(0, font);
}

void _SetUnderlineFont(QTreeWidgetItem* item) {
  QFont font = item->font(0);
  font.setUnderline(true);
  item->setFont(0, font);
}

// Tool tips are rich text when they look like it: names from documents
// are escaped so they show as written.
void SetToolTip(QTreeWidgetItem* item, const QString& text) {
  item->setData(0, Qt::ToolTipRole,
                QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) {
  QTreeWidgetItem* item = new QTreeWidgetItem(parent);
  item->setText(0, text);
  return item;
}

// Gives null when there is no document, no form or no widget under that name; the change lists
// then leave their row without data, so a click on it does nothing. A field with several widgets
// is represented by the first one.
CRF_Widget* FirstWidget(CRF_Document* doc, const vx_wstring& name) {
  CRF_InterForm* form = doc ? RF_GetInterForm(doc) : nullptr;
  if (!form) return nullptr;
  vx_array_tmpl<void*> widgets;
  form->GetWidgets(name, widgets);
  return widgets.GetSize() > 0 ? static_cast<CRF_Widget*>(widgets[0]) : nullptr;
}

vx_wstring RZBHOf(pdf_document* doc) {
  // A missing document gives an empty string, so the RZBH row still appears, with nothing after
  // the colon.
  return doc ? pdf_signature_field::GetRZBH(doc) : vx_wstring();
}

}  // namespace

// ================================================================ toolbar

VexoSignatureToolbar::VexoSignatureToolbar(CRF_Reader* reader, QWidget* parent)
    : QWidget(parent), m_pReader(reader) {
  setWindowFlags(Qt::FramelessWindowHint);
  setFixedHeight(RFSA_AdaptHeight(28));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::All, QPalette::Window, QColor(230, 230, 230));
  setPalette(palette);
  // The order of the table is the order of the buttons from left to right. The first column is the
  // address of the member to fill, so one loop can both build a button and store it.
  struct ButtonRow {
    QPushButton** button;
    const char* icon;
    const char* tip;
  } buttons[] = {{&m_pVerifyAll, "verify_all.png", QT_TR_NOOP("Verify All")},
                 {&m_pViewSourceData, "view_data.png", QT_TR_NOOP("View source data")},
                 {&m_pModifyRecords, "modify_log.png", QT_TR_NOOP("Modify records")}};
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setSpacing(RFSA_AdaptWidth(12));
  layout->setContentsMargins(RFSA_AdaptWidth(4), RFSA_AdaptHeight(4), RFSA_AdaptWidth(4),
                             RFSA_AdaptHeight(4));
  // The expanding spacer takes up the spare width, which pushes the buttons to the right edge.
  layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
  for (const ButtonRow& s : buttons) {
    QPushButton* button = new QPushButton(this);
    button->setIcon(
        QIcon(QStringLiteral(":/VexoReader/Resources/signature/") + QLatin1String(s.icon)));
    QSize size(RFSA_AdaptWidth(22), RFSA_AdaptHeight(22));
    button->setIconSize(size);
    button->setFixedSize(size);
    button->setObjectName(QStringLiteral("blue"));
    button->setToolTip(QObject::tr(s.tip));
    layout->addWidget(button);
    *s.button = button;
  }
  // The cast works although the panel is still being constructed: its constructor body is already
  // running when it creates the toolbar, so its meta-object is that of VexoSignatureWidget. With
  // any other parent the buttons stay unconnected.
  VexoSignatureWidget* panel = qobject_cast<VexoSignatureWidget*>(parent);
  if (panel) {
    ConnectVerifyAll();
    connect(m_pViewSourceData, &QPushButton::clicked, panel,
            &VexoSignatureWidget::onViewSourceDataButtonClicked);
    connect(m_pModifyRecords, &QPushButton::clicked, panel,
            &VexoSignatureWidget::onViewModifyRecordsButtonClicked);
  }
  // Only greys the button; the connection made above stays.
  // SetVerifyAllSignatureButtonEnable(true) can enable it later.
  if (reader && !reader->m_bSignatureVerify) m_pVerifyAll->setEnabled(false);
}

// Runs from the constructor and again on each enable. UniqueConnection turns a repeat into a
// no-op; without it, two connections would run the whole verification twice for one click.
void VexoSignatureToolbar::ConnectVerifyAll() {
  VexoSignatureWidget* panel = qobject_cast<VexoSignatureWidget*>(parentWidget());
  if (panel)
    connect(m_pVerifyAll, &QPushButton::clicked, panel,
            &VexoSignatureWidget::onVerifyAllSignatureClicked, Qt::UniqueConnection);
}

void VexoSignatureToolbar::SetVerifyAllSignatureButtonEnable(bool enable) {
  if (enable) {
    ConnectVerifyAll();
    m_pVerifyAll->setEnabled(true);
    CRF_Document* doc = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
    if (doc) doc->UpdateDocumentTips();
  } else {
    // Removes all of the button's connections to the panel, which is why the enable branch has to
    // connect again before it enables.
    m_pVerifyAll->disconnect(this->parentWidget());
    m_pVerifyAll->setEnabled(false);
  }
}

// ================================================================== panel

VexoSignatureWidget::VexoSignatureWidget(CRF_Reader* reader, QWidget* parent)
    : QWidget(parent), m_pReader(reader) {
  setObjectName(QStringLiteral("signatureWidget"));
  m_pHeader = new VexoNavigateBackWidget(this);
  m_pHeader->SetLabelText(tr("Signatures"));
  // The panel must be the toolbar's parent, because the toolbar finds the receiver of its clicks
  // through that parent.
  m_pToolbar = new VexoSignatureToolbar(reader, this);
  m_pTree = new CQV_TreeWidget(this);
  m_pTree->setObjectName(QStringLiteral("ViewerTreeWidget"));
  m_pTree->setFrameStyle(QFrame::NoFrame);
  m_pTree->setFocusPolicy(Qt::NoFocus);
  m_pTree->setHeaderHidden(true);
  m_pTree->setColumnCount(1);
  m_pTree->setTextElideMode(Qt::ElideNone);
  connect(m_pTree, &QTreeWidget::itemClicked, this,
          &VexoSignatureWidget::on_signatureTreeWidget_itemClicked);
  QWidget* container = new QWidget(this);
  container->setAutoFillBackground(true);
  QPalette palette = container->palette();
  palette.setColor(QPalette::All, QPalette::Window, QColor(230, 230, 230));
  container->setPalette(palette);
  QHBoxLayout* inner = new QHBoxLayout(container);
  inner->setSpacing(0);
  inner->setContentsMargins(5, 0, 5, 3);
  inner->addWidget(m_pTree);
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pHeader);
  layout->addWidget(m_pToolbar);
  layout->addWidget(container);
  // Created without a parent, so Qt's cleanup of child objects does not reach it and the
  // destructor has to delete it. The actions are kept as members because their texts serve as keys
  // in MenuEntriesFor and RunMenuEntry.
  m_pMenu = new CQV_Menu(reader, nullptr);
  m_pShowProperties = m_pMenu->addAction(tr("Show Signature Properties"));
  m_pViewVersion = m_pMenu->addAction(tr("View Signed Version"));
  m_pMenu->addSeparator();
  m_pClear = m_pMenu->addAction(tr("Clear Signature"));
}

VexoSignatureWidget::~VexoSignatureWidget() { delete m_pMenu; }

// Asks only the nearest VexoPDFViewer above the panel. Both loading paths skip the load when this
// is false, so a reload made in another navigate mode leaves the tree empty until the next one in
// signature mode.
bool VexoSignatureWidget::IsSignatureMode() const {
  // The frame that holds the panel decides; a panel on its own shows.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (VexoPDFViewer* frame = dynamic_cast<VexoPDFViewer*>(w))
      return frame->GetNavigateMode() == VEXO_NAVIGATE_SIGNATURE;
  return true;
}

QTreeWidgetItem* VexoSignatureWidget::AddTop(const QString& text) {
  QTreeWidgetItem* item = new QTreeWidgetItem(m_pTree);
  item->setText(0, text);
  return item;
}

void VexoSignatureWidget::ReloadSignaturesNaviga(int showHistory, int verify) {
  // Clearing comes before any test, so rows that point into an earlier document are gone even when
  // nothing new is loaded. With both flags 0 the signatures are still listed, and those already
  // checked still show their changes.
  m_pTree->clear();
  m_pLoaded = nullptr;
  CRF_Document* doc = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  if (doc && IsSignatureMode()) LoadSignaturesFromDocument(doc, showHistory, verify);
}

void VexoSignatureWidget::LoadSignaturesFromDocument(CRF_Document* doc, int showHistory,
                                                     int verify) {
  // This return and the one below leave m_pLoaded as the callers set it, null, and add no rows. It
  // is set only once signatures and versions are both at hand, because the row builders read it.
  if (!doc || !m_pReader || !m_pReader->GetModuleByName("module_signature")) return;
  CSG_Module* module = CSG_Module::FromReader(m_pReader);
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  CSG_PDFVersionMgr* versions = CSG_ModifyDetector::GetVersionMgr(doc);
  if (!signatures || !versions) return;
  m_pLoaded = doc;
  int count = versions->GetVersionCount();
  // Null when verify is 0, and each use below tests for that.
  QProgressBar* progress = verify ? m_pReader->GetProgressBar() : nullptr;
  if (progress) {
    progress->setFormat(tr("Verifying all signatures...") + QStringLiteral("%p%"));
    // The value is set to i + 1 before a revision is worked on. With 3 revisions the bar reads
    // 33%, 66% and 100%, the last while the third is still being verified.
    progress->setRange(0, count);
    progress->setValue(0);
    progress->show();
  }
  // Becomes 1 when the signature of revision 0 certifies the document, and shifts the numbering.
  // Revisions 0, 1, 2 then get index -1, 0, 1 and read "Certified by", "Rev.1", "Rev.2"; otherwise
  // they get 0, 1, 2 and read "Rev.1", "Rev.2", "Rev.3". In the row builders, index -1 therefore
  // marks the certifying signature.
  int certifiedFirst = 0;
  for (int i = 0; i < count; i++) {
    uint32_t objNum = versions->GetVersionSignatureFieldObjNum(i);
    CSG_PDFVersion* version = versions->GetVersion(i);
    if (progress) progress->setValue(i + 1);
    CSG_SignatureField* field = signatures->FindSignedSignatureField(objNum);
    // Null for a missing or simple field as well as for one without a value. Such a revision
    // cannot be live and goes to the removed branch.
    CSG_SignatureV* value = field && !field->IsSimpleField() ? field->GetSignature() : nullptr;
    CRF_Annot* widget = field ? field->GetDescWidget() : nullptr;
    // The field still signs this revision when its value is the one the
    // revision wrote, or another value object whose byte range closes this
    // revision (a copy): then it is verified, and judged, as the signature
    // it is, never listed as removed.
    bool live = value && version && value->GetDictionary() && widget &&
                (value->GetDictionary()->GetObjNum() == version->GetSignatureValueObjNum() ||
                 versions->GetVersionIndexOfValue(value->GetDictionary()) == i);
    if (live) {
      // Has to run before the row is built: AddSignedSignature reads IsChecked and the last result
      // to choose the icon, the signer and the validity lines.
      if (verify) SG_Verify(value, module, 1);
      if (i == 0 && value->IsCertifiable()) certifiedFirst = 1;
      AddSignedSignature(version, field, static_cast<CRF_Widget*>(widget), i - certifiedFirst);
    } else if (version) {
      // There is no live value to ask, so certification is read from the field dictionary the
      // revision holds. Without that dictionary certifiedFirst stays 0 and the revision is
      // numbered as Rev.1.
      pdf_signature_field own(version->GetSignatureFieldDict());
      if (i == 0 && version->GetSignatureFieldDict() && own.IsSignatureCertify())
        certifiedFirst = 1;
      AddSignedSignature_Removed(version, field, i - certifiedFirst, verify);
    }
    // A signature verified already (as the file opened) shows what its
    // verdict found, as Verify All would.
    if (showHistory || (live && value->IsChecked())) {
      // A new detector for each revision keeps the lists of one step out of the next. The headings
      // AddModifyHistory adds are top-level rows placed right after this revision's own, so only
      // their position ties them to it.
      CSG_ModifyDetector detector;
      int result = detector.CheckVersionStep(doc, i);
      // Both "changed" codes list what changed; 0 and 1 list nothing.
      if (result == SG_CHECK_NOT_PERMITTED || result == SG_CHECK_PERMITTED)
        AddModifyHistory(doc, &detector);
    }
  }
  int unsigned_ = signatures->CountSignatureFields();
  if (unsigned_ > 0) {
    QTreeWidgetItem* top = AddTop(tr("Unsigned Signature Fields"));
    top->setIcon(0, SG_GetDefaultIcon(0));
    _SetBoldFont(top);
    for (int k = 0; k < unsigned_; k++) {
      CSG_SignatureField* field = signatures->GetSignatureField(k);
      pdf_form_field* formField = field ? field->GetFormField() : nullptr;
      // Name and page are read through the form field, so an entry without one gets no line.
      if (!formField) continue;
      QTreeWidgetItem* line = Child(top, QStringLiteral("\"%1\" on page %2")
                                             .arg(Q(formField->GetFullName()))
                                             .arg(field->GetAssociatedPageIndex() + 1));
      // The null version does no harm here, since kFieldLine uses the field alone.
      line->setData(0, Qt::UserRole, Data(nullptr, field, kFieldLine));
    }
    top->setExpanded(true);
  }
  if (progress) {
    // The bar is borrowed from the reader, so it is hidden and reset for the next user rather than
    // deleted.
    progress->hide();
    progress->reset();
  }
}

// Relies on the caller's live test: the field has a value and the widget is not null, so neither
// is checked again. The index counts from 0, with -1 for the certifying signature.
void VexoSignatureWidget::AddSignedSignature(CSG_PDFVersion* version, CSG_SignatureField* field,
                                             CRF_Widget* widget, int index) {
  CSG_SignatureV* value = field->GetSignature();
  CSG_VerifyResult* result = SG_GetLastCheckedResult(value);
  // The value's own entries as signed: an update that rewrote them after
  // signing does not put words in the signer's mouth.
  SG_SignedValueInfo signedInfo;
  SG_GetSignedValueInfo(value, signedInfo);
  vx_wstring signer;
  // Three outcomes: a result that names a signer supplies the name; a result that names none
  // leaves the value's own name, marked "(not verified)"; with no result at all the value's own
  // name stands unmarked.
  bool verified = result && result->GetMasterSignerName(signer, index != -1);
  if (!verified) signer = signedInfo.name;
  QString name = Q(signer);
  // No brackets round an address that is not there.
  if (name.endsWith(QLatin1String(" <>"))) name.chop(3);
  // A verification that found no signer leaves only the value's own,
  // unproven name.
  if (!verified && result) name = tr("%1 (not verified)").arg(name);
  // An index of 0 reads as Rev.1. The number is filled in before the name, so a percent sign and
  // digit inside a signer's name cannot be taken for a placeholder.
  QString heading = index == -1 ? tr("Certified by %1").arg(name)
                                : tr("Rev.%1: Signed by %2").arg(index + 1).arg(name);
  QTreeWidgetItem* top = AddTop(heading);
  top->setIcon(0, value->IsChecked() ? field->GetStatesIcon() : SG_GetDefaultIcon(2));
  _SetBoldFont(top);
  top->setData(0, Qt::UserRole, Data(version, field, kHeading));
  CRF_Document* doc = m_pLoaded;
  if (value->IsCertifiable())
    Child(top, QStringLiteral("RZBH: %1").arg(Q(RZBHOf(doc ? doc->GetPDFDocument() : nullptr))));
  if (value->IsChecked()) {
    if (index == -1) {
      // Codes 1 and 2 have their own text and any other value gets the widest one. The line
      // appears only for a certifying signature that has been checked.
      int acp = value->GetAccessACP();
      Child(top, acp == 1   ? tr("No changes to the document are permitted")
                 : acp == 2 ? tr("Only form fill-in and signing are allowed")
                            : tr("Only commenting, form fill-in and signing are allowed"));
    }
    QTreeWidgetItem* title = Child(top, SG_GetValidityTitleForPanel(value));
    QStringList lines;
    SG_GetValidityDetailForPanel(value, lines);
    for (const QString& line : lines) Child(title, line);
    title->setExpanded(true);
  } else {
    Child(top, tr("Signature not yet verified"));
  }
  int page = field->GetAssociatedPageIndex() + 1;
  QString fieldLine =
      QStringLiteral("Signature field: \"%1\" on page %2").arg(Q(widget->GetName())).arg(page);
  if (index == -1) {
    // A widget flagged visible still counts as invisible when its rectangle has no width or no
    // height: 0 by 20 gives "(Invisible)".
    pdf_rect rect = widget->GetRect();
    bool visible = widget->IsVisible() && rect.Width() > 0 && rect.Height() > 0;
    fieldLine +=
        QStringLiteral("(") + (visible ? tr("Visible") : tr("Invisible")) + QStringLiteral(")");
  }
  Child(top, fieldLine)->setData(0, Qt::UserRole, Data(version, field, kFieldLine));
  if (!signedInfo.reason.IsEmpty()) Child(top, tr("Reason: %1").arg(Q(signedInfo.reason)));
  if (!signedInfo.location.IsEmpty()) Child(top, tr("Location: %1").arg(Q(signedInfo.location)));
  // Each key is the name of an entry without its slash, so "Reason" reads as /Reason in the line.
  for (const std::string& key : signedInfo.changed) {
    QTreeWidgetItem* line =
        Child(top, tr("The signature's /%1 was changed after signing; the signed value is shown")
                       .arg(QString::fromStdString(key)));
    line->setIcon(0, SG_GetDefaultIcon(6));
  }
  pdf_form_field* reviewed = widget->GetDirectiveReview();
  if (reviewed && reviewed->CountControls() > 0) {
    CRF_InterForm* form = doc ? RF_GetInterForm(doc) : nullptr;
    // Null when there is no form or no widget for the first control. The line is still added, with
    // the signature's own page in place of the field's, but a click on it stops at the null
    // widget.
    CRF_Widget* target = form ? form->GetWidget(reviewed->GetControl(0)) : nullptr;
    int reviewPage = target && target->GetPage() ? target->GetPage()->GetPageIndex() + 1 : page;
    vx_wstring oldVal, reviewVal;
    // With a non-null GetOldHW() the old text is not fetched, and the line reads old_val= with
    // nothing after it.
    if (!value->GetOldHW()) value->GetOldVal(oldVal);
    value->GetReviewVal(reviewVal);
    QString text = QStringLiteral("Review field: \"%1\" on page %2, old_val=%3, new_val=%4")
                       .arg(Q(reviewed->GetFullName()))
                       .arg(reviewPage)
                       .arg(Q(oldVal), Q(reviewVal));
    QTreeWidgetItem* line = Child(top, text);
    SetToolTip(line, text);
    QVariantMap data = Data(version, field, kGotoWidget);
    // A fourth key beside the usual three; kGotoWidget reads this one and ignores version and
    // field.
    data.insert(QStringLiteral("widget"), Ptr(target));
    line->setData(0, Qt::UserRole, data);
  }
  QTreeWidgetItem* view = Child(top, tr("Click to view this version"));
  _SetUnderlineFont(view);
  view->setData(0, Qt::UserRole, Data(version, field, kViewVersion));
  QTreeWidgetItem* records = Child(top, tr("Click to view modify recods"));
  _SetUnderlineFont(records);
  records->setData(0, Qt::UserRole, Data(version, field, kViewRecords));
  top->setExpanded(true);
}

// Builds the row for a revision whose signature is no longer live. Signer, field name and page
// come from the revision's own dictionary and document, not from the current field, which may be
// null and serves only as the click target of the field line.
void VexoSignatureWidget::AddSignedSignature_Removed(CSG_PDFVersion* version,
                                                     CSG_SignatureField* field, int index,
                                                     int verify) {
  pdf_signature_field own(version->GetSignatureFieldDict());
  bool hasOwn = version->GetSignatureFieldDict() != nullptr;
  vx_wstring signer = hasOwn ? own.GetSignatureSigner() : vx_wstring();
  QString signerText = Q(signer);
  const QString address = hasOwn ? Q(own.GetSignatureContactInfo()) : QString();
  // The address is added only during a verifying load and not for the certifying signature, giving
  // "name <address>". An empty address adds no brackets.
  if (index != -1 && verify && !address.isEmpty())
    signerText += QStringLiteral(" <") + address + QStringLiteral(">");
  QString heading = index == -1 ? tr("Certified by %1").arg(signerText)
                                : tr("Rev.%1: Signed by %2").arg(index + 1).arg(signerText);
  QTreeWidgetItem* top = AddTop(heading);
  top->setIcon(0, SG_GetDefaultIcon(8));
  _SetBoldFont(top);
  // With a null field MenuEntriesFor offers only "View Signed Version", since properties and
  // clearing need a field to work on.
  top->setData(0, Qt::UserRole, Data(version, nullptr, kHeading));
  pdf_document* versionDoc = version->GetVersionDocument();
  if (hasOwn && own.IsSignatureCertify())
    Child(top, QStringLiteral("RZBH: %1").arg(Q(RZBHOf(versionDoc))));
  // A signature a later update took out together with what it signed is no
  // valid signature of the file as it reads now.
  CSG_Module* module = m_pReader ? CSG_Module::FromReader(m_pReader) : nullptr;
  // Fetched again through m_pLoaded, because the caller does not pass its own list in. Without a
  // module or a loaded document the loop below runs over an empty vector.
  CSG_Signatures* signatures =
      module && m_pLoaded ? CSG_Signatures::GetSignatures(m_pLoaded, module) : nullptr;
  for (const SG_RemovedSignature& gone :
       signatures ? SG_FindRemovedSignatures(signatures) : std::vector<SG_RemovedSignature>()) {
    // Both values have to match: the object number identifies the field, and the length tells
    // which revision is meant, as one field can have been signed in more than one. The first match
    // settles it and ends the loop.
    if (gone.fieldObjNum != version->GetSignatureFieldObjNum() ||
        gone.revisionLength != version->GetLength())
      continue;
    top->setIcon(0, SG_GetDefaultIcon(6));
    QTreeWidgetItem* title =
        Child(top, tr("Signature is INVALID: a later update removed it from the document"));
    title->setIcon(0, SG_GetDefaultIcon(6));
    break;
  }
  if (hasOwn) {
    // Page indexes count from 0, so index 2 shows as page 3. Without a version document the page
    // reads 0, which no real page does.
    QString line = QStringLiteral("Field: \"%1\" on page %2")
                       .arg(Q(own.GetName()))
                       .arg(versionDoc ? own.GetPageIndex(versionDoc) + 1 : 0);
    if (index == -1) {
      pdf_rect rect = own.GetRect();
      bool visible = own.IsVisible() && rect.Width() > 0 && rect.Height() > 0;
      line +=
          QStringLiteral("(") + (visible ? tr("Visible") : tr("Invisible")) + QStringLiteral(")");
    }
    Child(top, line)->setData(0, Qt::UserRole, Data(version, field, kFieldLine));
  }
  QTreeWidgetItem* view = Child(top, tr("Click to view this version"));
  _SetUnderlineFont(view);
  view->setData(0, Qt::UserRole, Data(version, nullptr, kViewVersion));
  QTreeWidgetItem* records = Child(top, tr("Click to view modify recods"));
  _SetUnderlineFont(records);
  records->setData(0, Qt::UserRole, Data(version, nullptr, kViewRecords));
  top->setExpanded(true);
}

// ========================================================== change summary

bool FieldStateCompare(const FieldState& a, const FieldState& b) {
  // Compares the dates as plain text, so the order is chronological only where the strings share
  // one layout with the largest unit first. An empty time sorts ahead of the rest.
  return strcmp(a.time.c_str(), b.time.c_str()) < 0;
}

void AddFieldsForFilled(CRF_Reader* reader, CRF_Document* doc, QTreeWidgetItem* parent,
                        const std::map<std::wstring, _SG_ModifiedState>& fields,
                        CRF_ModifyRecords* records) {
  std::vector<FieldState> list;
  for (const auto& entry : fields) {
    FieldState state;
    state.name = vx_wstring(entry.first.c_str());
    // Without records, or without one for this field, filler and time stay empty, and the row
    // moves to the front of the sorted list.
    CRF_ModifyRecord* record = records ? records->GetModifyRecord(state.name) : nullptr;
    if (record) {
      state.filler = record->m_wsUserName;
      state.time = record->m_sModifyDate;
    }
    list.push_back(state);
  }
  // The list was filled in the map's order, by name. A stable sort keeps that order among fields
  // with equal times, so the rows do not jump about between reloads.
  std::stable_sort(list.begin(), list.end(), FieldStateCompare);
  CRF_InterForm* form = doc ? RF_GetInterForm(doc) : nullptr;
  for (const FieldState& state : list) {
    const _SG_ModifiedState& change = fields.at(std::wstring(state.name.c_str()));
    pdf_form_field* field = form ? form->GetField(state.name) : nullptr;
    bool masked = reader && field && reader->IsMaskField(field);
    // Six asterisks whatever the value, so a masked field does not give away its length, nor
    // whether it was empty.
    QString oldVal = masked ? QStringLiteral("******") : Q(change.old_val);
    QString newVal = masked ? QStringLiteral("******") : Q(change.new_val);
    QString text = QStringLiteral(
                       "\"%1\" on page %2, old_val=%3, new_val=%4, last filler:%5, last filled "
                       "time:%6")
                       .arg(Q(state.name))
                       .arg(change.page_index + 1)
                       .arg(oldVal, newVal, Q(state.filler), QString::fromUtf8(state.time.c_str()));
    QTreeWidgetItem* item = Child(parent, text);
    SetToolTip(item, text);
    if (CRF_Widget* widget = FirstWidget(doc, state.name)) {
      QVariantMap data;
      data.insert(QStringLiteral("widget"), Ptr(widget));
      data.insert(QStringLiteral("action"), int(kGotoWidget));
      item->setData(0, Qt::UserRole, data);
    }
  }
}

// Rows keep the map's order, by field name, and show no values. A field that the current form no
// longer has finds no widget, so its row stays plain text without a click target.
void AddFields(CRF_Document* doc, QTreeWidgetItem* parent,
               const std::map<std::wstring, _SG_ModifiedState>& fields) {
  for (const auto& entry : fields) {
    vx_wstring name(entry.first.c_str());
    QString text =
        QStringLiteral("\"%1\" on page %2").arg(Q(name)).arg(entry.second.page_index + 1);
    // Why the change counts: a face that does not show the value, a signing.
    if (!entry.second.note.IsEmpty())
      text += QStringLiteral(": ") + QString::fromUtf8(entry.second.note.c_str());
    QTreeWidgetItem* item = Child(parent, text);
    if (CRF_Widget* widget = FirstWidget(doc, name)) {
      QVariantMap data;
      data.insert(QStringLiteral("widget"), Ptr(widget));
      data.insert(QStringLiteral("action"), int(kGotoWidget));
      item->setData(0, Qt::UserRole, data);
    }
  }
}

// These rows get no data, so clicking them does nothing. An annotation of type Square, page index
// 2 and name A reads: "Square" on page 3 (A), then the note if there is one.
void AddAnnots(QTreeWidgetItem* parent, const std::vector<_SG_ModifiedState>& annots) {
  for (const _SG_ModifiedState& annot : annots) {
    QString text = QStringLiteral("\"%1\" on page %2")
                       .arg(QString::fromUtf8(annot.type.c_str()))
                       .arg(annot.page_index + 1);
    // Its name, and whether its face lies over the signed page's content.
    if (!annot.name.IsEmpty()) text += QStringLiteral(" (%1)").arg(Q(annot.name));
    if (!annot.note.IsEmpty()) text += QStringLiteral(": ") + QString::fromUtf8(annot.note.c_str());
    Child(parent, text);
  }
}

void AddAttachments(QTreeWidgetItem* parent, const std::vector<vx_wstring>& names) {
  for (const vx_wstring& name : names) Child(parent, Q(name));
}

void VexoSignatureWidget::AddModifyHistory(CRF_Document* doc, CSG_ModifyDetector* detector) {
  // Adds the heading at once when called, so each call sits behind a test that its list is not
  // empty; otherwise bare headings would appear. QT_TR_NOOP marks the titles for translation and
  // tr() looks them up here.
  auto heading = [this](const char* title) {
    QTreeWidgetItem* item = AddTop(tr(title));
    _SetBoldFont(item);
    item->setExpanded(true);
    return item;
  };
  if (!detector->GetFilledFields().empty())
    AddFieldsForFilled(m_pReader, doc, heading(QT_TR_NOOP("Form Fields Filled In")),
                       detector->GetFilledFields(), detector->GetModifyRecords(doc));
  // The tables hold references, not copies, so they must not outlive this call and the detector
  // behind it. Their order is the order of the headings in the panel.
  const struct {
    const char* title;
    const CSG_ModifyDetector::state_map& map;
  } fieldLists[] = {
      {QT_TR_NOOP("Signature Fields Cleared"), detector->GetClearedSignatures()},
      {QT_TR_NOOP("Form Fields Created"), detector->GetCreatedFields()},
      {QT_TR_NOOP("Form Fields Removed"), detector->GetRemovedFields()},
      {QT_TR_NOOP("Form Fields With Property Changes"), detector->GetChangedFieldProperties()}};
  for (const auto& list : fieldLists)
    if (!list.map.empty()) AddFields(doc, heading(list.title), list.map);
  const struct {
    const char* title;
    const std::vector<_SG_ModifiedState>& list;
  } annotLists[] = {{QT_TR_NOOP("Annots Created"), detector->GetCreatedAnnots()},
                    {QT_TR_NOOP("Annots Removed"), detector->GetRemovedAnnots()},
                    {QT_TR_NOOP("Annots Modified"), detector->GetModifiedAnnots()}};
  for (const auto& list : annotLists)
    if (!list.list.empty()) AddAnnots(heading(list.title), list.list);
  const struct {
    const char* title;
    const std::vector<vx_wstring>& list;
  } fileLists[] = {{QT_TR_NOOP("Attachments Added"), detector->GetAddedAttachments()},
                   {QT_TR_NOOP("Attachments Removed"), detector->GetRemovedAttachments()},
                   {QT_TR_NOOP("Attachments Modified"), detector->GetModifiedAttachments()}};
  for (const auto& list : fileLists)
    if (!list.list.empty()) AddAttachments(heading(list.title), list.list);
  if (!detector->GetOtherChanges().empty()) {
    QTreeWidgetItem* other = heading(QT_TR_NOOP("Other Changes"));
    for (const std::string& line : detector->GetOtherChanges())
      Child(other, QString::fromUtf8(line.c_str()));
  }
}

// ================================================================ actions

void VexoSignatureWidget::on_signatureTreeWidget_itemClicked(QTreeWidgetItem* item, int column) {
  if (!item || !m_pReader) return;
  QVariantMap data = item->data(column, Qt::UserRole).toMap();
  // Plain text rows have no data and come back as an empty map. Two entries are enough, because a
  // row of a change list stores only a widget and an action.
  if (data.size() < 2) return;
  CSG_PDFVersion* version = static_cast<CSG_PDFVersion*>(PtrOf(data, "version"));
  CSG_SignatureField* field = static_cast<CSG_SignatureField*>(PtrOf(data, "field"));
  CRF_Document* doc = m_pReader->GetCurrentDocument();
  switch (data.value(QStringLiteral("action")).toInt()) {
    case kFieldLine:
      if (field) field->GotoHere();
      break;
    case kViewVersion:
      if (version) m_pReader->OpenSignatureVersion(doc, version);
      break;
    case kViewRecords: {
      // Reads the Info dictionary of the revision's own document, so the records appear as they
      // stood at that signature. The toolbar button shows those of the current file instead.
      pdf_document* versionDoc = version ? version->GetVersionDocument() : nullptr;
      pdf_dictionary* info = versionDoc ? versionDoc->GetInfo() : nullptr;
      if (!info) break;
      vx_string text = RF_LoadMaskedModRecords(m_pReader, doc, info);
      VexoShowXmlText(QByteArray(text.c_str(), text.GetLength()));
      break;
    }
    case kGotoWidget: {
      // The document is found from the widget through its page, not taken from the reader. A null
      // at any link ends the action before the widget is selected or the view moves.
      CRF_Widget* widget = static_cast<CRF_Widget*>(PtrOf(data, "widget"));
      CRF_Page* page = widget ? widget->GetPage() : nullptr;
      CRF_Document* owner = page ? page->GetDocument() : nullptr;
      if (!owner) break;
      pdf_rect rect = widget->GetRect();
      owner->SetSelectedAnnot(widget);
      if (CRF_DocView* view = owner->GetCurrentDocView())
        view->GotoPageView(page->GetPageIndex(), rect.left, rect.top);
      break;
    }
    // Headings end up here: a left click on one triggers no action, and its data serves the
    // context menu.
    default:
      break;
  }
}

void VexoSignatureWidget::onVerifyAllSignatureClicked(bool) {
  QPushButton* button = m_pToolbar->m_pVerifyAll;
  // Disconnected and disabled for the run: a second click cannot start a
  // second pass while events are processed.
  button->disconnect(this);
  button->setEnabled(false);
  // Lets the disabled button and other pending events be dealt with before the long pass occupies
  // the thread.
  QCoreApplication::processEvents();
  m_pTree->clear();
  m_pLoaded = nullptr;
  CRF_Document* doc = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  // Both flags are 1: each live signature is verified again, and the changes are listed for each
  // revision, the removed ones included.
  if (doc && IsSignatureMode()) LoadSignaturesFromDocument(doc, 1, 1);
  QCoreApplication::processEvents();
  // Restores what was taken away at the start, in reverse: the connection first, then the enabled
  // state. UniqueConnection covers the case that something reconnected the button while events
  // were processed.
  connect(button, &QPushButton::clicked, this, &VexoSignatureWidget::onVerifyAllSignatureClicked,
          Qt::UniqueConnection);
  button->setEnabled(true);
  if (doc) doc->UpdateDocumentTips();
}

void VexoSignatureWidget::onViewSourceDataButtonClicked(bool) {
  CRF_Document* doc = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  if (!doc) return;
  vx_string text = RF_SDGetSourceData(doc);
  // Passing the length makes QByteArray copy exactly that many bytes, so a zero byte inside the
  // text does not cut it short.
  VexoShowXmlText(QByteArray(text.c_str(), text.GetLength()));
}

void VexoSignatureWidget::onViewModifyRecordsButtonClicked(bool) {
  CRF_Document* doc = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return;
  vx_string text = RF_LoadMaskedModRecords(m_pReader, doc, pdf->GetInfo());
  VexoShowXmlText(QByteArray(text.c_str(), text.GetLength()));
}

// An empty list means no menu at all. Only heading rows qualify: with a field they offer
// properties, the version if there is one, and clearing if CanClearSignature agrees; with a
// version alone they offer just that version.
QStringList VexoSignatureWidget::MenuEntriesFor(QTreeWidgetItem* item) {
  QStringList entries;
  QVariantMap data = item ? item->data(0, Qt::UserRole).toMap() : QVariantMap();
  if (data.size() < 3 || data.value(QStringLiteral("action")).toInt() != kHeading || !m_pReader ||
      !m_pReader->GetModuleByName("module_signature"))
    return entries;
  CSG_SignatureField* field = static_cast<CSG_SignatureField*>(PtrOf(data, "field"));
  void* version = PtrOf(data, "version");
  if (field) {
    entries << m_pShowProperties->text();
    if (version) entries << m_pViewVersion->text();
    if (CSG_SignatureField::CanClearSignature(field)) entries << m_pClear->text();
  } else if (version) {
    entries << m_pViewVersion->text();
  }
  return entries;
}

// The visible labels act as keys, so the three must stay distinct in any translation. The reader
// and the item are used unchecked; a non-empty list from MenuEntriesFor has already established
// both.
void VexoSignatureWidget::RunMenuEntry(QTreeWidgetItem* item, const QString& entry) {
  QVariantMap data = item->data(0, Qt::UserRole).toMap();
  CSG_SignatureField* field = static_cast<CSG_SignatureField*>(PtrOf(data, "field"));
  CSG_PDFVersion* version = static_cast<CSG_PDFVersion*>(PtrOf(data, "version"));
  CSG_Module* module = CSG_Module::FromReader(m_pReader);
  if (!module) return;
  if (entry == m_pShowProperties->text() && field) {
    CSG_AnnotHandler* handler =
        module->GetEventHandler() ? module->GetEventHandler()->GetAnnotHandler() : nullptr;
    if (handler) handler->VerifySignature(field, nullptr);
  } else if (entry == m_pViewVersion->text() && version) {
    // Prefers the document the field itself belongs to. A row for a removed signature has no
    // field, so the reader's current document takes its place.
    CRF_Document* doc = field && field->GetSignatures() ? field->GetSignatures()->GetDocument()
                                                        : m_pReader->GetCurrentDocument();
    m_pReader->OpenSignatureVersion(doc, version);
  } else if (entry == m_pClear->text() && field) {
    // The one clearing routine: reason dialog, records, event and upload.
    SG_ClearSignatureByUser(module, field, this);
  }
}

void VexoSignatureWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The event position is relative to the panel, while itemAt expects viewport coordinates, so the
  // point is mapped through global ones. A click beside the rows gives a null item, which
  // MenuEntriesFor answers with an empty list.
  QPoint at = m_pTree->viewport()->mapFromGlobal(mapToGlobal(event->pos()));
  QTreeWidgetItem* item = m_pTree->itemAt(at);
  QStringList entries = MenuEntriesFor(item);
  if (entries.isEmpty()) return;
  // One menu serves all rows, so each action's visibility is set both ways each time; otherwise an
  // entry hidden for one row would stay hidden for the next.
  m_pShowProperties->setVisible(entries.contains(m_pShowProperties->text()));
  m_pViewVersion->setVisible(entries.contains(m_pViewVersion->text()));
  m_pClear->setVisible(entries.contains(m_pClear->text()));
  // The menu and the entry's dialogs run their own loops holding the
  // entry's field.
  CRF_BusyHandler busy(m_pReader ? m_pReader->GetCurrentDocument() : nullptr);
  // Blocks until the menu closes and returns null when it is dismissed without a choice.
  QAction* chosen = m_pMenu->exec(QCursor::pos());
  if (chosen) RunMenuEntry(item, chosen->text());
}
