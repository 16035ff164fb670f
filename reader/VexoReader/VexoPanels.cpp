/*
 * Builds a document's tip bar: a line of text, a link back to the main file and three checkable
 * buttons. Clicks leave the bar as its own signals, and it acts on none of them itself. Whoever
 * holds the bar reacts and sets the check marks through the setters. The signature widget at the
 * end is a plain label that counts its load and reload calls.
 */
#include "VexoPanels.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_formconfig.h"

// ------------------------------------------------------------ tip bar

namespace {
// The button flips its own check mark before clicked is emitted, so a receiver that refuses the
// action must set the mark back.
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
  // Title "A" with text "B" shows "A: B"; an empty title shows "B" alone.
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
  // clicked, unlike toggled, is not emitted by setChecked, so the setters below can mirror outside
  // state without sending these signals back.
  connect(m_pSignaturePanel, &QToolButton::clicked, this, [this]() { emit signatureClicked(); });
  connect(m_pHighlightField, &QToolButton::clicked, this,
          [this]() { emit HighlightFieldClicked(); });
  connect(m_pHideAnnots, &QToolButton::clicked, this, [this]() { emit HideAnnotsClicked(); });
}

// Replaces the whole line, including a title prefix put there by the constructor.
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

// ------------------------------------------------------------ stand-ins

VexoSignatureWidget::VexoSignatureWidget(CRF_Reader*, QWidget* parent)
    : QLabel(tr("Signatures"), parent) {
  setObjectName(QStringLiteral("signatureWidget"));
}

void VexoSignatureWidget::LoadSignaturesFromDocument(CRF_Document*, int, int) { m_nLoads++; }

void VexoSignatureWidget::ReloadSignaturesNaviga(int, int) { m_nReloads++; }
