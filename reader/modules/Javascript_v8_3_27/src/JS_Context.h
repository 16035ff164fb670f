// One script job of a document's runtime: the caller names the event, runs
// one run or evaluate operation under the document's script lock and reads
// the answer. A script error becomes a line in `info`, one "script" log line
// and one "javascriptError" page event; it never reaches the caller as an
// exception.
//
// A job runs for at most the time the setting "app.javascript.job.timelimit"
// of config.xml gives, in seconds (10 by default): past it the script is
// terminated and reported as a script error like any other, and the next
// job runs normally.
#ifndef JS_CONTEXT_H
#define JS_CONTEXT_H

#include <v8.h>

#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "framework/document/rf_jsruntime.h"

class CJS_Runtime;
class CRF_Reader;

// Texts of the job outcomes.
#define JS_MSG_BUSY L"System is busy!"
#define JS_MSG_EVENT_RUNNING L"The event of the form field exists!"
#define JS_MSG_SUCCESS L"It runs successfully."
#define JS_MSG_UNHANDLED L"An unhandled error!"

// Marks the fields a query list names (field, highlight, tip message). The
// document's query and tip lists plug in here; without a handler the list
// is read and nothing is marked.
typedef void (*JS_QueryMarkFunc)(CRF_Document* document, const vx_wstring& field, bool highlight,
                                 const vx_wstring& message);
void JS_SetQueryMarkFunc(JS_QueryMarkFunc func);

// A text as a JavaScript string literal (quoted, escaped), for values that
// scripts are built around.
vx_wstring JS_QuoteString(const vx_wstring& text);

class CJS_Context : public IRF_JSContext {
 public:
  explicit CJS_Context(CJS_Runtime* runtime);
  ~CJS_Context() override;

  bool Compile(const vx_wstring& script, vx_wstring& info) override;
  bool RunScript(const vx_wstring& script, vx_wstring& info) override;
  bool EvalScriptBoolean(const vx_wstring& script, vx_wstring& info, bool& result) override;
  bool EvalScriptString(const vx_wstring& script, vx_wstring& info, vx_wstring& result) override;
  bool EvalScriptVoid(const vx_wstring& script, vx_wstring& info) override;
  bool EvalScriptVoidWithQuery(const vx_wstring& script, vx_wstring& info) override;
  bool EvalLogicalVerifyScripts(const QVector<QMap<QString, QVariant>>& items,
                                vx_wstring& info) override;
  bool FindVarValueInSAS(const vx_wstring& name, vx_wstring& value) override;

  void OnApp_Init() override;
  void OnDoc_Open(CRF_Document* document, const vx_wstring& name) override;
  void OnDoc_WillPrint(CRF_Document* document) override;
  void OnDoc_DidPrint(CRF_Document* document) override;
  void OnDoc_WillSave(CRF_Document* document) override;
  void OnDoc_DidSave(CRF_Document* document) override;
  void OnDoc_WillClose(CRF_Document* document) override;
  void OnDoc_LogicalControl(CRF_Document* document, pdf_form_field* field) override;
  void OnDoc_LogicalVerify(CRF_Document* document, pdf_form_field* field) override;
  void OnPage_Open(CRF_Document* document) override;
  void OnPage_Close(CRF_Document* document) override;
  void OnPage_InView(CRF_Document* document) override;
  void OnPage_OutView(CRF_Document* document) override;
  void OnField_MouseDown(bool modifier, bool shift, pdf_form_field* field) override;
  void OnField_MouseEnter(bool modifier, bool shift, pdf_form_field* field) override;
  void OnField_MouseExit(bool modifier, bool shift, pdf_form_field* field) override;
  void OnField_MouseUp(bool modifier, bool shift, pdf_form_field* field,
                       vx_wstring* value) override;
  void OnField_Focus(bool modifier, bool shift, pdf_form_field* field, vx_wstring* value) override;
  void OnField_Blur(bool modifier, bool shift, pdf_form_field* field, vx_wstring* value) override;
  void OnField_Change(pdf_form_field* field, vx_wstring* value) override;
  void OnField_Calculate(pdf_form_field* source, pdf_form_field* target, vx_wstring* value,
                         bool* rc) override;
  void OnField_Format(pdf_form_field* field, vx_wstring* value) override;
  void OnField_Keystroke(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                         bool modifier, int* selEnd, int* selStart, bool shift,
                         pdf_form_field* field, vx_wstring* value, bool willCommit, bool fieldFull,
                         bool* rc) override;
  void OnField_Validate(vx_wstring* change, const vx_wstring& changeEx, bool keyDown, bool modifier,
                        bool shift, pdf_form_field* field, vx_wstring* value, bool* rc) override;
  void OnScreen_Focus(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_Blur(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_Open(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_Close(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_MouseDown(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_MouseUp(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_MouseEnter(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_MouseExit(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_InView(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnScreen_OutView(bool modifier, bool shift, CRF_Annot* screen) override;
  void OnBookmark_MouseUp(pdf_bookmark* bookmark) override;
  void OnLink_MouseUp(CRF_Document* document) override;
  void OnMenu_Exec(CRF_Document* document, const vx_wstring& name) override;
  void OnBatchExec(CRF_Document* document) override;
  void OnConsole_Exec() override;
  void OnExternal_Exec() override;
  void SetAlertsEnabled(int enabled) override { m_bMsgBoxEnable = enabled; }

  // One job in the entered context: compile only, or compile and run with
  // `read` turning the answer into plain values before the job ends (under
  // its time limit, heap bound and field event: no script object outlives
  // its job). Needs the engine lock, the context entered and a handle scope.
  bool DoJob(int compileOnly, const vx_wstring& script, vx_wstring& info,
             const JS_AnswerReader& read);
  CRF_Document* GetReaderDocument();
  CRF_Reader* GetReaderApp();
  CJS_Runtime* GetJSRuntime() const { return m_pRuntime; }
  CJS_EventHandler* GetEventHandler() const { return m_pEventHandler; }
  int IsAlertsEnabled() const { return m_bMsgBoxEnable; }

 private:
  CJS_Context(const CJS_Context&) = delete;
  CJS_Context& operator=(const CJS_Context&) = delete;

  // Runs `job` under the document's lock with the runtime's context
  // entered; false when the runtime has no document or no context.
  template <typename Job>
  bool RunLocked(Job job);
  // A wrapped evaluate job whose RIZIVA.result, when it is an object, is
  // handed to `use` inside the job; the job's success and `use`'s answer.
  template <typename Use>
  bool Evaluate(const vx_wstring& text, vx_wstring& info, Use use);
  // One job under the lock whose result is dropped (compileOnly: parse only).
  bool RunJob(int compileOnly, const vx_wstring& script, vx_wstring& info);
  // Evaluates text under the lock and hands RIZIVA.result to `use` inside
  // the job, whose answer is returned; false when the job fails (its
  // answer's reading included) or its result is no object.
  template <typename Use>
  bool EvaluateLocked(const vx_wstring& text, vx_wstring& info, Use use);

  CJS_Runtime* m_pRuntime;
  CJS_EventHandler* m_pEventHandler;
  int m_bBusy;
  int m_bMsgBoxEnable;
};

// Applies the query list of a RIZIVA.result object to the runtime's document.
void RF_LogivalVerify_UpdateQueryStates(CJS_Runtime* runtime, v8::Local<v8::Object> result);
// Writes each own property of the object to the debug output; their count.
int V8_DumpObject(const v8::Local<v8::Object>& object);

#endif  // JS_CONTEXT_H
