// The field fillers with the script engine, driven through the document
// as a person drives them: typing, number filtering, Return, Escape and
// refused commits in text fields; check boxes, radio and push buttons;
// combo and list boxes; the undo steps; and the check scripts' bound
// placeholders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_button.h"
#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_listbox.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "PFF_UndoItems.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_key_refusal.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

const unsigned kReturn = 0x1000004, kEscape = 0x1000000, kBackspace = 0x1000003;
const unsigned kCtrl = 0x2;

// The undo steps reach the reader's handlers (the form filler ends the
// editing before a step is undone).
class undo_reader : public docfix::test_reader {
 public:
  void OnUndoStep(CRF_Document* doc, int kind, int after) override {
    CRF_Reader::OnUndoStep(doc, kind, after);
  }
  int JS_AppAlert(const wchar_t* text, const wchar_t*, unsigned int, unsigned int) override {
    events.push_back("alert");
    lastAlert = QString::fromWCharArray(text ? text : L"").toStdString();
    return 0;
  }
  std::string lastAlert;
};

// Scripts that refuse every commit, for the refusals the engine's AF
// functions cannot make (a check box has no value they read).
class refusing_context : public IRF_JSContext {
 public:
  void OnField_Keystroke(vx_wstring*, const vx_wstring&, bool, bool, int*, int*, bool,
                         pdf_form_field*, vx_wstring*, bool willCommit, bool, bool* rc) override {
    m_pRC = willCommit ? rc : nullptr;
  }
  bool RunScript(const vx_wstring&, vx_wstring&) override {
    if (m_pRC) *m_pRC = false;
    return true;
  }
  bool EvalScriptBoolean(const vx_wstring&, vx_wstring&, bool& result) override {
    result = false;
    return true;
  }
  bool EvalScriptString(const vx_wstring&, vx_wstring&, vx_wstring&) override { return true; }

 private:
  bool* m_pRC = nullptr;
};

class refusing_runtime : public IRF_JSRuntime {
 public:
  IRF_JSContext* NewContext() override { return new refusing_context; }
  void ReleaseContext(IRF_JSContext* context) override {
    delete static_cast<refusing_context*>(context);
  }
};

class refusing_factory : public IRF_JSRuntimeFactory {
 public:
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new refusing_runtime; }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  void Release() override { delete this; }
};

// The runtime factory the next document's application gets; the script
// engine unless a test says otherwise.
IRF_JSRuntimeFactory* (*g_MakeFactory)() = nullptr;

std::string Widget(const std::string& type, const std::string& name, const std::string& rect,
                   const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /" + type + " /T (" + name + ") /Rect [" + rect +
         "] /DA (/Helv 8 Tf 0 g) " + extra + " >>";
}

// One 100 × 100 page (one pixel per point in the view) with the widgets
// from object 4 on, filled with the real fillers and scripts.
struct fill_doc {
  fill_doc(const std::string& file, const std::vector<std::string>& widgets,
           const std::string& extraBodies = "") {
    // Widgets go on the page; bodies without a parent are the fields.
    std::string annots, fields;
    for (size_t i = 0; i < widgets.size(); i++) {
      const std::string ref = std::to_string(4 + i) + " 0 R ";
      if (widgets[i].find("/Subtype /Widget") != std::string::npos) annots += ref;
      if (widgets[i].find("/Parent") == std::string::npos) fields += ref;
    }
    std::vector<std::string> bodies = widgets;
    // The form's font, after the widgets.
    const std::string font = std::to_string(4 + widgets.size()) + " 0 R";
    bodies.push_back(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
        "/WinAnsiEncoding >>");
    path =
        docfix::WriteDoc(file, {annots}, bodies,
                         "/AcroForm << /Fields [" + fields +
                             "] /DA (/Helv 8 Tf 0 g) /DR << /Font << /Helv " + font + " >> >> >>");
    reader.install = [](CRF_Document* doc) {
      doc->RegisterAnnotHandler(RF_CreateWidgetHandler(doc));
    };
    doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    view.reset(new docfix::test_view(&reader, doc));
    doc->SetInitialized(1);
    reader.m_bFillPermission = 1;
    reader.m_bEmbeddedJS = 1;
    reader.SetCurrentDocumentIndex(0);
    filler = CPFF_Module::GetFormFiller(&reader);
    page = doc->GetPage(0);
    page->LoadAnnots();
    pv = view->Page(0);
    view->current = pv;
    // The page's RIZIVA object, which validate scripts report through; in
    // use it comes with the page.
    if (IRF_JSRuntime* runtime = doc->GetJSRuntime()) {
      IRF_JSContext* context = runtime->NewContext();
      vx_wstring info;
      context->RunScript(
          L"var RIZIVA = { result: undefined, sas: {},\n"
          L"  __reset: function() { this.result = { ret_val: null }; },\n"
          L"  __getSASValueForPDF: function(name) { return { status: 'MISSING' }; } };",
          info);
      runtime->ReleaseContext(context);
    }
  }
  ~fill_doc() {
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
    CRF_App::Destroy();
  }
  CRF_Widget* W(const std::string& name, int nth = 0) {
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* a = page->GetAnnotAt(i);
      if (U8(PDF_GetFullName(a->GetAnnotDict())) == name && nth-- == 0)
        return dynamic_cast<CRF_Widget*>(a);
    }
    return nullptr;
  }
  vx_point Center(CRF_Widget* w) {
    pdf_rect r = w->GetRect();
    r.Normalize();
    return vx_point((int)((r.left + r.right) / 2), (int)(100 - (r.bottom + r.top) / 2));
  }
  void Press(CRF_Widget* w) {
    _RF_PointerInfo info;
    doc->OnLButtonDown(pv, info, Center(w));
  }
  int Release(CRF_Widget* w) {
    _RF_PointerInfo info;
    return doc->OnLButtonUp(pv, info, Center(w));
  }
  void Click(const std::string& name, int nth = 0) {
    Press(W(name, nth));
    Release(W(name, nth));
  }
  void Type(const std::string& text, unsigned flags = 0) {
    for (char c : text) doc->OnChar((unsigned char)c, 1, flags);
  }
  // A command key as the window sends it: key down, then character.
  int Key(unsigned key, unsigned flags = 0) {
    doc->OnKeyDown(key, 1, flags);
    return doc->OnChar(key, 1, flags);
  }
  CPFF_FormField* Filler(const std::string& name) { return filler->GetFormFiller(W(name), 0); }
  CPDW_Wnd* Window(const std::string& name) {
    CPFF_FormField* f = Filler(name);
    return f ? f->GetPDFWindow(pv, 0) : nullptr;
  }
  CPDW_Edit* Edit(const std::string& name) { return dynamic_cast<CPDW_Edit*>(Window(name)); }
  std::string Value(const std::string& name) { return U8(W(name)->GetWidgetValue()); }
  int Events(const std::string& line) {
    int n = 0;
    for (const std::string& e : reader.events) n += e == line;
    return n;
  }

  // The application with the script engine and the filler module come
  // before the reader, which loads its modules when made.
  static CRF_App* MakeApp() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App* made = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
    made->SetJSRuntimeFactory(g_MakeFactory
                                  ? g_MakeFactory()
                                  : static_cast<IRF_JSRuntimeFactory*>(new CJS_RuntimeFactory()));
    PFF_InstallModule();
    return made;
  }
  CRF_App* app = MakeApp();
  pdfopen::context_scope ctx;
  undo_reader reader;
  std::string path;
  CRF_Document* doc = nullptr;
  std::unique_ptr<docfix::test_view> view;
  CPFF_FormFiller* filler = nullptr;
  CRF_Page* page = nullptr;
  CRF_PageView* pv = nullptr;
};

const char* kNumber =
    "/AA << /F << /S /JavaScript /JS (AFNumber_Format(2, 0, 0, 0, \"\", true);) >> /K << /S "
    "/JavaScript /JS (AFNumber_Keystroke(2, 0, 0, 0, \"\", true);) >> >>";

// ------------------------------------------------------------ text fields

TEST(TextFiller, KeysCommitsAndRefusals) {
  fill_doc f(
      "text.pdf",
      {Widget("Tx", "num", "5 88 60 96", kNumber), Widget("Tx", "multi", "5 60 60 84", "/Ff 4096"),
       Widget("Tx", "comb", "5 50 60 58", "/Ff 16777216 /MaxLen 5"),
       Widget("Tx", "max5", "5 40 60 48", "/MaxLen 5"),
       Widget("Tx", "date", "5 30 60 38",
              "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx(\"dd/mm/yyyy\");) >> >>"),
       Widget("Tx", "val", "5 20 60 28",
              "/V (5) /AA << /V << /S /JavaScript /JS (AFRange_Validate(true, 0, true, "
              "10);) >> >>"),
       Widget("Tx", "plain", "5 10 60 18", "")});
  ASSERT_TRUE(f.doc && f.filler);

  // The number filter, key by key: what the field shows after each.
  f.Click("num");
  ASSERT_TRUE(f.Edit("num"));
  struct key_case {
    unsigned key;
    unsigned flags;
    const char* shows;
  } keys[] = {{'-', 0, "-"},   {kBackspace, 0, ""}, {'1', 0, "1"},   {'.', 0, "1."},
              {'5', 0, "1.5"}, {'.', 0, "1.5"},     {'a', 0, "1.5"}, {'V', kCtrl, "1.5"}};
  QGuiApplication::clipboard()->setText(QStringLiteral("."));
  for (const key_case& k : keys) {
    if (k.key >= 0x1000000)
      f.Key(k.key, k.flags);
    else
      f.doc->OnChar(k.key, 1, k.flags);
    EXPECT_EQ(U8(f.Edit("num")->GetText()), k.shows) << "after key " << k.key;
    // The person stops after each key: a refused key's word is said then.
    RF_TellKeyMessage();
  }
  // The field's keystroke script judges each key, and each it refused (the
  // second point, the letter, the pasted point) said why.
  const int refusedKeys = f.Events("alert");
  EXPECT_EQ(refusedKeys, 3);
  EXPECT_EQ(f.Value("num"), "");
  f.Key(kReturn);
  EXPECT_EQ(f.Value("num"), "1.5");
  EXPECT_FALSE(f.Filler("num")->IsValid());
  EXPECT_EQ(f.Edit("num"), nullptr);
  EXPECT_EQ(f.doc->GetFocusAnnot(), nullptr);

  // Typed without a stop: the refused comma's word waits, the keys after it
  // are dropped, and leaving says why once and keeps the old value (never
  // the 8 before the comma, nor 85).
  f.Click("num");
  f.doc->OnChar('A', 1, kCtrl);
  for (unsigned key : {'8', ',', '5'}) f.doc->OnChar(key, 1, 0);
  EXPECT_EQ(U8(f.Edit("num")->GetText()), "8");
  EXPECT_EQ(f.Events("alert"), refusedKeys);
  EXPECT_TRUE(RF_KeyMessagePending());
  f.Key(kReturn);
  EXPECT_EQ(f.Events("alert"), refusedKeys + 1);
  EXPECT_FALSE(RF_KeyMessagePending());
  EXPECT_EQ(f.Value("num"), "1.5");
  // The refused key typed last, the field left: what it shows is saved.
  f.Click("num");
  f.doc->OnChar('A', 1, kCtrl);
  for (unsigned key : {'1', '.', '5', ','}) f.doc->OnChar(key, 1, 0);
  f.Key(kReturn);
  EXPECT_EQ(f.Events("alert"), refusedKeys + 2);
  EXPECT_EQ(f.Value("num"), "1.5");

  // Return in a multi-line field breaks the line and commits nothing.
  f.Click("multi");
  f.Type("a");
  f.Key(kReturn);
  f.Type("b");
  ASSERT_TRUE(f.Edit("multi"));
  EXPECT_NE(U8(f.Edit("multi")->GetText()).find('\n'), std::string::npos);
  EXPECT_EQ(f.Value("multi"), "");
  // Escape drops the typing.
  f.Key(kEscape);
  EXPECT_EQ(f.Value("multi"), "");
  EXPECT_EQ(f.Edit("multi"), nullptr);
  EXPECT_EQ(f.doc->GetFocusAnnot(), nullptr);

  // Each typed character repaints the field through the document view
  // (a view drawn into a window of its own has no widget to hand over).
  f.Click("plain");
  f.view->invalidated.clear();
  f.Type("q");
  EXPECT_FALSE(f.view->invalidated.empty());
  f.Key(kEscape);

  // Comb: five cells; a plain MaxLen 5 takes five characters.
  f.Click("comb");
  ASSERT_TRUE(f.Edit("comb"));
  EXPECT_EQ(f.Edit("comb")->GetEdit()->GetCharArray(), 5);
  f.Key(kEscape);
  f.Click("max5");
  f.Type("abcdefg");
  EXPECT_EQ(U8(f.Edit("max5")->GetText()), "abcde");
  f.Key(kReturn);
  EXPECT_EQ(f.Value("max5"), "abcde");

  // A date field is filled through its picker: no caret; a plain one has
  // one. The picker opens modally; it is closed with nothing picked.
  bool pickerOpened = false, dateHasEdit = false, dateCaretHidden = false;
  // The tries still pending when the test ends go with it.
  QObject tries_scope;
  std::function<void(int)> closePicker = [&](int tries) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      pickerOpened = true;
      dateHasEdit = f.Edit("date") != nullptr;
      dateCaretHidden =
          dateHasEdit && f.Edit("date")->GetCaretAppearanceStream(vx_gpoint(0, 0)).IsEmpty();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(popup, &key);
      return;
    }
    if (tries < 200) QTimer::singleShot(10, &tries_scope, [&, tries] { closePicker(tries + 1); });
  };
  QTimer::singleShot(0, [&] { closePicker(0); });
  f.Click("date");
  EXPECT_TRUE(pickerOpened);
  EXPECT_TRUE(dateHasEdit);
  EXPECT_TRUE(dateCaretHidden);
  f.Key(kEscape);
  f.Click("plain");
  ASSERT_TRUE(f.Edit("plain"));
  EXPECT_FALSE(f.Edit("plain")->GetCaretAppearanceStream(vx_gpoint(0, 0)).IsEmpty());
  f.Key(kEscape);

  // A validate refusal on Return keeps the field, shows the stored value
  // and selects all of it.
  f.Click("val");
  f.doc->OnChar('A', 1, kCtrl);
  f.Type("50");
  f.Key(kReturn);
  EXPECT_EQ(f.Events("alert") - refusedKeys, 3);
  EXPECT_EQ(f.Value("val"), "5");
  ASSERT_TRUE(f.Edit("val"));
  EXPECT_TRUE(f.Filler("val")->IsValid());
  EXPECT_EQ(U8(f.Edit("val")->GetText()), "5");
  int start = -1, end = -1;
  f.Edit("val")->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 1);
  f.Key(kEscape);

  // The committed values are in the saved file's appearances. (Shown as
  // typed: the engine's AFNumber_Format does not format yet.)
  ASSERT_TRUE(f.doc->Save(nullptr, 1));
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(f.path) + " >/dev/null"), 0);
  std::string text;
  ASSERT_EQ(vxtest::RunCommand("pdftotext -layout " + vxtest::ShellQuote(f.path) + " -", &text), 0);
  EXPECT_NE(text.find("1.5"), std::string::npos) << text;
  EXPECT_NE(text.find("abcde"), std::string::npos) << text;
}

// The frame a designer window would be: it records the control it is told.
class recording_frame : public CRF_PdfFrame {
 public:
  explicit recording_frame(CRF_Document* doc) : CRF_PdfFrame(doc) {}
  void SetSelectedControl(pdf_form_control* control) override { told.push_back(control); }
  std::vector<pdf_form_control*> told;
};

// While a text field is edited the document view knows where its caret
// is and the frame knows its control; leaving the field clears both. A
// release after a press on the field's scroll bar only scrolls: it opens
// no picker.
TEST(TextFiller, CaretControlAndScrollBarPress) {
  fill_doc f("caret.pdf",
             {Widget("Tx", "plain", "5 60 60 70", ""),
              Widget("Tx", "notes", "5 10 60 50",
                     "/Ff 4096 /AA << /F << /S /JavaScript /JS (AFDate_FormatEx(\"dd/mm/yyyy\");) "
                     ">> >>")});
  ASSERT_TRUE(f.doc && f.filler);
  recording_frame frame(f.doc);
  f.doc->m_pFrame = &frame;
  CRF_DocView* docView = f.doc->GetCurrentDocView();
  ASSERT_EQ(docView, f.view.get());

  f.Click("plain");
  ASSERT_TRUE(f.Edit("plain"));
  ASSERT_FALSE(frame.told.empty());
  EXPECT_EQ(frame.told.back(), f.W("plain")->GetFormControl());
  f.Type("abc");
  int x = 0, y = 0;
  f.Edit("plain")->GetCaretPos(x, y);
  EXPECT_GT(x, 0);
  EXPECT_EQ(docView->m_nCaretX, x);
  EXPECT_EQ(docView->m_nCaretY, y);
  const int afterThree = docView->m_nCaretX;
  f.Type("defg");
  EXPECT_GT(docView->m_nCaretX, afterThree);  // moved with the typing
  f.Key(kReturn);
  EXPECT_EQ(f.Value("plain"), "abcdefg");
  EXPECT_EQ(docView->m_nCaretX, 0);
  EXPECT_EQ(docView->m_nCaretY, 0);
  EXPECT_EQ(frame.told.back(), nullptr);

  // A release whose press began on the scroll bar: no picker, the flag
  // cleared. The picker, were it to open, is closed with Escape.
  bool pickerOpened = false;
  // The tries still pending when the test ends go with it.
  QObject tries_scope;
  std::function<void(int)> closePicker = [&](int tries) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      pickerOpened = true;
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(popup, &key);
      return;
    }
    if (tries < 200) QTimer::singleShot(10, &tries_scope, [&, tries] { closePicker(tries + 1); });
  };
  f.Press(f.W("notes"));
  ASSERT_TRUE(f.Edit("notes"));
  CPDW_ScrollBar* bar = f.Edit("notes")->GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  bar->SetPressed(1);
  EXPECT_TRUE(bar->IsClickScroll());
  QTimer::singleShot(0, [&] { closePicker(0); });
  EXPECT_EQ(f.Release(f.W("notes")), 1);
  EXPECT_FALSE(pickerOpened);
  EXPECT_FALSE(bar->IsClickScroll());
  // The next plain click on the field opens its picker again.
  QTimer::singleShot(0, [&] { closePicker(0); });
  f.Click("notes");
  EXPECT_TRUE(pickerOpened);
  f.doc->m_pFrame = nullptr;
}

// Passing through a field without typing leaves it as it was, whichever
// line ends its stored value uses; a real change still commits.
TEST(TextFiller, LeavingAnUntouchedMultiLineFieldChangesNothing) {
  const struct {
    const char* name;
    const char* stored;  // as written in the file
    const char* value;   // as read back
  } rows[] = {{"lf", "(one\\ntwo\\n)", "one\ntwo\n"},
              {"crlf", "(one\\r\\ntwo)", "one\r\ntwo"},
              {"cr", "(one\\rtwo)", "one\rtwo"},
              {"blank", "(a\\n\\nb)", "a\n\nb"}};
  std::vector<std::string> widgets;
  int top = 96;
  for (const auto& r : rows) {
    widgets.push_back(Widget("Tx", r.name,
                             "5 " + std::to_string(top - 18) + " 60 " + std::to_string(top),
                             std::string("/Ff 4096 /V ") + r.stored));
    top -= 20;
  }
  fill_doc f("multiline_untouched.pdf", widgets);
  ASSERT_TRUE(f.doc && f.filler);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(f.Value(r.name), r.value);
    f.Click(r.name);
    ASSERT_TRUE(f.Edit(r.name));
  }
  // The last one is left for the first again.
  f.Click(rows[0].name);
  for (const auto& r : rows) EXPECT_EQ(f.Value(r.name), r.value) << r.name;
  EXPECT_FALSE(f.doc->IsModified());

  // Typing a character still changes the value and the document.
  f.Type("x");
  f.Click(rows[1].name);
  EXPECT_NE(f.Value(rows[0].name), rows[0].value);
  EXPECT_NE(f.Value(rows[0].name).find('x'), std::string::npos);
  EXPECT_TRUE(f.doc->IsModified());
}

TEST(TextFiller, PastingBesideNoPointPassesAndHandwritingHasNoWindow) {
  fill_doc f("paste.pdf",
             {Widget("Tx", "num", "5 80 60 90", kNumber), Widget("Tx", "hw", "5 60 60 70", "")});
  ASSERT_TRUE(f.doc);
  f.W("hw")->SetFieldHandwriting(1);
  f.Click("num");
  f.Type("15");
  QGuiApplication::clipboard()->setText(QStringLiteral("."));
  f.doc->OnChar('V', 1, kCtrl);
  EXPECT_EQ(U8(f.Edit("num")->GetText()), "15.");
  f.Key(kEscape);
  f.Click("hw");
  EXPECT_EQ(f.Window("hw"), nullptr);
}

// ------------------------------------------------------------ buttons

std::string Kid(const std::string& parent, const std::string& rect, const std::string& state) {
  return "<< /Type /Annot /Subtype /Widget /Parent " + parent + " /Rect [" + rect +
         "] /AS /Off /AP << /N << /" + state + " null /Off null >> >> >>";
}

TEST(ButtonFillers, CheckRadioAndPush) {
  fill_doc f("buttons.pdf", {Widget("Btn", "cb", "5 80 15 90",
                                    "/V /Off /AS /Off /AP << /N << /Yes null /Off null >> >>"),
                             "<< /FT /Btn /Ff 49152 /T (r) /Kids [6 0 R 7 0 R] /V /Off >>",
                             Kid("5 0 R", "5 60 15 70", "a"), Kid("5 0 R", "20 60 30 70", "b"),
                             Widget("Btn", "push", "5 40 30 50", "/Ff 65536")});
  ASSERT_TRUE(f.doc);
  f.Click("cb");
  EXPECT_TRUE(f.W("cb")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:cb"), 1);
  // Space on the focused box toggles it and tells the page.
  f.doc->OnChar(' ', 1, 0);
  EXPECT_FALSE(f.W("cb")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:cb"), 2);
  // Other keys leave the box as it is, also once the focus has left it.
  for (unsigned key : {unsigned('a'), unsigned('1'), 0x1bu, kEscape}) {
    f.doc->OnChar(key, 1, 0);
    EXPECT_FALSE(f.W("cb")->IsChecked()) << key;
  }
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_FALSE(f.W("cb")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:cb"), 2);
  f.Click("cb");
  ASSERT_TRUE(f.W("cb")->IsChecked());
  f.doc->OnChar('x', 1, 0);
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_TRUE(f.W("cb")->IsChecked());
  f.Click("cb");
  ASSERT_FALSE(f.W("cb")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:cb"), 4);
  // A release whose press began elsewhere does nothing.
  f.doc->SetFocusAnnot(nullptr);
  CPFF_FormField* cb = f.filler->GetFormFiller(f.W("cb"), 1);
  EXPECT_EQ(cb->OnLButtonUp(f.pv, f.W("cb"), 0, f.Center(f.W("cb"))), 0);
  EXPECT_FALSE(f.W("cb")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:cb"), 4);

  // Radio: clicking the checked button keeps it and saves nothing.
  f.Click("r", 0);
  EXPECT_TRUE(f.W("r", 0)->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:r"), 1);
  const bool undoBefore = f.doc->CanUndo();
  f.doc->Undo();  // the radio step
  EXPECT_FALSE(f.W("r", 0)->IsChecked());
  f.doc->Redo();
  EXPECT_TRUE(f.W("r", 0)->IsChecked());
  (void)undoBefore;
  f.Click("r", 0);
  EXPECT_TRUE(f.W("r", 0)->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:r"), 2);
  // Checking the second, then undoing, re-checks the first.
  f.Click("r", 1);
  EXPECT_TRUE(f.W("r", 1)->IsChecked());
  EXPECT_FALSE(f.W("r", 0)->IsChecked());
  f.doc->SetFocusAnnot(nullptr);
  f.doc->Undo();
  EXPECT_TRUE(f.W("r", 0)->IsChecked());
  EXPECT_FALSE(f.W("r", 1)->IsChecked());

  // Space does not click a push button; a click does.
  f.Click("push");
  EXPECT_EQ(f.Events("fieldClicked:push"), 1);
  f.doc->OnChar(' ', 1, 0);
  EXPECT_EQ(f.Events("fieldClicked:push"), 1);
}

// A right click on a checked radio button offers "Clear": it unchecks the
// button, is saved as a change, and is no click for the page.
TEST(ButtonFillers, ClearFromTheMenuUnchecksWithoutAClick) {
  fill_doc f("radio_clear.pdf",
             {"<< /FT /Btn /Ff 49152 /T (r) /Kids [5 0 R 6 0 R] /V /Off >>",
              Kid("4 0 R", "5 60 15 70", "a"), Kid("4 0 R", "20 60 30 70", "b")});
  ASSERT_TRUE(f.doc);
  f.Click("r", 0);
  ASSERT_TRUE(f.W("r", 0)->IsChecked());
  ASSERT_EQ(f.Events("fieldClicked:r"), 1);
  for (const char* pick : {"none", "Clear"}) {
    SCOPED_TRACE(pick);
    bool seen = false;
    const QString wanted = QString::fromLatin1(pick);
    QTimer::singleShot(100, [&seen, wanted] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      seen = true;
      for (QAction* action : menu->actions())
        if (action->text() == wanted) menu->setActiveAction(action);
      // Escape leaves the menu with nothing chosen.
      QKeyEvent key(QEvent::KeyPress,
                    wanted == QLatin1String("none") ? Qt::Key_Escape : Qt::Key_Return,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(menu, &key);
    });
    _RF_PointerInfo info;
    f.doc->OnRButtonDown(f.pv, info, f.Center(f.W("r", 0)));
    f.doc->OnRButtonUp(f.pv, info, f.Center(f.W("r", 0)));
    EXPECT_TRUE(seen) << "no menu";
    EXPECT_EQ(f.W("r", 0)->IsChecked(), wanted == QLatin1String("none"));
    EXPECT_EQ(f.Events("fieldClicked:r"), 1);
  }
  EXPECT_FALSE(f.W("r", 1)->IsChecked());
  EXPECT_STREQ(f.W("r", 0)->GetAnnotDict()->GetString("AS").c_str(), "Off");
}

TEST(ButtonFillers, RefusedCheckShowsTheFieldAgain) {
  g_MakeFactory = []() -> IRF_JSRuntimeFactory* { return new refusing_factory; };
  fill_doc f("refuse.pdf",
             {Widget("Btn", "refuse", "5 20 15 30",
                     "/V /Off /AS /Off /AP << /N << /Yes null /Off null >> >> /AA << /K << /S "
                     "/JavaScript /JS (no) >> >>")});
  g_MakeFactory = nullptr;
  ASSERT_TRUE(f.doc);
  f.Click("refuse");
  EXPECT_FALSE(f.W("refuse")->IsChecked());
  EXPECT_EQ(f.Events("fieldClicked:refuse"), 0);
  CPDW_CheckBox* box = dynamic_cast<CPDW_CheckBox*>(f.Window("refuse"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->IsChecked(), 0);
  EXPECT_FALSE(f.doc->CanUndo());
}

// ------------------------------------------------------------ choices

const char* kOptions = "/Opt [(One) (Two) (Three) (Four) (Five) (Six)]";

TEST(ChoiceFillers, CombosAndLists) {
  fill_doc f("choices.pdf",
             {Widget("Ch", "edit", "5 88 60 96", std::string("/Ff 393216 ") + kOptions),
              Widget("Ch", "multi", "5 50 60 84",
                     std::string("/Ff 2097152 /I [1 3] /V [(Two) (Four)] /TI 1 ") + kOptions),
              Widget("Ch", "single", "65 50 95 84", kOptions),
              Widget("Ch", "combo", "5 38 60 46", std::string("/Ff 131072 ") + kOptions),
              Widget("Ch", "cos", "5 26 60 34", std::string("/Ff 67239936 ") + kOptions),
              Widget("Ch", "loc", "65 5 95 45", std::string("/Ff 67108864 ") + kOptions)});
  ASSERT_TRUE(f.doc);
  f.W("combo")->SetTabField(L"single");
  CRF_Widget* edit = f.W("edit");

  // An editable combo: the selected label stores the index, other text
  // the value.
  f.Click("edit");
  CPDW_ComboBox* combo = dynamic_cast<CPDW_ComboBox*>(f.Window("edit"));
  ASSERT_TRUE(combo);
  combo->SetSelect(2);
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_EQ(edit->GetSelectedItemIndex(0), 2);
  EXPECT_EQ(f.Value("edit"), "Three");
  f.Click("edit");
  combo = dynamic_cast<CPDW_ComboBox*>(f.Window("edit"));
  ASSERT_TRUE(combo);
  combo->SetText(L"Seven");
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_EQ(f.Value("edit"), "Seven");
  EXPECT_EQ(edit->GetSelectedItemIndex(0), -1);
  // Undo: the former choice again.
  f.doc->Undo();
  EXPECT_EQ(f.Value("edit"), "Three");

  // An index-mode step made with nothing chosen before undoes to nothing.
  f.doc->SetFocusAnnot(f.W("combo"));
  combo = dynamic_cast<CPDW_ComboBox*>(f.Window("combo"));
  ASSERT_TRUE(combo);
  combo->SetSelect(1);
  // Return (inactive after the focus: opens), Return again commits and
  // jumps to the field named by TAB.
  f.Filler("combo")->EscapeFiller(f.pv, 0);
  f.Key(kReturn);
  EXPECT_TRUE(f.Filler("combo")->IsValid());
  dynamic_cast<CPDW_ComboBox*>(f.Window("combo"))->SetSelect(1);
  f.Key(kReturn);
  EXPECT_EQ(f.W("combo")->GetSelectedItemIndex(0), 1);
  // The jump is delivered queued and focuses the list.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.doc->GetFocusAnnot(), f.W("single"));
  f.Filler("single")->EscapeFiller(f.pv, 1);
  f.doc->SetFocusAnnot(nullptr);
  f.doc->Undo();
  EXPECT_EQ(f.W("combo")->GetSelectedItemIndex(0), -1);
  EXPECT_EQ(f.W("combo")->CountSelectedItems(), 0);

  // A single list without a choice: committing without choosing changes
  // nothing and records nothing.
  while (f.doc->CanUndo()) f.doc->Undo();
  f.doc->ClearUndo();
  f.doc->SetFocusAnnot(f.W("single"));
  ASSERT_TRUE(f.Window("single"));
  EXPECT_EQ(dynamic_cast<CPDW_ListBox*>(f.Window("single"))->GetCurSel(), -1);
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_FALSE(f.doc->CanUndo());
  EXPECT_EQ(f.W("single")->CountSelectedItems(), 0);

  // Multiple selection {1, 3} → {1, 4}; undo gives {1, 3} and the old top.
  f.doc->SetFocusAnnot(f.W("multi"));
  CPDW_ListBox* list = dynamic_cast<CPDW_ListBox*>(f.Window("multi"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->IsItemSelected(1) && list->IsItemSelected(3));
  list->ClearSelection();
  list->Select(1);
  list->Select(4);
  list->SetTopVisibleIndex(3);
  f.doc->SetFocusAnnot(nullptr);
  std::vector<int> now;
  for (int i = 0; i < 6; i++) {
    if (f.W("multi")->IsItemSelected(i)) now.push_back(i);
  }
  EXPECT_EQ(now, std::vector<int>({1, 4}));
  f.doc->Undo();
  now.clear();
  for (int i = 0; i < 6; i++) {
    if (f.W("multi")->IsItemSelected(i)) now.push_back(i);
  }
  EXPECT_EQ(now, std::vector<int>({1, 3}));
  EXPECT_EQ(f.W("multi")->GetTopVisibleIndex(), 1);
  ASSERT_TRUE(f.doc->Save(nullptr, 1));
  // The saved field as qpdf reads it: I, V and TI of before the commit.
  std::string json;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(f.path), &json);
  QJsonObject objects = QJsonDocument::fromJson(QByteArray::fromStdString(json))
                            .object()[QStringLiteral("qpdf")]
                            .toArray()[1]
                            .toObject();
  QJsonObject multi;
  for (const QString& key : objects.keys()) {
    QJsonObject v = objects[key].toObject()[QStringLiteral("value")].toObject();
    if (v[QStringLiteral("/T")].toString() == QStringLiteral("u:multi")) multi = v;
  }
  ASSERT_FALSE(multi.isEmpty()) << json.substr(0, 500);
  EXPECT_EQ(multi[QStringLiteral("/I")].toArray(), QJsonArray({1, 3}));
  EXPECT_EQ(multi[QStringLiteral("/V")].toArray(),
            QJsonArray({QStringLiteral("u:Two"), QStringLiteral("u:Four")}));
  EXPECT_EQ(multi[QStringLiteral("/TI")].toInt(), 1);

  // Commit on selection change: the combo closes, the list stays open.
  int exit = 0;
  f.doc->SetFocusAnnot(f.W("cos"));
  dynamic_cast<CPDW_ComboBox*>(f.Window("cos"))->SetSelect(3);
  f.Filler("cos")->OnKeyStroke(exit);
  EXPECT_EQ(exit, 1);
  EXPECT_EQ(f.Window("cos"), nullptr);
  EXPECT_EQ(f.W("cos")->GetSelectedItemIndex(0), 3);
  f.doc->SetFocusAnnot(f.W("loc"));
  dynamic_cast<CPDW_ListBox*>(f.Window("loc"))->Select(2);
  exit = 0;
  f.Filler("loc")->OnKeyStroke(exit);
  EXPECT_EQ(exit, 0);
  EXPECT_NE(f.Window("loc"), nullptr);
  EXPECT_EQ(f.W("loc")->GetSelectedItemIndex(0), 2);
}

// Focus given by the keyboard (Tab through the form's tab order, as the
// page view moves it) or by a jump to a field (the unfilled-field check)
// chooses nothing in a list box: the item at its centre stays as it was,
// and only the user's own key then changes the value.
TEST(ChoiceFillers, FocusOnAListChoosesNothing) {
  struct row {
    const char* name;
    const char* extra;
    std::vector<int> selected;
  };
  // Each list's centre lies on an item that is not chosen.
  const row rows[] = {
      {"empty", "", {}},
      {"chosen", "/V (One) /I [0]", {0}},
      {"multi", "/Ff 2097152 /V [(One) (Six)] /I [0 5]", {0, 5}},
  };
  std::vector<std::string> widgets;
  int x = 2;
  for (const row& r : rows) {
    std::string rect = std::to_string(x) + " 40 " + std::to_string(x + 30) + " 90";
    widgets.push_back(Widget("Ch", r.name, rect, std::string(r.extra) + " " + kOptions));
    x += 32;
  }
  fill_doc f("listfocus.pdf", widgets);
  ASSERT_TRUE(f.doc);
  CRF_InterForm* form = RF_GetInterForm(f.doc, 1);
  ASSERT_TRUE(form);
  auto selection = [&](const char* name) {
    std::vector<int> now;
    for (int i = 0; i < 6; i++) {
      if (f.W(name)->IsItemSelected(i)) now.push_back(i);
    }
    return now;
  };
  auto shown = [&](const char* name) {
    std::vector<int> now;
    CPDW_ListBox* list = dynamic_cast<CPDW_ListBox*>(f.Window(name));
    for (int i = 0; list && i < 6; i++) {
      if (list->IsItemSelected(i)) now.push_back(i);
    }
    return now;
  };
  // Tab: the next widget in tab order takes the focus.
  form->InitTabOrder();
  for (const row& r : rows) {
    SCOPED_TRACE(std::string("tab to ") + r.name);
    CRF_Widget* next = form->FindNextTabWidget(dynamic_cast<CRF_Widget*>(f.doc->GetFocusAnnot()));
    ASSERT_EQ(next, f.W(r.name));
    f.doc->FocusWidget(next);
    EXPECT_EQ(f.doc->GetFocusAnnot(), f.W(r.name));
    EXPECT_EQ(shown(r.name), r.selected);
  }
  f.doc->SetFocusAnnot(nullptr);
  for (const row& r : rows) {
    // A jump that asks for a click at the widget's centre.
    SCOPED_TRACE(std::string("jump to ") + r.name);
    f.doc->JumpAndFocusWidget(f.W(r.name)->GetName(), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.doc->GetFocusAnnot(), f.W(r.name));
    EXPECT_EQ(shown(r.name), r.selected);
    f.doc->SetFocusAnnot(nullptr);
  }
  for (const row& r : rows) EXPECT_EQ(selection(r.name), r.selected) << r.name;
  EXPECT_FALSE(f.doc->CanUndo());
  // The user's own choice by key still goes in.
  f.doc->FocusWidget(f.W("empty"));
  f.Key(PDW_KEY_DOWN);
  f.doc->SetFocusAnnot(nullptr);
  EXPECT_EQ(selection("empty"), std::vector<int>({0}));
  EXPECT_EQ(f.Value("empty"), "One");
  EXPECT_TRUE(f.doc->CanUndo());
}

// ------------------------------------------------------------ undo steps

TEST(FillerUndo, DescriptionsAndTypingSteps) {
  fill_doc f("undo.pdf",
             {"<< /T (Patient) /Kids [5 0 R] >>", "<< /T (Visit) /Parent 4 0 R /Kids [6 0 R] >>",
              "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Date) /Parent 5 0 R "
              "/Rect [5 80 60 90] /DA (/Helv 8 Tf 0 g) >>",
              Widget("Tx", "Weight", "5 60 60 70", "/V (70)"),
              Widget("Tx", "Visit.Dat1", "5 40 60 50", "")});
  ASSERT_TRUE(f.doc);
  struct name_case {
    const char* field;
    const char* description;
  } names[] = {
      {"Patient.Visit.Date", "P...isit.Date"}, {"Weight", "Weight"}, {"Visit.Dat1", "Visit.Dat1"}};
  for (const name_case& n : names) {
    CRF_Widget* w = f.W(n.field);
    ASSERT_TRUE(w) << n.field;
    CPFF_UndoItem_TextField* item = new CPFF_UndoItem_TextField(
        &f.reader, f.page, w->GetAnnotDict(), vx_wstring(), vx_wstring(L"x"));
    EXPECT_EQ(U8(item->GetDescription()), n.description);
    item->Release();
  }

  // Undo while typing drops the typing first; the next undo the commit.
  f.Click("Weight");
  f.doc->OnChar('A', 1, kCtrl);
  f.Type("82");
  f.Key(kReturn);
  EXPECT_EQ(f.Value("Weight"), "82");
  f.Click("Weight");
  f.Type("9");
  EXPECT_GT(CPFF_EditUndoItem::CountSteps(), 0);
  EXPECT_TRUE(f.doc->Undo());
  EXPECT_EQ(f.Value("Weight"), "82");
  EXPECT_EQ(f.Edit("Weight"), nullptr);
  EXPECT_EQ(CPFF_EditUndoItem::CountSteps(), 0);
  EXPECT_TRUE(f.doc->Undo());
  EXPECT_EQ(f.Value("Weight"), "70");

  // Typing steps die with their window: type, Escape, undo three times
  // (under the sanitizer this touched a freed window).
  f.Click("Weight");
  f.Type("123");
  f.Key(kEscape);
  EXPECT_EQ(CPFF_EditUndoItem::CountSteps(), 0);
  for (int i = 0; i < 3; i++) f.filler->UndoKey(f.doc, 0);
  EXPECT_EQ(f.Value("Weight"), "70");
}

TEST(FillerUndo, LeftToBeFocusedAgainKeepsTheWordSteps) {
  // A save leaves the focused field (the document remembers it as having
  // had the focus) and focuses it again on a new editor: the steps go with
  // it when that shows the text they were taken on. Left for good, or given
  // another value meanwhile (as a calculation would), the field starts a new
  // history and Ctrl+Z is the document's (the commit undone, the field left).
  fill_doc f("undo-return.pdf", {Widget("Tx", "Name", "5 60 60 70", "/V (old)"),
                                 Widget("Tx", "Other", "5 40 60 50", "/V (old)")});
  ASSERT_TRUE(f.doc);
  struct return_case {
    const char* field;
    const char* typed;
    bool remembered;
    const wchar_t* meanwhile;  // the value set while the field is left
    const char* shown;         // the new editor's text
    const char* after_undo;    // the field's text after one Ctrl+Z
    bool still_in;             // the field still focused then
  } cases[] = {
      {"Name", "Alpha Beta", true, nullptr, "Alpha Beta", "Alpha ", true},
      // Committed as "Alpha " as the case before left it.
      {"Name", "Gamma Delta", false, nullptr, "Gamma Delta", "Alpha ", false},
      {"Other", "ab cd", true, L"set", "set", "old", false},
  };
  for (const return_case& c : cases) {
    SCOPED_TRACE(c.field + std::string(" ") + c.typed);
    f.Click(c.field);
    f.doc->OnChar('A', 1, kCtrl);
    f.Type(c.typed);
    CRF_Widget* w = f.W(c.field);
    if (c.remembered) f.doc->RememberFocusAnnot(w, 1);
    f.doc->SetFocusAnnot(nullptr);
    f.doc->RememberFocusAnnot(nullptr, 0);
    if (c.meanwhile) w->SetWidgetValue(c.meanwhile);
    f.doc->SetFocusAnnot(w);
    ASSERT_TRUE(f.Edit(c.field));
    EXPECT_EQ(U8(f.Edit(c.field)->GetText()), c.shown);
    EXPECT_TRUE(f.filler->UndoKey(f.doc, 0));
    CPDW_Edit* edit = f.Edit(c.field);
    EXPECT_EQ(edit != nullptr, c.still_in);
    EXPECT_EQ(edit ? U8(edit->GetText()) : f.Value(c.field), c.after_undo);
    f.doc->SetFocusAnnot(nullptr);
  }
}

// ------------------------------------------------------------ gates

TEST(FillGates, TableOfRules) {
  fill_doc f(
      "gates.pdf",
      {Widget("Tx", "plain", "5 80 30 90", ""), Widget("Tx", "ro", "5 70 30 78", "/Ff 1"),
       Widget("Btn", "push", "5 60 30 68", "/Ff 65536"), Widget("Btn", "check", "5 50 30 58", ""),
       Widget("Tx", "barcode", "5 40 30 48", "/PMD << >>"),
       Widget("Tx", "date", "5 30 30 38",
              "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx(\"dd\");) >> >>"),
       Widget("Tx", "late", "5 20 30 28",
              "/AA << /F << /S /JavaScript /JS ( AFDate_FormatEx(\"dd\");) >> >>"),
       Widget("Sig", "sig", "5 10 30 18", "")});
  ASSERT_TRUE(f.doc);
  struct gate_row {
    const char* field;
    int fill, handwriting, autofill, customised;
  } rows[] = {
      {"plain", 1, 1, 1, 0},   {"ro", 0, 0, 1, 0},   {"push", 0, 0, 0, 0}, {"check", 1, 1, 1, 0},
      {"barcode", 0, 0, 0, 0}, {"date", 1, 1, 1, 1}, {"late", 1, 1, 1, 0}, {"sig", 0, 0, 0, 0},
  };
  for (const gate_row& r : rows) {
    CRF_Widget* w = f.W(r.field);
    ASSERT_TRUE(w) << r.field;
    EXPECT_EQ(PFF_WidgetCanFill(w), r.fill) << r.field;
    EXPECT_EQ(PFF_WidgetCanHandwriting(w), r.handwriting) << r.field;
    EXPECT_EQ(PFF_WidgetCanAutoFill(w), r.autofill) << r.field;
    EXPECT_EQ(PFF_TextFieldIsCustomizeControl(w), r.customised) << r.field;
    EXPECT_EQ(RF_IsLockedForSignedVersion(w), 0) << r.field;
  }
  EXPECT_EQ(CPFF_FormFiller::IsFillingAllowed(f.W("plain")), 1);
  EXPECT_EQ(CPFF_FormFiller::IsFillingAllowed(f.W("push")), 0);
  // Marks: by full name, only while mark highlighting is on.
  EXPECT_EQ(RF_HasMark(&f.reader, f.W("plain")), 0);
  f.reader.AddMark(QStringLiteral("plain"));
  EXPECT_EQ(RF_HasMark(&f.reader, f.W("plain")), 1);
  EXPECT_EQ(RF_HasMark(&f.reader, f.W("ro")), 0);
  f.reader.EnableMarkHighlight(0);
  EXPECT_EQ(RF_HasMark(&f.reader, f.W("plain")), 0);
}

// Check scripts get their placeholders as values, never as code.
bool LookUpAge(void* context, const vx_wstring& name, vx_wstring& value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(context);
  auto found = values->find(U8(name));
  if (found == values->end()) return false;
  value = vx_wstring::FromUTF8(found->second.c_str());
  return true;
}

TEST(FillGates, PlaceholdersAreBoundAsValues) {
  fill_doc f("bind.pdf", {Widget("Tx", "AGE", "5 80 30 90", "/V (20)")});
  ASSERT_TRUE(f.doc);
  IRF_JSRuntime* runtime = f.doc->GetJSRuntime();
  ASSERT_TRUE(runtime);
  // A check script answers through the page's result object.
  auto eval = [&](const vx_wstring& script) {
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    bool result = false;
    context->EvalScriptBoolean(L"RIZIVA.result.ret_val = (" + script + L");", info, result);
    runtime->ReleaseContext(context);
    return result;
  };
  struct bind_case {
    const char* value;
    const char* script;
    const char* bound;
    bool passes;
  } cases[] = {
      {"20", "$AGE$ >= 18", "20 >= 18", true},
      {"", "$AGE$ == \"\"", "\"\" == \"\"", true},
      {"0||(globalThis.hit=1)", "$AGE$ >= 18", "\"0||(globalThis.hit=1)\" >= 18", false},
      {"a\"+(globalThis.hit=1)+\"", "\"$AGE$\" == 'x'", "\"a\\\"+(globalThis.hit=1)+\\\"\" == 'x'",
       false},
      {"it's", "'$AGE$' != $AGE$", "'it\\'s' != \"it\\'s\"", false},
      {"$AGE$", "$AGE$ + $AGE$ == '$AGE$$AGE$'", "\"$AGE$\" + \"$AGE$\" == '$AGE$$AGE$'", true},
  };
  for (const bind_case& c : cases) {
    std::map<std::string, std::string> values = {{"AGE", c.value}};
    vx_wstring bound;
    ASSERT_TRUE(PFF_BindPlaceholders(vx_wstring::FromUTF8(c.script), LookUpAge, &values, bound))
        << c.script;
    EXPECT_EQ(U8(bound), c.bound) << c.value;
    EXPECT_EQ(eval(bound), c.passes) << U8(bound);
  }
  // No value under the name: the check fails before any script runs.
  std::map<std::string, std::string> none;
  vx_wstring bound;
  EXPECT_FALSE(PFF_BindPlaceholders(L"$NOPE$ > 1", LookUpAge, &none, bound));
  EXPECT_TRUE(eval(L"typeof hit == 'undefined' && typeof globalThis.hit == 'undefined'"));
}

// The data check of a filled field: its check script with the placeholders
// bound, the check's description as the field's tip when it fails.
TEST(FillGates, ValidateFieldRunsTheBoundCheck) {
  fill_doc f("validate.pdf", {Widget("Tx", "AGE", "5 80 30 90", "/V (20)"),
                              Widget("Tx", "checked", "5 60 30 70", "/V (x)"),
                              Widget("Tx", "empty", "5 40 30 50", "")});
  ASSERT_TRUE(f.doc);
  CRF_DataSpecConfig* config = f.reader.GetDataSpecConfig();
  ASSERT_TRUE(config);
  f.W("checked")->SetDSName(L"chk");
  f.W("empty")->SetDSName(L"chk");
  CRF_LogicalScript* check = config->AddLogicalScript(L"chk");
  check->m_CheckDesc = L"Adults only";
  const QString tips = QStringLiteral("checked");
  struct check_case {
    const char* age;
    const wchar_t* script;
    int passes;
  } cases[] = {
      {"20", L"RIZIVA.result.ret_val = $AGE$ >= 18;", 1},
      {"12", L"RIZIVA.result.ret_val = $AGE$ >= 18;", 0},
      {"0||(globalThis.hit=1)", L"RIZIVA.result.ret_val = $AGE$ >= 18;", 0},
      {"20", L"RIZIVA.result.ret_val = $NOPE$ >= 18;", 0},
  };
  for (const check_case& c : cases) {
    f.W("AGE")->SetWidgetValue(vx_wstring::FromUTF8(c.age));
    check->m_CheckScript = c.script;
    f.doc->ClearTipMessages();
    EXPECT_EQ(PFF_ValidateField(f.W("checked")), c.passes) << c.age;
    EXPECT_EQ(f.doc->GetTipMessageList(tips).size(), c.passes ? 0 : 1) << c.age;
    // An empty field passes whatever its check says.
    EXPECT_EQ(PFF_ValidateField(f.W("empty")), 1);
  }
  EXPECT_EQ(f.doc->GetTipMessageList(tips), QStringList() << QStringLiteral("Adults only"));
  // The value never ran as code.
  IRF_JSRuntime* runtime = f.doc->GetJSRuntime();
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info;
  bool untouched = false;
  context->EvalScriptBoolean(L"RIZIVA.result.ret_val = typeof hit == 'undefined';", info,
                             untouched);
  runtime->ReleaseContext(context);
  EXPECT_TRUE(untouched);
}

std::string Fill(const std::string& colour) {
  const std::string content = colour + " 0 0 20 10 re f";
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 20 10] /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// The colour a button shows at its centre (device probe).
uint32_t Probe(CPFF_FormField* filler, CRF_PageView* view, CRF_Widget* widget) {
  vx_dib bitmap;
  bitmap.Create(100, 100, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix m(1, 0, 0, -1, 0, 100);
  filler->OnDraw(view, widget, &device, &m);
  return bitmap.GetPixel(20, 85) & 0xFFFFFF;
}

TEST(ButtonFillers, PushModeShowsRolloverAndDown) {
  // Objects 4 and 5 the buttons, 6 to 8 their normal (grey), rollover
  // (red) and down (blue) pictures.
  const std::string ap = "/AP << /N 6 0 R /R 7 0 R /D 8 0 R >>";
  fill_doc f("push.pdf", {Widget("Btn", "pushmode", "10 10 30 20", "/Ff 65536 /H /P " + ap),
                          Widget("Btn", "invert", "10 40 30 50", "/Ff 65536 " + ap), Fill("0.5 g"),
                          Fill("1 0 0 rg"), Fill("0 0 1 rg")});
  ASSERT_TRUE(f.doc);
  const uint32_t grey = 0x7F7F7F, red = 0xFF0000, blue = 0x0000FF;
  CRF_Widget* push = f.W("pushmode");
  CPFF_FormField* filler = f.filler->GetFormFiller(push, 1);
  ASSERT_TRUE(filler);
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(Probe(filler, f.pv, push), grey)) << std::hex << Probe(filler, f.pv, push);
  filler->OnMouseEnter(f.pv, push, 0);
  EXPECT_TRUE(near(Probe(filler, f.pv, push), red)) << std::hex << Probe(filler, f.pv, push);
  filler->OnLButtonDown(f.pv, push, 0, f.Center(push));
  EXPECT_TRUE(near(Probe(filler, f.pv, push), blue)) << std::hex << Probe(filler, f.pv, push);
  filler->OnLButtonUp(f.pv, push, 0, f.Center(push));
  EXPECT_TRUE(near(Probe(filler, f.pv, push), red));
  filler->OnMouseExit(f.pv, push, 0);
  EXPECT_TRUE(near(Probe(filler, f.pv, push), grey));
  // Invert mode: always the normal picture.
  CRF_Widget* invert = f.W("invert");
  CPFF_FormField* other = f.filler->GetFormFiller(invert, 1);
  other->OnMouseEnter(f.pv, invert, 0);
  other->OnLButtonDown(f.pv, invert, 0, f.Center(invert));
  vx_dib bitmap;
  bitmap.Create(100, 100, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix m(1, 0, 0, -1, 0, 100);
  other->OnDraw(f.pv, invert, &device, &m);
  EXPECT_TRUE(near(bitmap.GetPixel(20, 55) & 0xFFFFFF, grey));
}

}  // namespace

// A script's setFocus scrolls to a widget and focuses it, but never clicks
// it: a push button's action does not run on a script's say, while a
// text field takes the keyboard focus.
TEST(FocusFromScripts, FocusesWithoutClicking) {
  fill_doc f("focus.pdf",
             {Widget("Btn", "push", "5 40 30 50",
                     "/Ff 65536 /A << /S /JavaScript /JS (clicked = (clicked || 0) + 1;) >>"),
              Widget("Tx", "text", "5 10 60 18", "")});
  ASSERT_TRUE(f.doc);
  IRF_JSRuntime* runtime = f.doc->GetJSRuntime();
  ASSERT_NE(runtime, nullptr);
  auto run = [&](const wchar_t* script) {
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    context->RunScript(script, info);
    runtime->ReleaseContext(context);
    // The request is delivered from the event loop.
    QCoreApplication::processEvents();
  };
  run(L"var clicked = 0; getField('push').setFocus();");
  run(L"app.alert(String(clicked));");
  EXPECT_EQ(f.Events("alert"), 1);
  EXPECT_EQ(f.reader.lastAlert, "0");
  EXPECT_EQ(f.doc->GetFocusAnnot(), nullptr);
  run(L"getField('text').setFocus();");
  EXPECT_EQ(f.doc->GetFocusAnnot(), f.W("text"));
}
