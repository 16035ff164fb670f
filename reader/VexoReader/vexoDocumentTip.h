// The strip across the top of a document frame: an icon, what the
// document is and what is left to do, and up to four buttons.
#ifndef VEXO_DOCUMENT_TIP_H
#define VEXO_DOCUMENT_TIP_H

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "framework/document/rf_doctip.h"

class QHBoxLayout;

class vexoDocumentTip : public QWidget, public IRF_DocumenTip {
  Q_OBJECT
 public:
  vexoDocumentTip(QWidget* parent, QString imagePath, QString text);

  void showSignatureButton(int show) override;
  void showHighlightFieldsButton(int show) override;
  void showHideAnnotButton(int show) override;
  void showBackMainFileButton(int show) override;
  void SetImage(const wchar_t* path) override;
  void setText(const wchar_t* text) override;
  void addbutton(QPushButton* button);

  // What the frame keeps in step with its own state.
  bool HasSignaturePanelButton() const { return true; }
  void SetSignaturePanelButtonChecked(bool checked) { m_pSignaturePanel->setChecked(checked); }
  bool IsSignaturePanelButtonChecked() const { return m_pSignaturePanel->isChecked(); }
  void SetHighlightFieldChecked(bool checked) { m_pHighlightField->setChecked(checked); }
  void SetHideAnnotsChecked(bool checked) { m_pHideAnnots->setChecked(checked); }
  QString Text() const { return m_pText->text(); }
  QString ImagePath() const { return m_ImagePath; }
  QPixmap Image() const { return m_pIcon->pixmap(Qt::ReturnByValue); }

  QLabel* m_pIcon;
  QLabel* m_pText;
  QPushButton* m_pSignaturePanel;
  QPushButton* m_pHighlightField;
  QPushButton* m_pHideAnnots;
  QPushButton* m_pBackMainFile;

 signals:
  void signatureClicked();
  void HighlightFieldClicked();
  void BackMainFileClicked();
  void HideAnnotsClicked();

 public slots:
  void signatureClick() { emit signatureClicked(); }
  void HighlightFieldClick() { emit HighlightFieldClicked(); }
  void BackMainFileClick() { emit BackMainFileClicked(); }
  void HideAnnotsClick() { emit HideAnnotsClicked(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* m_pLayout;
  QString m_ImagePath;
};

// Lets documents fill their strips with the signature and form states.
void VexoInstallDocumentTipFacts();

#endif  // VEXO_DOCUMENT_TIP_H
