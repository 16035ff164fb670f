// The document-open scripts: what a document runs when a view is first
// bound to it (at open, and again after a reload).
#include <utility>
#include <vector>

#include <QMutexLocker>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_document_host.h"
#include "framework/document/rf_jsruntime.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_document.h"

namespace {

typedef std::vector<std::pair<vx_wstring, vx_wstring>> named_scripts;

// The JavaScript of each entry of the document's JavaScript name tree, with
// the JavaScript steps of its Next chain, in name order.
void CollectDocumentScripts(pdf_document* doc, named_scripts* scripts) {
  pdf_docjs_actions docjs(doc);
  const int count = docjs.CountJSActions();
  for (int i = 0; i < count; i++) {
    vx_wstring name;
    pdf_action action = docjs.GetJSAction(i, name);
    if (!action.GetDict()) continue;
    vx_array_tmpl<pdf_dictionary*> chain;
    action.GetActionChain(chain, RF_ACTION_CHAIN_LIMIT);
    for (int j = 0; j < chain.GetSize(); j++) {
      pdf_action step(chain[j]);
      if (step.GetType() != pdf_action::JavaScript) continue;
      vx_wstring script = step.GetJavaScript();
      if (!script.IsEmpty()) scripts->push_back(std::make_pair(name, script));
    }
  }
}

}  // namespace

void CRF_Document::ProcJavascriptInit() {
  if (!m_pPDFDoc || m_bClosing) return;
  named_scripts scripts;
  // The document's own scripts follow the reader's switch for embedded
  // scripts, as its field scripts do.
  if (m_pPDFDoc->GetRoot() && (!m_pReader || m_pReader->IsEmbeddedJSOn()))
    CollectDocumentScripts(m_pPDFDoc, &scripts);
  const vx_wstring extra = m_pReader ? m_pReader->GetExternalDocumentScript() : vx_wstring();
  if (!extra.IsEmpty()) scripts.push_back(std::make_pair(vx_wstring(L"qv_form"), extra));
  if (scripts.empty()) return;
  QMutexLocker lock(&m_ScriptMutex);
  IRF_JSRuntime* runtime = GetJSRuntime();
  if (!runtime) return;
  for (const auto& entry : scripts) {
    IRF_JSContext* context = runtime->NewContext();
    if (!context) return;
    context->OnDoc_Open(this, entry.first);
    // A failing script is logged and the next one still runs: one broken
    // helper must not keep the others from the form.
    vx_wstring info;
    if (!context->RunScript(entry.second, info))
      RF_Log(RF_LOG_SCRIPT, "document script %s: %s",
             RF_VXWS2QString(entry.first.c_str()).toUtf8().constData(),
             RF_VXWS2QString(info.c_str()).toUtf8().constData());
    runtime->ReleaseContext(context);
  }
}
