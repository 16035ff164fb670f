// The in-place editors of the designer's property table. Each reports one
// finished edit when it loses the focus (FieldTextChanged with itself and
// its text), never one per keystroke, so the table's handlers write once.
#ifndef TEMPLATECONFIG_FIELD_EDITORS_H
#define TEMPLATECONFIG_FIELD_EDITORS_H

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTextEdit>

class QListWidget;

// A single-choice combo; with the check flag a text that names no item is
// drawn in red.
class FieldCombox : public QComboBox {
  Q_OBJECT
 public:
  explicit FieldCombox(bool checkItems, QWidget* parent = nullptr);
  void TextColorChange();

 signals:
  void FieldTextChanged(QObject* control, QString currentText);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bCheckItems;
  QString m_FocusInText;
};

// A multi-choice combo: its pop-up rows carry check boxes (filled by the
// owner, whose boxes it hears through stateChanged) and its text is the
// checked choices in list order joined by ";".
class FieldCheckCombox : public QComboBox {
  Q_OBJECT
 public:
  explicit FieldCheckCombox(bool checkItems, QWidget* parent = nullptr);
  void TextColorChange();
  // The position, among the ";"-separated parts of `text`, of the first
  // part that names a choice; -1 when none does.
  int FindOption(const QString& text) const;
  QListWidget* GetListWidget() const { return m_pListWidget; }
  QLineEdit* GetLineEdit() const { return m_pLineEdit; }

 signals:
  void FieldTextChanged(QObject* control, QString currentText);

 public slots:
  void stateChanged(int state);
  void textChanged(QString text);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bCheckItems;
  QString m_FocusInText;
  QString m_JoinedText;
  QListWidget* m_pListWidget;
  QLineEdit* m_pLineEdit;
};

class FieldLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldLineEdit(QWidget* parent = nullptr);

 signals:
  void FieldTextChanged(QObject* control, QString currentText);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_FocusInText;
};

// Return and Enter stay line breaks here, unless the edit holds a single
// line: then Return ends the edit and Tab moves on, as in a line edit.
class FieldTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit FieldTextEdit(QWidget* parent = nullptr);
  void SetSingleLine(bool on);
  bool IsSingleLine() const { return m_bSingleLine; }

 signals:
  void FieldTextChanged(QObject* control, QString currentText);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_FocusInText;
  bool m_bSingleLine = false;
};

#endif  // TEMPLATECONFIG_FIELD_EDITORS_H
