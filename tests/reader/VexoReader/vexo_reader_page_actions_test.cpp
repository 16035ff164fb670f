// Script alerts, the action looks the page restyles, the window's file,
// view and tool actions, and the page methods that drive them.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

#include "VexoReaderActiveX.h"
#include "VexoReaderEvents.h"
#include "framework/base/rf_scramble.h"
#include "framework/security/rf_seal.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

// A page view that only records what it is asked.
class recording_view : public CRF_DocView {
 public:
  // The base gets null for both arguments, so the mode getters below answer from this class's own
  // fields instead of a real view's state.
  recording_view() : CRF_DocView(nullptr, nullptr) {}
  int GetShowMode() const override { return show; }
  int GetFitMode() const override { return fit; }
  // The new mode is stored as well as logged, because GetShowMode must report it afterwards: the
  // view tests send the same mode twice and expect one call, which only works if the window sees
  // the first switch as done. SwitchFitMode does the same for GetFitMode.
  void SwitchLayout(int mode) override {
    calls.push_back("layout " + std::to_string(mode));
    show = mode;
  }
  void SwitchFitMode(int mode) override {
    calls.push_back("fit " + std::to_string(mode));
    fit = mode;
  }
  // Logged without keeping any state; std::to_string prints six decimals, so a factor of 1.5 reads
  // "zoom 1.500000".
  void Zoom(float zoom) override { calls.push_back("zoom " + std::to_string(zoom)); }
  int show = RF_SHOW_SINGLE;
  int fit = RF_ZOOM_VALUE;
  journal calls;
};

// The window with the alert box, the dialogs and the mode view answered.
class action_window : public recording_window {
 public:
  // With real_alert on, the reader's own code builds the message box and ends in RunAlertBox
  // below. With it off, the fixture's version only writes a line such as "alert T|early|1|1" to
  // `log`, which lets a test see when an alert arrives without building a box.
  int AppAlert(const QString& message, const QString& title, int type, int icon) override {
    return real_alert ? VexoReader::AppAlert(message, title, type, icon)
                      : recording_window::AppAlert(message, title, type, icon);
  }
  // Stands in for running the modal box, which would block the test. The box is flattened to
  // "text|informative text|buttons|icon|format", so an OK-only critical alert reads "Title|Body
  // <b>|1024|3|plain", and `press` is returned as the button the user chose.
  int RunAlertBox(QMessageBox* box) override {
    // Found by the object name Qt gives its internal label, since QMessageBox has no accessor for
    // that label's text format. When there is no such label, the line gets "-" and "rich", which
    // no expected line matches.
    QLabel* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    shown.push_back(box->text().toStdString() + "|" +
                    (info ? info->text().toStdString() : std::string("-")) + "|" +
                    std::to_string(static_cast<int>(box->standardButtons())) + "|" +
                    std::to_string(static_cast<int>(box->icon())) + "|" +
                    (info && info->textFormat() == Qt::PlainText ? "plain" : "rich"));
    return press;
  }
  QString AskOpenFileNameOfMenu() override { return open_answer; }
  QString AskSaveAsFileName(const QString& proposed) override {
    proposed_names.push_back(proposed.toStdString());
    return save_answer;
  }
  // Reports success without writing anything, so the paths used by the tests need not exist.
  int SaveAs(const wchar_t* path) override {
    saved_as.push_back(RF_VXWS2QString(path).toStdString());
    return 1;
  }
  void OpenMailUrl(const QUrl& url) override { mails.push_back(url); }
  // Inside this const method `view` is const too, hence the cast to hand out the mutable pointer
  // the signature asks for. The switch is off by default, so tests with a real document keep the
  // reader's own view.
  CRF_DocView* ModeView() const override {
    return use_recording_view ? const_cast<recording_view*>(&view) : VexoReader::ModeView();
  }
  // A fixed name, so that the event text checked in the seal test doesn't depend on the account
  // running it.
  vx_wstring GetCurrentUserName() const override { return L"Dr. Who"; }
  bool real_alert = true;
  int press = QMessageBox::Ok;
  QString open_answer, save_answer;
  journal shown, proposed_names, saved_as;
  QList<QUrl> mails;
  bool use_recording_view = false;
  recording_view view;
};

// Member order matters: `app` and `ctx` are built before the constructor body creates the window,
// and `window`, declared last, is destroyed first, while both still exist.
struct action_scope {
  action_scope() {
    window.reset(new action_window);
    window->resize(1000, 700);
    window->show();
    Flush();
  }
  // Null when the file did not open, so callers can wrap the call in ASSERT_TRUE. The flush runs
  // work queued by opening before the active viewer is looked up.
  VexoPDFViewer* Open(const std::string& path) {
    if (!window->OpenFile(docfix::W(path).c_str(), 0)) return nullptr;
    Flush();
    return window->GetActivePDFViewer();
  }
  // Null while no viewer is active, for instance before the first Open.
  CRF_Document* Doc() const {
    VexoPDFViewer* f = window->GetActivePDFViewer();
    return f ? f->GetDocument() : nullptr;
  }
  app_scope app;
  pdfopen::context_scope ctx;
  std::unique_ptr<action_window> window;
};

// Calls a slot by name through the meta-object, as the tests have no direct access to rely on. The
// direct connection runs it before returning, so its effects can be checked on the next line. A
// missing name or a wrong signature makes invokeMethod return false; the ASSERT then leaves only
// this helper, and the calling test goes on, marked as failed.
void Slot(QObject* o, const char* slot, bool checked) {
  ASSERT_TRUE(QMetaObject::invokeMethod(o, slot, Qt::DirectConnection, Q_ARG(bool, checked)))
      << slot;
}

// For slots without a parameter; the meta-object matches the argument list too, so the two kinds
// can't share one call.
void Slot(QObject* o, const char* slot) {
  ASSERT_TRUE(QMetaObject::invokeMethod(o, slot, Qt::DirectConnection)) << slot;
}

// Puts a semicolon between entries, so {"a", "b"} gives "a;b" and an empty journal gives "". One
// comparison thus checks content, order and number of entries.
std::string Join(const journal& j) {
  std::string out;
  for (const std::string& line : j) out += (out.empty() ? "" : ";") + line;
  return out;
}

// ---- alerts

TEST(VexoReaderAlerts, TypesIconsAndAnswers) {
  const int OkCancel = QMessageBox::Ok | QMessageBox::Cancel;
  const int YesNo = QMessageBox::Yes | QMessageBox::No;
  const int YesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  const int Ok = QMessageBox::Ok;
  // Each row gives the script's type and icon, the box expected, the button pressed and the number
  // returned to the script: OK 1, Cancel 2, No 3, Yes 4, anything else 0. The last two rows show
  // that type and icon fall back separately: type 7 or -1 gives a lone OK button and icon 9 the
  // critical one, while type -1 with icon 2 still shows a question mark.
  struct row {
    int type, icon;
    int buttons;
    QMessageBox::Icon shown_icon;
    int press, answer;
  } rows[] = {
      {1, 1, OkCancel, QMessageBox::Warning, QMessageBox::Ok, 1},
      {1, 1, OkCancel, QMessageBox::Warning, QMessageBox::Cancel, 2},
      {2, 2, YesNo, QMessageBox::Question, QMessageBox::Yes, 4},
      {2, 2, YesNo, QMessageBox::Question, QMessageBox::No, 3},
      {2, 2, YesNo, QMessageBox::Question, QMessageBox::NoButton, 0},
      {3, 3, YesNoCancel, QMessageBox::Information, QMessageBox::Cancel, 2},
      {3, 3, YesNoCancel, QMessageBox::Information, QMessageBox::Escape, 0},
      {0, 0, Ok, QMessageBox::Critical, QMessageBox::Ok, 1},
      {7, 9, Ok, QMessageBox::Critical, QMessageBox::Ok, 1},
      {-1, 2, Ok, QMessageBox::Question, QMessageBox::Ok, 1},
  };
  action_scope s;
  for (const row& r : rows) {
    s.window->shown.clear();
    s.window->press = r.press;
    int answer = s.window->AppAlert("Body <b>", "Title", r.type, r.icon);
    EXPECT_EQ(answer, r.answer) << r.type << "/" << r.icon << " pressing " << r.press;
    ASSERT_EQ(s.window->shown.size(), 1u);
    EXPECT_EQ(s.window->shown[0], "Title|Body <b>|" + std::to_string(r.buttons) + "|" +
                                      std::to_string(static_cast<int>(r.shown_icon)) + "|plain")
        << r.type << "/" << r.icon;
  }
  // An empty title gets the window's own.
  s.window->shown.clear();
  s.window->AppAlert("x", "", 0, 0);
  ASSERT_EQ(s.window->shown.size(), 1u);
  // 27 characters cover the title and its separator, so a longer title would fail as well.
  EXPECT_EQ(s.window->shown[0].substr(0, 27), "Warning: JavaScript Window|");
  // Script markup stays characters.
  s.window->shown.clear();
  s.window->AppAlert("<img src=\"file:///etc/hostname\">", "T", 0, 0);
  // rfind with position 0 can match only at the start, which makes this a starts-with check.
  EXPECT_EQ(s.window->shown[0].rfind("T|<img src=\"file:///etc/hostname\">|", 0), 0u);
  EXPECT_NE(s.window->shown[0].find("|plain"), std::string::npos);
}

TEST(VexoReaderAlerts, PageAlertsAndDeferredAlerts) {
  action_scope s;
  // The page asked for the alerts: an event, no box, 0 to the script.
  s.window->m_bBrowserJSAlert = 1;
  // Had a box been shown, Yes would have come back as 4, so the 0 below can't come from a pressed
  // button.
  s.window->press = QMessageBox::Yes;
  EXPECT_EQ(s.window->AppAlert("to the page", "T", 2, 2), 0);
  EXPECT_TRUE(s.window->shown.empty());
  EXPECT_EQ(Join(s.window->events), "warningMessageBox:to the page");
  s.window->m_bBrowserJSAlert = 0;

  // No document, or one still opening: posted and shown later.
  s.window->real_alert = false;
  // The 0 is returned before anyone has seen the alert; the log stays empty until Flush runs the
  // event loop.
  EXPECT_EQ(s.window->JS_AppAlert(L"early", L"T", 1, 1), 0);
  EXPECT_TRUE(s.window->log.empty());
  Flush();
  EXPECT_EQ(Join(s.window->log), "alert T|early|1|1");
  s.window->log.clear();
  ASSERT_TRUE(s.Open(FormFile("alerts.pdf")));
  s.window->log.clear();
  // Puts the opened document back into the state of one still loading, which takes the posted path
  // even though a viewer exists.
  s.Doc()->SetInitialized(0);
  EXPECT_EQ(s.window->JS_AppAlert(L"opening", L"", 2, 2), 0);
  EXPECT_TRUE(s.window->log.empty());
  Flush();
  // The empty title arrives unchanged, because the default title is filled in by the reader's
  // AppAlert, which is bypassed while real_alert is off.
  EXPECT_EQ(Join(s.window->log), "alert |opening|2|2");
  // An opened document's alert is shown at once.
  s.Doc()->SetInitialized(1);
  s.window->log.clear();
  s.window->JS_AppAlert(L"now", L"T", 0, 0);
  // Checked without a Flush, which proves the alert did not go through the event queue.
  EXPECT_EQ(Join(s.window->log), "alert T|now|0|0");
}

// ---- action looks and hooks

TEST(VexoReaderActionLooks, MarkModesAndPageIcons) {
  action_scope s;
  QAction* mark = s.window->getActionMapping().value("tool_mark");
  ASSERT_TRUE(mark);
  struct row {
    int mode;
    const char* text;
  } rows[] = {{1, "Question"}, {2, "Work spot"}, {0, "Mark"}};
  // Mode 0 comes last so that "Mark" has to replace another text and can't pass as the initial
  // one.
  for (const row& r : rows) {
    s.window->SetMarkMode(r.mode);
    EXPECT_EQ(s.window->m_nMarkMode, r.mode);
    EXPECT_EQ(mark->text().toStdString(), r.text);
    EXPECT_EQ(mark->toolTip().toStdString(), r.text);
    EXPECT_FALSE(mark->icon().isNull());
  }
  // An unknown mode is kept as given, yet the action looks as it does for mode 0.
  s.window->SetMarkMode(7);
  EXPECT_EQ(s.window->m_nMarkMode, 7);
  EXPECT_EQ(mark->text().toStdString(), "Mark");

  // A page icon: Base64 of a PNG; undecodable data leaves no icon.
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  const QString icon = QString::fromLatin1(png.toBase64());
  // The member pointer's type picks the overload taking text and icon; SetMarkMode also has one
  // taking a mode number.
  struct page_row {
    const char* name;
    void (VexoReader::*set)(const QString&, const QString&);
  } page_rows[] = {{"tool_mark", &VexoReader::SetMarkMode},
                   {"external_custom", &VexoReader::SetExternalCustomMode},
                   {"external_back", &VexoReader::SetExternalBackMode}};
  for (const page_row& r : page_rows) {
    QAction* a = s.window->getActionMapping().value(r.name);
    ASSERT_TRUE(a) << r.name;
    (s.window.get()->*r.set)("Go", icon);
    EXPECT_EQ(a->text(), QString("Go")) << r.name;
    EXPECT_EQ(a->toolTip(), QString("Go")) << r.name;
    // The pixmap is asked for at the picture's own 8 × 8 size, so the middle pixel is compared
    // without scaling.
    EXPECT_EQ(a->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red)) << r.name;
    (s.window.get()->*r.set)("Bad", "not an image!");
    // The same action held the red icon a moment ago, so a null icon means the old one was
    // dropped, not kept. The text is still applied.
    EXPECT_TRUE(a->icon().isNull()) << r.name;
    EXPECT_EQ(a->text(), QString("Bad")) << r.name;
  }
}

TEST(VexoReaderActionLooks, EmailAddressLists) {
  struct row {
    const char* text;
    int flag;
    std::string want;
  } rows[] = {
      {"a@x.org;b@y.org", 0, "SMTP:a@x.org,SMTP:b@y.org"},
      {"a@x.org;b@y.org", 1, "a@x.org,b@y.org"},
      {";a@x.org;b@y.org", 1, ";a@x.org;b@y.org"},
      {"a@x.org;;b@y.org;", 0, "SMTP:a@x.org,SMTP:;b@y.org;"},
      {"", 0, ""},
  };
  for (const row& r : rows) {
    // The old entry must vanish in every row, the one with empty text included: the list is
    // replaced, not appended to.
    QList<QByteArray> list{"stale"};
    VexoReader::GetEmailAddressArry(list, r.text, r.flag);
    std::string got;
    for (const QByteArray& b : list) got += (got.empty() ? "" : ",") + b.toStdString();
    EXPECT_EQ(got, r.want) << r.text;
  }
}

// ---- file actions

TEST(VexoReaderFileActions, SaveAsNamesEmailAndSilenceWithoutDocument) {
  action_scope s;
  QObject* w = s.window.get();
  // Without a document the frame actions do nothing and ask nothing.
  s.window->use_recording_view = false;
  for (const char* slot :
       {"on_actionFile_Print_triggered", "on_actionFile_Email_triggered",
        "on_actionFile_SaveAs_triggered", "on_actionFile_Close_triggered",
        "on_actionFile_Properties_triggered", "on_actionPageDisplay_RotateClockwise_triggered",
        "on_actionPageNavigation_NextPage_triggered", "on_actionSelectZoom_ZoomIn_triggered",
        "on_actionSplitView_triggered", "on_actionBackToMain_triggered",
        "on_actionSignature_Panel_triggered"})
    Slot(w, slot);
  // These slots take the checked state, so they need the other Slot overload.
  for (const char* slot :
       {"on_actionPageDisplay_TwoUp_triggered", "on_actionSelectZoom_FitPage_toggled",
        "on_actionAnnotTool_Circle_toggled", "on_actionSelectZoom_HandTool_toggled"})
    Slot(w, slot, true);
  EXPECT_TRUE(s.window->asked.empty());
  EXPECT_TRUE(s.window->proposed_names.empty());
  EXPECT_TRUE(s.window->mails.isEmpty());
  EXPECT_EQ(s.window->GetNavigateMode(), 0);
  // The external buttons and the dictionary toggle work without one.
  Slot(w, "on_actionExternalCustom_triggered");
  Slot(w, "on_actionExternalBack_triggered");
  // The journal has not been cleared since the window was made, so this exact match also shows
  // that none of the slots above raised an event.
  EXPECT_EQ(Join(s.window->events), "externalCustomClicked;externalBackClicked");

  ASSERT_TRUE(s.Open(FormFile("named.pdf")));
  // ".pdf" is appended unless the name already ends in it, in either case; "r.pdf.txt" merely
  // contains it and becomes "r.pdf.txt.pdf". An empty answer is a cancelled dialog, and the null
  // beside it means that SaveAs is not called.
  struct row {
    const char* answer;
    const char* saved;
  } rows[] = {{"/tmp/out/X", "/tmp/out/X.pdf"},
              {"/tmp/out/X.PDF", "/tmp/out/X.PDF"},
              {"/tmp/out/r.pdf.txt", "/tmp/out/r.pdf.txt.pdf"},
              {"", nullptr}};
  for (const row& r : rows) {
    s.window->saved_as.clear();
    s.window->save_answer = r.answer;
    Slot(w, "on_actionFile_SaveAs_triggered");
    EXPECT_EQ(Join(s.window->saved_as), r.saved ? r.saved : "") << r.answer;
  }
  EXPECT_EQ(s.window->proposed_names.back(), "named.pdf");

  // The mail action hands over one mailto URL with the path inside its query.
  Slot(w, "on_actionFile_Email_triggered");
  ASSERT_EQ(s.window->mails.size(), 1);
  const QUrl mail = s.window->mails[0];
  EXPECT_EQ(mail.scheme(), QString("mailto"));
  const QString path = s.window->GetActivePDFViewer()->GetFilePath();
  // The query is taken fully encoded and decoded once, so the comparison is with the plain path,
  // whatever characters had to be escaped in the URL.
  EXPECT_EQ(QUrl::fromPercentEncoding(mail.query(QUrl::FullyEncoded).toLatin1()),
            "Attach=\"\"" + path + "\"\"");
}

TEST(VexoReaderFileActions, BackupBlobsOpenOnlyWhenTheyDecrypt) {
  action_scope s;
  std::string pdf;
  ASSERT_TRUE(vxtest::ReadFile(FormFile("blob-source.pdf"), &pdf));
  const QByteArray blob = RF_BackupEncrypt(QByteArray::fromStdString(pdf));
  const std::string dir = vxtest::ScratchDir();
  // The upper-case extension and the space are deliberate: the file must still be recognized as a
  // blob, and its title below is the name without the extension.
  ASSERT_TRUE(vxtest::WriteFile(dir + "/Visit 2.ENC", blob.toStdString()));
  QByteArray damaged = blob;
  // Flips a single bit in the middle, so the length stays right and only the content can give the
  // damage away.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/damaged.enc", damaged.toStdString()));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/short.enc", blob.left(20).toStdString()));

  // Altered and truncated blobs must end alike: one error message and no document left in the
  // window.
  for (const char* bad : {"/damaged.enc", "/short.enc"}) {
    s.window->asked.clear();
    s.window->open_answer = QString::fromStdString(dir + bad);
    Slot(s.window.get(), "on_actionFile_Open_triggered");
    Flush();
    EXPECT_EQ(Join(s.window->asked), "error|Unknown error") << bad;
    EXPECT_EQ(s.window->CountDocuments(), 0) << bad;
  }
  s.window->asked.clear();
  s.window->open_answer = QString::fromStdString(dir + "/Visit 2.ENC");
  Slot(s.window.get(), "on_actionFile_Open_triggered");
  Flush();
  EXPECT_TRUE(s.window->asked.empty()) << Join(s.window->asked);
  ASSERT_EQ(s.window->CountDocuments(), 1);
  ASSERT_TRUE(s.Doc());
  EXPECT_EQ(s.Doc()->m_wsTitle, vx_wstring(L"Visit 2"));
  EXPECT_EQ(s.Doc()->m_bTempFile, 1);
  EXPECT_EQ(s.Doc()->GetPageCount(), 1);
}

// ---- view actions and page modes

TEST(VexoReaderViewActions, PageAndFitModesReachTheViewOnce) {
  action_scope s;
  s.window->use_recording_view = true;
  // Reused for the fit modes below, where page_mode holds the fit mode.
  struct row {
    int page_mode;
    std::string call;
  } pages[] = {{0, "layout 0"}, {1, "layout 1"}, {2, "layout 2"},
               {3, "layout 3"}, {7, "layout 1"}, {-1, "layout 1"}};
  for (const row& r : pages) {
    s.window->view.show = r.page_mode == 1 ? 0 : 1;  // never the asked one
    // 7 and -1 are expected to fall back to layout 1. Starting from 1 would make that the active
    // mode, the view would not be asked and the journal would stay empty.
    if (r.page_mode == 7 || r.page_mode == -1) s.window->view.show = 0;
    s.window->view.calls.clear();
    Slot(s.window.get(), VexoReaderActiveX::PageModeSlot(r.page_mode), true);
    EXPECT_EQ(Join(s.window->view.calls), r.call) << r.page_mode;
    // The active mode again: the view is not asked; unchecking asks nothing.
    Slot(s.window.get(), VexoReaderActiveX::PageModeSlot(r.page_mode), true);
    Slot(s.window.get(), VexoReaderActiveX::PageModeSlot(r.page_mode), false);
    EXPECT_EQ(Join(s.window->view.calls), r.call) << r.page_mode;
  }
  // Modes 0 to 3 reach the view as the mode plus 2, so 1 becomes "fit 3". Values outside that
  // range are treated like mode 2 and give "fit 4".
  row fits[] = {{0, "fit 2"}, {1, "fit 3"}, {2, "fit 4"},
                {3, "fit 5"}, {9, "fit 4"}, {-4, "fit 4"}};
  for (const row& r : fits) {
    s.window->view.fit = RF_ZOOM_VALUE;
    s.window->view.calls.clear();
    Slot(s.window.get(), VexoReaderActiveX::FitModeSlot(r.page_mode), true);
    Slot(s.window.get(), VexoReaderActiveX::FitModeSlot(r.page_mode), true);
    Slot(s.window.get(), VexoReaderActiveX::FitModeSlot(r.page_mode), false);
    EXPECT_EQ(Join(s.window->view.calls), r.call) << r.page_mode;
  }
}

TEST(VexoReaderViewActions, PanelsBackToMainAndEscape) {
  action_scope s;
  QObject* w = s.window.get();
  // The dictionary toggle alternates 1 and 0; from 2 it goes to 1.
  for (int expect : {1, 0, 1}) {
    // The checked state passed in does not decide the result: false three times in a row gives 1,
    // 0, 1, so the slot goes by the current panel mode.
    Slot(w, "on_actionNavigate_Dictionary_toggled", false);
    EXPECT_EQ(s.window->GetDocumentRightPanelMode(), expect);
  }
  s.window->SetDocumentRightPanelMode(2, true);
  Slot(w, "on_actionNavigate_Dictionary_toggled", true);
  EXPECT_EQ(s.window->GetDocumentRightPanelMode(), 1);

  ASSERT_TRUE(s.Open(FormFile("panels.pdf")));
  // Starts from another panel, so the first trigger has to switch to 5. The second closes the
  // panel with 0 and does not return to 1.
  s.window->SetNavigateMode(1, true);
  Slot(w, "on_actionSignature_Panel_triggered");
  EXPECT_EQ(s.window->GetNavigateMode(), 5);
  Slot(w, "on_actionSignature_Panel_triggered");
  EXPECT_EQ(s.window->GetNavigateMode(), 0);
  // A top-level document stays.
  Slot(w, "on_actionBackToMain_triggered");
  EXPECT_EQ(s.window->CountDocuments(), 1);

  // Hosted, Escape never closes the window.
  CRF_App::Get()->m_bHostWindow = 1;
  s.window->on_shortcut_esc_pressed();
  // Lets a queued close take effect before visibility is checked.
  Flush();
  EXPECT_TRUE(s.window->isVisible());
  // The flag sits on the application object, not on the window, so it is put back before the scope
  // is torn down.
  CRF_App::Get()->m_bHostWindow = 0;
}

// ---- tools

TEST(VexoReaderToolActions, ChoosingTools) {
  action_scope s;
  QObject* w = s.window.get();
  ASSERT_TRUE(s.Open(FormFile("tools.pdf")));
  CRF_Document* doc = s.Doc();
  // The table below relies on which tools are registered: select and mark are, circle is not.
  ASSERT_TRUE(doc->GetToolHandlerByName("tool_select"));
  ASSERT_FALSE(doc->GetToolHandlerByName("tool_circle")) << "the test needs it unregistered";
  ASSERT_TRUE(doc->GetToolHandlerByName("tool_mark"));
  s.window->events.clear();

  // The rows build on each other and must stay in this order. Choosing the current tool again or
  // unchecking it changes nothing, an unregistered tool leaves the current one in place, and the
  // hand tool means no tool at all, which is why its second row adds no event.
  struct row {
    const char* slot;
    bool checked;
    const char* tool;  // current tool after the slot; "" none
    int tool_events;   // "currentToolChanged" events the slot adds
  } rows[] = {
      {"on_actionSelectZoom_SelectTool_toggled", true, "tool_select", 1},
      {"on_actionSelectZoom_SelectTool_toggled", true, "tool_select", 0},
      {"on_actionSelectZoom_SelectTool_toggled", false, "tool_select", 0},
      {"on_actionAnnotTool_Circle_toggled", true, "tool_select", 0},
      {"on_actionSelectZoom_HandTool_toggled", true, "", 1},
      {"on_actionSelectZoom_HandTool_toggled", true, "", 0},
      {"on_actionSelectZoom_LoupeTool_toggled", true, "", 0},
  };
  for (const row& r : rows) {
    // Events pile up over the rows, so each row is judged by the difference between the counts
    // before and after its slot.
    size_t before = std::count(s.window->events.begin(), s.window->events.end(),
                               std::string("currentToolChanged"));
    Slot(w, r.slot, r.checked);
    size_t after = std::count(s.window->events.begin(), s.window->events.end(),
                              std::string("currentToolChanged"));
    EXPECT_EQ(s.window->GetCurrentTool().toStdString(), r.tool) << r.slot;
    EXPECT_EQ(static_cast<int>(after - before), r.tool_events) << r.slot;
  }
  // The unregistered circle still became the annotation button's default.
  EXPECT_EQ(s.window->GetAnnotToolButton()->defaultAction(),
            s.window->GetAction("actionAnnotTool_Circle"));
  // Mark: on, then off.
  Slot(w, "on_actionAnnotTool_Mark_triggered", false);
  EXPECT_EQ(s.window->GetCurrentTool(), QString("tool_mark"));
  Slot(w, "on_actionAnnotTool_Mark_triggered", false);
  EXPECT_EQ(s.window->GetCurrentTool(), QString());
}

TEST(VexoReaderToolActions, SealButtonReleasesASetSeal) {
  action_scope s;
  CRF_SealStore* store = s.window->GetSealStore();
  ASSERT_TRUE(store);
  // Stored under the same key that is read back at the end, so the empty result there shows the
  // slot cleared it.
  store->SetSealPassword(L"seal", "secret");
  s.window->SetSeal(1);
  Slot(s.window.get(), "on_actionSignature_Seal_triggered");
  // The event carries the name from GetCurrentUserName and an empty second value; the stored
  // password must not appear in it.
  EXPECT_EQ(Join(s.window->events), "certPassVerified:Dr. Who,");
  EXPECT_EQ(store->GetSealPassword(L"seal"), std::string());
  EXPECT_EQ(s.window->GetSealState(), 0);
}

}  // namespace
