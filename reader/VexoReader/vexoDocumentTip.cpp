/*
 * Holds two halves that do not call each other: the strip widget, and the gatherer that finds out
 * what a strip should say about a document. The widget creates its four standard buttons hidden,
 * lets its owner switch them on one by one, and passes clicks on as signals without acting on
 * them. The gatherer reads signatures, form fields and annotations into an RF_DocTipFacts, and is
 * reached only through the pointer that VexoInstallDocumentTipFacts registers.
 */
#include "vexoDocumentTip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_doctips.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

namespace {
QPushButton* TipButton(QWidget* parent, const QString& text, const QString& icon, bool checkable) {
  QPushButton* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("tipbutton"));
  button->setFixedHeight(RFSA_AdaptWidth(40));
  button->setIconSize(QSize(RFSA_AdaptWidth(20), RFSA_AdaptWidth(20)));
  if (!icon.isEmpty()) button->setIcon(QIcon(icon));
  button->setCheckable(checkable);
  // An explicitly hidden child stays hidden when its parent is shown, so a button appears only
  // after its show method is called with a non-zero value.
  button->hide();
  return button;
}
}  // namespace

vexoDocumentTip::vexoDocumentTip(QWidget* parent, QString imagePath, QString text)
    : QWidget(parent), m_ImagePath(imagePath) {
  setObjectName(QStringLiteral("documentTip"));
  setFixedHeight(RFSA_AdaptWidth(45));
  m_pLayout = new QHBoxLayout(this);
  m_pLayout->setSpacing(6);
  // The bottom margin of 1 keeps the children off the row where paintEvent draws the separating
  // line.
  m_pLayout->setContentsMargins(10, 0, 10, 1);
  m_pIcon = new QLabel(this);
  m_pIcon->setObjectName(QStringLiteral("title"));
  m_pIcon->setFixedSize(RFSA_AdaptWidth(32), RFSA_AdaptWidth(32));
  m_pIcon->setScaledContents(true);
  if (!imagePath.isEmpty()) m_pIcon->setPixmap(QPixmap(imagePath));
  m_pText = new QLabel(text, this);
  m_pText->setObjectName(QStringLiteral("title"));
  // Tips may carry names from documents: never read as markup.
  m_pText->setTextFormat(Qt::PlainText);
  m_pLayout->addWidget(m_pIcon);
  m_pLayout->addWidget(m_pText);
  // The expanding spacer takes all the spare width, so the icon and text stay at the left and
  // whatever is added after it, including buttons from addbutton(), gathers at the right.
  m_pLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
  m_pSignaturePanel =
      TipButton(this, tr("Signature Panel"),
                QStringLiteral(":/VexoReader/Resources/signature/signature_panel.png"), true);
  m_pHighlightField =
      TipButton(this, tr("Highlight Fields"),
                QStringLiteral(":/VexoReader/Resources/form/form_field_Highlight.png"), true);
  m_pHideAnnots = TipButton(this, tr("Hide Annots"),
                            QStringLiteral(":/VexoReader/Resources/View_HideAnnot.png"), true);
  m_pBackMainFile = TipButton(this, tr("Back Main File"), QString(), false);
  // The order in this list is the order of the buttons from left to right.
  for (QPushButton* button : {m_pSignaturePanel, m_pHighlightField, m_pHideAnnots, m_pBackMainFile})
    m_pLayout->addWidget(button);
  connect(m_pSignaturePanel, &QPushButton::clicked, this, &vexoDocumentTip::signatureClick);
  connect(m_pHighlightField, &QPushButton::clicked, this, &vexoDocumentTip::HighlightFieldClick);
  connect(m_pHideAnnots, &QPushButton::clicked, this, &vexoDocumentTip::HideAnnotsClick);
  connect(m_pBackMainFile, &QPushButton::clicked, this, &vexoDocumentTip::BackMainFileClick);
}

void vexoDocumentTip::showSignatureButton(int show) { m_pSignaturePanel->setVisible(show != 0); }
void vexoDocumentTip::showHighlightFieldsButton(int show) {
  m_pHighlightField->setVisible(show != 0);
}
void vexoDocumentTip::showHideAnnotButton(int show) { m_pHideAnnots->setVisible(show != 0); }
void vexoDocumentTip::showBackMainFileButton(int show) { m_pBackMainFile->setVisible(show != 0); }

void vexoDocumentTip::SetImage(const wchar_t* path) {
  m_ImagePath = RF_VXWS2QString(path);
  // A path that cannot be loaded gives a null pixmap and so an empty icon; the label keeps its
  // place because its size is fixed.
  m_pIcon->setPixmap(QPixmap(m_ImagePath));
}

void vexoDocumentTip::setText(const wchar_t* text) { m_pText->setText(RF_VXWS2QString(text)); }

void vexoDocumentTip::addbutton(QPushButton* button) { m_pLayout->addWidget(button); }

void vexoDocumentTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  QPixmap background(QStringLiteral(":/VexoReader/Resources/DocumentTip.png"));
  // The picture is stretched over all but the last pixel row, which is left for the line. With a
  // height of 45 it covers rows 0 to 43 and the line lies at y = 44.
  painter.drawPixmap(QRect(0, 0, width(), height() - 1), background, background.rect());
  painter.setPen(QColor(160, 160, 160));
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ------------------------------------------------------------ facts

namespace {

// Fields a user could still fill: editable, shown, and empty.
int HasFieldsToFill(CRF_Document* doc) {
  pdf_document* pdf = doc->GetPDFDocument();
  if (!pdf) return 0;
  pdf_interactive_form form(pdf);
  int n = form.CountFields();
  for (int i = 0; i < n; i++) {
    pdf_form_field* field = form.GetField(static_cast<unsigned int>(i));
    if (!field || field->IsReadOnly()) continue;
    int type = field->GetType();
    // Signature fields and push buttons are not filled in by typing, so an empty value there must
    // not count as work left to do.
    if (type == pdf_form_field::Sign || type == pdf_form_field::PushButton) continue;
    // One empty field settles the answer, so the scan stops here; a form with no fields falls
    // through to 0.
    if (field->GetFieldValue().IsEmpty()) return 1;
  }
  return 0;
}

// Annotations other than widgets, links and pop-ups can be hidden.
int HasHideableAnnots(CRF_Document* doc) {
  pdf_document* pdf = doc->GetPDFDocument();
  // Without a PDF document the count is 0, so the loop is skipped and the answer is 0.
  int pages = pdf ? pdf->GetPageCount() : 0;
  for (int p = 0; p < pages; p++) {
    pdf_dictionary* page = pdf->GetPage(p);
    pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
    // A missing page or a page without an Annots array leaves annots null, which ends this loop
    // before GetCount() is called.
    for (int i = 0; annots && i < annots->GetCount(); i++) {
      pdf_dictionary* annot = annots->GetDict(i);
      if (!annot) continue;
      vx_string subtype = annot->GetString("Subtype");
      // The first hit ends the search, but a document with nothing to hide is walked through to
      // its last page, so the cost grows with the page count.
      if (subtype != "Widget" && subtype != "Link" && subtype != "Popup") return 1;
    }
  }
  return 0;
}

void GatherFacts(CRF_Document* doc, RF_DocTipFacts& facts) {
  // Each step passes a null on to the next: a reader of another type, or no module, leaves
  // signatures null. The signature block is then skipped and those facts keep the values they came
  // in with.
  CRF_Reader* reader = dynamic_cast<CRF_Reader*>(doc->GetReader());
  CSG_Module* module = reader ? CSG_Module::FromReader(reader) : nullptr;
  CSG_Signatures* signatures = module ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
  if (signatures && signatures->CountSignedSignatures() > 0) {
    facts.signedCount = signatures->CountSignedSignatures();
    facts.unverified = signatures->HasUncheckedSignature();
    int problem = 0;
    facts.allValid = signatures->IsAllVerified(problem);
    for (int i = 0; i < facts.signedCount; i++) {
      CSG_SignatureV* value = signatures->GetSignedSignatureField(i)->GetSignature();
      // Only a signature that has been checked is asked for its result. The loop keeps the first
      // result that is neither 0 nor 5 and stops, so results of 0, 5, 3, 2 give a problemKind of
      // 3; if there is none, problemKind is not touched.
      CSG_VerifyResult* result = value->IsChecked() ? SG_GetLastCheckedResult(value) : nullptr;
      if (result && result->m_nResult != 0 && result->m_nResult != 5) {
        facts.problemKind = result->m_nResult;
        break;
      }
    }
  }
  // A signed version is for reading: nothing to fill there.
  facts.fieldsToFill = doc->IsSignedVersion() ? 0 : HasFieldsToFill(doc);
  facts.canHideAnnots = HasHideableAnnots(doc);
}

}  // namespace

// Registers the function by its address, which lets GatherFacts itself stay private to this
// source.
void VexoInstallDocumentTipFacts() { RF_SetDocumentTipGatherer(&GatherFacts); }
