// The two settings dialogs as a user drives them (QTest under Xvfb), the
// store read back with Python's configparser, and the browser window's
// menu actions that open them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineSettings>
#include <functional>
#include <memory>

#include "CRF_MenuItemDelegate.h"
#include "LUMIVOAdvancedSettingDialog.h"
#include "LUMIVOSettingDialog.h"
#include "Lumivo.h"
#include "ZAZBrowserWindow.h"
#include "ZAZWebView.h"
#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "lumivo_settings.h"

namespace {

// Drives the dialogs with simulated keys and clicks and compares what they show, flag and store.
// The dialog tests write starting values with Store, find controls by object name through Child,
// and read the outcome with ReadStore, or with StoreBytes where nothing may have changed. They
// share one store, so the fixture removes the keys listed here around each test. A modal dialog
// holds up the call that opens it, so AnswerModal must be set up before the click or trigger that
// does so.
const char* const kKeys[] = {LV_KEY_SERVER, LV_KEY_LANG, LV_KEY_DEFAULT_FONT, LV_KEY_BACKUP_PATH,
                             LV_KEY_BACKUP_DAYS};

// Takes the path from QSettings itself, so that StoreBytes and ReadStore open the very file
// LV_OpenSettings works on. The caller owns the object LV_OpenSettings returns, hence the
// unique_ptr.
QString StorePath() {
  std::unique_ptr<QSettings> s(LV_OpenSettings());
  return s->fileName();
}

// Removes the listed keys before writing, so a key missing from the map ends up absent and does
// not keep an earlier value; Store({}) clears them all. A new test that stores another key must
// add it to kKeys, or it stays behind. The QSettings destructor writes the changes out, which the
// readers of the file depend on.
void Store(const QMap<QString, QString>& values) {
  std::unique_ptr<QSettings> s(LV_OpenSettings());
  for (const char* key : kKeys) s->remove(QLatin1String(key));
  for (auto it = values.begin(); it != values.end(); ++it) s->setValue(it.key(), it.value());
}

// Gives the raw bytes, so that a before and after comparison notices any rewrite, even one that
// leaves the values equal. A file that cannot be opened gives the same empty string as an empty
// file, which is why OnlySaveStores first asserts that its snapshot holds something.
std::string StoreBytes() {
  QFile f(StorePath());
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The store as Python's configparser reads it: the keys of [General].
QJsonObject ReadStore() {
  // A separate parser sees what is really in the file, not what QSettings holds in memory. Setting
  // optionxform to str keeps the case of the keys, which configparser would otherwise lower, and a
  // file without [General] gives an empty object.
  QProcess py;
  py.start(QStringLiteral("python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import configparser, json, sys\n"
                           "c = configparser.RawConfigParser()\n"
                           "c.optionxform = str\n"
                           "c.read(sys.argv[1], encoding='utf-8')\n"
                           "print(json.dumps(dict(c['General']) if 'General' in c else {}))\n"),
            StorePath()});
  // The -1 sets no time limit. The wait also returns false when the process could not be started,
  // so a missing python3 shows up here.
  EXPECT_TRUE(py.waitForFinished(-1)) << "python3 is needed";
  EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

std::string Str(const QString& s) { return s.toStdString(); }

// Finds a descendant by type and object name. A missing one is recorded as a failure and null is
// still returned, because ASSERT_NE cannot be used in a function that returns a value.
template <class T>
T* Child(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Every label's text fits its box: this machine lacks the designed font,
// and a wider one cut "Default Font:" and "Browser Cache Path:" short.
void ExpectLabelsFit(QWidget* dialog) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    // Hidden labels are passed over, so the dialog must be on screen before this is called; on a
    // dialog not yet shown the loop would skip them all and check nothing.
    if (label->text().isEmpty() || !label->isVisible()) continue;
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
              label->contentsRect().width())
        << Str(label->text()) << " at " << label->font().pointSizeF() << " pt";
  }
}

// Answers the next modal widget of type T once it shows.
template <class T>
void AnswerModal(std::function<void(T*)> answer) {
  // Polls from the event loop, which goes on running inside the modal dialog while the test's own
  // call is held up there. Polling lasts until the active modal widget is a visible T; a modal
  // widget of another type is left alone.
  auto timer = new QTimer();
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return;
    // Stopped before answer runs, so that an event loop started inside answer cannot fire the
    // timer again and answer twice. The lambda being run is freed with the timer, so the deletion
    // is put off with deleteLater.
    timer->stop();
    timer->deleteLater();
    answer(w);
  });
  timer->start();
}

// Clears the store on both sides of a test: SetUp gives it a known start whatever ran before, and
// TearDown runs even when an ASSERT ended the test early. The aliases below give the suites their
// own names over this one fixture.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { Store({}); }
  void TearDown() override { Store({}); }
};

using ShellSettingDialog = SettingsStore;
using ShellAdvancedSettingDialog = SettingsStore;
using ShellSettingActions = SettingsStore;

TEST(ShellZoomIndex, OneTableForTheDialogAndTheBrowser) {
  struct Case {
    float factor;
    int index;
  } cases[] = {{1.25f, 5}, {3.0f, 10}, {1.3f, 3},  {0.75f, 0},
               {1.0f, 3},  {0.0f, 3},  {-2.0f, 3}, {1.2500001f, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetZoomIndexByZoomFactor(c.factor), c.index) << c.factor;
    EXPECT_EQ(LV_ZoomStepOf(c.factor), c.index) << c.factor;
  }
  // Every step finds itself.
  for (int i = 0; i < LV_ZoomStepCount(); ++i)
    EXPECT_EQ(GetZoomIndexByZoomFactor(LV_ZoomStepFactor(i)), i);
}

TEST(ShellMenuItemDelegate, RowsAre32ScaledPixelsHigh) {
  CRF_App* app = CRF_App::Get();
  ASSERT_NE(app, nullptr);
  QStyleOptionViewItem option;
  QStringListModel model({QStringLiteral("https://trial.example")});
  QStyledItemDelegate base;
  CRF_MenuItemDelegate delegate;
  // The scale lives in the application object that other tests use too, so it is put back after
  // the loop. The loop uses EXPECT and not ASSERT, so a failed height does not skip that step.
  float saved = app->m_fYScale;
  for (float scale : {1.0f, 1.5f}) {
    app->m_fYScale = scale;
    QSize hint = delegate.sizeHint(option, model.index(0));
    EXPECT_EQ(hint.height(), RFSA_AdaptHeight(32)) << scale;
    // The delegate may change the height alone: the width has to remain what the plain Qt delegate
    // works out for the same row.
    EXPECT_EQ(hint.width(), base.sizeHint(option, model.index(0)).width()) << scale;
  }
  app->m_fYScale = saved;
  EXPECT_EQ(delegate.sizeHint(option, model.index(0)).height(), RFSA_AdaptHeight(32));
}

TEST_F(ShellSettingDialog, ShowsTheStoreAndTheServerList) {
  QString servers = RF_GetAppDataDir() + QStringLiteral("/servers.txt");
  QDir().mkpath(RF_GetAppDataDir());
  {
    QFile f(servers);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The Windows line ends and the blank line are deliberate input: the list must come out as two
    // items, with no empty entry and no carriage return left on an address. The stored server is
    // neither of the two; it shows in the edit field and the count still stays at 2.
    f.write("https://one.example\r\n\r\nhttps://two.example\r\n");
  }
  Store({{LV_KEY_SERVER, QStringLiteral("https://trial.example/site")},
         {LV_KEY_LANG, QStringLiteral("zh_CN")},
         {LV_KEY_DEFAULT_FONT, QStringLiteral("DejaVu Serif")}});
  LUMIVOSettingDialog dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ExpectLabelsFit(&dialog);
  EXPECT_EQ(Str(dialog.windowTitle()), "System Setting");
  QComboBox* server = Child<QComboBox>(&dialog, "serverComboBox");
  QComboBox* lang = Child<QComboBox>(&dialog, "languageComboBox");
  QFontComboBox* font = Child<QFontComboBox>(&dialog, "defaultFontComboBox");
  ASSERT_TRUE(server && lang && font);
  EXPECT_TRUE(server->isEditable());
  EXPECT_FALSE(lang->isEditable());
  EXPECT_FALSE(font->isEditable());
  EXPECT_EQ(Str(server->currentText()), "https://trial.example/site");
  QStringList items;
  for (int i = 0; i < server->count(); ++i) items << server->itemText(i);
  ASSERT_EQ(server->count(), 2) << Str(items.join(QLatin1Char('|')));
  EXPECT_EQ(Str(server->itemText(1)), "https://two.example");
  EXPECT_NE(qobject_cast<CRF_MenuItemDelegate*>(server->itemDelegate()), nullptr);
  EXPECT_NE(qobject_cast<CRF_MenuItemDelegate*>(lang->itemDelegate()), nullptr);
  ASSERT_EQ(lang->count(), 2);
  EXPECT_EQ(Str(lang->currentText()), "Chinese");
  EXPECT_EQ(Str(lang->itemData(0).toString()), "en");
  EXPECT_EQ(Str(font->currentText()), "DejaVu Serif");
  // The square drop-down button follows each box's height.
  EXPECT_TRUE(server->styleSheet().contains(QStringLiteral("width:%1px").arg(server->height())));
  QWidget* root = Child<QWidget>(&dialog, "__tabrix_dialog_root_widget__");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->size(), RFSA_AdaptSize(QSize(451, 321)));
  dialog.reject();
  // This file lies outside the settings store, so the fixture does not clear it and later dialogs
  // would list its servers.
  QFile::remove(servers);
}

// The form's background is the shell's own picture, stretched over the
// root widget: where no control covers it, the screen shows the picture.
TEST_F(ShellSettingDialog, BackgroundIsTheShellPicture) {
  Store({});
  LUMIVOSettingDialog dialog(nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QWidget* root = Child<QWidget>(&dialog, "__tabrix_dialog_root_widget__");
  ASSERT_NE(root, nullptr);
  QImage picture(QStringLiteral(":/Lumivo/Resources/setting_bg.png"));
  ASSERT_FALSE(picture.isNull()) << "the picture is a resource of the shell";
  // The grab includes the child controls, so points under a control have to be left out of the
  // comparison below.
  const QImage shown = root->grab().toImage();
  // The picture is brought to the size of the grab without keeping its proportions, as the form
  // stretches it, and to a format without alpha, so the same coordinates can be compared in both
  // images.
  const QImage expected =
      picture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .convertToFormat(QImage::Format_RGB32);
  // Allows 12 levels of difference per channel for scaling and drawing: 100 against 112 still
  // matches, 100 against 113 does not.
  auto near = [](QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 &&
           qAbs(a.blue() - b.blue()) <= 12;
  };
  const QColor window = dialog.palette().color(QPalette::Window);
  int checked = 0, differsFromWindow = 0;
  // Samples one point in 9 in both directions and stays 6 pixels off the edges, which is enough to
  // tell the picture from a plain colour without reading each pixel.
  for (int y = 6; y < shown.height() - 6; y += 9) {
    for (int x = 6; x < shown.width() - 6; x += 9) {
      if (root->childAt(x, y)) continue;
      const QColor seen = shown.pixelColor(x, y);
      EXPECT_TRUE(near(seen, expected.pixelColor(x, y)))
          << x << "," << y << ": " << Str(seen.name()) << " for "
          << Str(expected.pixelColor(x, y).name());
      checked++;
      if (!near(seen, window)) differsFromWindow++;
      // Stops at the first bad point; a wrong background would otherwise print a failure for
      // nearly every sample.
      if (HasFailure()) return;
    }
  }
  // Keeps the test from passing on nothing: if childAt found a control at almost every point, the
  // loop would have compared hardly anything.
  EXPECT_GT(checked, 100);
  // The picture's band, not a plain window colour.
  EXPECT_GT(differsFromWindow, 20);
  dialog.reject();
}

// On a tablet screen (scales 1.5) the form grows with it; the drop-down
// buttons stay square.
TEST_F(ShellSettingDialog, FormFollowsTheScreenScale) {
  CRF_App* app = CRF_App::Get();
  ASSERT_NE(app, nullptr);
  // The saved scales go back only after the inner block has ended, so the dialog is built,
  // measured and destroyed under the 1.5 scales.
  const float x = app->m_fXScale, y = app->m_fYScale;
  app->m_fXScale = app->m_fYScale = 1.5f;
  {
    LUMIVOSettingDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ExpectLabelsFit(&dialog);
    EXPECT_EQ(dialog.size(), RFSA_AdaptSize(QSize(451, 321)));
    // Equal minimum, maximum and current size mean the form is fixed and cannot be resized by
    // hand.
    EXPECT_EQ(dialog.minimumSize(), dialog.size());
    EXPECT_EQ(dialog.maximumSize(), dialog.size());
    // The rectangles are for scale 1 and go through RFSA_AdaptRect for the comparison, so the
    // expected values are rounded the same way as the shell's helper rounds them.
    struct Placed {
      const char* name;
      QRect designed;
    } placed[] = {{"label", {20, 20, 101, 32}},      {"serverComboBox", {130, 20, 310, 38}},
                  {"label_2", {20, 90, 101, 32}},    {"languageComboBox", {130, 90, 310, 38}},
                  {"label_3", {20, 160, 101, 32}},   {"defaultFontComboBox", {130, 160, 310, 38}},
                  {"okButton", {200, 270, 100, 32}}, {"cancelButton", {310, 270, 100, 32}}};
    for (const Placed& p : placed) {
      QWidget* w = Child<QWidget>(&dialog, p.name);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->geometry(), RFSA_AdaptRect(p.designed)) << p.name;
      if (QComboBox* box = qobject_cast<QComboBox*>(w)) {
        EXPECT_TRUE(box->styleSheet().contains(QStringLiteral("width:%1px").arg(box->height())))
            << p.name;
      }
    }
    dialog.reject();
  }
  app->m_fXScale = x;
  app->m_fYScale = y;
}

// Save as the user sees it: the language and server flags, what the store
// holds afterwards (configparser).
TEST_F(ShellSettingDialog, SaveStoresAndFlagsChanges) {
  // The stored fields are the state before the dialog opens, the shown fields what it displays
  // before any edit, and the last three what the store holds after Save. In the fourth case the
  // dialog opens in Chinese, index 0 picks English and "https:/trial.example" is typed: the
  // language alone counts as changed, and the address is stored in its full form.
  struct Case {
    const char* storedServer;
    const char* storedLang;
    const char* storedFont;
    const char* typed;       // into the server box
    int chooseLang;          // -1 keeps what the box shows
    const char* chooseFont;  // null keeps what the box shows
    const char* shownLang;
    const char* shownFont;
    bool serverChanged;
    bool langChanged;
    const char* server;
    const char* lang;
    const char* font;
  } cases[] = {
      // A language the client has no texts for shows English; Save stores "en".
      {"https://trial.example", "fr", "", nullptr, -1, nullptr, "English", "Microsoft YaHei", false,
       true, "https://trial.example", "en", "Microsoft YaHei"},
      // Other forms of the stored address normalise to it: no change.
      {"https://trial.example:8443/site", "en", "DejaVu Sans", "trial.example:8443/site", -1,
       nullptr, "English", "DejaVu Sans", false, false, "https://trial.example:8443/site", "en",
       "DejaVu Sans"},
      {"https://trial.example:8443/site", "en", "DejaVu Sans",
       "  //HTTPS://trial.example:8443/site ", -1, nullptr, "English", "DejaVu Sans", false, false,
       "https://trial.example:8443/site", "en", "DejaVu Sans"},
      {"https://trial.example", "zh_CN", "", "https:/trial.example", 0, "DejaVu Serif", "Chinese",
       "Microsoft YaHei", false, true, "https://trial.example", "en", "DejaVu Serif"},
      // A new address, nothing stored before.
      {"", "", "", "other.example", -1, nullptr, "Chinese", "Microsoft YaHei", true, false,
       "https://other.example", "zh_CN", "Microsoft YaHei"},
      {"https://trial.example", "en", "DejaVu Sans", "http://trial.example", 1, nullptr, "English",
       "DejaVu Sans", true, true, "http://trial.example", "zh_CN", "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storedLang) + " " + (c.typed ? c.typed : "(kept)"));
    QMap<QString, QString> stored;
    // An empty server or language leaves the key out of the store altogether, while the font is
    // stored even when empty; both must lead to a default in the box.
    if (*c.storedServer) stored[LV_KEY_SERVER] = QLatin1String(c.storedServer);
    if (*c.storedLang) stored[LV_KEY_LANG] = QLatin1String(c.storedLang);
    stored[LV_KEY_DEFAULT_FONT] = QLatin1String(c.storedFont);
    Store(stored);
    LUMIVOSettingDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* server = Child<QComboBox>(&dialog, "serverComboBox");
    QComboBox* lang = Child<QComboBox>(&dialog, "languageComboBox");
    QFontComboBox* font = Child<QFontComboBox>(&dialog, "defaultFontComboBox");
    ASSERT_TRUE(server && lang && font);
    EXPECT_EQ(Str(lang->currentText()), c.shownLang);
    EXPECT_EQ(Str(font->currentText()), c.shownFont);
    if (c.typed) {
      // Cleared first because the typed keys would otherwise be added to the stored address.
      server->lineEdit()->clear();
      QTest::keyClicks(server->lineEdit(), QLatin1String(c.typed));
    }
    if (c.chooseLang >= 0) lang->setCurrentIndex(c.chooseLang);
    if (c.chooseFont) {
      int at = font->findText(QLatin1String(c.chooseFont));
      ASSERT_GE(at, 0) << "font " << c.chooseFont << " is needed (fonts-dejavu)";
      font->setCurrentIndex(at);
    }
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    // Accepting hides the dialog but does not destroy it, so its flags and boxes can still be read
    // below.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.IsServerChanged(), c.serverChanged);
    // Compares what was stored with what is saved, not what the user touched. A stored "fr" counts
    // as changed although nobody chose a language, since "en" replaces it; with nothing stored,
    // keeping the Chinese that the box shows does not count.
    EXPECT_EQ(dialog.IsLanguageChanged(), c.langChanged);
    // The box keeps the text as typed.
    if (c.typed) {
      EXPECT_EQ(Str(server->currentText()), c.typed);
    }
    // The dialog still exists at this point, so the values must have reached the file through Save
    // and not through its destructor.
    QJsonObject store = ReadStore();
    EXPECT_EQ(Str(store.value(LV_KEY_SERVER).toString()), c.server);
    EXPECT_EQ(Str(store.value(LV_KEY_LANG).toString()), c.lang);
    EXPECT_EQ(Str(store.value(LV_KEY_DEFAULT_FONT).toString()), c.font);
  }
}

// Nothing reaches the store but Save: an empty server blocks it; Return does
// nothing wherever the focus is; Escape and Exit close without storing.
TEST_F(ShellSettingDialog, OnlySaveStores) {
  Store({{LV_KEY_SERVER, QStringLiteral("https://trial.example")},
         {LV_KEY_LANG, QStringLiteral("zh_CN")}});
  const std::string before = StoreBytes();
  ASSERT_FALSE(before.empty());
  enum Action : int {
    kEmptySave,
    kReturnInServer,
    kReturnInLanguage,
    kReturnOnSave,
    kEscape,
    kExit
  };
  struct Case {
    Action action;
    const char* name;
    bool open;  // afterwards
  } cases[] = {{kEmptySave, "empty server, Save", true},
               {kReturnInServer, "Return in the server box", true},
               {kReturnInLanguage, "Enter in the language box", true},
               {kReturnOnSave, "Return on the Save button", true},
               {kEscape, "Escape", false},
               {kExit, "Exit", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LUMIVOSettingDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* server = Child<QComboBox>(&dialog, "serverComboBox");
    QComboBox* lang = Child<QComboBox>(&dialog, "languageComboBox");
    ASSERT_TRUE(server && lang);
    // Edits that Save would store.
    server->lineEdit()->clear();
    // The empty-server case leaves the box cleared; the others type a valid address, so that an
    // unwanted save would go through and alter the file.
    if (c.action != kEmptySave)
      QTest::keyClicks(server->lineEdit(), QStringLiteral("other.example"));
    // Index 0 is English while the store says zh_CN, so the language differs from the store in
    // each case as well.
    lang->setCurrentIndex(0);
    switch (c.action) {
      case kEmptySave:
        QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
        // A refused Save must lead the user back to the server box. Either widget may be reported
        // as holding the focus, since an editable combo box takes its typing in a line edit of its
        // own.
        EXPECT_TRUE(dialog.focusWidget() == server || dialog.focusWidget() == server->lineEdit());
        break;
      case kReturnInServer:
        QTest::keyClick(server->lineEdit(), Qt::Key_Return);
        break;
      case kReturnInLanguage:
        QTest::keyClick(lang, Qt::Key_Enter);
        break;
      case kReturnOnSave:
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter. A QDialog by
        // default lets both press a button, so both are tried with the focus on Save itself.
        QTest::keyClick(Child<QPushButton>(&dialog, "okButton"), Qt::Key_Return);
        QTest::keyClick(Child<QPushButton>(&dialog, "okButton"), Qt::Key_Enter);
        break;
      case kEscape:
        QTest::keyClick(server->lineEdit(), Qt::Key_Escape);
        break;
      case kExit:
        QTest::mouseClick(Child<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
        break;
    }
    // Lets queued events run first, so that a dialog closing a moment late is not taken for one
    // that stayed open.
    QTest::qWait(50);
    EXPECT_EQ(dialog.isVisible(), c.open);
    if (!c.open) {
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The flags speak of what Save did, not of what the boxes hold: they stay false although both
    // boxes were edited.
    EXPECT_FALSE(dialog.IsServerChanged());
    EXPECT_FALSE(dialog.IsLanguageChanged());
    EXPECT_EQ(StoreBytes(), before);
    dialog.reject();
  }
  EXPECT_EQ(Str(ReadStore().value(LV_KEY_LANG).toString()), "zh_CN");
}

TEST_F(ShellAdvancedSettingDialog, ShowsTheFoldersAndTakesOnlyDayNumbers) {
  // Showing the folders and typing days needs no application object, so null is passed; the tests
  // that press Clear have a real Lumivo.
  LUMIVOAdvancedSettingDialog dialog(nullptr, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ExpectLabelsFit(&dialog);
  EXPECT_EQ(Str(dialog.windowTitle()), "Advanced Setting");
  struct Field {
    const char* name;
    QString shown;
  } fields[] = {{"browserCachePathLineEdit", RF_GetAppBrowserCachePath()},
                {"autoSavePathLineEdit", RF_GetAutoSavePath()},
                {"logPathLineEdit", CRF_App::Get()->GetLogDir()},
                {"backupPathLineEdit", RF_GetAppDataDir() + QStringLiteral("/backup")}};
  for (const Field& f : fields) {
    QLineEdit* edit = Child<QLineEdit>(&dialog, f.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly()) << f.name;
    EXPECT_EQ(Str(edit->text()), Str(f.shown)) << f.name;
  }
  QLineEdit* days = Child<QLineEdit>(&dialog, "backupDaysLineEdit");
  ASSERT_NE(days, nullptr);
  // The fixture has removed the stored value, so this is the default.
  EXPECT_EQ(Str(days->text()), "30");
  // Keys are refused one at a time as they are typed: "-5" loses its minus and leaves 5, "99999"
  // stops after four digits, and "12ab" keeps 12. Simulated keys are needed for this, because
  // setText would bypass a validator on the field.
  struct Typed {
    const char* keys;
    const char* text;
  } typed[] = {{"365", "365"}, {"-5", "5"}, {"99999", "9999"}, {"12ab", "12"}, {"0", "0"}};
  for (const Typed& t : typed) {
    days->clear();
    QTest::keyClicks(days, QLatin1String(t.keys));
    EXPECT_EQ(Str(days->text()), t.text) << t.keys;
  }
  dialog.reject();
}

// Save stores the two backup values as text; an empty days field is stored
// empty and read back as 30. Choose starts at the stored folder.
TEST_F(ShellAdvancedSettingDialog, SaveStoresTheBackupValues) {
  QTemporaryDir folders;
  const QString stored = folders.path() + QStringLiteral("/stored");
  const QString chosen = folders.path() + QStringLiteral("/chosen");
  QDir().mkpath(stored);
  QDir().mkpath(chosen);
  struct Case {
    bool choose;       // pick `chosen` in the directory dialog, else cancel it
    const char* days;  // typed into the days field
    const char* storedDays;
    int readDays;
  } cases[] = {{true, "7", "7", 7}, {false, "", "", 30}, {true, "0", "0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    // The stored 12 matches none of the values typed in the cases, so a save that did not happen
    // cannot pass for one that did.
    Store({{LV_KEY_BACKUP_PATH, stored}, {LV_KEY_BACKUP_DAYS, QStringLiteral("12")}});
    LUMIVOAdvancedSettingDialog dialog(nullptr, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* path = Child<QLineEdit>(&dialog, "backupPathLineEdit");
    QLineEdit* days = Child<QLineEdit>(&dialog, "backupDaysLineEdit");
    ASSERT_TRUE(path && days);
    EXPECT_EQ(Str(path->text()), Str(stored));
    EXPECT_EQ(Str(days->text()), "12");
    QString startedAt;
    QString caption;
    // Set up before the click on the Choose button, which returns only after the directory dialog
    // has been answered. The answer writes to the test's own variables, which are compared
    // afterwards.
    AnswerModal<QFileDialog>([&](QFileDialog* fd) {
      startedAt = fd->directory().absolutePath();
      caption = fd->windowTitle();
      if (c.choose) {
        fd->setDirectory(chosen);
        // The cast is needed because accept is protected in QFileDialog and public in QDialog;
        // being virtual, the file dialog's version still runs.
        static_cast<QDialog*>(fd)->accept();  // QFileDialog's own, through the base
      } else {
        fd->reject();
      }
    });
    QTest::mouseClick(Child<QPushButton>(&dialog, "chooseBackupPathButton"), Qt::LeftButton);
    EXPECT_EQ(Str(startedAt), Str(stored));
    EXPECT_EQ(Str(caption), "Choose Directory");
    const QString expectedPath = c.choose ? chosen : stored;
    // Both sides go through QDir, so a trailing slash in the field makes no difference.
    EXPECT_EQ(Str(QDir(path->text()).absolutePath()), Str(expectedPath));
    days->clear();
    QTest::keyClicks(days, QLatin1String(c.days));
    QTest::mouseClick(Child<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QJsonObject store = ReadStore();
    // A missing key would also read as an empty string, so the empty days case needs this check to
    // tell stored as empty from not stored at all.
    ASSERT_TRUE(store.contains(LV_KEY_BACKUP_DAYS));
    EXPECT_EQ(Str(store.value(LV_KEY_BACKUP_DAYS).toString()), c.storedDays);
    EXPECT_EQ(Str(QDir(store.value(LV_KEY_BACKUP_PATH).toString()).absolutePath()),
              Str(expectedPath));
    // A stored "0" must come back as 0: the fallback to 30 is for the empty text and must not
    // swallow a zero.
    EXPECT_EQ(RF_GetLocalBackupDays(), c.readDays);
    EXPECT_EQ(Str(QDir(RF_GetLocalBackupPath()).absolutePath()), Str(expectedPath));
  }
}

// Clear acts at once and keeps the dialog open; Return, Escape and Cancel
// store nothing.
TEST_F(ShellAdvancedSettingDialog, ClearActsAtOnceOtherKeysStoreNothing) {
  Store({{LV_KEY_BACKUP_DAYS, QStringLiteral("12")}});
  const std::string before = StoreBytes();
  // Clear works through the application object, so a real one is needed here.
  Lumivo lumivo;
  const QString cache = RF_GetAppBrowserCachePath();
  QDir().mkpath(cache + QStringLiteral("/Cache"));
  {
    QFile f(cache + QStringLiteral("/Cache/left-over"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  enum Action : int { kClear, kReturn, kReturnOnSave, kEscape, kCancel };
  struct Case {
    Action action;
    const char* name;
    bool open;
  } cases[] = {{kClear, "Clear", true},
               {kReturn, "Return in the days field", true},
               {kReturnOnSave, "Return on the Save button", true},
               {kEscape, "Escape", false},
               {kCancel, "Cancel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LUMIVOAdvancedSettingDialog dialog(&lumivo, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* days = Child<QLineEdit>(&dialog, "backupDaysLineEdit");
    ASSERT_NE(days, nullptr);
    days->clear();
    // Leaves an unsaved 99 in the field in each case; had any of these actions stored it, the
    // bytes of the file would differ from the snapshot with 12.
    QTest::keyClicks(days, QStringLiteral("99"));
    switch (c.action) {
      case kClear:
        QTest::mouseClick(Child<QPushButton>(&dialog, "clearBrowserCacheButton"), Qt::LeftButton);
        // Checked before the wait below, so the file has to be gone by the time the click returns.
        EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/Cache/left-over")));
        break;
      case kReturn:
        QTest::keyClick(days, Qt::Key_Return);
        break;
      case kReturnOnSave:
        QTest::keyClick(Child<QPushButton>(&dialog, "okButton"), Qt::Key_Return);
        break;
      case kEscape:
        QTest::keyClick(days, Qt::Key_Escape);
        break;
      case kCancel:
        QTest::mouseClick(Child<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
        break;
    }
    QTest::qWait(50);
    EXPECT_EQ(dialog.isVisible(), c.open);
    // Holds for Clear too: emptying the cache must not save the edited days along the way.
    EXPECT_EQ(StoreBytes(), before);
    dialog.reject();
  }
  EXPECT_EQ(RF_GetLocalBackupDays(), 12);
}

// The browser window's menu: Setting runs the system dialog, then the notice
// for a new language, the font on the page and the chosen address; Advanced
// runs the advanced dialog over the application object.
TEST_F(ShellSettingActions, MenuActionsRunTheDialogsAndApplyTheResult) {
  QTemporaryDir site;
  const QString page = site.path() + QStringLiteral("/trial.html");
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Trial</title></head><body>trial</body></html>");
  }
  // A page on disk serves as the server address, so the test needs no network.
  const QString address = QUrl::fromLocalFile(page).toString();
  Store({{LV_KEY_LANG, QStringLiteral("zh_CN")}});
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  QMenu* menu = window->findChild<QMenu*>(QStringLiteral("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* setting = nullptr;
  QAction* advanced = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Setting")) setting = action;
    if (action->text() == QStringLiteral("Advanced")) advanced = action;
  }
  ASSERT_TRUE(setting && advanced);

  // Exit: nothing happens, nothing is stored.
  AnswerModal<LUMIVOSettingDialog>([](LUMIVOSettingDialog* d) { d->reject(); });
  // Returns only when the dialog has been closed, so the store can be checked on the next line.
  setting->trigger();
  EXPECT_FALSE(ReadStore().contains(LV_KEY_SERVER));

  QString noticeTitle;
  QString noticeText;
  AnswerModal<LUMIVOSettingDialog>([&](LUMIVOSettingDialog* d) {
    QComboBox* server = d->findChild<QComboBox*>(QStringLiteral("serverComboBox"));
    QComboBox* lang = d->findChild<QComboBox*>(QStringLiteral("languageComboBox"));
    QFontComboBox* font = d->findChild<QFontComboBox*>(QStringLiteral("defaultFontComboBox"));
    // Closes the dialog when a control is missing; otherwise it would stay open and trigger would
    // never return. The checks after it then fail.
    if (!server || !lang || !font) return d->reject();
    server->setCurrentText(address);
    // English instead of the stored Chinese, which is what brings up the notice about restarting.
    lang->setCurrentIndex(0);
    font->setCurrentIndex(font->findText(QStringLiteral("DejaVu Serif")));
    // The notice comes up as a result of the Save click below, while the outer trigger call is
    // still running, so its answer must be waiting before that click.
    AnswerModal<QMessageBox>([&](QMessageBox* box) {
      noticeTitle = box->windowTitle();
      noticeText = box->text();
      box->accept();
    });
    d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
  });
  setting->trigger();
  EXPECT_EQ(Str(noticeTitle), "Tips");
  EXPECT_EQ(Str(noticeText),
            "You have changed the display language of client, Please restart client to apply "
            "this change.");
  QJsonObject store = ReadStore();
  EXPECT_EQ(Str(store.value(LV_KEY_SERVER).toString()), Str(address));
  EXPECT_EQ(Str(store.value(LV_KEY_LANG).toString()), "en");
  QWebEngineView* view = window->GetMainView();
  ASSERT_NE(view, nullptr);
  QWebEngineSettings* web = view->page()->settings();
  // The chosen font must replace all four of these families; a page asking for serif or fixed text
  // would otherwise still show another font.
  for (auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::FixedFont,
                      QWebEngineSettings::SerifFont, QWebEngineSettings::SansSerifFont})
    EXPECT_EQ(Str(web->fontFamily(family)), "DejaVu Serif");
  // The page loads asynchronously after the dialog has closed, so the address is waited for, up to
  // 10 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return view->url().toString() == address; }, 10000))
      << Str(view->url().toString());

  // Advanced: Clear reaches the application object's browser cache.
  const QString cache = RF_GetAppBrowserCachePath();
  QDir().mkpath(cache);
  {
    // This file lies directly in the cache folder, while the dialog's own test puts one in its
    // Cache subfolder; Clear has to remove both.
    QFile f(cache + QStringLiteral("/left-over"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  bool stayedOpen = false;
  AnswerModal<LUMIVOAdvancedSettingDialog>([&](LUMIVOAdvancedSettingDialog* d) {
    d->findChild<QPushButton*>(QStringLiteral("clearBrowserCacheButton"))->click();
    // Read before reject, which hides the dialog in any case.
    stayedOpen = d->isVisible();
    d->reject();
  });
  advanced->trigger();
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/left-over")));
  window->close();
  // Lets the closing window's queued events run while the application object and the page's folder
  // still exist.
  QTest::qWait(100);
}

}  // namespace
