/*
 * Builds a combo box with two buttons inside a single widget action and records how the user
 * leaves it. The buttons and the combo's change signal set m_bAccepted, Clean also sets
 * m_bCleaned, and the getters turn these and the current entry into a result. m_bUpdating marks
 * changes made by code, which must not count as a choice.
 */
#include "FormFiller/pickers/ChoiceDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QWidgetAction>

QSize PopupItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(RFSA_AdaptWidth(240), RFSA_AdaptHeight(48));
}

ChoiceDialog::ChoiceDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent,
                           QVector<QString> texts, QMap<QString, QString> codes)
    : PFF_PickerMenu(reader, widget, parent), m_Texts(texts), m_Codes(codes) {
  QWidget* box = new QWidget(this);
  m_pOK = new QPushButton(tr("OK"), box);
  m_pClean = new QPushButton(tr("Clean"), box);
  for (QPushButton* b : {m_pOK, m_pClean}) {
    b->setFixedSize(RFSA_AdaptWidth(57), RFSA_AdaptHeight(36));
    b->setObjectName(QStringLiteral("blue"));
  }
  connect(m_pOK, &QPushButton::clicked, this, &ChoiceDialog::OnConfirm);
  connect(m_pClean, &QPushButton::clicked, this, &ChoiceDialog::OnClean);
  m_pCombo = new QComboBox(box);
  m_pCombo->view()->setFixedWidth(RFSA_AdaptWidth(268));
  m_pCombo->setItemDelegate(new PopupItemDelegate(m_pCombo));
  m_pCombo->setFixedSize(RFSA_AdaptWidth(144), RFSA_AdaptHeight(36));
  QGridLayout* grid = new QGridLayout(box);
  grid->setSpacing(2);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(m_pCombo, 0, 0);
  grid->addWidget(m_pOK, 0, 1);
  grid->addWidget(m_pClean, 0, 2);
  setFixedSize(RFSA_AdaptWidth(268), RFSA_AdaptHeight(36));
  // The code travels as item data; a text without a code gets an empty one. Filling comes before
  // the connect, so the first item becoming current does not reach the slot.
  for (const QString& text : m_Texts) m_pCombo->addItem(text, m_Codes.value(text));
  connect(m_pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { on_choiceComboBox_currentIndexChanged(m_pCombo->itemText(index)); });
  QWidgetAction* action = new QWidgetAction(this);
  action->setDefaultWidget(box);
  addAction(action);
  m_bUpdating = false;
}

QString ChoiceDialog::GetSelectedCode() const {
  if (m_bCleaned || m_pCombo->currentIndex() < 0) return QString();
  return m_pCombo->currentData().toString();
}

QString ChoiceDialog::GetSelectedItem() const {
  return m_bCleaned ? QString() : m_pCombo->currentText();
}

// The first entry with this code wins, and an unknown code leaves the selection as it was.
void ChoiceDialog::SetSelectedCode(const QString& code) {
  m_bUpdating = true;
  for (int i = 0; i < m_pCombo->count(); i++) {
    if (m_pCombo->itemData(i).toString() == code) {
      m_pCombo->setCurrentIndex(i);
      break;
    }
  }
  m_bUpdating = false;
}

void ChoiceDialog::SetSelectedItem(const QString& text) {
  m_bUpdating = true;
  m_pCombo->setCurrentText(text);
  const int at = m_pCombo->findText(text);
  if (at >= 0) m_pCombo->setCurrentIndex(at);
  m_bUpdating = false;
}

// Accepts the current entry even if the user never changed it.
void ChoiceDialog::OnConfirm() {
  hide();
  m_bAccepted = 1;
}

void ChoiceDialog::OnClean() {
  hide();
  m_bAccepted = 1;
  m_bCleaned = true;
}

void ChoiceDialog::on_choiceComboBox_currentIndexChanged(const QString&) {
  // A user's change counts as accepted without OK, and the menu stays open.
  if (!m_bUpdating) m_bAccepted = 1;
}
