// The attachments panel of a document frame: mode 0 lists the embedded
// files of the document's name tree, mode 1 its file-attachment
// annotations. Files are opened (PDFs in the reader, others by the desktop
// after a question), saved, added (up to 64 MiB) and deleted.
#ifndef VEXO_ATTACHMENT_WIDGET_H
#define VEXO_ATTACHMENT_WIDGET_H

#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/document/rf_docmodel.h"

class CRF_Reader;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class VexoAttachmentWidget;
class VexoNavigateBackWidget;

// What the panel asks of the desktop; tests install their own.
struct VexoAttachmentHooks {
  // A chosen file, or empty when cancelled.
  std::function<QString(CRF_Reader*, const QString& caption)> openFile;
  // A chosen folder, or empty when cancelled.
  std::function<QString(CRF_Reader*)> chooseFolder;
  // A yes/no question; true for yes.
  std::function<bool(CRF_Reader*, const QString& text)> ask;
  std::function<void(CRF_Reader*, const QString& title, const QString& text)> warn;
  // Opens a local file with the desktop's program; false when it cannot.
  std::function<bool(const QString& path)> openExternal;
};
VexoAttachmentHooks VexoAttachmentDesktopHooks();
void VexoAttachmentSetHooks(const VexoAttachmentHooks& hooks);

// The largest file that may be added.
const qint64 kVexoMaxAttachmentSize = 67108864;

// "unknown" without a usable Size, else whole KiB, halves down, never 0
// for a non-empty file.
QString VexoAttachmentSizeText(pdf_dictionary* params);
// ModDate, else CreationDate, as local text; "unknown" when neither reads.
QString VexoAttachmentDateText(pdf_dictionary* params);

class VexoAttachmentToolbar : public QWidget {
  Q_OBJECT
 public:
  VexoAttachmentToolbar(CRF_Document* doc, VexoAttachmentWidget* panel);
  void UpdateButtonsState(CRF_Document* doc, int annotMode);
  QPushButton* m_pOpen;
  QPushButton* m_pSave;
  QPushButton* m_pAdd;
  QPushButton* m_pAddAnnot;
  QPushButton* m_pDelete;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CRF_Document* m_pDocument;
  VexoAttachmentWidget* m_pPanel;
};

class VexoAttachmentWidget : public QWidget, public IRF_DocEventHandler {
  Q_OBJECT
 public:
  VexoAttachmentWidget(int mode, QWidget* parent, CRF_Document* doc);
  ~VexoAttachmentWidget() override;

  int GetMode() const { return m_nMode; }
  CRF_Document* GetDocument() const { return m_pDocument; }
  QTableWidget* GetTable() const { return m_pTable; }
  VexoAttachmentToolbar* GetToolbar() const { return m_pToolbar; }
  VexoNavigateBackWidget* GetHeader() const { return m_pHeader; }
  // The private folder that opened copies are written to; removed with
  // the panel.
  QString TempFolder() const;
  int SelectMultiItem() const;

  void LoadAttachmentsFromDocument(CRF_Document* doc);
  void LoadAttachmentAnnots(CRF_Document* doc);
  // The actions of the toolbar, each answering whether it did its work.
  bool OpenCurrent();
  bool SaveSelected();
  bool AddFile(const QString& path);
  bool AddAnnotFile(const QString& path);
  bool DeleteSelected();

  void OnDocPermissionsDidChange(CRF_Document* doc) override;
  void OnDocWillClose(CRF_Document* doc) override;

 public slots:
  void onOpenButtonClicked(bool);
  void onSaveButtonClicked(bool);
  void onAddButtonClicked(bool);
  void onAddAnnotButtonClicked(bool);
  void onDeleteButtonClicked(bool);
  void onItemSelectionChanged();
  void onDoubleClickItem(QTableWidgetItem*);

 private:
  struct Target {
    pdf_dictionary* dict = nullptr;   // the Filespec dictionary (mode 1: the annotation's)
    pdf_dictionary* annot = nullptr;  // mode 1
    int page = 0;
  };
  void AppendRow(pdf_dictionary* fileSpec, pdf_dictionary* annot, int page);
  // The row's objects found again by their numbers; false (and the row
  // dropped) when they are gone.
  bool Resolve(int row, Target* out);
  bool IsListed(pdf_dictionary* fileSpec) const;
  CRF_Document* OpenedFrom(pdf_dictionary* fileSpec) const;
  bool CheckSize(const QString& path);
  void Tell(const QString& text);

  CRF_Reader* m_pReader;
  CRF_Document* m_pDocument;
  int m_nMode;
  VexoNavigateBackWidget* m_pHeader;
  VexoAttachmentToolbar* m_pToolbar;
  QTableWidget* m_pTable;
  std::unique_ptr<QTemporaryDir> m_pTempDir;
};

#endif  // VEXO_ATTACHMENT_WIDGET_H
