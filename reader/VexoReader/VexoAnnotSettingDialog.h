// "Annotation Settings": the colour, opacity, font and font size new
// annotations take, and the highlight colour and opacity (app.annot.*).
#ifndef VEXOANNOTSETTINGDIALOG_H
#define VEXOANNOTSETTINGDIALOG_H

#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>

#include "framework/reader/rf_dialog_bases.h"

class CRF_Setting;

// A colour r | g << 8 | b << 16 kept as the button's icon: a solid swatch
// of the button's size.
void RF_SetButtonColor(QPushButton* button, unsigned int color);
// The colour of the swatch's centre pixel.
unsigned int RF_GetButtonColor(QPushButton* button);

class VexoAnnotSettingDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoAnnotSettingDialog(CRF_Reader* reader, QWidget* parent);

  // Tests answer the colour picker (the initial colour in; invalid cancels).
  typedef std::function<QColor(const QColor& initial)> ColorAsker;
  static void SetColorAsker(ColorAsker asker);

  void AdaptSceenForUI();
  void Init();
  void InitializeFontSizeComboBox(CRF_Setting* setting);

  QLabel* label;
  QPushButton* colorButton;
  QLabel* label_2;
  QFontComboBox* fontComboBox;
  QLabel* label_4;
  QSlider* opacitySlider;
  QLabel* opacityLabel;
  QLabel* label_3;
  QComboBox* fontSizeComboBox;
  QLabel* label_6;
  QPushButton* colorButton_HL;
  QLabel* label_7;
  QSlider* opacitySlider_HL;
  QLabel* opacityLabel_HL;
  QPushButton* resetButton;
  QPushButton* cancelButton;
  QPushButton* saveButton;

 public slots:
  void on_colorButton_clicked();
  void on_colorButton_HL_clicked();
  void on_opacitySlider_valueChanged(int value);
  void on_opacitySlider_HL_valueChanged(int value);
  void on_resetButton_clicked();
  void on_saveButton_clicked();

 private:
  void PickColor(QPushButton* button);
  void SelectFontSize(const QString& name);
  QList<QWidget*> m_Adapted;
};

#endif  // VEXOANNOTSETTINGDIALOG_H
