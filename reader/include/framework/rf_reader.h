// The framework's view of one reader window. For now it holds what the
// application object needs of every reader: the application event handlers
// in registration order with their fan-out, and the window that parents the
// reader's dialogs. The reader windows derive from it.
#ifndef RF_READER_H
#define RF_READER_H

#include <QString>
#include <QStringList>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_Document;
class CRF_Setting;
class QWidget;

// Told when its reader's application becomes active or inactive and when
// the settings were saved.
class IRF_AppEventHandler {
 public:
  virtual ~IRF_AppEventHandler() {}
  virtual void OnActivateApp(int active) = 0;
  virtual void OnSettingChanged(CRF_Setting* setting) = 0;
};

class CRF_Reader {
 public:
  CRF_Reader();
  // Every application event handler must have been unregistered by its
  // owner before the reader goes.
  virtual ~CRF_Reader();

  // 0 for a null handler; else appends it (twice registered, twice called).
  int RegisterAppEventHandler(IRF_AppEventHandler* handler);
  // Removes the first registration of the handler.
  void UnregisterAppEventHandler(IRF_AppEventHandler* handler);
  int CountAppEventHandlers() const { return m_AppEventHandlerArray.GetSize(); }

  // Call every handler registered when the fan-out starts, in registration
  // order; handlers registered meanwhile wait for the next fan-out.
  void OnActivateApp(int active);
  void OnSettingChanged(CRF_Setting* setting);

  QWidget* GetMainWidget() const { return m_pMainWidget; }
  void SetMainWidget(QWidget* widget) { m_pMainWidget = widget; }

  // The open documents, in opening order. Every document must be closed
  // before the reader goes.
  void AddDocument(CRF_Document* document);
  void RemoveDocument(CRF_Document* document);
  int CountDocuments() const { return m_DocumentArray.GetSize(); }
  CRF_Document* GetDocument(int index) const;

  // Hooks the reader windows fill in; empty here.
  // Equips a new document with the modules' tool and annotation handlers.
  virtual int InstallMessageHandlers(CRF_Document* document) { return 0; }
  // Sends a named event to the page.
  virtual void ExecFireFunc(const QString& event, const QStringList& arguments) {}
  virtual void OnDocWillOpen(CRF_Document* document) {}
  virtual void OnDocDidOpen(CRF_Document* document) {}
  virtual void OnDocWillClose(CRF_Document* document) {}
  virtual void OnDocDidClose(CRF_Document* document) {}
  virtual void OnDocWillSave(CRF_Document* document) {}
  virtual void OnDocDidSave(CRF_Document* document) {}
  virtual void OnDocDidModify(CRF_Document* document) {}
  virtual void OnDocPermissionsDidChange(CRF_Document* document) {}
  virtual void OnUpdateTitle(CRF_Document* document, int modified) {}
  // The signed-in user's name, which new annotations carry as author.
  virtual vx_wstring GetCurrentUserName() const { return vx_wstring(); }
  // Before (after 0) and after (after 1) a step of a document's undo stack:
  // kind 0 adding, 1 undoing, 2 redoing.
  virtual void OnUndoStep(CRF_Document* document, int kind, int after) {}

 private:
  CRF_Reader(const CRF_Reader&) = delete;
  CRF_Reader& operator=(const CRF_Reader&) = delete;

  vx_array_tmpl<IRF_AppEventHandler*> m_AppEventHandlerArray;
  vx_array_tmpl<CRF_Document*> m_DocumentArray;
  QWidget* m_pMainWidget;
};

#endif  // RF_READER_H
