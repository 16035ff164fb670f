// The document frame's bars and side panels. The navigation bar, the
// bookmarks, thumbnails, attachments, dictionaries and terms panels have files of
// their own; the signature panel is a named stand-in that
// take the calls the frame makes and count them, until their own widgets
// replace them.
#ifndef VEXO_PANELS_H
#define VEXO_PANELS_H

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include "VexoAttachmentWidget.h"
#include "VexoBookmarkWidget.h"
#include "VexoDictWidget.h"
#include "VexoNavigateBar.h"
#include "VexoThumbnailWidget.h"
#include "vexoTermsWidget.h"

class CRF_DCDict;
class CRF_Document;
class CRF_Reader;
class QAbstractButton;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;

// The tip bar along the top of a document: a text, the signature-panel,
// field-highlight and hide-annotations buttons, and a link back to the
// main file of an attachment or a version.
class vexoDocumentTip : public QWidget {
  Q_OBJECT
 public:
  vexoDocumentTip(const QString& title, const QString& text, QWidget* parent);
  void SetText(const QString& text);
  bool HasSignaturePanelButton() const { return true; }
  void SetSignaturePanelButtonChecked(bool checked);
  bool IsSignaturePanelButtonChecked() const;
  void SetHighlightFieldChecked(bool checked);
  void SetHideAnnotsChecked(bool checked);
  QToolButton* m_pSignaturePanel;
  QToolButton* m_pHighlightField;
  QToolButton* m_pHideAnnots;
  QLabel* m_pBackMainFile;

 signals:
  void signatureClicked();
  void HighlightFieldClicked();
  void BackMainFileClicked();
  void HideAnnotsClicked();

 private:
  QLabel* m_pText;
};

// ---- stand-ins: each keeps what it was given and counts the calls.

class VexoSignatureWidget : public QLabel {
  Q_OBJECT
 public:
  VexoSignatureWidget(CRF_Reader* reader, QWidget* parent);
  void LoadSignaturesFromDocument(CRF_Document* doc, int, int);
  void ReloadSignaturesNaviga(int showHistory, int);
  int m_nLoads = 0;
  int m_nReloads = 0;
};

#endif  // VEXO_PANELS_H
