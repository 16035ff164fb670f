// The application-wide executor of PDF actions: field, link, bookmark and
// document actions with their Next chains, and field scripts. The
// application object makes it on first use and deletes it at exit.
#ifndef RF_ACTION_HANDLER_H
#define RF_ACTION_HANDLER_H

#include "framework/document/rf_document_host.h"
#include "pdf/pdf_action.h"
#include "vx/vx_string.h"

class CRF_ActionHandler;
class IRF_AppServices;
class CRF_DocView;
class CRF_Document;
class pdf_bookmark;
class pdf_form_field;
struct RF_FieldAction;

// Actions one chain runs at most; a chain is also cut at 32 levels, and
// every action in it runs once however often the chain reaches it.
#define RF_ACTION_CHAIN_LIMIT 1024

// Whether a URI action may be handed on: http, https and mailto only
// (case-insensitive scheme).
int RF_IsOpenableURI(const vx_string& uri);

class CRF_ActionHandler {
 public:
  explicit CRF_ActionHandler(IRF_AppServices* app);
  virtual ~CRF_ActionHandler();

  IRF_AppServices* GetApp() const { return m_pApp; }

  // A field's action and its Next chain: scripts run as field events into
  // `event`, other actions as in a link. 1 when something ran.
  int DoAction_Field(const pdf_action& action, pdf_aaction::AActionType trigger,
                     CRF_Document* document, CRF_DocView* view, pdf_form_field* field,
                     RF_FieldAction& event);
  // One script action of a field (its chain is not followed).
  int DoAction_FieldJavaScript(const pdf_action& action, pdf_aaction::AActionType trigger,
                               CRF_Document* document, pdf_form_field* field,
                               RF_FieldAction& event);
  // Runs a field script under the document's script lock; the result code
  // and value end in `event`. 0 when it could not run, or for a trigger that
  // is no field event (logged).
  int RunFieldJavaScript(CRF_Document* document, pdf_form_field* field,
                         pdf_aaction::AActionType trigger, RF_FieldAction& event,
                         const vx_wstring& script);
  int DoAction_Link(const pdf_action& action, CRF_Document* document, CRF_DocView* view);
  // The trigger is not used.
  int DoAction_BookMark(pdf_bookmark* bookmark, const pdf_action& action,
                        pdf_aaction::AActionType trigger, CRF_Document* document,
                        CRF_DocView* view);
  // The open action and other document-level actions.
  int DoAction_Document(const pdf_action& action, CRF_Document* document, CRF_DocView* view);

  // Runs one action outside a field event: go to a destination, a named
  // page command, a document script. 1 when it did something.
  virtual int ExecuteAction(const pdf_action& action, CRF_Document* document, CRF_DocView* view);
  // A URI action; the reader windows open it. 0 here.
  virtual int OpenURI(const vx_string& uri, CRF_Document* document) { return 0; }

 private:
  CRF_ActionHandler(const CRF_ActionHandler&) = delete;
  CRF_ActionHandler& operator=(const CRF_ActionHandler&) = delete;
  int RunChain(const pdf_action& action, CRF_Document* document, CRF_DocView* view,
               pdf_aaction::AActionType trigger, pdf_form_field* field, RF_FieldAction* event);
  int RunDocumentScript(CRF_Document* document, const vx_wstring& script);

  IRF_AppServices* m_pApp;
};

#endif  // RF_ACTION_HANDLER_H
