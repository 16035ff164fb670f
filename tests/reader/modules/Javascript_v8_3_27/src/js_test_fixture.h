// A reader with the script module loaded, documents with their runtimes,
// and what the page and the log received.
#ifndef JS_TEST_FIXTURE_H
#define JS_TEST_FIXTURE_H

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "test_support.h"

namespace jstest {

// A reader that keeps every page event it fires.
class page_reader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    events.append(event);
    arguments_.append(arguments);
  }
  // Records each mail request: its texts, and whether the file was there
  // and what it began with while the hook ran.
  bool Mailto(const wchar_t* file, const wchar_t* to, const wchar_t* cc, const wchar_t* bcc,
              const wchar_t* subject, const wchar_t* message, int showUI) override {
    QStringList call;
    for (const wchar_t* text : {file, to, cc, bcc, subject, message})
      call.append(QString::fromWCharArray(text ? text : L""));
    call.append(QString::number(showUI));
    QFile data(call.first());
    call.append(data.open(QIODevice::ReadOnly) ? QString::fromLatin1(data.read(5)) : QString());
    mails.append(call);
    return mailAnswer;
  }
  QStringList events;
  QList<QStringList> arguments_;
  QList<QStringList> mails;
  bool mailAnswer = false;
};

// Stand-in for the page's RIZIVA object, which in use comes with the forms
// or the page: it resets its result before each evaluated script and
// answers SAS paths from a table the test fills.
inline const wchar_t* RizivaStandIn() {
  return L"var RIZIVA = { result: undefined, sas: {},\n"
         L"  __reset: function() { this.result = { ret_val: null }; },\n"
         L"  __getSASValueForPDF: function(name) {\n"
         L"    return name in this.sas ? this.sas[name] : { status: 'MISSING' }; } };";
}

inline std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    JS_InstallModule();
    m_pReader.reset(new page_reader());
  }
  void TearDown() override {
    m_Documents.clear();
    m_pReader.reset();
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // A document of the reader; its runtime is made on first use.
  CRF_Document* NewDocument() {
    m_Documents.emplace_back(new CRF_Document(m_pReader.get()));
    return m_Documents.back().get();
  }
  CJS_Runtime* Runtime(CRF_Document* document) {
    return static_cast<CJS_Runtime*>(document->GetJSRuntime());
  }
  // Runs a script on a fresh context; its info text.
  vx_wstring Run(CRF_Document* document, const wchar_t* script, bool* ok = nullptr) {
    IRF_JSRuntime* runtime = document->GetJSRuntime();
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    bool done = context->RunScript(script, info);
    runtime->ReleaseContext(context);
    if (ok) *ok = done;
    return info;
  }
  // The text of the expression, in a job of the document of its own.
  std::string Ask(CRF_Document* document, const std::wstring& expression) {
    if (!document) return "no document";
    IRF_JSRuntime* runtime = document->GetJSRuntime();
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info, answer;
    std::wstring script = L"RIZIVA.result.ret_val = String(" + expression + L");";
    bool ok = context->EvalScriptString(script.c_str(), info, answer);
    runtime->ReleaseContext(context);
    return ok ? U8(answer) : "failed: " + U8(info);
  }
  QByteArray LogText() const {
    QFile file(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // The "script" module's lines of the log.
  QList<QByteArray> ScriptLogLines() const {
    QList<QByteArray> lines;
    for (const QByteArray& line : LogText().split('\n'))
      if (line.startsWith("[script]")) lines.append(line.trimmed());
    return lines;
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  std::unique_ptr<page_reader> m_pReader;
  std::vector<std::unique_ptr<CRF_Document>> m_Documents;
};

// A document's runtime with one context of the test's own, whose event
// state the global functions see, and expressions evaluated in it.
class EvalTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (page_reader* reader = NewReader()) m_pReader.reset(reader);
    m_pRuntime = Runtime(NewDocument());
    m_pContext = m_pRuntime->NewContext();
  }
  void TearDown() override {
    m_pRuntime->ReleaseContext(m_pContext);
    ScriptTest::TearDown();
  }
  // A reader of the test's own kind; null keeps the page reader.
  virtual page_reader* NewReader() { return nullptr; }
  void Redetect() {
    v8::Isolate* isolate = m_pRuntime->GetIsolate();
    v8::Locker locker(isolate);
    isolate->DateTimeConfigurationChangeNotification(v8::Isolate::TimeZoneDetection::kRedetect);
  }
  // String() of the expression's value ("undefined" included).
  std::string Eval(const std::string& expression) {
    v8::Isolate* isolate = m_pRuntime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(m_pRuntime->NewJSContext());
    v8::Local<v8::Value> value;
    ZODUErr error;
    vx_wstring script = vx_wstring::FromUTF8(("String(" + expression + ")").c_str());
    if (JS_Execute(isolate, m_pContext, script.c_str(), 0, value, &error) != 0)
      return "error: " + U8(vx_wstring(error.message.c_str()));
    return U8(JS_ToString(value));
  }

  CJS_Runtime* m_pRuntime = nullptr;
  IRF_JSContext* m_pContext = nullptr;
};

}  // namespace jstest

#endif  // JS_TEST_FIXTURE_H
