#include "field_editors.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QPalette>
#include <QRegularExpression>

namespace {

const char kItemStyle[] = "QAbstractItemView::item {height: 32px;}";

void SetTextColour(QWidget* widget, Qt::GlobalColor colour) {
  QPalette palette = widget->palette();
  palette.setBrush(QPalette::All, QPalette::Text, QBrush(colour));
  widget->setPalette(palette);
}

bool IsReturn(QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QStringList SplitParts(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral(";")), Qt::KeepEmptyParts);
}

}  // namespace

// ------------------------------------------------------------ FieldCombox

FieldCombox::FieldCombox(bool checkItems, QWidget* parent)
    : QComboBox(parent), m_bCheckItems(checkItems) {
  setAutoFillBackground(true);
  QListView* view = new QListView(this);
  view->setStyleSheet(QString::fromLatin1(kItemStyle));
  setView(view);
}

void FieldCombox::TextColorChange() {
  if (!m_bCheckItems) return;
  QString text = currentText();
  bool found = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  SetTextColour(this, !found && !text.isEmpty() ? Qt::red : Qt::black);
}

void FieldCombox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // Back from the combo's own pop-up the edit goes on: a choice made there
  // must still differ from the text the edit started with.
  if (event->reason() != Qt::PopupFocusReason) m_FocusInText = currentText();
  setStyleSheet(QStringLiteral("QComboBox#fieldcombox{border:1px solid #7FCAF1;}"));
  TextColorChange();
}

void FieldCombox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The combo's own pop-up takes the focus while it is open: not an end.
  if (view() && view()->isVisible()) return;
  setStyleSheet(QStringLiteral("QComboBox#fieldcombox{border:0px;}"));
  TextColorChange();
  if (currentText() != m_FocusInText) emit FieldTextChanged(this, currentText());
}

void FieldCombox::keyPressEvent(QKeyEvent* event) {
  QComboBox::keyPressEvent(event);
  if (IsReturn(event)) clearFocus();
}

// ------------------------------------------------------------ FieldCheckCombox

FieldCheckCombox::FieldCheckCombox(bool checkItems, QWidget* parent)
    : QComboBox(parent), m_bCheckItems(checkItems) {
  m_pListWidget = new QListWidget(this);
  m_pListWidget->setAutoFillBackground(true);
  m_pListWidget->setStyleSheet(QString::fromLatin1(kItemStyle));
  setModel(m_pListWidget->model());
  setView(m_pListWidget);
  m_pLineEdit = new QLineEdit(this);
  setLineEdit(m_pLineEdit);
  connect(m_pLineEdit, &QLineEdit::textChanged, this, &FieldCheckCombox::textChanged);
}

int FieldCheckCombox::FindOption(const QString& text) const {
  QStringList parts = SplitParts(text);
  for (int i = 0; i < parts.size(); ++i) {
    if (parts[i].isEmpty()) continue;
    for (int row = 0; row < m_pListWidget->count(); ++row) {
      QCheckBox* box =
          qobject_cast<QCheckBox*>(m_pListWidget->itemWidget(m_pListWidget->item(row)));
      if (box && box->text() == parts[i]) return i;
    }
  }
  return -1;
}

void FieldCheckCombox::TextColorChange() {
  if (!m_bCheckItems) return;
  QString text = currentText();
  SetTextColour(this, FindOption(text) < 0 && !text.isEmpty() ? Qt::red : Qt::black);
}

void FieldCheckCombox::stateChanged(int) {
  // Writing the line below must not come back as a typed text.
  disconnect(m_pLineEdit, &QLineEdit::textChanged, this, &FieldCheckCombox::textChanged);
  QStringList checked;
  for (int row = 0; row < m_pListWidget->count(); ++row) {
    QCheckBox* box = qobject_cast<QCheckBox*>(m_pListWidget->itemWidget(m_pListWidget->item(row)));
    if (box && box->isChecked()) checked.append(box->text());
  }
  QString joined = checked.join(QLatin1Char(';'));
  if (!joined.isEmpty()) {
    m_JoinedText = joined;
    m_pLineEdit->setText(joined);
    // Dictionary names are outside text: the tool tip shows their characters.
    m_pLineEdit->setToolTip(QStringLiteral("<qt>") + joined.toHtmlEscaped() +
                            QStringLiteral("</qt>"));
  } else {
    m_JoinedText.clear();
    m_pLineEdit->clear();
  }
  TextColorChange();
  connect(m_pLineEdit, &QLineEdit::textChanged, this, &FieldCheckCombox::textChanged);
}

void FieldCheckCombox::textChanged(QString text) {
  QStringList parts = SplitParts(text);
  for (int row = 0; row < m_pListWidget->count(); ++row) {
    QCheckBox* box = qobject_cast<QCheckBox*>(m_pListWidget->itemWidget(m_pListWidget->item(row)));
    if (!box) continue;
    bool connected =
        disconnect(box, &QCheckBox::stateChanged, this, &FieldCheckCombox::stateChanged);
    box->setChecked(parts.contains(box->text()));
    if (connected) connect(box, &QCheckBox::stateChanged, this, &FieldCheckCombox::stateChanged);
  }
  TextColorChange();
}

void FieldCheckCombox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // Back from the combo's own pop-up the edit goes on: a choice made there
  // must still differ from the text the edit started with.
  if (event->reason() != Qt::PopupFocusReason) m_FocusInText = currentText();
  setStyleSheet(QStringLiteral("QComboBox#fieldcombox{border:1px solid #7FCAF1;}"));
  TextColorChange();
}

void FieldCheckCombox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (view() && view()->isVisible()) return;
  setStyleSheet(QStringLiteral("QComboBox#fieldcombox{border:0px;}"));
  TextColorChange();
  // Reported every time: the owner compares with what is stored.
  emit FieldTextChanged(this, currentText());
}

void FieldCheckCombox::keyPressEvent(QKeyEvent* event) {
  QComboBox::keyPressEvent(event);
  if (IsReturn(event)) clearFocus();
}

// ------------------------------------------------------------ FieldLineEdit

FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) {}

void FieldLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  m_FocusInText = text();
  setStyleSheet(QStringLiteral("QLineEdit#fieldedit{border:1px solid #7FCAF1;}"));
}

void FieldLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  setStyleSheet(QStringLiteral("QLineEdit#fieldedit{border:0px;}"));
  if (text() != m_FocusInText) emit FieldTextChanged(this, text());
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  if (IsReturn(event)) clearFocus();
}

// ------------------------------------------------------------ FieldTextEdit

FieldTextEdit::FieldTextEdit(QWidget* parent) : QTextEdit(parent) {
  // Values are plain text: pasted markup is not kept as formatting.
  setAcceptRichText(false);
}

void FieldTextEdit::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  m_FocusInText = toPlainText();
  setStyleSheet(QStringLiteral("QTextEdit#fieldtextedit{border:1px solid #7FCAF1;}"));
}

void FieldTextEdit::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  setStyleSheet(QStringLiteral("QTextEdit#fieldtextedit{border:0px;}"));
  if (toPlainText() != m_FocusInText) emit FieldTextChanged(this, toPlainText());
}

void FieldTextEdit::SetSingleLine(bool on) {
  m_bSingleLine = on;
  setTabChangesFocus(on);
}

void FieldTextEdit::keyPressEvent(QKeyEvent* event) {
  // A line break or tab typed into one line would become part of the value.
  if (m_bSingleLine && IsReturn(event)) {
    clearFocus();
    return;
  }
  QTextEdit::keyPressEvent(event);
}
