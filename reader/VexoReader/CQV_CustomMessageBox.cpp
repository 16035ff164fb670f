/*
 * Shows a modal message box with an icon, a text or a custom widget, and a row of standard
 * buttons, and returns the chosen button as a number. The constructor builds the whole layout, so
 * the setters can change it before the box is run. A click is stored and ends the dialog; exec
 * then turns the stored button into its return value.
 */
#include "CQV_CustomMessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
const int kIconSize = 35;
}

CQV_CustomMessageBox::CQV_CustomMessageBox(CRF_Reader* reader, QWidget* parent,
                                           const QString& title, const QString& text,
                                           QDialogButtonBox::StandardButtons buttons,
                                           QDialogButtonBox::StandardButton defaultButton)
    : CQV_Dialog(reader, parent) {
  setWindowIcon(QIcon(QStringLiteral(":/Images/logo")));
  setWindowTitle(title);
  setMinimumSize(RFSA_AdaptSize(QSize(300, 130)));
  m_pButtonBox = new QDialogButtonBox(buttons, this);
  // A default that is not among the requested buttons gives null here and is skipped.
  if (QPushButton* button = m_pButtonBox->button(defaultButton)) {
    button->setDefault(true);
    m_pDefaultButton = button;
  }
  if (QPushButton* yes = m_pButtonBox->button(QDialogButtonBox::Yes)) {
    // The style sheet has a rule for this name: apply it again.
    yes->setObjectName(QStringLiteral("blueButton"));
    yes->style()->unpolish(yes);
    yes->style()->polish(yes);
  }
  m_pIconLabel = new QLabel(this);
  // The size must be fixed before the icon is set, because setIcon scales the picture to the
  // label's current size.
  m_pIconLabel->setFixedSize(RFSA_AdaptSize(QSize(kIconSize, kIconSize)));
  setIcon(QStringLiteral(":/Images/information"));
  m_pTextLabel = new QLabel(this);
  m_pTextLabel->setObjectName(QStringLiteral("whiteLabel"));
  m_pTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pTextLabel->setOpenExternalLinks(true);
  m_pTextLabel->setText(text);
  m_pGrid = new QGridLayout(this);
  m_pGrid->addWidget(m_pIconLabel, 0, 0, 2, 1, Qt::AlignTop);
  m_pGrid->addWidget(m_pTextLabel, 0, 1, 2, 1);
  // Icon and text cover rows 0 and 1 of two columns, so the buttons land in row 2 and span both
  // columns.
  m_pGrid->addWidget(m_pButtonBox, m_pGrid->rowCount(), 0, 1, m_pGrid->columnCount());
  m_pGrid->setHorizontalSpacing(10);
  m_pGrid->setVerticalSpacing(10);
  m_pGrid->setContentsMargins(10, 10, 10, 10);
  m_pGrid->setSizeConstraint(QLayout::SetNoConstraint);
  connect(m_pButtonBox, &QDialogButtonBox::clicked, this, &CQV_CustomMessageBox::onButtonClicked);
  TranslateButtons();
}

// Buttons outside this table keep the text Qt gave them. The table holds the source texts, so each
// run looks them up afresh in the current language.
void CQV_CustomMessageBox::TranslateButtons() {
  const struct {
    QDialogButtonBox::StandardButton which;
    const char* text;
  } rows[] = {{QDialogButtonBox::Yes, QT_TR_NOOP("Yes")},
              {QDialogButtonBox::No, QT_TR_NOOP("No")},
              {QDialogButtonBox::Ok, QT_TR_NOOP("Ok")},
              {QDialogButtonBox::Cancel, QT_TR_NOOP("Cancel")}};
  for (const auto& row : rows)
    if (QPushButton* button = m_pButtonBox->button(row.which)) button->setText(tr(row.text));
}

void CQV_CustomMessageBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) TranslateButtons();
  CQV_Dialog::changeEvent(event);
}

// A button the box does not have arrives as null in the other overload, which ignores it.
void CQV_CustomMessageBox::setDefaultButton(QDialogButtonBox::StandardButton button) {
  setDefaultButton(m_pButtonBox->button(button));
}

void CQV_CustomMessageBox::setDefaultButton(QPushButton* button) {
  // Only a button of this box can be its default.
  if (!button || !m_pButtonBox->buttons().contains(button)) return;
  button->setDefault(true);
  button->setFocus();
  m_pDefaultButton = button;
}

void CQV_CustomMessageBox::setTitle(const QString& title) { setWindowTitle(title); }

void CQV_CustomMessageBox::setText(const QString& text) { m_pTextLabel->setText(text); }

// The picture keeps its proportions: 350 by 70 in a 35 by 35 label becomes 35 by 7. A path that
// loads no picture empties the label.
void CQV_CustomMessageBox::setIcon(const QString& path) {
  QPixmap picture(path);
  m_pIconLabel->setPixmap(
      picture.isNull()
          ? picture
          : picture.scaled(m_pIconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CQV_CustomMessageBox::addWidget(QWidget* widget) {
  if (!widget) return;
  // The widget takes the cells of the text, which is hidden but not deleted; setText still works
  // on it without showing it again.
  m_pTextLabel->hide();
  m_pGrid->addWidget(widget, 0, 1, 2, 1);
}

QDialogButtonBox::StandardButton CQV_CustomMessageBox::standardButton(
    QAbstractButton* button) const {
  return m_pButtonBox->standardButton(button);
}

int CQV_CustomMessageBox::execReturnCode(QAbstractButton* button) const {
  return static_cast<int>(m_pButtonBox->standardButton(button));
}

void CQV_CustomMessageBox::onButtonClicked(QAbstractButton* button) {
  // Stored before done, which ends the loop that exec is waiting in; exec reads the button right
  // after.
  m_pClickedButton = button;
  done(execReturnCode(button));
}

int CQV_CustomMessageBox::exec() {
  // Without this, a box run a second time and closed with Escape would return the button of the
  // first run.
  m_pClickedButton = nullptr;
  CQV_Dialog::exec();
  // Closed without a button (the window's close button, Escape): NoButton.
  return m_pClickedButton ? execReturnCode(m_pClickedButton)
                          : static_cast<int>(QDialogButtonBox::NoButton);
}
