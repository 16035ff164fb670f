/*
 * Wraps a small form in a menu, since a menu can only hold actions. Return in the field and a
 * click on OK both end in MenuAccept, which marks the answer as accepted and then hides the menu.
 * Whoever opened it tells the outcomes apart by m_nAccepted and reads the entry with textValue().
 */
#include "signaturemenu.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidgetAction>

signaturemenu::signaturemenu(CRF_Reader* reader, QWidget* parent) : CQV_Menu(reader, parent) {
  setFixedSize(RFSA_AdaptSize(QSize(220, 120)));
  QWidget* content = new QWidget(this);
  QGridLayout* grid = new QGridLayout(content);
  grid->setSpacing(RFSA_AdaptWidth(5));
  grid->setContentsMargins(RFSA_AdaptWidth(5), RFSA_AdaptHeight(5), RFSA_AdaptWidth(5),
                           RFSA_AdaptHeight(5));
  m_pLabel = new QLabel(content);
  m_pLabel->setFixedHeight(RFSA_AdaptHeight(30));
  m_pLineEdit = new QLineEdit(content);
  m_pLineEdit->setFixedSize(RFSA_AdaptSize(QSize(200, 30)));
  m_pLineEdit->setEchoMode(QLineEdit::Password);
  // This is a hint for input methods; a hardware keyboard can still enter letters, so textValue()
  // may hold more than digits.
  m_pLineEdit->setInputMethodHints(Qt::ImhDigitsOnly);
  m_pButton = new QPushButton(tr("OK"), content);
  m_pButton->setFixedSize(RFSA_AdaptSize(QSize(80, 30)));
  m_pButton->setObjectName(QStringLiteral("blue"));
  m_pButton->setAutoDefault(true);
  grid->addWidget(m_pLabel, 0, 0);
  grid->addWidget(m_pLineEdit, 1, 0);
  grid->addWidget(m_pButton, 2, 0, Qt::AlignCenter);
  QWidgetAction* action = new QWidgetAction(this);
  // The action takes ownership of content and deletes it along with itself.
  action->setDefaultWidget(content);
  addAction(action);
  connect(m_pLineEdit, &QLineEdit::returnPressed, this, &signaturemenu::MenuAccept);
  connect(m_pButton, &QPushButton::clicked, this, &signaturemenu::MenuAccept);
  m_pLineEdit->setFocus();
}

QString signaturemenu::textValue() const { return m_pLineEdit->text(); }

void signaturemenu::setLabelText(const QString& text) { m_pLabel->setText(text); }

void signaturemenu::MenuAccept() {
  // Set before hide(), so code that runs as the menu closes already reads 1; the other ways of
  // closing leave the value as it was.
  m_nAccepted = 1;
  hide();
}

void signaturemenu::linefocus() { m_pLineEdit->setFocus(); }
