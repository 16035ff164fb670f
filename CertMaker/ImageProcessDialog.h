// The seal-mask dialog: crop, size in pixels, centimetres or dpi, ink
// colour, back to the picture as given, and Apply, which is offered only
// for a picture whose BMP fits a request (1 to 4096 bytes).
#ifndef IMAGE_PROCESS_DIALOG_H
#define IMAGE_PROCESS_DIALOG_H

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QRect>

class ImageProcessWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

QString revised_text(const QString& text);
QByteArray image_to_image_data(const QImage& image);

class ImageProcessDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ImageProcessDialog(QWidget* parent = nullptr);
  ~ImageProcessDialog() override;

  void SetOriginalImage(const QImage& image);
  void UpdateImage(const QImage& image);
  QImage CurrentImage() const { return m_Current; }
  ImageProcessWidget* View() const { return m_pView; }

 private slots:
  void on_logicalWidthLineEdit_textEdited(QString text);
  void on_logicalHeightLineEdit_textEdited(QString text);
  void on_physicalWidthLineEdit_textEdited(QString text);
  void on_physicalHeightLineEdit_textEdited(QString text);
  void on_dpiLineEdit_textEdited(QString text);
  void on_imageColorComboBox_currentIndexChanged(int index);
  void on_imageProcessWidget_selectionChanged(QRect select_rect);
  void on_cropPushButton_clicked();
  void on_restorePushButton_clicked();
  void on_applyPushButton_clicked();

 private:
  void BuildForm();
  void FillFields();
  int DpmOfDpiField() const;
  // The working picture scaled to a width (or height) of `size` pixels.
  void ScaleTo(int size, bool byWidth, int dpm, int* otherSide);

  ImageProcessWidget* m_pView = nullptr;
  QLineEdit* m_pPixelWidth = nullptr;
  QLineEdit* m_pPixelHeight = nullptr;
  QLineEdit* m_pCmWidth = nullptr;
  QLineEdit* m_pCmHeight = nullptr;
  QLineEdit* m_pDpi = nullptr;
  QComboBox* m_pColor = nullptr;
  QLabel* m_pTips = nullptr;
  QPushButton* m_pCrop = nullptr;
  QPushButton* m_pRestore = nullptr;
  QPushButton* m_pApply = nullptr;
  QPushButton* m_pCancel = nullptr;

  QImage m_Original;
  QImage m_Working;
  QImage m_Current;
  QByteArray m_Data;
};

#endif  // IMAGE_PROCESS_DIALOG_H
