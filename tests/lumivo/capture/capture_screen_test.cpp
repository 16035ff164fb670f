// The photo screen driven like a user under Xvfb, its camera the stand-in
// that "captures" a fixture picture, its recognition the stand-in server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "capture/ZAZCaptureCamera.h"
#include "capture/ZAZCaptureImageDialog.h"
#include "capture/ZAZCaptureImageWidget.h"
#include "capture/capture_image.h"
#include "capture_test_util.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "zaz_stand_in.h"

using namespace capturetest;

namespace {

const char kOcrPath[] = "/zuq/api/v1/image_ocr";

QQuickItem* Item(ZAZCaptureImageWidget* widget, const char* name) {
  QQuickItem* root = widget->rootObject();
  if (!root) return nullptr;
  return root->findChild<QQuickItem*>(QLatin1String(name));
}

QString State(ZAZCaptureImageWidget* widget) {
  return widget->rootObject() ? widget->rootObject()->property("state").toString() : QString();
}

bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

// A click in the middle of a shown button, as the user makes it.
bool Click(ZAZCaptureImageWidget* widget, const char* name) {
  QQuickItem* item = Item(widget, name);
  if (!item || !Wait([&] { return item->isVisible(); })) return false;
  // The button column lays itself out again when buttons come and go.
  QTest::qWait(100);
  QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  return true;
}

QString Shot(QWidget* widget, const QString& name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir()) + "/screenshots";
  QDir().mkpath(dir);
  QString path = dir + "/" + name + ".png";
  // The scene draws on its next frame.
  QTest::qWait(300);
  widget->grab().save(path);
  return path;
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CaptureScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vxtest::RequireTool("convert"));
    ASSERT_TRUE(vxtest::RequireTool("compare"));
    ASSERT_TRUE(vxtest::RequireTool("xvfb-run"));
    ASSERT_EQ("xcb", QGuiApplication::platformName().toStdString()) << "run under xvfb-run";
    QString name =
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    name.replace('/', '_');
    m_dir = FreshFolder("capture_screen_" + name);
    // The hosts run inside the reader's application, whose network the
    // recognition uses.
    QString appFolder = m_dir + "/app";
    CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), appFolder);
    ASSERT_NE(nullptr, app);
    app->m_nNetworkTimeout = 5000;
    app->m_nUploadTimeout = 5000;
    m_folder = m_dir + "/captures";
    ZAZCaptureCamera::SetCaptureFolder(m_folder);
    m_fixture = m_dir + "/fixture.png";
    ASSERT_TRUE(MakePicture(m_fixture, 800, 400));
    ZAZCaptureCamera::SetStandInPicture(m_fixture);
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
    ZAZCaptureCamera::SetCaptureFolder(QString());
    ZAZCaptureCamera::ClearStandIn();
    ZAZCaptureCamera::ClearDevices();
  }
  // Shows the dialog with a 400 x 420 picture area (the buttons take 48 and
  // need the height): an 800 x 400 picture is drawn 400 x 200 at (0, 110).
  std::unique_ptr<ZAZCaptureImageDialog> ShowDialog() {
    auto dialog = std::make_unique<ZAZCaptureImageDialog>();
    dialog->resize(448, 420);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_NE(nullptr, dialog->captureWidget()->rootObject()) << "the screen loaded";
    return dialog;
  }
  // Takes a picture with the stand-in and waits for the preview.
  bool Capture(ZAZCaptureImageWidget* widget) {
    return Click(widget, "captureButton") && Wait([&] { return State(widget) == "PhotoPreview"; });
  }
  bool SetMark(ZAZCaptureImageWidget* widget, const QRectF& mark) {
    QQuickItem* item = Item(widget, "markRect");
    if (!item || !Click(widget, "rectangleButton") || !Wait([&] { return item->isVisible(); }))
      return false;
    item->setProperty("x", mark.x());
    item->setProperty("y", mark.y());
    item->setProperty("width", mark.width());
    item->setProperty("height", mark.height());
    return true;
  }
  QString m_dir;
  QString m_folder;
  QString m_fixture;
};

// Leaving the screen: what the host finds, and that no capture stays in the
// folder unless it was handed over.
TEST_F(CaptureScreenTest, LeavingTheScreen) {
  struct Case {
    const char* name;
    bool capture;
    bool redo;
    QRectF mark;  // empty: no mark
    bool ocr;     // through the recognition preview (no server: it fails)
    const char* leaveBy;
    bool handed;
    QString crop;  // convert's crop of the picture, "" for the whole
  } cases[] = {
      {"ok_in_preview", true, false, {}, false, "okButton", true, ""},
      {"cancel_in_preview", true, false, {}, false, "cancelButton", false, ""},
      {"cancel_in_viewfinder", false, false, {}, false, "cancelButton", false, ""},
      {"redo_then_ok", true, true, {}, false, "okButton", true, ""},
      {"mark_then_ok",
       true,
       false,
       {100, 160, 100, 50},
       false,
       "okButton",
       true,
       "200x100+200+100"},
      {"cancel_in_recognition", true, false, {}, true, "cancelButton", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = ShowDialog();
    ZAZCaptureImageWidget* widget = dialog->captureWidget();
    dialog->SetCanOCR(true);
    if (c.capture) {
      ASSERT_TRUE(Capture(widget));
      ASSERT_EQ(1, FolderEntries(m_folder).size());
    }
    if (c.redo) {
      ASSERT_TRUE(Click(widget, "captureButton"));
      ASSERT_TRUE(Wait([&] { return State(widget) == "PhotoCapture"; }));
      EXPECT_TRUE(FolderEntries(m_folder).isEmpty()) << "redo discards the picture";
      ASSERT_TRUE(Capture(widget));
    }
    if (!c.mark.isEmpty()) {
      ASSERT_TRUE(SetMark(widget, c.mark));
      Shot(dialog.get(), QStringLiteral("photo_mark"));
    }
    if (c.ocr) {
      ASSERT_TRUE(Click(widget, "ocrButton"));
      ASSERT_TRUE(Wait([&] { return State(widget) == "OCRPreview"; }));
    }
    ASSERT_TRUE(Click(widget, c.leaveBy));
    ASSERT_TRUE(Wait([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(QDialog::Accepted, dialog->result()) << "a cancel is accepted too";
    EXPECT_EQ(c.ocr, dialog->isForOCR());
    QString path = dialog->capturedImageFilePath();
    if (!c.handed) {
      EXPECT_EQ(QString(), path);
      EXPECT_TRUE(FolderEntries(m_folder).isEmpty())
          << FolderEntries(m_folder).join(' ').toStdString();
      continue;
    }
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(m_folder).absoluteFilePath(), QFileInfo(path).absolutePath());
    EXPECT_EQ(QStringList{QFileInfo(path).fileName()}, FolderEntries(m_folder));
    EXPECT_EQ(0600, Mode(path));
    EXPECT_EQ(0700, Mode(m_folder));
    QString oracle = m_fixture;
    if (!c.crop.isEmpty()) {
      oracle = m_dir + "/crop_oracle.png";
      ASSERT_EQ(0, Magick("convert", {m_fixture, "-crop", c.crop, "+repage", oracle}));
    }
    EXPECT_EQ(MagickSize(oracle), MagickSize(path));
    EXPECT_EQ(0, DifferentPixels(oracle, path));
    EXPECT_EQ(0, DifferentPixels(path, oracle));
    // The host deletes what it was handed; the dialog leaves it alone.
    dialog.reset();
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
  }
}

// A mark beside the picture keeps the screen open (nothing handed over);
// a widget that goes away deletes the picture it never handed over, and
// ResetCamera discards the shown one.
TEST_F(CaptureScreenTest, PicturesNotHandedOverAreDeleted) {
  auto dialog = ShowDialog();
  ZAZCaptureImageWidget* widget = dialog->captureWidget();
  QSignalSpy exits(widget, &ZAZCaptureImageWidget::cameraExited);
  widget->SetCanOCR(true);
  ASSERT_TRUE(Capture(widget));
  ASSERT_TRUE(SetMark(widget, {100, 0, 100, 100}));
  std::string before;
  QString shown = m_folder + "/" + FolderEntries(m_folder).value(0);
  ASSERT_TRUE(vxtest::ReadFile(shown.toStdString(), &before));
  ASSERT_TRUE(Click(widget, "okButton"));
  QTest::qWait(300);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(0, exits.size());
  EXPECT_EQ("PhotoPreview", State(widget));
  std::string after;
  ASSERT_TRUE(vxtest::ReadFile(shown.toStdString(), &after));
  EXPECT_TRUE(before == after) << "the picture is not touched";

  widget->ResetCamera();
  ASSERT_TRUE(Wait([&] { return State(widget) == "PhotoCapture"; }));
  EXPECT_TRUE(FolderEntries(m_folder).isEmpty());

  ASSERT_TRUE(Capture(widget));
  ASSERT_EQ(1, FolderEntries(m_folder).size());
  dialog.reset();
  EXPECT_TRUE(FolderEntries(m_folder).isEmpty()) << "the widget deleted its capture";
}

// The camera choice lists the seam's devices and stores the one chosen.
TEST_F(CaptureScreenTest, CameraChoice) {
  ZAZCaptureCamera::SetDevices({{"/dev/video4", "Front camera"}, {"/dev/video7", "Back camera"}});
  auto dialog = ShowDialog();
  ZAZCaptureImageWidget* widget = dialog->captureWidget();
  ASSERT_TRUE(Click(widget, "switchButton"));
  QQuickItem* menu = Item(widget, "deviceMenu");
  // Both entries laid out (8 pixels of margin around rows of 32).
  ASSERT_TRUE(menu && Wait([&] { return menu->isVisible() && menu->height() >= 80; }));
  QTest::qWait(200);
  Shot(dialog.get(), "photo_camera_choice");
  // The second entry of the list: 8 pixels of margin, rows of 32.
  QPointF second = menu->mapToScene(QPointF(menu->width() / 2, 8 + 32 + 16));
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, second.toPoint());
  ASSERT_TRUE(Wait([&] { return !menu->isVisible(); }));
  EXPECT_EQ("/dev/video7", ZAZCaptureCamera().storedDeviceId());

  QQuickItem* cancel = Item(widget, "cancelButton");
  ASSERT_TRUE(cancel && cancel->isVisible());
  widget->HideCancelButton();
  EXPECT_TRUE(Wait([&] { return !cancel->isVisible(); }));
}

// A stand-in answer with a JSON body.
QJsonObject Json(const QJsonObject& body) { return QJsonObject{{"json", body}}; }

struct OcrCase {
  const char* name;
  QJsonObject answer;  // the stand-in's answer
  QString shown;       // the recognition page's text
  QString text;        // the text cache
  QVariantMap fields;  // the field cache
};

class CaptureOcrTest : public CaptureScreenTest, public ::testing::WithParamInterface<OcrCase> {};

// Recognition of the whole picture and of the marked part through the
// screen: the request carries the parameters and the picture's bytes, the
// answer fills the caches, a failure shows the message and leaves them
// empty.
TEST_P(CaptureOcrTest, RecognitionThroughTheScreen) {
  const OcrCase& c = GetParam();
  QString parts = m_dir + "/parts";
  QDir().mkpath(parts);
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"routes", QJsonObject{{kOcrPath, c.answer}}}, {"parts_dir", parts}}));
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "whole");
    auto dialog = ShowDialog();
    ZAZCaptureImageWidget* widget = dialog->captureWidget();
    dialog->SetGlobalParams(server.Url(QString()), "user-1", "proj-7", "tc-9");
    dialog->SetOCRParams(QStringLiteral("RZ-\u4e2d"), 1);
    dialog->SetCanOCR(true);
    ASSERT_TRUE(Capture(widget));
    QString picture = m_folder + "/" + FolderEntries(m_folder).value(0);
    QByteArray sent = Bytes(picture);
    if (marked) {
      ASSERT_TRUE(SetMark(widget, {100, 160, 100, 50}));
      ASSERT_TRUE(RF_GetClippedImageFileData(picture, {0, 0, 400, 420}, {100, 160, 100, 50}, sent));
    }
    int before = server.Requests().size();
    ASSERT_TRUE(Click(widget, "ocrButton"));
    QQuickItem* page = Item(widget, "ocrText");
    ASSERT_TRUE(Wait([&] { return page->property("text").toString() == c.shown; }))
        << page->property("text").toString().toStdString();
    Shot(dialog.get(), QStringLiteral("photo_ocr_%1_%2").arg(c.name).arg(marked));
    QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(before + 1, requests.size());
    const QJsonObject request = requests.last();
    EXPECT_EQ("POST", request.value("method").toString());
    QJsonObject params;
    for (const QJsonValue& pair : request.value("query_pairs").toArray())
      if (pair.toArray().at(0).toString() == "image_json")
        params = QJsonDocument::fromJson(pair.toArray().at(1).toString().toUtf8()).object();
    EXPECT_EQ("proj-7", params.value("project_id").toString());
    EXPECT_EQ("tc-9", params.value("tc_id").toString());
    EXPECT_EQ(QStringLiteral("RZ-\u4e2d"), params.value("RZBH").toString());
    EXPECT_TRUE(params.value("gcp_form_type").isDouble());
    EXPECT_EQ(1, params.value("gcp_form_type").toInt());
    EXPECT_FALSE(params.contains("user_id"));
    QJsonArray files = request.value("parts").toArray();
    ASSERT_EQ(1, files.size());
    QJsonObject part = files.at(0).toObject();
    EXPECT_EQ(QFileInfo(picture).fileName(), part.value("filename").toString());
    EXPECT_TRUE(sent == Bytes(part.value("file").toString())) << "the part is the picture's bytes";

    ASSERT_TRUE(Click(widget, "okButton"));
    ASSERT_TRUE(Wait([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(dialog->isForOCR());
    EXPECT_EQ(c.text, dialog->getOCRTextCache());
    EXPECT_EQ(c.fields, dialog->getOCRLSCache());
    QString handed = dialog->capturedImageFilePath();
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(marked ? QSize(200, 100) : QSize(800, 400), MagickSize(handed));
    dialog.reset();
    QFile::remove(handed);
    EXPECT_TRUE(FolderEntries(m_folder).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CaptureOcrTest,
    ::testing::Values(OcrCase{"text",
                              Json({{"status", "success"},
                                    {"ocr_result", "Hello 123"},
                                    {"html_data", "<p>Hello 123</p>"}}),
                              "<p>Hello 123</p>",
                              "Hello 123",
                              {}},
                      OcrCase{"fields",
                              Json({{"status", "success"},
                                    {"ocr_result", QJsonObject{{"AGE", "42"}, {"SEX", 1}}},
                                    {"html_data", "AGE 42"}}),
                              "AGE 42",
                              "",
                              {{"AGE", "42"}, {"SEX", "1"}}},
                      OcrCase{"refused_without_message",
                              Json({{"status", "failure"}}),
                              "OCR recognization failed:Network error.",
                              "",
                              {}},
                      OcrCase{"refused_with_message",
                              Json({{"status", "failure"}, {"message", "quota used up"}}),
                              "OCR recognization failed:quota used up",
                              "",
                              {}},
                      OcrCase{"server_error",
                              {{"status", 500}, {"body", "down"}},
                              "OCR recognization failed:Network error.",
                              "",
                              {}}),
    [](const ::testing::TestParamInfo<OcrCase>& info) { return std::string(info.param.name); });

// The screen's own calls: a mark in the letterbox band or a client without
// area sends nothing; every run starts with empty caches, so a failure
// after a success leaves nothing to fill in; no server at all is a network
// error.
TEST_F(CaptureScreenTest, RecognitionCallsWithoutRequest) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"routes", QJsonObject{{kOcrPath, QJsonArray{Json({{"status", "success"},
                                                                     {"ocr_result", "first"},
                                                                     {"html_data", "ok"}}),
                                                               Json({{"status", "failure"}})}}}}}));
  ZAZCaptureImageWidget widget;
  widget.SetGlobalParams(server.Url(QString()), "u", "p", "t");
  QString picture = m_dir + "/shot.png";
  ASSERT_TRUE(QFile::copy(m_fixture, picture));
  EXPECT_EQ(QString(),
            widget.ocrImageFileByRectangle(picture, {0, 0, 400, 300}, {100, 0, 100, 40}));
  EXPECT_EQ(QString(), widget.ocrImageFileByRectangle(picture, {0, 0, 0, 300}, {0, 0, 100, 100}));
  EXPECT_EQ(QString(), widget.ocrImageFile(m_dir + "/missing.png"));
  EXPECT_EQ(0, server.Requests().size());

  EXPECT_EQ("ok", widget.ocrImageFile(picture));
  EXPECT_EQ("first", widget.getOCRTextCache());
  EXPECT_EQ("OCR recognization failed:Network error.", widget.ocrImageFile(picture));
  EXPECT_EQ(QString(), widget.getOCRTextCache());
  EXPECT_TRUE(widget.getOCRLSCache().isEmpty());

  widget.SetGlobalParams(QStringLiteral("http://127.0.0.1:%1").arg(nettest::ClosedPort()), "u", "p",
                         "t");
  EXPECT_EQ("OCR recognization failed:Network error.", widget.ocrImageFile(picture));
  EXPECT_TRUE(QFile::exists(picture)) << "the picture is the host's";
}

}  // namespace
