#include "framework/document/rf_action_handler.h"

#include <atomic>

#include <ctype.h>
#include <string.h>

#include <QMutexLocker>

#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_objects.h"

namespace {

// Gives a context back however the run ends.
class context_scope {
 public:
  context_scope(IRF_JSRuntime* runtime) : m_pRuntime(runtime), m_pContext(runtime->NewContext()) {}
  ~context_scope() {
    if (m_pContext) m_pRuntime->ReleaseContext(m_pContext);
  }
  IRF_JSContext* get() const { return m_pContext; }

 private:
  IRF_JSRuntime* m_pRuntime;
  IRF_JSContext* m_pContext;
};

}  // namespace

namespace {
std::atomic<IRF_DocumentServices*> g_DocumentServices{nullptr};
}  // namespace

IRF_DocumentServices* RF_GetDocumentServices() { return g_DocumentServices.load(); }

void RF_SetDocumentServices(IRF_DocumentServices* services) { g_DocumentServices.store(services); }

CRF_ActionHandler::CRF_ActionHandler(IRF_AppServices* app) : m_pApp(app) {}

CRF_ActionHandler::~CRF_ActionHandler() {}

int CRF_ActionHandler::RunChain(const pdf_action& action, CRF_Document* document, CRF_DocView* view,
                                pdf_aaction::AActionType trigger, pdf_form_field* field,
                                RF_FieldAction* event) {
  if (!action.GetDict() || !document) return 0;
  // The chain lists each reachable action once, depth and length capped, so
  // a Next loop cannot run an action twice or forever.
  vx_array_tmpl<pdf_dictionary*> chain;
  action.GetActionChain(chain, RF_ACTION_CHAIN_LIMIT);
  int ran = 0;
  for (int i = 0; i < chain.GetSize(); i++) {
    pdf_action step(chain[i]);
    if (event && step.GetType() == pdf_action::JavaScript)
      ran |= DoAction_FieldJavaScript(step, trigger, document, field, *event);
    else
      ran |= ExecuteAction(step, document, view);
  }
  return ran;
}

int CRF_ActionHandler::DoAction_Field(const pdf_action& action, pdf_aaction::AActionType trigger,
                                      CRF_Document* document, CRF_DocView* view,
                                      pdf_form_field* field, RF_FieldAction& event) {
  return RunChain(action, document, view, trigger, field, &event);
}

int CRF_ActionHandler::DoAction_FieldJavaScript(const pdf_action& action,
                                                pdf_aaction::AActionType trigger,
                                                CRF_Document* document, pdf_form_field* field,
                                                RF_FieldAction& event) {
  if (action.GetType() != pdf_action::JavaScript) return 0;
  vx_wstring script = action.GetJavaScript();
  if (script.IsEmpty()) return 0;
  return RunFieldJavaScript(document, field, trigger, event, script);
}

int RF_IsOpenableURI(const vx_string& uri) {
  static const char* const kSchemes[] = {"http:", "https:", "mailto:"};
  for (const char* scheme : kSchemes) {
    int n = (int)strlen(scheme);
    if (uri.GetLength() < n) continue;
    bool same = true;
    for (int i = 0; i < n && same; i++) same = tolower((unsigned char)uri[i]) == scheme[i];
    if (same) return 1;
  }
  return 0;
}

int CRF_ActionHandler::DoAction_Link(const pdf_action& action, CRF_Document* document,
                                     CRF_DocView* view) {
  return RunChain(action, document, view, pdf_aaction::ButtonUp, nullptr, nullptr);
}

int CRF_ActionHandler::DoAction_BookMark(pdf_bookmark* bookmark, const pdf_action& action,
                                         pdf_aaction::AActionType trigger, CRF_Document* document,
                                         CRF_DocView* view) {
  return RunChain(action, document, view, trigger, nullptr, nullptr);
}

int CRF_ActionHandler::DoAction_Document(const pdf_action& action, CRF_Document* document,
                                         CRF_DocView* view) {
  return RunChain(action, document, view, pdf_aaction::OpenPage, nullptr, nullptr);
}

int CRF_ActionHandler::ExecuteAction(const pdf_action& action, CRF_Document* document,
                                     CRF_DocView* view) {
  switch (action.GetType()) {
    case pdf_action::GoTo: {
      pdf_dest dest = action.GetDest(document->GetPDFDocument());
      if (!view || dest.IsNull()) return 0;
      // A page the document does not have goes nowhere.
      int index = dest.GetPageIndex(document->GetPDFDocument());
      if (index < 0 || index >= document->GetPageCount()) return 0;
      return view->GotoPage(dest);
    }
    case pdf_action::URI: {
      // A file may name any scheme; only web pages and mail leave the reader.
      vx_string uri = action.GetURI(document->GetPDFDocument());
      if (!RF_IsOpenableURI(uri)) {
        RF_Log(RF_LOG_READER, "URI action refused: not http, https or mailto");
        return 0;
      }
      return OpenURI(uri, document);
    }
    case pdf_action::Named: {
      if (!view) return 0;
      vx_string name = action.GetDict()->GetString("N");
      CRF_PageView* current = view->GetCurrentPageView();
      int page = current ? current->GetPageIndex() : 0;
      int last = document->GetPageCount() - 1;
      if (name == "FirstPage") return view->GotoPage(0);
      if (name == "LastPage") return view->GotoPage(last);
      if (name == "NextPage") return page < last ? view->GotoPage(page + 1) : 0;
      if (name == "PrevPage") return page > 0 ? view->GotoPage(page - 1) : 0;
      return 0;
    }
    case pdf_action::JavaScript:
      return RunDocumentScript(document, action.GetJavaScript());
    default:
      return 0;
  }
}

int CRF_ActionHandler::RunDocumentScript(CRF_Document* document, const vx_wstring& script) {
  if (script.IsEmpty()) return 0;
  QMutexLocker lock(&document->m_ScriptMutex);
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  if (!runtime) return 0;
  context_scope context(runtime);
  if (!context.get()) return 0;
  // A failed script is logged and reported to the page by the context.
  vx_wstring info;
  return context.get()->RunScript(script, info) ? 1 : 0;
}

int CRF_ActionHandler::RunFieldJavaScript(CRF_Document* document, pdf_form_field* field,
                                          pdf_aaction::AActionType trigger, RF_FieldAction& event,
                                          const vx_wstring& script) {
  if (!document) return 0;
  // What each trigger hands the script; the rest stays empty or false.
  RF_FieldAction state;
  switch (trigger) {
    case pdf_aaction::CursorEnter:
    case pdf_aaction::CursorExit:
      state.m_bModifier = event.m_bModifier;
      state.m_bShift = event.m_bShift;
      break;
    case pdf_aaction::ButtonDown:
      break;
    case pdf_aaction::ButtonUp:
    case pdf_aaction::GetFocus:
    case pdf_aaction::LoseFocus:
      state.m_wsValue = event.m_wsValue;
      break;
    case pdf_aaction::KeyStroke:
      state.m_wsValue = event.m_wsValue;
      state.m_bWillCommit = event.m_bWillCommit;
      state.m_bRC = event.m_bRC;
      // What is being typed, and where: the script reads and may rewrite it.
      state.m_wsChange = event.m_wsChange;
      state.m_wsChangeEx = event.m_wsChangeEx;
      state.m_bKeyDown = event.m_bKeyDown;
      state.m_nSelStart = event.m_nSelStart;
      state.m_nSelEnd = event.m_nSelEnd;
      state.m_bFieldFull = event.m_bFieldFull;
      state.m_bModifier = event.m_bModifier;
      state.m_bShift = event.m_bShift;
      break;
    case pdf_aaction::Validate:
      state.m_wsValue = event.m_wsValue;
      state.m_bRC = event.m_bRC;
      break;
    default:
      // A file can attach a script to any trigger; only field events run.
      RF_Log(RF_LOG_SCRIPT, "RunFieldJavaScript: trigger %d is no field event", (int)trigger);
      return 0;
  }
  QMutexLocker lock(&document->m_ScriptMutex);
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  if (!runtime) return 0;
  context_scope context(runtime);
  IRF_JSContext* cc = context.get();
  if (!cc) return 0;
  // The script reads and changes the record's value and answer in place.
  bool modifier = state.m_bModifier, shift = state.m_bShift;
  switch (trigger) {
    case pdf_aaction::CursorEnter:
      cc->OnField_MouseEnter(modifier, shift, field);
      break;
    case pdf_aaction::CursorExit:
      cc->OnField_MouseExit(modifier, shift, field);
      break;
    case pdf_aaction::ButtonDown:
      cc->OnField_MouseDown(modifier, shift, field);
      break;
    case pdf_aaction::ButtonUp:
      cc->OnField_MouseUp(modifier, shift, field, &state.m_wsValue);
      break;
    case pdf_aaction::GetFocus:
      cc->OnField_Focus(modifier, shift, field, &state.m_wsValue);
      break;
    case pdf_aaction::LoseFocus:
      cc->OnField_Blur(modifier, shift, field, &state.m_wsValue);
      break;
    case pdf_aaction::KeyStroke:
      cc->OnField_Keystroke(&state.m_wsChange, state.m_wsChangeEx, state.m_bKeyDown, modifier,
                            &state.m_nSelEnd, &state.m_nSelStart, shift, field, &state.m_wsValue,
                            state.m_bWillCommit, state.m_bFieldFull, &state.m_bRC);
      break;
    case pdf_aaction::Validate:
      cc->OnField_Validate(&state.m_wsChange, state.m_wsChangeEx, state.m_bKeyDown, modifier, shift,
                           field, &state.m_wsValue, &state.m_bRC);
      break;
    default:
      break;
  }
  vx_wstring info;
  if (trigger == pdf_aaction::Validate) {
    bool result = event.m_bRC;
    cc->EvalScriptBoolean(script, info, result);
    // Refused by its answer or through the event (the AF validators).
    event.m_bRC = result && state.m_bRC;
    // The value as the script left it is the one to store.
    event.m_wsValue = state.m_wsValue;
    return 1;
  }
  int ok = cc->RunScript(script, info) ? 1 : 0;
  event.m_bRC = state.m_bRC;
  event.m_wsValue = state.m_wsValue;
  // A keystroke script may rewrite what is typed.
  if (trigger == pdf_aaction::KeyStroke) event.m_wsChange = state.m_wsChange;
  return ok;
}
