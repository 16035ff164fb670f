// A message box with the reader's own layout: an icon, the text (or a
// widget in its place) and a row of standard buttons. exec returns the
// standard button clicked, NoButton when the box was closed otherwise.
#ifndef CQV_CUSTOM_MESSAGE_BOX_H
#define CQV_CUSTOM_MESSAGE_BOX_H

#include <QDialogButtonBox>

#include "framework/reader/rf_dialog_bases.h"

class QAbstractButton;
class QGridLayout;
class QLabel;
class QPushButton;

class CQV_CustomMessageBox : public CQV_Dialog {
  Q_OBJECT
 public:
  CQV_CustomMessageBox(CRF_Reader* reader, QWidget* parent, const QString& title,
                       const QString& text,
                       QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                       QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
  void setDefaultButton(QDialogButtonBox::StandardButton button);
  void setDefaultButton(QPushButton* button);
  void setTitle(const QString& title);
  void setText(const QString& text);
  void setIcon(const QString& path);
  void addWidget(QWidget* widget);
  QDialogButtonBox::StandardButton standardButton(QAbstractButton* button) const;
  QAbstractButton* clickedButton() const { return m_pClickedButton; }
  int execReturnCode(QAbstractButton* button) const;
  int exec() override;
  QDialogButtonBox* ButtonBox() const { return m_pButtonBox; }
  QLabel* TextLabel() const { return m_pTextLabel; }

 public slots:
  void onButtonClicked(QAbstractButton* button);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void TranslateButtons();

  QLabel* m_pIconLabel = nullptr;
  QLabel* m_pTextLabel = nullptr;
  QGridLayout* m_pGrid = nullptr;
  QDialogButtonBox* m_pButtonBox = nullptr;
  QAbstractButton* m_pClickedButton = nullptr;
  QAbstractButton* m_pDefaultButton = nullptr;
};

#endif  // CQV_CUSTOM_MESSAGE_BOX_H
