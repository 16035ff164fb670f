// The reader's main window: a QMainWindow that is also the framework's
// reader. Each open document lives in one VexoPDFViewer frame held by one
// VexoMdiSubWindow of the window's document area. The window finds frames
// by document, path, title, URL or attachment, keeps the active one and
// the "*" of modified titles, takes the events its workers post, and
// closes its documents in order.
#ifndef VEXO_READER_H
#define VEXO_READER_H

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QRecursiveMutex>

#include "VexoPDFViewer.h"
#include "VexoWorker.h"
#include "framework/reader/rf_reader.h"

class QMdiArea;
class QSplitter;
class CRF_MessageBoxEvent;
class CRF_ShowProgressEvent;

// One document's sub-window. Closing it stops its document's worker,
// closes the documents opened from its document (attachments, versions),
// then asks the frame; a frame that stays (cancel, failed save) keeps the
// sub-window.
class VexoMdiSubWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit VexoMdiSubWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent) {}
  VexoPDFViewer* GetFrame() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class VexoReader : public QMainWindow, public CRF_Reader, public IVexoFrameHost {
  Q_OBJECT
 public:
  // `sdi` non-zero: sub-windows; zero: tabs.
  VexoReader(QWidget* parent, int sdi);
  ~VexoReader() override;

  static QString ProductTitle();
  QMdiArea* GetMdiArea() const { return m_pMdiArea; }
  VexoPDFViewer* GetActivePDFViewer() const { return m_pActiveFrame; }

  // ---- finding frames (first match in creation order, or null)
  VexoMdiSubWindow* findMdiSubWindow(CRF_Document* document) const;
  VexoMdiSubWindow* findMdiSubWindowByFilePath(const QString& path) const;
  VexoMdiSubWindow* findMdiSubWindowByTitle(const QString& title) const;
  VexoMdiSubWindow* findMdiSubWindow(const QString& url, const QString& saveURL) const;
  // The frame of the attachment opened from this file dictionary.
  VexoMdiSubWindow* findMdiSubWindow(CRF_Document* document, pdf_dictionary* fileDict) const;
  // The frame of the signed or copied version of `parent` (the first one).
  VexoMdiSubWindow* findMdiSubWindowByVersion(CRF_Document* parent) const;

  // ---- reader hooks
  int OpenFile(const wchar_t* path, int temporary) override;
  // With the layout the new frame starts with (null: the defaults).
  int OpenFile(const wchar_t* path, int temporary, RF_LayoutScroll* layout);
  int Close(CRF_Document* document) override;
  int SetCurrentDocument(CRF_Document* document) override;
  void OnUpdateTitle(CRF_Document* document, int modified) override;
  bool SetDocumentActive(CRF_Document* document) override;
  void ShowFullScreen(int on) override;
  int IsNavigateBarVisible() const override { return m_bNavigateBarShown; }
  void SetNavigateBarVisible(int visible) override;
  int GetNavigateMode() const override { return m_nNavigateMode; }
  void SetNavigateMode(int mode, bool apply) override;
  int GetDocumentRightPanelMode() const override { return m_nRightPanelMode; }
  void SetDocumentRightPanelMode(int mode, bool apply) override;
  int IsTipBarVisible() const;
  void SetTipBarVisible(int visible);
  void OnUpdateToolbarsUI() override {}
  void UpdateUI() override;
  bool SaveFrame(VexoPDFViewer* frame) override;
  int MessageBoxWarning(const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton defaultButton) override;
  bool IsClientMode() const override;

  // Refreshes the enabled state of the actions; the actions come with the
  // window's tool bars, so it counts the refreshes until then.
  virtual void enableUI(int enable);
  int CountEnableUI() const { return m_nEnableUI; }
  // The alert of event 1100: the texts shown as plain text. The button.
  virtual int AppAlert(const QString& message, const QString& title, int buttons, int icon);
  // Parses a local file for OpenFile; null when it does not open.
  virtual CRF_Document* ParseDocumentFile(const wchar_t* path);
  // The file a new document is saved as; empty when cancelled.
  virtual QString AskSaveFileName(const QString& suggested);

  // ---- workers: kinds of the three slots
  enum { WORKER_AUTOFILL = 0, WORKER_SEALS = 1, WORKER_DICTS = 2 };
  // Stops the running worker of that kind (bounded) and starts this one.
  void StartWorker(int kind, VexoWorkerThread* worker);
  VexoWorkerThread* GetWorker(int kind) const { return m_pWorkers[kind]; }
  // Stops the kind's worker; with a document, only when it is that
  // document's. True when none is left running for it.
  bool StopWorker(int kind, CRF_Document* document = nullptr);

 public slots:
  void subWindowActivated(QMdiSubWindow* window);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class VexoMdiSubWindow;
  void InitRFReader();
  void InitMdiFrame();
  // A new frame for the document in a new sub-window, made active.
  VexoPDFViewer* ShowInNewFrame(CRF_Document* document, const QString& title,
                                RF_LayoutScroll* layout);
  void RunFirstFormRun(CRF_Document* document);
  void StopAllWorkers();
  void HandleShowProgressEvent(CRF_ShowProgressEvent* event);
  void HandleHideProgressEvent();
  void HandleMessageBoxEvent(CRF_MessageBoxEvent* event);
  template <typename Match>
  VexoMdiSubWindow* FindSubWindow(Match match) const;

  QRecursiveMutex m_Mutex;
  int m_bSDI;
  QMdiArea* m_pMdiArea;
  QSplitter* m_pAreaSplitter;
  VexoPDFViewer* m_pActiveFrame;
  VexoWorkerThread* m_pWorkers[3];
  int m_nNavigateMode;
  int m_nEnableUI;
};

#endif  // VEXO_READER_H
