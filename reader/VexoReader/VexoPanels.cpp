#include "VexoPanels.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_formconfig.h"

// ------------------------------------------------------------ navigation bar

VexoNavigateBar::VexoNavigateBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigateBar"));
  m_pGroup = new QButtonGroup(this);
  m_pGroup->setExclusive(true);
  m_pLayout = new QVBoxLayout(this);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  m_pBookmark = AddButton(QStringLiteral("Bookmark"), tr("Bookmarks"));
  m_pThumbnail = AddButton(QStringLiteral("Thumbnail"), tr("Thumbnails"));
  m_pAttachment = AddButton(QStringLiteral("Attachment"), tr("Attachments"));
  m_pAnnotAttachment = AddButton(QStringLiteral("AnnotAttachment"), tr("Annotation attachments"));
  m_pSignature = AddButton(QStringLiteral("Signature"), tr("Signatures"));
  m_pHide = AddButton(QStringLiteral("Hide"), tr("Hide"));
  m_pLayout->addStretch(1);
  // No panel at start: Hide is the checked one, without telling anyone.
  const QSignalBlocker block(m_pHide);
  m_pHide->setChecked(true);
}

QToolButton* VexoNavigateBar::AddButton(const QString& name, const QString& text) {
  QToolButton* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(text);
  button->setCheckable(true);
  m_pGroup->addButton(button);
  m_pLayout->addWidget(button);
  return button;
}

QToolButton* VexoNavigateBar::ButtonOfMode(int mode) const {
  switch (mode) {
    case 1:
      return m_pBookmark;
    case 2:
      return m_pThumbnail;
    case 3:
      return m_pAttachment;
    case 4:
      return m_pAnnotAttachment;
    case 5:
      return m_pSignature;
    default:
      return m_pHide;
  }
}

// ------------------------------------------------------------ tip bar

namespace {
QToolButton* TipButton(QWidget* parent, QLayout* layout, const QString& name, const QString& text) {
  QToolButton* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setCheckable(true);
  layout->addWidget(button);
  return button;
}
}  // namespace

vexoDocumentTip::vexoDocumentTip(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("documentTip"));
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  m_pText = new QLabel(title.isEmpty() ? text : title + QStringLiteral(": ") + text, this);
  // Tips come from documents: never read as markup.
  m_pText->setTextFormat(Qt::PlainText);
  layout->addWidget(m_pText, 1);
  m_pBackMainFile = new QLabel(this);
  m_pBackMainFile->setObjectName(QStringLiteral("backMainFile"));
  m_pBackMainFile->setText(QStringLiteral("<a href=\"back\">%1</a>").arg(tr("Back to main file")));
  m_pBackMainFile->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(m_pBackMainFile, &QLabel::linkActivated, this, [this]() { emit BackMainFileClicked(); });
  layout->addWidget(m_pBackMainFile);
  m_pSignaturePanel =
      TipButton(this, layout, QStringLiteral("tipSignaturePanel"), tr("Signatures"));
  m_pHighlightField = TipButton(this, layout, QStringLiteral("tipHighlightField"), tr("Highlight"));
  m_pHideAnnots = TipButton(this, layout, QStringLiteral("tipHideAnnots"), tr("Hide annotations"));
  connect(m_pSignaturePanel, &QToolButton::clicked, this, [this]() { emit signatureClicked(); });
  connect(m_pHighlightField, &QToolButton::clicked, this,
          [this]() { emit HighlightFieldClicked(); });
  connect(m_pHideAnnots, &QToolButton::clicked, this, [this]() { emit HideAnnotsClicked(); });
}

void vexoDocumentTip::SetText(const QString& text) { m_pText->setText(text); }

void vexoDocumentTip::SetSignaturePanelButtonChecked(bool checked) {
  m_pSignaturePanel->setChecked(checked);
}

bool vexoDocumentTip::IsSignaturePanelButtonChecked() const {
  return m_pSignaturePanel->isChecked();
}

void vexoDocumentTip::SetHighlightFieldChecked(bool checked) {
  m_pHighlightField->setChecked(checked);
}

void vexoDocumentTip::SetHideAnnotsChecked(bool checked) { m_pHideAnnots->setChecked(checked); }

// ------------------------------------------------------------ terms panel

vexoTermsWidget::vexoTermsWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("termsWidget"));
  m_pLayout = new QVBoxLayout(this);
  m_pLayout->setContentsMargins(4, 4, 4, 4);
  m_pLayout->addStretch(1);
}

void vexoTermsWidget::clear() {
  m_Category.clear();
  // Everything but the closing stretch.
  while (m_pLayout->count() > 1) {
    QLayoutItem* item = m_pLayout->takeAt(0);
    delete item->widget();
    delete item;
  }
}

void vexoTermsWidget::LoadTerms(const QString& category, const QList<CRF_DCDict*>& dicts) {
  clear();
  m_Category = category;
  int at = 0;
  for (CRF_DCDict* dict : dicts) {
    if (!dict) continue;
    QLabel* heading = new QLabel(RF_VXWS2QString(dict->m_wsName.c_str()), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("termsHeading"));
    m_pLayout->insertWidget(at++, heading);
    for (int i = 0; i < dict->m_Words.GetSize(); i++) {
      const QString term = RF_VXWS2QString(dict->m_Words[i].c_str());
      QPushButton* button = new QPushButton(this);
      // The term is data: shown as it is, with "&" kept.
      button->setText(QString(term).replace(QLatin1Char('&'), QStringLiteral("&&")));
      button->setProperty("term", term);
      connect(button, &QPushButton::clicked, this, [this, term]() { emit textChange(term); });
      m_pLayout->insertWidget(at++, button);
    }
  }
}

QStringList vexoTermsWidget::Terms() const {
  QStringList terms;
  for (int i = 0; i < m_pLayout->count(); i++) {
    QWidget* w = m_pLayout->itemAt(i)->widget();
    if (w && w->property("term").isValid()) terms << w->property("term").toString();
  }
  return terms;
}

// ------------------------------------------------------------ stand-ins

VexoBookmarkWidget::VexoBookmarkWidget(CRF_Document* doc, QWidget* parent)
    : QLabel(tr("Bookmarks"), parent), m_pDocument(doc) {
  setObjectName(QStringLiteral("bookmarkWidget"));
}

VexoThumbnailView::VexoThumbnailView(QWidget* parent) : QLabel(parent) {}

VexoThumbnailWidget::VexoThumbnailWidget(CRF_Reader*, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("thumbnailWidget"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  m_pView = new VexoThumbnailView(this);
  m_pView->setText(tr("Thumbnails"));
  layout->addWidget(m_pView);
}

VexoAttachmentWidget::VexoAttachmentWidget(int kind, QWidget* parent, CRF_Document* doc)
    : QLabel(kind ? tr("Annotation attachments") : tr("Attachments"), parent),
      m_nKind(kind),
      m_pDocument(doc) {
  setObjectName(kind ? QStringLiteral("annotAttachmentWidget")
                     : QStringLiteral("attachmentWidget"));
}

VexoSignatureWidget::VexoSignatureWidget(CRF_Reader*, QWidget* parent)
    : QLabel(tr("Signatures"), parent) {
  setObjectName(QStringLiteral("signatureWidget"));
}

void VexoSignatureWidget::LoadSignaturesFromDocument(CRF_Document*, int, int) { m_nLoads++; }

void VexoSignatureWidget::ReloadSignaturesNaviga(int, int) { m_nReloads++; }

VexoDictWidget::VexoDictWidget(CRF_Reader*, QWidget* parent) : QLabel(tr("Dictionaries"), parent) {
  setObjectName(QStringLiteral("dictWidget"));
}

void VexoDictWidget::LoadDictsFromDocument(CRF_Document*) { m_nLoads++; }

void VexoDictWidget::ReloadDictsFromDocument(CRF_Document*) { m_nReloads++; }
