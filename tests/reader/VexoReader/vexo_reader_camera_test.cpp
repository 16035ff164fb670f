// The reader window's bars, its camera panel and camera action, and values
// recognised from a photo going into the form. The camera is the capture
// library's stand-in (one device, photos written into a private folder);
// recognition answers come from the scripted ZAZ stand-in server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include "PFF_Module.h"
#include "capture/ZAZCaptureCamera.h"
#include "capture/ZAZCaptureImageDialog.h"
#include "capture/ZAZCaptureImageWidget.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "vexoDocumentTip.h"
#include "vexo_activex_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexoax;

// The length counts the data alone. The line breaks after "stream" and before "endstream" are not
// part of it.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Each field is a strip 90 wide and 8 high, so y = 90 gives the rectangle 5 90 95 98. Callers keep
// their y values at least 8 apart so that the strips do not overlap. The extra text goes into the
// dictionary as it is and must be valid PDF entries.
std::string Field(const std::string& name, int y, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 95 " + std::to_string(y + 8) + "] " + extra + " >>";
}

// One page, objects 4 on: plain fields "a", "b" and "c"; "ro" read-only;
// "sig" a signature field; "hw" a handwriting value that locks "locked";
// "fmt" whose format script (the stand-in's "upper") upper-cases its value.
std::string CameraForm(const std::string& file) {
  // Numbering starts at 4, so an entry's object number is its index plus 4: "a" is 4, "c" is 11
  // and the closing stream is 12, which "hw" refers to as its value. Inserting or moving an entry
  // shifts these numbers, and both that reference and the list below must follow.
  const std::vector<std::string> bodies = {
      Field("a", 90),
      Field("b", 80),
      Field("ro", 70, "/Ff 1 /V (r)"),
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 60 95 68] >>",
      Field("hw", 50,
            "/V 12 0 R /Lock << /Type /SigFieldLock /Action /Include /Fields [(locked)] >>"),
      Field("locked", 40, "/V (keep)"),
      Field("fmt", 30, "/V (ABC) /AA << /F << /S /JavaScript /JS (upper) >> >>"),
      Field("c", 20),
      Stream("/HW true /HWFormat /Base64", "/9j/4AAQ"),
  };
  // Objects 4 to 11 are the fields. The stream, object 12, is left out because it is only a value.
  // The same list is used for the page and for the form, so each field is also a widget that Named
  // can find on the page.
  const std::string refs = "4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R";
  return docfix::WriteDoc(file, {refs}, bodies, "/AcroForm << /Fields [" + refs + "] >>",
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// Form scripts as a stand-in engine runs them: "upper" upper-cases the
// value being formatted; everything else succeeds doing nothing.
struct format_context : IRF_JSContext {
  void OnField_Format(pdf_form_field*, vx_wstring* value) override { pending = value; }
  bool RunScript(const vx_wstring& script, vx_wstring& info) override {
    if (script == L"upper" && pending) {
      QString text = RF_VXWS2QString(pending->c_str()).toUpper();
      *pending = RF_QString2VXWS(text);
    }
    // Forgotten after every run, whichever script it was, so a later script cannot write through a
    // pointer to a value that no longer exists.
    pending = nullptr;
    info = L"ok";
    return true;
  }
  vx_wstring* pending = nullptr;
};
// The context is a member and lives as long as its runtime, so there is nothing to do when it is
// released.
struct format_runtime : IRF_JSRuntime {
  IRF_JSContext* NewContext() override { return &context; }
  void ReleaseContext(IRF_JSContext*) override {}
  format_context context;
};
// Each document asks for a runtime of its own, which is deleted when handed back. The factory
// itself belongs to the test scope, so Release must not delete it.
struct format_factory : IRF_JSRuntimeFactory {
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new format_runtime; }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  void Release() override {}
};

// A field that does not exist reads as an empty text, the same as an empty field. The second
// output of the lookup is not used.
QString Value(CRF_Document* doc, const char* name) {
  int hw = 0;
  return RF_VXWS2QString(
      RF_GetInterForm(doc, 1)->GetFieldValue(vx_wstring::FromUTF8(name), hw).c_str());
}

// The document's change records: field name to "old>new" texts.
std::map<std::string, std::vector<std::string>> Records(CRF_Document* doc) {
  std::map<std::string, std::vector<std::string>> out;
  CRF_ModifyRecords& records = doc->GetModifyRecords();
  for (int i = 0; i < records.GetCount(); i++) {
    CRF_ModifyRecord* r = records.GetAt(i);
    out[r->m_wsName.UTF8Encode().c_str()].push_back(
        std::string(r->m_wsOldVal.UTF8Encode().c_str()) + ">" + r->m_wsNewVal.UTF8Encode().c_str());
  }
  return out;
}

// Looks at the first page only and loads its annotations before counting them. Annotations that
// are not widgets are skipped by the cast. The name compared is the field's own /T entry, and null
// comes back when none matches.
CRF_Widget* Named(CRF_Document* doc, const char* name) {
  CRF_Page* page = doc->GetPage(0);
  page->LoadAnnots();
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
    if (w && w->GetAnnotDict()->GetString("T") == name) return w;
  }
  return nullptr;
}

// One stand-in camera, a private capture folder, and the shell's server
// setting removed afterwards.
struct capture_env {
  capture_env() {
    // Set in the environment before any window is made. camera_scope has this struct as its first
    // base, so it comes before the reader there too.
    qputenv("QT_QUICK_BACKEND", "software");
    folder = QString::fromStdString(vxtest::ScratchDir()) + QStringLiteral("/captures");
    ZAZCaptureCamera::SetCaptureFolder(folder);
    ZAZCaptureCamera::SetDevices({{QStringLiteral("stand-in"), QStringLiteral("Stand-in")}});
  }
  // The devices and the capture folder are global to the process, and the server setting is stored
  // outside it. Left in place, they would carry over into the next test.
  ~capture_env() {
    ZAZCaptureCamera::ClearDevices();
    ZAZCaptureCamera::SetCaptureFolder(QString());
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo")).remove(QStringLiteral("server"));
  }
  void SetServer(const QString& url) {
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"))
        .setValue(QStringLiteral("server"), url);
  }
  // A photo in the capture folder, as the camera leaves it.
  QString Photo(QByteArray* bytes) {
    const QString path = ZAZCaptureCamera::NewCaptureFile(QStringLiteral(".jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    image.save(path, "JPG");
    // The bytes are read back from the file because JPEG is lossy: the tests compare what the page
    // receives with exactly what was on disk, not with the image in memory.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) *bytes = file.readAll();
    return path;
  }
  // Names of the files still in the capture folder. An empty list means every photo was deleted.
  QStringList Left() const { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }
  QString folder;
};

// The page's reader with the camera form open and the form scripts of the
// stand-in engine.
// The form-filling module goes into the module table before the reader is
// made.
struct filler_module {
  filler_module() { PFF_InstallModule(); }
};

// Bases are built before members, so the devices, the folder and the module table are ready when
// the facade is made. The factory is declared before the facade scope and therefore outlives it.
struct camera_scope : capture_env, filler_module {
  camera_scope() {
    // This has to come after the scope has created the application and before the form is opened,
    // so that the document gets its scripts from this factory.
    CRF_App::Get()->SetJSRuntimeFactory(&factory);
    // The outcome is kept in a flag because a fatal assertion cannot be used in a constructor.
    // Each test asserts it first.
    opened = s.Open(CameraForm("camera.pdf"));
  }
  ~camera_scope() {
    // The facade goes first, while the factory is still registered, so that runtimes of open
    // documents can be handed back to it. Only then is the registration removed, before the
    // factory itself is destroyed.
    s.facade.reset();
    CRF_App::Get()->SetJSRuntimeFactory(nullptr);
  }
  VexoReader* R() const { return s.Reader(); }
  CRF_Document* Doc() const { return s.Doc(); }
  // Objects released with deleteLater are not deleted by ordinary event processing at this level,
  // so their deletion events are sent explicitly. Without this a closed panel would still be found
  // among the reader's children.
  void Drain() {
    Flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  format_factory factory;
  facade_scope s;
  bool opened = false;
};

// ------------------------------------------------------------ bars

TEST(VexoReaderCamera, BarsFollowTheirSwitches) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReaderActiveX* x = c.s.facade.get();
  VexoReader* r = c.R();
  // The facade hides the menu bar when it is built.
  EXPECT_EQ(r->IsMenuVisible(), 0);
  EXPECT_FALSE(x->get_ShowMenu());
  struct row {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> get;
  };
  // The menu and the tool bar are each driven twice, through the reader and through the facade's
  // property or method. Both ways must end in the same state.
  const row rows[] = {
      {"menu", [&](int v) { r->SetMenuVisible(v); }, [&] { return r->IsMenuVisible(); }},
      {"menu by the page", [&](int v) { x->put_ShowMenu(v != 0); },
       [&] { return x->get_ShowMenu() ? 1 : 0; }},
      {"tool bar", [&](int v) { r->SetToolbarVisible(v); }, [&] { return r->IsToolbarVisible(); }},
      {"tool bar by the page", [&](int v) { x->ShowToolBar(v != 0); },
       [&] { return x->get_ShowToolbars() ? 1 : 0; }},
      {"tip bar", [&](int v) { r->SetTipBarVisible(v); }, [&] { return r->IsTipBarVisible(); }},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // A true argument shows again what false hid; any non-zero is true.
    for (int v : {0, 5, 0, 1}) {
      w.set(v);
      EXPECT_EQ(w.get(), v != 0 ? 1 : 0) << v;
    }
  }
  // Every switch was left on by the loop. isHidden tells whether the bar itself was hidden and
  // does not need the window to be on screen, as isVisible would.
  EXPECT_FALSE(r->GetToolBar()->isHidden());
  EXPECT_FALSE(r->GetActivePDFViewer()->GetTipBar()->isHidden());
}

// ------------------------------------------------------------ panel

TEST(VexoReaderCamera, PanelShownTwiceIsOnePanelAndClosingAlwaysReports) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReader* r = c.R();
  VexoReaderActiveX* x = c.s.facade.get();
  // Set up before the first call, because the test later compares every report in order.
  QSignalSpy layout(x, &VexoReaderActiveX::showRightPanelChanged);
  QSplitter* splitter = qobject_cast<QSplitter*>(r->centralWidget());
  ASSERT_TRUE(splitter);

  x->put_ShowRightPanel(true);
  ZAZCaptureImageWidget* panel = r->GetCameraPanel();
  ASSERT_TRUE(panel);
  // The second request goes straight to the reader. It must keep the panel that is there and not
  // put another one beside it.
  r->ShowCameraPanel(true);
  c.Drain();
  EXPECT_EQ(r->GetCameraPanel(), panel);
  EXPECT_EQ(r->findChildren<ZAZCaptureImageWidget*>().size(), 1);
  // The document area and the panel. The area is hidden but remains in the splitter, so it still
  // counts.
  EXPECT_EQ(splitter->count(), 2);
  EXPECT_TRUE(r->GetMdiArea()->isHidden());
  EXPECT_EQ(r->IsReaderRightPanelVisible(), 1);
  EXPECT_TRUE(x->get_ShowRightPanel());
  // On screen the panel takes the document area's place.
  x->resize(900, 600);
  x->show();
  c.Drain();
  EXPECT_GT(panel->width(), 600);
  EXPECT_GT(panel->height(), 400);
  // A picture is saved only when this variable names a folder. Unset or empty, nothing is written.
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) x->grab().save(QString(keep) + "/vexo-reader-camera-panel.png");

  x->put_ShowRightPanel(false);
  c.Drain();
  EXPECT_EQ(r->GetCameraPanel(), nullptr);
  EXPECT_TRUE(r->findChildren<ZAZCaptureImageWidget*>().isEmpty());
  EXPECT_FALSE(r->GetMdiArea()->isHidden());
  EXPECT_EQ(r->IsReaderRightPanelVisible(), 0);
  // Closing a panel that is not open still reports the layout.
  r->SetReaderRightPanelVisible(0);
  // Every call reported the layout ("viewerLayoutChanged"); the property
  // writes add their own change signal.
  QList<bool> seen;
  for (const QList<QVariant>& call : layout) seen << call.at(0).toBool();
  EXPECT_EQ(seen, (QList<bool>{true, true, true, false, false, false}));

  // A form that becomes ready gives the open panel the page's parameters.
  r->ShowCameraPanel(true);
  panel = r->GetCameraPanel();
  ASSERT_TRUE(panel);
  // No server has been set yet, so the new panel starts with an empty address.
  EXPECT_EQ(panel->serverAddress(), QString());
  c.SetServer(QStringLiteral("https://zaz.example:8443/site/login"));
  x->put_FileParams(
      QStringLiteral("{\"user_id\": \"u1\", \"project_id\": 42, \"tc_id\": \"t\", \"RZBH\": \"R\", "
                     "\"gcp_form_type\": 1}"));
  // The panel stays open while another form is opened. Its values change at this point and not
  // when the setting or the parameters were written.
  ASSERT_TRUE(c.s.Open(CameraForm("second.pdf")));
  // Only scheme, host and port are kept; the path of the setting is cut off.
  EXPECT_EQ(panel->serverAddress(), QStringLiteral("https://zaz.example:8443"));
  EXPECT_EQ(panel->userId(), QStringLiteral("u1"));
  // The parameter was the number 42 and arrives as text.
  EXPECT_EQ(panel->projectId(), QStringLiteral("42"));
  EXPECT_EQ(panel->tcId(), QStringLiteral("t"));
  EXPECT_EQ(panel->ocrTextParam(), QStringLiteral("R"));
  EXPECT_EQ(panel->ocrMode(), 1);
  r->ShowCameraPanel(false);
  c.Drain();
}

TEST(VexoReaderCamera, PhotoReportedOnlyWithCameraServerParamsAndFile) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReader* r = c.R();
  VexoReaderActiveX* x = c.s.facade.get();
  QSignalSpy captured(x, &VexoReaderActiveX::imageCaptured);
  const QString params = QStringLiteral("{\"user_id\": \"u\", \"project_id\": 7}");
  struct row {
    const char* name;
    bool camera;
    const char* server;
    QString params;
    bool file;
    bool reported;
  };
  // Each row but the last takes away or spoils a single requirement, so a failure names the
  // missing check. The last row has them all and is the only one reported.
  const row rows[] = {
      {"no camera", false, "http://127.0.0.1:1/x", params, true, false},
      {"no server", true, "", params, true, false},
      {"no parameters", true, "http://127.0.0.1:1/x", QString(), true, false},
      {"parameters not an object", true, "http://127.0.0.1:1/x", QStringLiteral("[1]"), true,
       false},
      {"no file", true, "http://127.0.0.1:1/x", params, false, false},
      {"all there", true, "http://127.0.0.1:1/x", params, true, true},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // Set in every row, since the device list is global and the first row empties it.
    if (w.camera)
      ZAZCaptureCamera::SetDevices({{QStringLiteral("stand-in"), QStringLiteral("Stand-in")}});
    else
      ZAZCaptureCamera::ClearDevices();
    c.SetServer(QString::fromLatin1(w.server));
    x->put_FileParams(w.params);
    r->ShowCameraPanel(true);
    ZAZCaptureImageWidget* panel = r->GetCameraPanel();
    ASSERT_TRUE(panel);
    QByteArray bytes;
    QString path = c.Photo(&bytes);
    ASSERT_FALSE(bytes.isEmpty());
    // The photo is deleted and the path altered too, so the panel is handed a name that was never
    // a file.
    if (!w.file) {
      QFile::remove(path);
      path += QStringLiteral(".gone");
    }
    captured.clear();
    // The first argument says whether the user cancelled. The second is false for a plain photo
    // and true in the recognition test below.
    panel->onCameraExited(false, false, path, false, QRectF(), QRectF());
    c.Drain();
    // The panel closed either way, and no photo stayed behind.
    EXPECT_EQ(r->GetCameraPanel(), nullptr);
    EXPECT_TRUE(c.Left().isEmpty()) << c.Left().join(",").toStdString();
    ASSERT_EQ(captured.size(), w.reported ? 1 : 0);
    if (w.reported) {
      EXPECT_EQ(captured[0].at(0).toString(), w.params);
      // Decoding skips characters that do not belong to base64, so this comparison alone would
      // accept stray ones. The next one compares the encoded text itself.
      EXPECT_EQ(QByteArray::fromBase64(captured[0].at(1).toString().toLatin1()), bytes);
      EXPECT_EQ(captured[0].at(1).toString(), QString::fromLatin1(bytes.toBase64()));
    }
  }
  // A cancel hands over no file and reports nothing.
  r->ShowCameraPanel(true);
  captured.clear();
  r->GetCameraPanel()->onCameraExited(true, false, QString(), false, QRectF(), QRectF());
  c.Drain();
  EXPECT_EQ(captured.size(), 0);
  EXPECT_EQ(r->GetCameraPanel(), nullptr);
}

// Recognition through the panel: the stand-in server answers fields for a
// recognised form (type 1) and a text otherwise.
TEST(VexoReaderCamera, RecognisedPhotoFillsTheFormOrTheFocusedField) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReader* r = c.R();
  VexoReaderActiveX* x = c.s.facade.get();
  QSignalSpy captured(x, &VexoReaderActiveX::imageCaptured);
  const QString ocr = QStringLiteral("/zuq/api/v1/image_ocr");
  nettest::StandIn server;
  // The answer also names fields that must not be filled: one read-only, one locked by another
  // field's value and one for a signature.
  QJsonObject fields{{"a", "11"}, {"b", "two"}, {"ro", "x"}, {"locked", "x"}, {"sig", "x"}};
  QJsonObject formAnswer{
      {"status", "success"}, {"ocr_result", fields}, {"html_data", "<p>form</p>"}};
  QJsonObject textAnswer{
      {"status", "success"}, {"ocr_result", "typed text"}, {"html_data", "<p>text</p>"}};
  // The answers are taken in order, the form first and the text second, and so must match the
  // order of the rows below.
  QJsonArray answers;
  answers.append(QJsonObject{{"json", formAnswer}});
  answers.append(QJsonObject{{"json", textAnswer}});
  QJsonObject routes;
  routes.insert(ocr, answers);
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  c.SetServer(server.Url(QStringLiteral("/login")));

  struct row {
    const char* name;
    int formType;
    const char* a;
    const char* c;
  };
  // The same document stays open for both rows, so "a" still holds 11 in the second. The form
  // answer does not mention "c", which is empty until the text arrives.
  const row rows[] = {
      {"recognised form", 1, "11", ""},
      {"recognised text", 0, "11", "typed text"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    x->put_FileParams(QStringLiteral("{\"project_id\": \"p\", \"tc_id\": \"t\", \"RZBH\": \"R1\", "
                                     "\"gcp_form_type\": %1}")
                          .arg(w.formType));
    r->ShowCameraPanel(true);
    ZAZCaptureImageWidget* panel = r->GetCameraPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->ocrMode(), w.formType);
    EXPECT_EQ(panel->projectId(), QStringLiteral("p"));
    QByteArray bytes;
    const QString path = c.Photo(&bytes);
    // This asks the server and leaves the answer with the panel. The form is filled only when the
    // camera is reported closed with its second argument true.
    EXPECT_FALSE(panel->ocrImageFile(path).isEmpty());
    // A recognised text names no field, so it goes to the one that has the focus. For a recognised
    // form no focus is set, since the answer carries the field names.
    if (w.formType != 1) c.Doc()->SetFocusAnnot(Named(c.Doc(), "c"));
    captured.clear();
    panel->onCameraExited(false, true, path, false, QRectF(), QRectF());
    c.Drain();
    // The focus is dropped before the values are read and before the next row starts.
    c.Doc()->SetFocusAnnot(nullptr);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(captured[0].at(1).toString().toLatin1()), bytes);
    EXPECT_EQ(Value(c.Doc(), "a"), QString::fromLatin1(w.a));
    EXPECT_EQ(Value(c.Doc(), "c"), QString::fromLatin1(w.c));
    EXPECT_TRUE(c.Left().isEmpty());
  }
  // Read-only, locked and signature fields kept their values.
  EXPECT_EQ(Value(c.Doc(), "b"), QStringLiteral("two"));
  EXPECT_EQ(Value(c.Doc(), "ro"), QStringLiteral("r"));
  EXPECT_EQ(Value(c.Doc(), "locked"), QStringLiteral("keep"));
  EXPECT_EQ(Value(c.Doc(), "sig"), QString());
  // One record for each changed field, none for the others.
  auto records = Records(c.Doc());
  EXPECT_EQ(records["a"], (std::vector<std::string>{">11"}));
  EXPECT_EQ(records["b"], (std::vector<std::string>{">two"}));
  EXPECT_EQ(records["c"], (std::vector<std::string>{">typed text"}));
  // These fields were in the answer, so an unchanged value is not enough: no record may claim a
  // change either.
  for (const char* name : {"ro", "locked", "sig"}) EXPECT_TRUE(records[name].empty()) << name;
}

// ------------------------------------------------------------ camera action

// The dialog as the user leaves it: OK with a photo, or cancel.
class dialog_window : public VexoReader {
 public:
  dialog_window() : VexoReader(nullptr, 1) {}
  int ExecCaptureDialog(ZAZCaptureImageDialog* dialog) override {
    runs++;
    ocr_mode = dialog->captureWidget()->ocrMode();
    server = dialog->captureWidget()->serverAddress();
    dialog->captureWidget()->onCameraExited(cancel, false, cancel ? QString() : photo, false,
                                            QRectF(), QRectF());
    // The result is the one the dialog reached through its own handling of the closed camera, not
    // one chosen by the test.
    return dialog->result();
  }
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    if (event == QLatin1String("imageCaptured")) fired.append(arguments);
  }
  int runs = 0;
  // Starts at -1, which no row expects, so a dialog that never ran cannot look like one with a
  // valid mode.
  int ocr_mode = -1;
  bool cancel = false;
  QString photo;
  QString server;
  QList<QStringList> fired;
};

TEST(VexoReaderCamera, CameraActionSendsThePhotoOrNothing) {
  capture_env c;
  app_scope app;
  pdfopen::context_scope ctx;
  // Made after the application and the context, and so destroyed before them.
  dialog_window w;
  struct row {
    const char* name;
    const char* server;
    const char* params;
    bool cancel;
    int runs;
    bool fired;
  };
  // The first three rows must stop before the dialog is opened, hence 0 runs. Cancelling opens it
  // once and sends nothing. Only the last row both opens it and sends the photo.
  const row rows[] = {
      {"no server", "", "{\"gcp_form_type\": 2}", false, 0, false},
      {"no parameters", "http://127.0.0.1:9/a", "", false, 0, false},
      {"parameters not an object", "http://127.0.0.1:9/a", "\"x\"", false, 0, false},
      {"cancelled", "http://127.0.0.1:9/a", "{\"gcp_form_type\": 2}", true, 1, false},
      {"taken", "http://127.0.0.1:9/a", "{\"gcp_form_type\": 2}", false, 1, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    c.SetServer(QString::fromLatin1(r.server));
    w.m_FileParams = QString::fromLatin1(r.params);
    w.runs = 0;
    w.fired.clear();
    w.cancel = r.cancel;
    QByteArray bytes;
    w.photo = c.Photo(&bytes);
    // The action is found by its name and triggered, the way a click on its button would do it.
    w.GetAction(QStringLiteral("actionCameraOCR"))->trigger();
    EXPECT_EQ(w.runs, r.runs);
    ASSERT_EQ(w.fired.size(), r.fired ? 1 : 0);
    if (r.fired) {
      EXPECT_EQ(w.fired[0].at(0), w.m_FileParams);
      EXPECT_EQ(QByteArray::fromBase64(w.fired[0].at(1).toLatin1()), bytes);
      EXPECT_EQ(w.ocr_mode, 2);
      EXPECT_EQ(w.server, QStringLiteral("http://127.0.0.1:9"));
      // The photo handed over is gone.
      EXPECT_TRUE(c.Left().isEmpty()) << c.Left().join(",").toStdString();
    } else {
      // Photos the action was never handed (its dialog was not run, or
      // cancelled) are their owner's to delete.
      EXPECT_TRUE(QFile::exists(w.photo));
      // The row with a taken photo requires an empty folder, so a photo left by an earlier row
      // would make it fail.
      QFile::remove(w.photo);
    }
  }
  // Without a camera the dialog never opens.
  ZAZCaptureCamera::ClearDevices();
  c.SetServer(QStringLiteral("http://127.0.0.1:9/a"));
  w.m_FileParams = QStringLiteral("{}");
  w.runs = 0;
  w.GetAction(QStringLiteral("actionCameraOCR"))->trigger();
  EXPECT_EQ(w.runs, 0);
}

// ------------------------------------------------------------ recognised values

TEST(VexoReaderCamera, RecognisedValuesEnterOnlyFieldsTheUserCouldFill) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReader* r = c.R();
  CRF_Document* doc = c.Doc();
  // Marks the field as queried so that the end of the test can see the mark gone, a sign that the
  // form was run after filling.
  doc->AddQueryField(L"a", 1);
  // The 12 is a number and must be stored as text. An unknown and an empty name are included to
  // show that they are passed over without making the whole call fail.
  QMap<QString, QVariant> values{{"a", 12},       {"b", "two"},   {"ro", "x"},     {"sig", "x"},
                                 {"locked", "x"}, {"fmt", "abc"}, {"nosuch", "x"}, {"", "x"}};
  EXPECT_TRUE(r->SetFormData(values));
  struct row {
    const char* field;
    const char* value;
    const char* record;  // "old>new", or none
  };
  const row rows[] = {
      {"a", "12", ">12"},      {"b", "two", ">two"},        {"ro", "r", nullptr},
      {"sig", "", nullptr},    {"locked", "keep", nullptr}, {"fmt", "ABC", nullptr},
      {"nosuch", "", nullptr},
  };
  auto records = Records(doc);
  for (const row& w : rows) {
    SCOPED_TRACE(w.field);
    EXPECT_EQ(Value(doc, w.field), QString::fromLatin1(w.value));
    // "fmt" has no record although it was given a value: "abc" is formatted to "ABC", which is
    // what the field held before.
    EXPECT_EQ(records[w.field],
              w.record ? std::vector<std::string>{w.record} : std::vector<std::string>{});
  }
  EXPECT_TRUE(doc->IsModified());
  // The form runs came: the query states were reset.
  EXPECT_FALSE(doc->IsFieldQueried(L"a"));
}

TEST(VexoReaderCamera, RecognisedValuesThatChangeNothingStillRunTheForm) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  CRF_Document* doc = c.Doc();
  doc->AddQueryField(L"fmt", 1);
  // "abc" formats to the value the field already holds.
  EXPECT_TRUE(c.R()->SetFormData(QMap<QString, QVariant>{{"fmt", "abc"}}));
  EXPECT_EQ(Value(doc, "fmt"), QStringLiteral("ABC"));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(Records(doc).empty());
  EXPECT_FALSE(doc->IsFieldQueried(L"fmt"));
}

TEST(VexoReaderCamera, RecognisedValuesRefusedWithoutAnEditableDocument) {
  camera_scope c;
  ASSERT_TRUE(c.opened);
  VexoReader* r = c.R();
  const QMap<QString, QVariant> values{{"a", "x"}};
  struct row {
    const char* name;
    bool readOnly;
    QMap<QString, QVariant> values;
  };
  const row rows[] = {
      {"read-only reader", true, values},
      {"nothing recognised", false, {}},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    // Set in both rows. In the second one the reader is writable, so the empty map is the only
    // reason for the refusal.
    r->SetReadOnlyMode(w.readOnly);
    EXPECT_FALSE(r->SetFormData(w.values));
    EXPECT_EQ(Value(c.Doc(), "a"), QString());
  }
  // Writable again before the document is closed, so the last refusal can only come from having no
  // document.
  r->SetReadOnlyMode(0);
  EXPECT_FALSE(c.Doc()->IsModified());
  // The reader outlives its documents and must answer the call below with false instead of
  // reaching for a form that is gone.
  c.s.facade->CloseFile();
  Flush();
  EXPECT_FALSE(r->SetFormData(values));
}

}  // namespace
