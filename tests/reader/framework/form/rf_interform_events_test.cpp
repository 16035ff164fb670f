// The change chain with a recording script runtime: refusals, the
// DataSpec's scripts over the PDF's, unknown dates, calculation once
// per field, resets without nested chains and the page's "fieldChanged".
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_signatures.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::journal;
using docfix::open_doc;

std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// Scripts name what they do: "no" refuses, "calc=V" answers V, anything
// else accepts as it is.
struct script_log {
  journal runs;
};

class recording_context : public IRF_JSContext {
 public:
  explicit recording_context(script_log* log) : m_pLog(log) {}
  void OnField_Keystroke(vx_wstring*, const vx_wstring&, bool, bool, int*, int*, bool,
                         pdf_form_field*, vx_wstring* value, bool, bool, bool* rc) override {
    Set(value, rc);
  }
  void OnField_Validate(vx_wstring*, const vx_wstring&, bool, bool, bool, pdf_form_field*,
                        vx_wstring* value, bool* rc) override {
    Set(value, rc);
  }
  void OnField_Format(pdf_form_field*, vx_wstring* value) override { Set(value, nullptr); }
  void OnField_Change(pdf_form_field* field, vx_wstring*) override {
    m_pLog->runs.push_back("change:" + U8(field->GetFullName()));
  }
  void OnField_Calculate(pdf_form_field*, pdf_form_field* target, vx_wstring* value,
                         bool* rc) override {
    m_Target = U8(target->GetFullName());
    Set(value, rc);
  }
  bool RunScript(const vx_wstring& script, vx_wstring&) override {
    std::string s = U8(script);
    m_pLog->runs.push_back("run:" + s);
    if (s == "no" && m_pRC) *m_pRC = false;
    if (s.rfind("fmt:", 0) == 0 && m_pValue)
      *m_pValue = vx_wstring::FromUTF8(s.c_str() + 4) + *m_pValue;
    return true;
  }
  // Validation answers through the evaluation's boolean.
  bool EvalScriptBoolean(const vx_wstring& script, vx_wstring&, bool& result) override {
    std::string s = U8(script);
    m_pLog->runs.push_back("valid:" + s);
    result = s != "no";
    return true;
  }
  bool EvalScriptString(const vx_wstring& script, vx_wstring&, vx_wstring& result) override {
    std::string s = U8(script);
    m_pLog->runs.push_back("calc:" + m_Target);
    if (s.rfind("calc=", 0) == 0) result = vx_wstring::FromUTF8(s.c_str() + 5);
    return true;
  }
  bool EvalScriptVoid(const vx_wstring& script, vx_wstring&) override {
    m_pLog->runs.push_back("void:" + U8(script));
    return true;
  }
  bool EvalScriptVoidWithQuery(const vx_wstring& script, vx_wstring&) override {
    m_pLog->runs.push_back("query:" + U8(script));
    return true;
  }
  bool EvalLogicalVerifyScripts(const QVector<QMap<QString, QVariant>>&, vx_wstring&) override {
    m_pLog->runs.push_back("verify");
    return true;
  }

 private:
  void Set(vx_wstring* value, bool* rc) {
    m_pValue = value;
    m_pRC = rc;
  }
  script_log* m_pLog;
  vx_wstring* m_pValue = nullptr;
  bool* m_pRC = nullptr;
  std::string m_Target;
};

class recording_runtime : public IRF_JSRuntime {
 public:
  explicit recording_runtime(script_log* log) : m_pLog(log) {}
  IRF_JSContext* NewContext() override { return new recording_context(m_pLog); }
  void ReleaseContext(IRF_JSContext* context) override {
    delete static_cast<recording_context*>(context);
  }
  script_log* m_pLog;
};

class recording_factory : public IRF_JSRuntimeFactory {
 public:
  explicit recording_factory(script_log* log) : m_pLog(log) {}
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new recording_runtime(m_pLog); }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  void Release() override { delete this; }
  script_log* m_pLog;
};

std::string AA(const std::string& entries) { return "/AA << " + entries + " >>"; }
std::string JS(const char* trigger, const std::string& js) {
  return std::string("/") + trigger + " << /S /JavaScript /JS (" + js + ") >> ";
}
std::string Text(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Objects from 5 (two pages). "k" refuses every keystroke, "v" every
// validation; "ds" has a PDF validate script the DataSpec may
// replace; "date" has a date format; "sum" (two widgets) and "avg"
// calculate; "plain" has no record.
std::string ChainPdf(const std::string& file) {
  std::vector<std::string> bodies = {
      Text("k", "5 90 25 98", AA(JS("K", "no"))),      // 5
      Text("v", "30 90 50 98", AA(JS("V", "no"))),     // 6
      Text("ds", "55 90 75 98", AA(JS("V", "pdfV"))),  // 7
      Text("date", "5 70 25 78",
           AA(JS("K", "key") + JS("F", "AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);"))),    // 8
      "<< /FT /Tx /T (sum) " + AA(JS("C", "calc=7")) + " /Kids [10 0 R 11 0 R] >>",  // 9
      "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [5 50 25 58] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [30 50 50 58] >>",
      Text("avg", "55 50 75 58", AA(JS("C", "calc=3") + JS("F", "fmt:$")) + " /V ($3)"),  // 12
      Text("plain", "5 30 25 38", ""),                                                    // 13
      Text("fb", "30 30 50 38", AA(JS("V", "pdfFb"))),                                    // 14
      Text("ln", "55 30 75 38", ""),                                                      // 15
  };
  return docfix::WriteDoc(
      file, {"5 0 R 6 0 R 7 0 R 8 0 R 10 0 R 12 0 R 13 0 R 14 0 R 15 0 R", "11 0 R"}, bodies,
      "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 12 0 R 13 0 R 14 0 R 15 0 R] >>");
}

class app_scope {
 public:
  explicit app_scope(script_log* log) {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
    m_pApp->SetJSRuntimeFactory(new recording_factory(log));
  }
  ~app_scope() { CRF_App::Destroy(); }
  CRF_App* m_pApp;
};

struct chain_doc {
  explicit chain_doc(const std::string& file, const char* dataSpec)
      : app(&log), d(ChainPdf(file), [this](CRF_Document* doc) {
          d.reader.CRF_Reader::InstallMessageHandlers(doc);
        }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
    form = RF_GetInterForm(d.doc, 1);
    if (dataSpec) CRF_DataSpecConfig::UpdateFromJson(&d.reader, QByteArray(dataSpec));
  }
  pdf_form_field* Field(const char* name) { return form->GetField(vx_wstring::FromUTF8(name)); }
  int Records() { return d.doc->GetModifyRecords().GetCount(); }
  script_log log;
  app_scope app;
  open_doc d;
  CRF_InterForm* form = nullptr;
};

const char* kDataSpec = R"({"data_check_list": [],
  "logical_script_list": [
    {"name": "ds", "valid_script": "dsV", "change_script": "dsChange"},
    {"name": "v", "valid_script": "", "change_script": "vChange"},
    {"name": "k", "forbidden": true, "valid_script": "never"},
    {"name": "fb", "forbidden": 1, "valid_script": "never", "change_script": "fbChange"},
    {"name": "DM/7/1/AGE", "change_script": "lnChange"}],
  "initialize_script": {"script": "init"},
  "logical_control": {"script": "control"},
  "logical_verify_list": [{"dvp_no": "1", "script": "check"}]})";

TEST(FormEvents, ChangeChain) {
  struct chain_case {
    const char* field;
    const char* value;
    bool changed;  // the engine took the value
    journal runs;  // what ran, in order, up to the calculation
    bool fires;    // the page hears "fieldChanged"
  };
  const chain_case cases[] = {
      // The keystroke refuses: no validate, no after-chain.
      {"k", "x", false, {"run:no"}, false},
      // The validate refuses; "v"'s record has an empty valid_script, so
      // the PDF's runs.
      {"v", "x", false, {"valid:no"}, false},
      // A forbidden record counts as none: the PDF's validate runs, its
      // change script does not.
      {"fb",
       "x",
       true,
       {"valid:pdfFb", "query:control", "calc:sum", "calc:avg", "run:fmt:$", "verify"},
       false},
      // The record found by the long DataSpec name (visit 7, sequence 1).
      {"ln",
       "x",
       true,
       {"change:ln", "query:lnChange", "query:control", "calc:sum", "calc:avg", "run:fmt:$",
        "verify"},
       true},
      // The record's validate runs in place of the PDF's, then the change
      // script and the form-wide steps.
      {"ds",
       "x",
       true,
       {"valid:dsV", "change:ds", "query:dsChange", "query:control", "calc:sum", "calc:avg",
        "run:fmt:$", "verify"},
       true},
      // An unknown date passes no keystroke script.
      {"date",
       "UK/01/2020",
       true,
       {"query:control", "calc:sum", "calc:avg", "run:fmt:$", "verify"},
       false},
  };
  for (const chain_case& c : cases) {
    chain_doc doc(std::string("chain_") + c.field + ".pdf", kDataSpec);
    ASSERT_NE(doc.form, nullptr);
    pdf_form_field* field = doc.Field(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    CRF_Widget* ln = doc.form->GetWidget(doc.Field("ln")->GetControl(0));
    ASSERT_NE(ln, nullptr);
    ln->SetDSName(vx_wstring(L"DM/AGE"));
    doc.d.reader.SetGlobalDataJson(
        QStringLiteral(R"({"file_VISITNUM": "7", "file_SequenceIndex": 1})"));
    // The form's own start: calculate the fields once so the case below
    // sees only its own change.
    doc.form->OnCalculate(nullptr);
    doc.log.runs.clear();
    doc.d.reader.events.clear();
    vx_wstring before = field->GetFieldValue();
    bool took = field->SetFieldValue(vx_wstring::FromUTF8(c.value), 1) != FALSE;
    EXPECT_EQ(took, c.changed) << c.field;
    EXPECT_EQ(U8(field->GetFieldValue()), c.changed ? c.value : U8(before)) << c.field;
    EXPECT_EQ(doc.log.runs, c.runs) << c.field;
    // "fieldChanged" only for a field with a record, after its change script.
    bool fired = !doc.d.reader.events.empty() &&
                 doc.d.reader.events.back() == std::string("fieldChanged:") + c.field;
    EXPECT_EQ(fired, c.fires) << c.field;
  }
}

// The event names the change chain logs (the log echoes each line as
// debug output, "stamp: name").
std::vector<std::string> g_eventLines;
void CaptureEventLines(QtMsgType, const QMessageLogContext&, const QString& message) {
  int at = message.indexOf(QStringLiteral(": On"));
  if (at >= 0) g_eventLines.push_back(message.mid(at + 2).toStdString());
}

// An event logs its line when it has a script to run, and only then: a
// calculation passes every calculated field's chain.
TEST(FormEvents, EventsLogOnlyWhatRuns) {
  const struct {
    const char* field;
    const char* dataSpec;
    std::vector<std::string> lines;
  } cases[] = {
      // No script of its own and no DataSpec: the calculation alone.
      {"plain", nullptr, {"OnCalculate"}},
      // The DataSpec's validate and change scripts and the form-wide steps.
      {"ds",
       kDataSpec,
       {"OnValidate", "OnValueChange", "OnLogicalControl", "OnCalculate", "OnLogicalVerify"}},
      // A keystroke script and a format script (the appearance's text).
      {"date", nullptr, {"OnKeyStrokeCommit", "OnFormat", "OnCalculate"}},
  };
  for (const auto& c : cases) {
    chain_doc doc(std::string("lines_") + c.field + ".pdf", c.dataSpec);
    ASSERT_NE(doc.form, nullptr);
    doc.form->OnCalculate(nullptr);
    g_eventLines.clear();
    QtMessageHandler old = qInstallMessageHandler(CaptureEventLines);
    doc.Field(c.field)->SetFieldValue(L"01/02/2020", 1);
    qInstallMessageHandler(old);
    EXPECT_EQ(g_eventLines, c.lines) << c.field;
  }
}

TEST(FormEvents, CalculationWritesChangesOnceAndRecordsThem) {
  chain_doc doc("calc_once.pdf", nullptr);
  ASSERT_NE(doc.form, nullptr);
  doc.form->OnCalculate(nullptr);
  // "sum" has two widgets and is calculated once; "avg" gets "3" formatted
  // as "$3", which it holds already: nothing written, nothing recorded.
  EXPECT_EQ(doc.log.runs, (journal{"calc:sum", "calc:avg", "run:fmt:$"}));
  EXPECT_EQ(U8(doc.Field("sum")->GetFieldValue()), "7");
  EXPECT_EQ(U8(doc.Field("avg")->GetFieldValue()), "$3");
  EXPECT_EQ(doc.Records(), 1);
  // Again: every value is what its script answers.
  doc.form->OnCalculate(nullptr);
  EXPECT_EQ(doc.Records(), 1);
  // Switched off, nothing runs.
  doc.log.runs.clear();
  doc.form->m_bCalculate = 0;
  doc.form->OnCalculate(nullptr);
  EXPECT_TRUE(doc.log.runs.empty());
}

// A reset changes fields without nested chains (validation still runs),
// then runs the four form-wide steps once; an import likewise, without the
// initialisation.
TEST(FormEvents, ResetAndImportRunTheFormWideStepsOnce) {
  chain_doc doc("reset.pdf", kDataSpec);
  ASSERT_NE(doc.form, nullptr);
  doc.Field("ds")->SetFieldValue(L"x", 0);
  doc.log.runs.clear();
  EXPECT_TRUE(doc.form->GetPDFInterForm()->ResetForm(1));
  // The format script also runs where "avg" gets its appearance: after
  // the reset cleared it and after the calculation wrote it.
  EXPECT_EQ(doc.log.runs, (journal{"valid:dsV", "run:fmt:$", "void:init", "query:control",
                                   "calc:sum", "calc:avg", "run:fmt:$", "run:fmt:$", "verify"}));
  EXPECT_EQ(doc.form->m_nEventDepth, 0);

  doc.log.runs.clear();
  pdf_fdf_document* fdf = pdf_fdf_document::CreateNewDoc();
  pdf_array* list = new pdf_array;
  pdf_dictionary* entry = new pdf_dictionary;
  entry->SetAtString("T", "ds");
  entry->SetAtString("V", "imported");
  list->Add(entry);
  fdf->GetFDFDict()->SetAt("Fields", list);
  EXPECT_TRUE(doc.form->GetPDFInterForm()->ImportFromFDF(fdf, 1));
  delete fdf;
  // The imported field's validate runs; its change script does not.
  EXPECT_EQ(doc.log.runs,
            (journal{"valid:dsV", "query:control", "calc:sum", "calc:avg", "run:fmt:$", "verify"}));
  EXPECT_EQ(doc.form->m_nEventDepth, 0);
  // After an abandoned import the calculation still runs.
  doc.log.runs.clear();
  pdf_fdf_document* empty = pdf_fdf_document::CreateNewDoc();
  EXPECT_FALSE(doc.form->GetPDFInterForm()->ImportFromFDF(empty, 1));
  delete empty;
  doc.form->OnCalculate(nullptr);
  EXPECT_EQ(doc.log.runs, (journal{"calc:sum", "calc:avg", "run:fmt:$"}));
}

TEST(FormEvents, DesignModeAndFormatting) {
  chain_doc doc("design.pdf", kDataSpec);
  ASSERT_NE(doc.form, nullptr);
  pdf_form_field* avg = doc.Field("avg");
  EXPECT_EQ(U8(doc.form->OnFieldFormat(avg, L"5")), "$5");
  EXPECT_EQ(U8(doc.form->OnFieldFormat(doc.Field("date"), L"UK/02/2020")), "UK/02/2020");
  EXPECT_EQ(RF_CanStrokeAndFormat(L"AFTime_Format(1);", L"UK:10"), 0);
  EXPECT_EQ(RF_CanStrokeAndFormat(L"AFNumber_Format(1);", L"UK"), 1);
  doc.d.reader.SetDesignMode(1);
  doc.log.runs.clear();
  EXPECT_EQ(U8(doc.form->OnFieldFormat(avg, L"5")), "5");
  doc.form->OnCalculate(nullptr);
  doc.form->OnValueChange(doc.Field("ds"));
  EXPECT_TRUE(doc.log.runs.empty());
}

// A calculated value for a locked field is neither written nor recorded:
// locked by a signature, or by a handwriting value's lock list also where
// no signature module is installed.
struct locks_sum : IRF_SignatureCollection {
  int CountSignedSignatures() override { return 1; }
  pdf_form_field* GetSignedSignatureField(int) override { return nullptr; }
  bool IsFieldLocked(int, const vx_wstring& name) override { return name == L"sum"; }
  bool IsSignatureValid(int) override { return true; }
};

TEST(FormEvents, LockedCalculationWritesNothing) {
  static locks_sum signatures;
  for (int signed_ = 0; signed_ < 2; signed_++) {
    std::string hw = signed_ ? std::string("/V (x)")
                             : "/V 7 0 R /Lock << /Type /SigFieldLock /Action /Include "
                               "/Fields [(sum)] >>";
    std::string path = docfix::WriteDoc(
        "locked" + std::to_string(signed_) + ".pdf", {"5 0 R 6 0 R", ""},
        {Text("sum", "5 50 25 58", AA(JS("C", "calc=7"))), Text("hw", "30 50 50 58", hw),
         "<< /HW true /Length 3 >>\nstream\nabc\nendstream"},
        "/AcroForm << /Fields [5 0 R 6 0 R] >>");
    script_log log;
    app_scope app(&log);
    open_doc d(path);
    d.reader.install = [&d](CRF_Document* doc) {
      d.reader.CRF_Reader::InstallMessageHandlers(doc);
    };
    ASSERT_NE(d.doc, nullptr);
    d.reader.CRF_Reader::InstallMessageHandlers(d.doc);
    d.doc->SetInitialized(1);
    CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
    ASSERT_NE(form, nullptr);
    if (signed_) {
      RF_SetSignatureCollectionProvider(
          [](CRF_Document*) -> IRF_SignatureCollection* { return &signatures; });
    }
    form->OnCalculate(nullptr);
    RF_SetSignatureCollectionProvider(nullptr);
    EXPECT_EQ(log.runs, journal{"calc:sum"}) << signed_;
    EXPECT_EQ(U8(form->GetField(vx_wstring(L"sum"))->GetFieldValue()), "") << signed_;
    EXPECT_EQ(d.doc->GetModifyRecords().GetCount(), 0) << signed_;
  }
}

// The form layer's reset: defaults through SetFieldValue, the fields'
// validation runs, no change script or per-field calculation, then the
// form-wide steps once.
TEST(FormEvents, FormResetRunsNoNestedChains) {
  chain_doc doc("form_reset.pdf", kDataSpec);
  ASSERT_NE(doc.form, nullptr);
  doc.Field("ds")->SetFieldValue(L"x", 0);
  doc.Field("plain")->SetFieldValue(L"p", 0);
  doc.log.runs.clear();
  doc.d.reader.events.clear();
  int before = doc.Records();
  doc.form->ResetForm();
  // avg's value is formatted where it is stored and again for its
  // appearance.
  EXPECT_EQ(doc.log.runs, (journal{"valid:dsV", "run:AFDate_FormatEx(\"dd/mm/yyyy\");", "run:fmt:$",
                                   "run:fmt:$", "void:init", "query:control", "calc:sum",
                                   "calc:avg", "run:fmt:$", "run:fmt:$", "verify"}));
  for (const std::string& event : doc.d.reader.events)
    EXPECT_NE(event.rfind("fieldChanged", 0), 0u) << "no fieldChanged during a reset";
  EXPECT_EQ(U8(doc.Field("ds")->GetFieldValue()), "");
  EXPECT_EQ(U8(doc.Field("plain")->GetFieldValue()), "");
  // ds and plain reset, sum calculated; avg went to "$" and was calculated
  // back to "$3", which leaves it unchanged on record.
  EXPECT_EQ(doc.Records(), before + 3);
  EXPECT_EQ(U8(doc.Field("avg")->GetFieldValue()), "$3");
  EXPECT_EQ(doc.form->m_nEventDepth, 0);
  EXPECT_TRUE(doc.d.doc->IsModified());
  // A document that may not be filled is left alone.
  doc.Field("plain")->SetFieldValue(L"p", 0);
  doc.d.doc->SetInitialized(0);
  doc.form->ResetForm();
  EXPECT_EQ(U8(doc.Field("plain")->GetFieldValue()), "p");
}

// Scripts written into the PDF: a shared dictionary is copied first, a
// calculate script (even an empty one) puts the field in CO, mouse up goes
// to the activation action, other widget triggers to every widget.
TEST(FormEvents, EmbeddedScriptSetters) {
  std::vector<std::string> bodies = {
      Text("a", "5 90 25 98", "/AA 9 0 R"),  // 5
      Text("b", "30 90 50 98", "/AA 9 0 R"),
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (btn) /Rect [55 90 75 98] /A << /S "
      "/JavaScript /JS (old) >> >>",
      "<< /FT /Tx /T (two) /Kids [10 0 R 11 0 R] >>",  // 8
      "<< /V << /S /JavaScript /JS (shared) >> >>",    // 9
      "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [5 50 25 58] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [30 50 50 58] >>",
      Text("none", "55 50 75 58", ""),  // 12
  };
  std::string path =
      docfix::WriteDoc("embedded.pdf", {"5 0 R 6 0 R 7 0 R 10 0 R 11 0 R 12 0 R", ""}, bodies,
                       "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 12 0 R] >>");
  script_log log;
  app_scope app(&log);
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  ASSERT_NE(form, nullptr);
  pdf_interactive_form* engine = form->GetPDFInterForm();
  auto field = [&](const wchar_t* name) { return form->GetField(vx_wstring(name)); };
  auto js = [&](const wchar_t* name, pdf_aaction::AActionType trigger) {
    return U8(form->GetEmbeddedJS(field(name), trigger));
  };

  form->SetEmbeddedFieldJS(field(L"a"), pdf_aaction::Validate, L"mine");
  EXPECT_EQ(js(L"a", pdf_aaction::Validate), "mine");
  EXPECT_EQ(js(L"b", pdf_aaction::Validate), "shared");

  form->SetEmbeddedFieldJS(field(L"a"), pdf_aaction::Calculate, L"calc=1");
  EXPECT_EQ(js(L"a", pdf_aaction::Calculate), "calc=1");
  EXPECT_GE(engine->FindFieldInCalculationOrder(field(L"a")), 0);
  form->SetEmbeddedFieldJS(field(L"b"), pdf_aaction::Calculate, L"");
  EXPECT_GE(engine->FindFieldInCalculationOrder(field(L"b")), 0);
  EXPECT_EQ(js(L"b", pdf_aaction::Validate), "shared");
  // Without AA an empty script changes nothing at all.
  form->SetEmbeddedFieldJS(field(L"none"), pdf_aaction::Calculate, L"");
  EXPECT_EQ(engine->FindFieldInCalculationOrder(field(L"none")), -1);
  EXPECT_FALSE(field(L"none")->GetFieldDict()->KeyExist("AA"));

  form->SetEmbeddedControlJS(field(L"btn")->GetControl(0), pdf_aaction::ButtonUp, L"up");
  EXPECT_EQ(js(L"btn", pdf_aaction::ButtonUp), "up");
  EXPECT_FALSE(field(L"btn")->GetControl(0)->GetWidget()->KeyExist("AA"));

  form->SetEmbeddedJS(field(L"two"), pdf_aaction::LoseFocus, L"blur");
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(U8(form->GetEmbeddedControlJS(field(L"two")->GetControl(i), pdf_aaction::LoseFocus)),
              "blur");
  }
  EXPECT_EQ(js(L"two", pdf_aaction::Validate), "");
  form->SetEmbeddedJS(field(L"two"), pdf_aaction::Validate, L"v");
  EXPECT_EQ(U8(form->GetEmbeddedFieldJS(field(L"two"), pdf_aaction::Validate)), "v");
  form->SetEmbeddedJS(field(L"two"), pdf_aaction::LoseFocus, L"");
  EXPECT_EQ(js(L"two", pdf_aaction::LoseFocus), "");
}

}  // namespace
