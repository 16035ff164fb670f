// The document frame's bars and side panels: the navigation bar, the tip
// bar and the terms panel work; the navigation panels (bookmarks,
// thumbnails, attachments, signatures) and the dictionary panel are named
// stand-ins that take the calls the frame makes and count them, until
// their own widgets replace them.
#ifndef VEXO_PANELS_H
#define VEXO_PANELS_H

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class CRF_DCDict;
class CRF_Document;
class CRF_Reader;
class QAbstractButton;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;

// The vertical bar of panel buttons. The six buttons are checkable and
// exclusive: one of the five panels or Hide is checked.
class VexoNavigateBar : public QWidget {
  Q_OBJECT
 public:
  explicit VexoNavigateBar(QWidget* parent);
  QToolButton* m_pBookmark;
  QToolButton* m_pThumbnail;
  QToolButton* m_pAttachment;
  QToolButton* m_pAnnotAttachment;
  QToolButton* m_pSignature;
  QToolButton* m_pHide;
  // The button of a navigation mode (1 to 5); Hide for any other.
  QToolButton* ButtonOfMode(int mode) const;

 private:
  QToolButton* AddButton(const QString& name, const QString& text);
  QButtonGroup* m_pGroup;
  QVBoxLayout* m_pLayout;
};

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

// The terms of the focused field's dictionaries: a heading per dictionary
// and a button per term; a click tells textChange with the term.
class vexoTermsWidget : public QWidget {
  Q_OBJECT
 public:
  explicit vexoTermsWidget(QWidget* parent);
  void clear();
  void LoadTerms(const QString& category, const QList<CRF_DCDict*>& dicts);
  // The terms shown, in order.
  QStringList Terms() const;
  QString Category() const { return m_Category; }

 signals:
  void textChange(QString text);

 private:
  QVBoxLayout* m_pLayout;
  QString m_Category;
};

// ---- stand-ins: each keeps what it was given and counts the calls.

class VexoBookmarkWidget : public QLabel {
  Q_OBJECT
 public:
  VexoBookmarkWidget(CRF_Document* doc, QWidget* parent);
  CRF_Document* m_pDocument;
};

class VexoThumbnailView : public QLabel {
  Q_OBJECT
 public:
  explicit VexoThumbnailView(QWidget* parent);
  void SetCurrentPageIndex(int index) { m_nCurrentPage = index; }
  void CloseViewer() { m_nCloses++; }
  int m_nCurrentPage = -1;
  int m_nCloses = 0;
};

class VexoThumbnailWidget : public QWidget {
  Q_OBJECT
 public:
  VexoThumbnailWidget(CRF_Reader* reader, QWidget* parent);
  VexoThumbnailView* GetThumbnailView() const { return m_pView; }

 private:
  VexoThumbnailView* m_pView;
};

class VexoAttachmentWidget : public QLabel {
  Q_OBJECT
 public:
  VexoAttachmentWidget(int kind, QWidget* parent, CRF_Document* doc);
  int m_nKind;
  CRF_Document* m_pDocument;
};

class VexoSignatureWidget : public QLabel {
  Q_OBJECT
 public:
  VexoSignatureWidget(CRF_Reader* reader, QWidget* parent);
  void LoadSignaturesFromDocument(CRF_Document* doc, int, int);
  void ReloadSignaturesNaviga(int showHistory, int);
  int m_nLoads = 0;
  int m_nReloads = 0;
};

class VexoDictWidget : public QLabel {
  Q_OBJECT
 public:
  VexoDictWidget(CRF_Reader* reader, QWidget* parent);
  void LoadDictsFromDocument(CRF_Document* doc);
  void ReloadDictsFromDocument(CRF_Document* doc);
  int m_nLoads = 0;
  int m_nReloads = 0;
};

#endif  // VEXO_PANELS_H
