// The page object "config" in process: its property table (default, log
// line, change signal), placement, thumbnail (checked by ImageMagick),
// events, Reset, the shared file cache, the URL properties' failures and
// preview mode through the page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QSignalSpy>
#include <memory>

#include "../../TemplateConfig/TemplateConfig.h"
#include "../../TemplateConfig/TemplateConfigActiveX.h"
#include "../../TemplateConfig/TemplateConfigPreview.h"
#include "../../TemplateConfig/VexoPdfDesigner.h"
#include "../reader/VexoReader/vexo_activex_fixture.h"
#include "form_builder.h"
#include "framework/base/rf_file.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_interform.h"

namespace {

using vexoax::Count;
using vexoax::log_mark;
using vexofix::Flush;

// Lines "[config] <time>: <text>" of the log since the mark.
size_t ConfigLines(const log_mark& mark, const std::string& text) {
  size_t n = 0;
  for (QString line : QString::fromStdString(mark.Since()).split('\n')) {
    // A line that keeps its carriage return would fail the suffix test below, so one trailing "\r"
    // is cut before comparing.
    if (line.endsWith('\r')) line.chop(1);
    // The time in the middle is left unchecked: prefix and suffix have to match. Since ": " is put
    // before the text, the text must be the whole message up to the end of the line, so a call
    // logged with extra words after it is not counted.
    n += line.startsWith(QLatin1String("[config] ")) &&
         line.endsWith(QString::fromStdString(": " + text));
  }
  return n;
}

// The settings file lives as long as the test program: the defaults are
// read from a fresh one.
bool FreshSettings() {
  // A missing file makes the remove fail, which is fine, so the result is ignored. The constant
  // true lets the call stand in a member initializer list.
  QFile::remove(RF_GetAppDataDir() + QStringLiteral("/config.xml"));
  return true;
}

// Set-up shared by the tests below. Members are built in the order they are declared, so the
// application and context scopes come first, then the settings file is removed, and after that the
// page object is created. Moving config above fresh would let it start from the settings of an
// earlier test.
struct config_rig {
  config_rig() : fresh(FreshSettings()), config(new TemplateConfigActiveX(false, nullptr)) {
    // The shell serves a web page: frames close without asking.
    CRF_App::Get()->m_bClientMode = 1;
    // ThumbnailIsAPng expects an image of exactly this size, so the two must change together.
    config->resize(900, 600);
  }
  ~config_rig() {
    // The page object goes while app and ctx are still alive, since the destructor body runs
    // before the members are destroyed. The callback is cleared after it, so the one
    // GeometryScalesByThePageZoom installs does not stay behind.
    config.reset();
    CRF_App::Get()->SetPluginGeometryFuncCallback(nullptr, nullptr);
  }
  TemplateConfig* Window() { return config->GetTemplateConfig(); }
  // Looks up the active frame at the time of the call. A test that opens two templates has to keep
  // the first pointer itself, and after a successful close the answer is null.
  VexoPdfDesigner* Frame() { return Window()->GetActivePDFFrame(); }
  // The result is kept before Flush, so pending events are run whether or not the file opened, and
  // callers see the settled state.
  bool Open(const std::string& path) {
    bool ok = config->OpenFile(QString::fromStdString(path));
    Flush();
    return ok;
  }
  vexofix::app_scope app;
  pdfopen::context_scope ctx;
  bool fresh;
  std::unique_ptr<TemplateConfigActiveX> config;
};

// Two text fields and a check box on one page.
std::string SmallTemplate(const std::string& file) {
  formbuild::form f;
  f.pages = {"/MediaBox [0 0 300 300]"};
  formbuild::widget box = formbuild::W(0, 10, 200, 30, 220);
  // A non-empty state makes the builder write an appearance dictionary with /Yes and /Off, and
  // start the box at /Off. The preview test reads this same "Yes" back as the sample value.
  box.state = "Yes";
  // Each field has one widget, so field and widget merge into one object: the page is object 5 and
  // the fields are 6, 7 and 8. The script's parentheses carry a backslash in the PDF because they
  // stand inside a PDF string. FieldsOfTheOpenTemplate relies on this order of names.
  f.fields = {{"name", "Tx", "", {formbuild::W(0, 10, 260, 150, 280)}},
              {"visit",
               "Tx",
               "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);) >> >>",
               {formbuild::W(0, 10, 230, 150, 250)}},
              {"chk", "Btn", "", {box}}};
  return f.Write(file);
}

// Drives the properties by name through Qt's meta object, as a page would. One rig serves the
// whole table, so a row must not disturb the start value of a later one.
TEST(ConfigPageObject, PropertiesStartLogAndSignal) {
  // The value read back may differ from the one written. The highlight colour loses its alpha (1,
  // 2, 3, 40 becomes 1, 2, 3), previewMode falls back to false, and sURL reads empty. The log may
  // differ too: sURL is logged without its query, "?t=1".
  config_rig rig;
  struct row {
    const char* property;
    QVariant start;  // read before any write
    QVariant value;  // written
    QVariant back;   // read after the write
    const char* log;
  } rows[] = {
      {"userID", QString(), QString("u-17"), QString("u-17"), "put_UserID(u-17)"},
      {"userName", QString(), QString("Ann"), QString("Ann"), "put_UserName(Ann)"},
      {"defaultFont", QString::fromUtf8("宋体"), QString("DejaVu Sans"), QString("DejaVu Sans"),
       "put_DefaultFont(DejaVu Sans)"},
      {"defaultFontSize", 10, 12, 12, "put_DefaultFontSize(12)"},
      {"dataSpecHighlightColor", QColor(191, 229, 198), QColor(1, 2, 3, 40), QColor(1, 2, 3),
       "put_DataSpecHighlightColor(#010203)"},
      {"enableEventLog", false, true, true, "put_EnableEventLog(true)"},
      {"previewMode", false, true, false, "put_PreviewMode(true)"},  // no template
      {"networkTimeout", 15000, 2500, 2500, "put_NetworkTimeout(2500)"},
      // The stored save URL is for the next OpenURL; the read is the
      // document's, and there is none.
      {"sURL", QString(), QString("https://h/save?t=1"), QString(), "put_SURL(https://h/save)"},
      {"tURL", QString(), QString("https://h/time"), QString("https://h/time"),
       "put_TURL(https://h/time)"},
      {"fcURL", QString(), QString("https://h/fc"), QString("https://h/fc"),
       "put_FCURL(https://h/fc)"},
  };
  const QMetaObject* meta = rig.config->metaObject();
  for (const row& r : rows) {
    SCOPED_TRACE(r.property);
    // An unknown name gives index -1 and so an invalid property, which the next line turns into a
    // clear failure instead of a read of nothing.
    QMetaProperty property = meta->property(meta->indexOfProperty(r.property));
    ASSERT_TRUE(property.isValid());
    EXPECT_EQ(property.read(rig.config.get()), r.start);
    // Spy and mark are made after the start value is read and before the write, so the signal and
    // log line counted below belong to this write.
    QSignalSpy spy(rig.config.get(), property.notifySignal());
    log_mark mark;
    ASSERT_TRUE(property.write(rig.config.get(), r.value));
    EXPECT_EQ(property.read(rig.config.get()), r.back);
    // An ASSERT, because the next check takes the first element of the list, which must exist.
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the value as given, previewMode the mode reached.
    EXPECT_EQ(spy.at(0).at(0),
              std::string(r.property) == "previewMode" ? QVariant(false) : r.value);
    EXPECT_EQ(ConfigLines(mark, r.log), 1u) << mark.Since();
  }
  // None of the writes above may count as a change to a template.
  EXPECT_EQ(rig.config->get_Version(), CRF_App::Get()->m_ProductVersion);
  EXPECT_FALSE(rig.config->get_IsModified());
  EXPECT_FALSE(rig.config->get_IsAnnotModified());
}

TEST(ConfigPageObject, EmptyAddressesDownloadNothingAndSignalNothing) {
  config_rig rig;
  for (const char* name : {"dcURL", "gvURL", "dictURL"}) {
    SCOPED_TRACE(name);
    const QMetaObject* meta = rig.config->metaObject();
    QMetaProperty property = meta->property(meta->indexOfProperty(name));
    QSignalSpy spy(rig.config.get(), property.notifySignal());
    // The true here says that the property could be written, not that the setter did anything. The
    // silent spy is what shows the empty address was passed over.
    ASSERT_TRUE(property.write(rig.config.get(), QString()));
    EXPECT_EQ(spy.count(), 0);
  }
  // An empty script address clears the script and says so.
  QSignalSpy ejs(rig.config.get(), &TemplateConfigActiveX::ejsURLChanged);
  rig.config->put_EJSURL(QString());
  EXPECT_EQ(ejs.count(), 1);
  EXPECT_EQ(rig.config->GetExtraDocumentScript(), QString());
}

// What the designer must tell the person reaches the page as a signal
// with its text (a refused save, a failed transfer).
TEST(ConfigPageObject, TheWarningEventReachesThePageWithItsText) {
  config_rig rig;
  QSignalSpy warned(rig.config.get(), &TemplateConfigActiveX::warningMessageBox);
  QSignalSpy modified(rig.config.get(), &TemplateConfigActiveX::isModifiedChanged);
  rig.Window()->ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << "why");
  ASSERT_EQ(warned.count(), 1);
  EXPECT_EQ(warned.at(0).at(0).toString(), QStringLiteral("why"));
  // Unlike documentReady, this event must not bring the modified signals along with it.
  EXPECT_EQ(modified.count(), 0);
}

TEST(ConfigPageObject, GeometryScalesByThePageZoom) {
  config_rig rig;
  // The callback is passed as a plain function pointer, so the lambda cannot capture. A static
  // local is reachable without a capture, and it is cleared first because it outlives the test
  // body.
  static std::vector<int> placed;
  placed.clear();
  CRF_App::Get()->SetPluginGeometryFuncCallback(
      [](void*, const char* name, int x, int y, int w, int h) {
        EXPECT_STREQ(name, "config");
        placed = {x, y, w, h};
      },
      nullptr);
  CRF_App::Get()->m_fZoomFactor = 1.5f;
  // Halves round away from zero on both sides: 1 * 1.5 = 1.5 gives 2, 3 * 1.5 = 4.5 gives 5, -1
  // gives -2 and -3 gives -5. Rounding to even would turn 4.5 into 4, and adding a half and
  // flooring would turn -1.5 into -1. The middle row has exact products.
  struct row {
    int in[4];
    int out[4];
  } rows[] = {{{1, 1, 3, 3}, {2, 2, 5, 5}},
              {{10, 20, 300, 200}, {15, 30, 450, 300}},
              {{-1, -3, 0, 1}, {-2, -5, 0, 2}}};
  for (const row& r : rows) {
    rig.config->SetGeometry(r.in[0], r.in[1], r.in[2], r.in[3]);
    EXPECT_EQ(placed, std::vector<int>(r.out, r.out + 4));
  }
  // The zoom belongs to the application object rather than to the page object, so it is put back
  // by hand.
  CRF_App::Get()->m_fZoomFactor = 1.0f;
}

TEST(ConfigPageObject, ThumbnailIsAPng) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("thumb.pdf")));
  // The thumbnail arrives as base64 text. The signature is checked on the decoded bytes before an
  // outside program is asked for format and size.
  QByteArray png = QByteArray::fromBase64(rig.config->GetThumbnail().toLatin1());
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  std::string path = vxtest::ScratchDir() + "/thumb.png";
  vxtest::WriteFile(path, png.toStdString());
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("identify -format '%m %w %h' " + vxtest::ShellQuote(path), &out))
      << out;
  EXPECT_EQ(out, "PNG 900 600");
}

// The signals in the order they came.
struct signal_order {
  // One shared list takes the names from all three signals, because separate spies would give
  // counts but not the order between signals. The bool arguments are dropped.
  explicit signal_order(TemplateConfigActiveX* c) {
    QObject::connect(c, &TemplateConfigActiveX::isModifiedChanged,
                     [this](bool) { seen << "isModifiedChanged"; });
    QObject::connect(c, &TemplateConfigActiveX::isAnnotModifiedChanged,
                     [this](bool) { seen << "isAnnotModifiedChanged"; });
    QObject::connect(c, &TemplateConfigActiveX::documentReady,
                     [this]() { seen << "documentReady"; });
  }
  QStringList seen;
};

TEST(ConfigPageObject, ReaderEventsBecomeSignals) {
  config_rig rig;
  signal_order order(rig.config.get());
  // An event with no matching signal still has to be logged, so the last two rows expect an empty
  // list and one log line. The argument "x" passed below must not show up in that line.
  struct row {
    const char* event;
    QStringList signals_;
  } rows[] = {
      {"documentReady", {"isModifiedChanged", "isAnnotModifiedChanged", "documentReady"}},
      {"isModifiedChanged", {"isModifiedChanged", "isAnnotModifiedChanged"}},
      {"currentPageChanged", {}},
      {"fieldSelected", {}},
  };
  for (const row& r : rows) {
    order.seen.clear();
    log_mark mark;
    rig.Window()->ExecFireFunc(QString::fromLatin1(r.event), {QStringLiteral("x")});
    EXPECT_EQ(order.seen, r.signals_) << r.event;
    EXPECT_EQ(ConfigLines(mark, std::string("FireEvent(") + r.event + ")"), 1u) << mark.Since();
  }
  // Opening a template tells the page the same way.
  order.seen.clear();
  ASSERT_TRUE(rig.Open(SmallTemplate("ready.pdf")));
  // Opening may emit earlier signals of the same kinds, so just the last three are compared.
  EXPECT_EQ(order.seen.mid(order.seen.size() - 3),
            QStringList({"isModifiedChanged", "isAnnotModifiedChanged", "documentReady"}));
}

// Reset must drop receivers made through ConnectDocumentReady and leave those made by a plain
// connect. After it, one documentReady event raises page to 1 while native stays 0.
TEST(ConfigPageObject, ResetCutsOnlyNativeReceivers) {
  config_rig rig;
  int page = 0, native = 0;
  // A receiver as the web channel makes it, and one made natively.
  QObject::connect(rig.config.get(), &TemplateConfigActiveX::documentReady, [&]() { page++; });
  QObject context;
  rig.config->ConnectDocumentReady(&context, [&]() { native++; });
  // Any colour other than the default will do: without this write, the check after Reset would
  // pass even if Reset left the colour alone.
  rig.Window()->m_DataSpecHighlightColor = 0x123456;
  QSignalSpy preview(rig.config.get(), &TemplateConfigActiveX::previewModeChanged);
  rig.config->Reset();
  ASSERT_EQ(preview.count(), 1);
  EXPECT_EQ(preview.at(0).at(0), QVariant(false));
  EXPECT_EQ(rig.config->get_DataSpecHighlightColor(), QColor(191, 229, 198));
  // The design rights are back after the reader's reset.
  EXPECT_TRUE(rig.Window()->IsDesignPermissionOn());
  rig.Window()->ExecFireFunc(QStringLiteral("documentReady"), {});
  EXPECT_EQ(page, 1);
  EXPECT_EQ(native, 0);
}

// With no template open, text queries give an empty string and actions give false. The upload
// address points at the local machine, and the call is expected to fail for want of a document.
TEST(ConfigPageObject, NothingOpenAnswersEmpty) {
  config_rig rig;
  EXPECT_EQ(rig.config->GetCurrentField(), QString());
  EXPECT_EQ(rig.config->GetAllFieldNames(), QString());
  EXPECT_EQ(rig.config->GetFormData(), QString());
  EXPECT_FALSE(rig.config->SaveURL(QStringLiteral("http://127.0.0.1:1/up")));
  EXPECT_FALSE(rig.config->CloseFile());
  EXPECT_FALSE(rig.config->SetCurrentField(QStringLiteral("name")));
  EXPECT_EQ(rig.config->GetFieldJson(QString()), QString());
}

TEST(ConfigPageObject, FieldsOfTheOpenTemplate) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("fields.pdf")));
  // The names come as a JSON array in the order the form lists its fields. The text ends with a
  // newline, which the parser accepts as white space and a later check requires.
  QJsonArray names = QJsonDocument::fromJson(rig.config->GetAllFieldNames().toUtf8()).array();
  EXPECT_EQ(names, QJsonArray({"name", "visit", "chk"}));
  EXPECT_TRUE(rig.config->GetAllFieldNames().endsWith('\n'));
  // A failed selection reports false; the successful one after it shows that the miss does no
  // lasting harm.
  EXPECT_FALSE(rig.config->SetCurrentField(QStringLiteral("missing")));
  EXPECT_TRUE(rig.config->SetCurrentField(QStringLiteral("visit")));
  EXPECT_EQ(rig.config->GetCurrentField(), QStringLiteral("visit"));
  // An unmodified template is not uploaded.
  EXPECT_FALSE(rig.config->SaveURL(QStringLiteral("http://127.0.0.1:1/up")));
  EXPECT_FALSE(rig.config->GetFormData().isEmpty());
}

// Stores names that would climb out of the folder, start at the root, hold a NUL or use non-Latin
// letters, and reads them back. Then it looks at the files on disk, since a correct read alone
// would not show where the data went.
TEST(ConfigPageObject, CacheStaysInsideItsFolder) {
  config_rig rig;
  const QString folder = VexoReaderActiveX::FileCacheFolder();
  // The explicit length of 3 keeps the NUL and the "b" after it; without it the string would stop
  // at "a".
  const QString nul = QString::fromLatin1("a\0b", 3);
  struct row {
    QString name;
    QString data;
  } rows[] = {{"../x", "up"},         {"/etc/x", "abs"}, {nul, "nul"},
              {"plain.json", "{}"},   {"..", "dots"},    {QString::fromUtf8("名前"), "名"},
              {"sub/../../y", "deep"}};
  for (const row& r : rows) {
    rig.config->SetFileCache(r.name, r.data);
    EXPECT_EQ(rig.config->GetFileCache(r.name), r.data) << r.name.toStdString();
  }
  // find lists every file the cache holds: all directly inside it, 0600,
  // the folder 0700; nothing landed beside it.
  std::string out;
  // For each entry below the folder find prints depth, octal mode and type, so "1 600 f" is a
  // regular file directly inside that its owner alone can read and write. -mindepth 1 leaves out
  // the folder itself.
  ASSERT_EQ(0, vxtest::RunCommand("find " + vxtest::ShellQuote(folder.toStdString()) +
                                      " -mindepth 1 -printf '%d %m %y\\n'",
                                  &out));
  int lines = 0;
  for (const QString& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
    EXPECT_EQ(line, QStringLiteral("1 600 f"));
    lines++;
  }
  // Seven rows give seven files, so no two names share one and none made a subfolder. The count
  // depends on the folder being empty when the test starts; a row added above has to raise it.
  EXPECT_EQ(lines, 7);
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand(
                   "find " + vxtest::ShellQuote(folder.toStdString()) + " -maxdepth 0 -printf '%m'",
                   &out));
  EXPECT_EQ(out, "700");
  // Taken literally, "../x" and "sub/../../y" would both resolve to files beside the folder, which
  // is where these two checks look.
  EXPECT_FALSE(QFile::exists(QFileInfo(folder).dir().filePath("x")));
  EXPECT_FALSE(QFile::exists(QFileInfo(folder).dir().filePath("y")));
  // Empty data removes the entry.
  rig.config->SetFileCache(QStringLiteral("plain.json"), QString());
  EXPECT_EQ(rig.config->GetFileCache(QStringLiteral("plain.json")), QString());
  EXPECT_FALSE(QFile::exists(TemplateConfigActiveX::CacheFilePath(QStringLiteral("plain.json"))));
}

// The rows differ in what rules them out: plain http, https on another host, and a local file. A
// refusal leaves the script empty but still sends the change signal and logs one refusal.
TEST(ConfigPageObject, ScriptAddressesOnlyFromTheServerOverHttps) {
  config_rig rig;
  for (const char* url :
       {"http://user:pw@127.0.0.1:1/extra.js?token=secret",
        "https://elsewhere.invalid/extra.js?token=secret", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    log_mark mark;
    QSignalSpy spy(rig.config.get(), &TemplateConfigActiveX::ejsURLChanged);
    rig.config->put_EJSURL(QString::fromLatin1(url));
    EXPECT_EQ(rig.config->GetExtraDocumentScript(), QString());
    EXPECT_EQ(spy.count(), 1);
    std::string log = mark.Since();
    EXPECT_EQ(Count(log, "put_EJSURL: refused"), 1u) << log;
    // Neither the token in the query nor the password before the host may reach the log, even in
    // the message that refuses the address.
    EXPECT_EQ(Count(log, "secret"), 0u) << log;
    EXPECT_EQ(Count(log, "pw@"), 0u) << log;
  }
}

TEST(ConfigPageObject, FailedDictionaryDownloadKeepsTheDictionaries) {
  config_rig rig;
  CRF_DictConfig* dicts = CRF_DictConfig::Create();
  rig.Window()->SetGlobalDictConfig(dicts);
  // Hands over the pointer that is already set. The window must go on holding it, as the
  // comparison after the download shows.
  rig.Window()->SetGlobalDictConfig(dicts);
  // Bounds the wait if the connection attempt does not fail at once.
  CRF_App::Get()->m_nNetworkTimeout = 2000;
  QSignalSpy spy(rig.config.get(), &TemplateConfigActiveX::dictURLChanged);
  rig.config->put_DictURL(QStringLiteral("http://127.0.0.1:1/dicts?token=secret"));
  EXPECT_EQ(rig.Window()->GetGlobalDictConfig(), dicts);
  EXPECT_EQ(spy.count(), 1);
  // The address stays as given, query included, and the signal is sent although the download
  // failed: just the dictionaries are left as they were.
  EXPECT_EQ(rig.config->get_DictURL(), QStringLiteral("http://127.0.0.1:1/dicts?token=secret"));
}

TEST(ConfigPageObject, CloseDropsDictionariesOnlyWithTheTemplate) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("close.pdf")));
  rig.Window()->SetGlobalDictConfig(CRF_DictConfig::Create());
  QSignalSpy modified(rig.config.get(), &TemplateConfigActiveX::isModifiedChanged);
  EXPECT_TRUE(rig.config->CloseFile());
  // Pending events run before the window is asked for its frame, so the close has taken full
  // effect by then.
  Flush();
  EXPECT_EQ(rig.Window()->GetGlobalDictConfig(), nullptr);
  EXPECT_EQ(rig.Window()->GetActivePDFFrame(), nullptr);
  // Closing may signal more than once, so the number is left open and the last value, false, is
  // what counts.
  ASSERT_GE(modified.count(), 1);
  EXPECT_EQ(modified.last().at(0), QVariant(false));
}

// The fields of the preview copy, by name.
std::string PreviewValue(VexoPdfDesigner* frame, const wchar_t* name) {
  CRF_Document* copy = frame ? frame->GetPreviewDocument() : nullptr;
  CRF_InterForm* form = copy ? RF_GetInterForm(copy, 1) : nullptr;
  pdf_form_field* field = form ? form->GetPDFInterForm()->GetField(0, vx_wstring(name)) : nullptr;
  return field ? field->GetFieldValue().UTF8Encode().c_str() : "<none>";
}

TEST(ConfigPageObject, PreviewThroughThePage) {
  config_rig rig;
  rig.config->show();
  ASSERT_TRUE(rig.Open(SmallTemplate("preview-page.pdf")));
  VexoPdfDesigner* frame = rig.Frame();
  ASSERT_NE(frame, nullptr);
  // Done before preview is switched on, because the samples are in the copy by the time that call
  // returns.
  TC_SeedPreviewSamples(9);
  QSignalSpy spy(rig.config.get(), &TemplateConfigActiveX::previewModeChanged);
  rig.config->put_PreviewMode(true);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0), QVariant(true));
  EXPECT_TRUE(rig.Window()->IsReadOnlyMode());
  CRF_Document* copy = frame->GetPreviewDocument();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(frame->IsPreviewShown());
  EXPECT_EQ(PreviewValue(frame, L"name"), "String");
  EXPECT_EQ(PreviewValue(frame, L"chk"), "Yes");
  // Twice: one copy, the same samples.
  const int documents = rig.Window()->CountDocuments();
  rig.config->put_PreviewMode(true);
  // The same pointer and an unchanged document count together show that the second switch neither
  // replaced the copy nor added another one.
  EXPECT_EQ(frame->GetPreviewDocument(), copy);
  EXPECT_EQ(rig.Window()->CountDocuments(), documents);
  // Save leaves preview first, without telling the page.
  spy.clear();
  rig.config->Save();
  EXPECT_FALSE(rig.config->get_PreviewMode());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(frame->IsPreviewShown());
  EXPECT_TRUE(rig.Window()->IsDesignPermissionOn());
  // The template never got a sample.
  CRF_InterForm* form = RF_GetInterForm(frame->GetDocument(), 1);
  EXPECT_EQ(form->GetPDFInterForm()->GetField(0, vx_wstring(L"name"))->GetFieldValue(),
            vx_wstring());
}

TEST(ConfigPageObject, LeavingPreviewShowsEveryTemplate) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("first.pdf")));
  // Kept here because Frame() answers with the second template once that is opened.
  VexoPdfDesigner* first = rig.Frame();
  rig.config->put_PreviewMode(true);
  ASSERT_TRUE(first->IsPreviewShown());
  ASSERT_TRUE(rig.Open(SmallTemplate("second.pdf")));
  VexoPdfDesigner* second = rig.Frame();
  ASSERT_NE(first, second);
  // Opening another template must not end the mode. The single switch off below then has to reach
  // the first frame as well, although the second is the active one.
  EXPECT_TRUE(rig.config->get_PreviewMode());
  rig.config->put_PreviewMode(false);
  EXPECT_FALSE(rig.config->get_PreviewMode());
  EXPECT_FALSE(first->IsPreviewShown());
  EXPECT_FALSE(second->IsPreviewShown());
}

TEST(ConfigPageObject, PreviewRefusedWhenTheTemplateCannotBeCopied) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("uncopied.pdf")));
  // The copy fails (as when the template cannot be written to memory).
  TC_SetPreviewCopier([](IRF_DocumentHost*, CRF_Document*) -> CRF_Document* { return nullptr; });
  QSignalSpy spy(rig.config.get(), &TemplateConfigActiveX::previewModeChanged);
  // The refused switch still sends its signal, with false, so that a page showing the mode as on
  // can correct itself. The window must keep its design rights, and no half-made copy may remain.
  rig.config->put_PreviewMode(true);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0), QVariant(false));
  EXPECT_FALSE(rig.Frame()->IsPreviewShown());
  EXPECT_EQ(rig.Frame()->GetPreviewDocument(), nullptr);
  EXPECT_TRUE(rig.Window()->IsDesignPermissionOn());
  // Null puts the usual copier back. The switch after it succeeds, which shows that an earlier
  // refusal does not block preview for good.
  TC_SetPreviewCopier(nullptr);
  rig.config->put_PreviewMode(true);
  EXPECT_TRUE(rig.config->get_PreviewMode());
  EXPECT_NE(rig.Frame()->GetPreviewDocument(), nullptr);
}

}  // namespace

namespace {

// The frame keeps a modified template from a URL when its upload fails: the
// dictionaries and data definitions stay with it.
TEST(ConfigPageObject, RefusedCloseKeepsTheDictionaries) {
  config_rig rig;
  ASSERT_TRUE(rig.Open(SmallTemplate("refused.pdf")));
  CRF_Document* doc = rig.Frame()->GetDocument();
  // A source address, a save address and the modified mark together make the close try an upload.
  // Nothing is expected to answer on port 1, so the upload fails and CloseFile returns false.
  doc->m_wsSourceURL = L"http://127.0.0.1:1/refused.pdf";
  doc->m_wsSURL = L"http://127.0.0.1:1/save";
  doc->SetModified(1, 0);
  CRF_App::Get()->m_bEmbedded = 1;
  // Both timeouts are set so that a connection that hangs cannot hold the test up for long.
  CRF_App::Get()->m_nUploadTimeout = 3000;
  CRF_App::Get()->m_nNetworkTimeout = 3000;
  CRF_DictConfig* dicts = CRF_DictConfig::Create();
  rig.Window()->SetGlobalDictConfig(dicts);
  EXPECT_FALSE(rig.config->CloseFile());
  Flush();
  CRF_App::Get()->m_bEmbedded = 0;
  EXPECT_EQ(rig.Window()->GetGlobalDictConfig(), dicts);
  ASSERT_NE(rig.Frame(), nullptr);
  // It must be the very same document, still marked as modified, and not one loaded again.
  EXPECT_EQ(rig.Frame()->GetDocument(), doc);
  EXPECT_TRUE(rig.config->get_IsModified());
  EXPECT_TRUE(doc->m_bUploadNeeded);
  // Nothing left to ask about when the rig goes.
  doc->m_wsSourceURL = vx_wstring();
  doc->SetModified(0, 0);
  doc->m_bUploadNeeded = 0;
}

// What the page imports is the trial's: only the calls reach the log.
TEST(ConfigPageObject, ImportedTextsAreNotLogged) {
  config_rig rig;
  // Taken after the rig is built, so lines from its start-up are not counted.
  log_mark mark;
  rig.config->ImportDictData(QStringLiteral("[{\"item\":\"SECRET-WORD\",\"name\":\"d\"}]"));
  rig.config->ImportDataSpec(QStringLiteral("{\"SECRET-TABLE\":{}}"));
  // Broken JSON is the case where an error message could quote its input. The call must still be
  // logged by its bare name, which gives two ImportDataSpec lines in all.
  rig.config->ImportDataSpec(QStringLiteral("{not json SECRET-BROKEN"));
  EXPECT_EQ(ConfigLines(mark, "ImportDictData"), 1u);
  EXPECT_EQ(ConfigLines(mark, "ImportDataSpec"), 2u);
  // The three imported texts share the marker "SECRET", so one count covers them all, the broken
  // one included.
  EXPECT_EQ(Count(mark.Since(), "SECRET"), 0u) << mark.Since();
}

}  // namespace
