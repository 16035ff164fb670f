// The choice picker: a drop-down list of coded options with OK and Clean.
// The caller reads back the chosen option's code, or the empty text after
// Clean. It knows nothing of fields.
#ifndef CHOICEDIALOG_H
#define CHOICEDIALOG_H

#include <QMap>
#include <QStyledItemDelegate>
#include <QVector>

#include "FormFiller/pickers/PFF_PickerMenu.h"

class QComboBox;
class QPushButton;

class PopupItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ChoiceDialog : public PFF_PickerMenu {
  Q_OBJECT
 public:
  ChoiceDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent, QVector<QString> texts,
               QMap<QString, QString> codes);

  QString GetSelectedCode() const;
  QString GetSelectedItem() const;
  void SetSelectedCode(const QString& code);
  void SetSelectedItem(const QString& text);
  QComboBox* ComboBox() const { return m_pCombo; }
  QPushButton* OkButton() const { return m_pOK; }
  QPushButton* CleanButton() const { return m_pClean; }

  bool m_bUpdating = true;
  bool m_bCleaned = false;

 public slots:
  void OnConfirm();
  void OnClean();
  void on_choiceComboBox_currentIndexChanged(const QString& text);

 private:
  QVector<QString> m_Texts;
  QMap<QString, QString> m_Codes;
  QComboBox* m_pCombo = nullptr;
  QPushButton* m_pOK = nullptr;
  QPushButton* m_pClean = nullptr;
};

#endif  // CHOICEDIALOG_H
