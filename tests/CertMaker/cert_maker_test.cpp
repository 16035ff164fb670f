// The certificate maker window and its page object: the checks of
// "Make Cert", a certificate made against the stand-in authority, the user
// list and parameters, imported seal masks and the page's events.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CertMaker.h"
#include "CertMakerActiveX.h"
#include "certmaker_fixture.h"
#include "cm_common.h"

namespace certtest {
namespace {

QStringList g_Log;  // messages and events, in order
int g_Processed = 0;

void RecordMessage(const QString& text) { g_Log << "message " + text; }
bool RecordProcess(QWidget*, const QImage&, QImage*) {
  ++g_Processed;
  return false;
}

class MakerTest : public CertMakerTest {
 protected:
  void SetUp() override {
    CertMakerTest::SetUp();
    g_Log.clear();
    g_Processed = 0;
    CertMaker::SetMessageHook(&RecordMessage);
    CertMaker::SetProcessHook(&RecordProcess);
    // The enrolment login as configured for this application.
    m_pApp->GetSetting();
  }
  void TearDown() override {
    CertMaker::SetMessageHook(nullptr);
    CertMaker::SetProcessHook(nullptr);
    CertMakerTest::TearDown();
  }
  static void Watch(CertMakerActiveX& page) {
    QObject::connect(&page, &CertMakerActiveX::makeCertSuccess,
                     [](QString info) { g_Log << "success " + info; });
    QObject::connect(&page, &CertMakerActiveX::makeCertFailed,
                     [](QString info) { g_Log << "failed " + info; });
  }
  static QLineEdit* Edit(CertMakerActiveX& page, const char* name) {
    return page.Maker()->findChild<QLineEdit*>(name);
  }
  static void MakeCert(CertMakerActiveX& page) {
    page.Maker()->findChild<QPushButton*>("makeCertButton")->click();
  }
  static QString Params(const QString& cid, int official, const QString& name) {
    return QString(
               "{\"CID\":\"%1\",\"is_official\":%2,\"CommonName\":\"%3\","
               "\"EmailAddress\":\"a@example.com\",\"CountryName\":\"CN\"}")
        .arg(cid)
        .arg(official)
        .arg(name);
  }
};

TEST_F(MakerTest, MakeCertChecksStopWithoutAnEvent) {
  struct Case {
    const char* name;
    std::function<void(CertMakerActiveX&)> setup;
    const char* message;
    int processed;
  } cases[] = {
      {"empty name", [](CertMakerActiveX& p) { Edit(p, "domainLineEdit")->clear(); },
       "Certificate subject name cannot be empty!", 0},
      {"empty password", [](CertMakerActiveX& p) { Edit(p, "certPasswordLineEdit")->clear(); },
       "Certificate password cannot be empty!", 0},
      {"no apply URL", [](CertMakerActiveX& p) { p.put_CertApplyAPI(""); },
       "Certificate apply interface cannot be empty!", 0},
      {"no upload URL", [](CertMakerActiveX& p) { p.put_CertUploadAPI(""); },
       "Certificate upload information incomplete!", 0},
      {"ordinary without CID", [](CertMakerActiveX& p) { p.SetCertParams(Params("", 0, "N")); },
       "Certificate upload information incomplete!", 0},
      {"unsafe CID", [](CertMakerActiveX& p) { p.SetCertParams(Params("../x", 0, "N")); },
       "Certificate upload information incomplete!", 0},
      {"mask over 4K",
       [](CertMakerActiveX& p) {
         QImage big(300, 300, QImage::Format_Mono);
         big.fill(0);
         p.Maker()->UpdateSealMask(big);
       },
       "Seal mask size exceed 4K! Please process!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Log.clear();
    g_Processed = 0;
    CertMakerActiveX page;
    Watch(page);
    page.put_CertApplyAPI("http://127.0.0.1:1/apply");
    page.put_CertUploadAPI("http://127.0.0.1:1/up");
    page.SetCertParams(Params("c1", 0, "Name"));
    c.setup(page);
    MakeCert(page);
    EXPECT_EQ(QStringList{QString("message ") + c.message}, g_Log);
    EXPECT_EQ(c.processed, g_Processed);
  }
}

TEST_F(MakerTest, MakeCertEnrolsUploadsAndFiresBeforeTheBox) {
  ASSERT_TRUE(MakeCA());
  m_pApp->GetSetting()->SetPassword(TABRIX_KEY_ENROL_PASSWORD, L"Abcd12345678901");
  m_pApp->GetSetting()->SetBoolean(TABRIX_KEY_ALLOW_PLAIN_LOGIN, 1);
  nettest::StandIn server;
  QJsonObject slowUpload{{"delay", 0.3}, {"json", QJsonObject{{"status", "success"}}}};
  ASSERT_TRUE(server.Start(Routes({{"/apply", IssueAnswer()}, {"/up", slowUpload}})));
  CertMakerActiveX page;
  Watch(page);
  page.put_CertApplyAPI(server.Url("/apply"));
  page.put_CertUploadAPI(server.Url("/up"));
  page.SetCertParams(Params("a&b c", 0, "Li Lei"));
  EXPECT_EQ("a&b c", page.get_CertID());
  EXPECT_EQ("Li Lei", Edit(page, "domainLineEdit")->text());
  // While the exchanges wait, the actions are off.
  bool busySeen = false, buttonOff = false;
  QPushButton* make = page.Maker()->findChild<QPushButton*>("makeCertButton");
  QTimer::singleShot(150, [&]() {
    busySeen = page.Maker()->IsBusy();
    buttonOff = !make->isEnabled();
    make->click();  // a second press while busy does nothing
  });
  MakeCert(page);
  EXPECT_TRUE(busySeen);
  EXPECT_TRUE(buttonOff);
  EXPECT_TRUE(make->isEnabled());
  ASSERT_EQ(2, g_Log.size()) << g_Log.join('\n').toStdString();
  EXPECT_TRUE(g_Log[0].startsWith("success {\"CID\":\"a&b c\",\"CommonName\":\"Li Lei\""));
  EXPECT_TRUE(
      g_Log[0].endsWith("\"error_code\":0,\"error_message\":\"\",\"is_official\":0,"
                        "\"password\":\"\"}\n"));
  EXPECT_EQ("message Make and upload certificate success!", g_Log[1]);
  QList<QJsonObject> requests = server.Requests();
  int enrolments = 0, uploads = 0;
  for (const QJsonObject& request : requests) {
    if (request.value("path").toString() == "/apply" &&
        request.value("headers").toObject().contains("authorization")) {
      ++enrolments;
      EXPECT_EQ("a&b c", PairValue(request, "form_pairs", "CID"));
      EXPECT_EQ("0", PairValue(request, "form_pairs", "is_official"));
    }
    if (request.value("path").toString() == "/up") {
      ++uploads;
      EXPECT_EQ("a&b c", PairValue(request, "query_pairs", "CID"));
      EXPECT_EQ(3, request.value("parts").toArray().size());
    }
  }
  EXPECT_EQ(1, enrolments);
  EXPECT_EQ(1, uploads);
}

TEST_F(MakerTest, OfficialWithoutUserReportsTheMadeCid) {
  ASSERT_TRUE(MakeCA());
  nettest::StandIn server;
  ASSERT_TRUE(
      server.Start(Routes({{"/apply", QJsonObject{{"ca", IssueAnswer().value("ca")}}},
                           {"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  CertMakerActiveX page;
  Watch(page);
  page.put_CertApplyAPI(server.Url("/apply"));
  page.put_CertUploadAPI(server.Url("/up"));
  page.put_IsOfficial(true);
  EXPECT_TRUE(page.get_IsOfficial());
  Edit(page, "domainLineEdit")->setText("Xu");
  MakeCert(page);
  ASSERT_EQ(2, g_Log.size()) << g_Log.join('\n').toStdString();
  QJsonObject info = JsonOf(g_Log[0].mid(QString("success ").size()).toUtf8());
  QString cid = info.value("CID").toString();
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(cid).hasMatch()) << cid.toStdString();
  EXPECT_EQ(1, info.value("is_official").toInt());
  for (const QJsonObject& request : server.Requests())
    if (request.value("path").toString() == "/up") {
      EXPECT_EQ(cid, PairValue(request, "query_pairs", "CID"));
    }
}

TEST_F(MakerTest, RefusalsFireFailedWithTheServersMessage) {
  struct Case {
    const char* name;
    QJsonObject apply;
    QJsonObject upload;
    const char* error;
  } cases[] = {
      {"code text",
       QJsonObject{{"json", QJsonObject{{"code", "0"}, {"message", "busy"}}}},
       {},
       "Apply certificate failed: busy"},
      {"silent", QJsonObject{{"hang", 20}}, {}, "Apply certificate failed!"},
  };
  m_pApp->m_nNetworkTimeout = 800;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Log.clear();
    nettest::StandIn server;
    ASSERT_TRUE(server.Start(Routes({{"/apply", c.apply}})));
    CertMakerActiveX page;
    Watch(page);
    page.put_CertApplyAPI(server.Url("/apply"));
    page.put_CertUploadAPI(server.Url("/up"));
    page.SetCertParams(Params("c1", 0, "Name"));
    MakeCert(page);
    ASSERT_EQ(2, g_Log.size());
    QJsonObject info = JsonOf(g_Log[0].mid(QString("failed ").size()).toUtf8());
    EXPECT_EQ(-1, info.value("error_code").toInt());
    EXPECT_EQ(c.error, info.value("error_message").toString());
    EXPECT_EQ("c1", info.value("CID").toString());
    EXPECT_EQ(QString("message ") + c.error, g_Log[1]);
  }
}

TEST_F(MakerTest, UsersTypesAndParameters) {
  nettest::StandIn server;
  QJsonArray users{QJsonObject{{"CID", "A"}, {"is_official", 1}, {"CommonName", "Alpha"}},
                   QJsonObject{{"CID", "B"},
                               {"is_official", 0},
                               {"CommonName", "Beta"},
                               {"EmailAddress", "b@example.com"}}};
  ASSERT_TRUE(server.Start(Routes(
      {{"/users", QJsonObject{{"json", QJsonObject{{"status", "success"}, {"users", users}}}}}})));
  CertMakerActiveX page;
  page.put_UserAPI(server.Url("/users"));
  QComboBox* selector = page.Maker()->findChild<QComboBox*>("certUIDComboBox");
  ASSERT_EQ(1, selector->count());
  EXPECT_EQ("B(Beta)", selector->itemText(0));
  EXPECT_EQ("B", page.get_CertID());
  EXPECT_EQ("Beta", Edit(page, "domainLineEdit")->text());
  EXPECT_EQ("b@example.com", Edit(page, "emailLineEdit")->text());
  // put_CertID changes only the text.
  page.put_CertID("typed");
  EXPECT_EQ("typed", selector->currentText());
  EXPECT_EQ("B", page.get_CertID());
  // Official: only A, selector off; type change resets the fields first.
  QString password = Edit(page, "certPasswordLineEdit")->text();
  page.put_IsOfficial(true);
  EXPECT_EQ(1, selector->count());
  EXPECT_EQ("A(Alpha)", selector->itemText(0));
  EXPECT_EQ("Alpha", Edit(page, "domainLineEdit")->text());
  EXPECT_EQ("", Edit(page, "emailLineEdit")->text());  // A's, after the reset
  EXPECT_NE(password, Edit(page, "certPasswordLineEdit")->text());
  EXPECT_FALSE(selector->isEnabled());
  page.put_IsOfficial(false);
  // Lock.
  page.put_LockParams(true);
  EXPECT_TRUE(page.get_LockParams());
  page.put_LockParams(false);
  EXPECT_FALSE(page.get_LockParams());

  struct Case {
    const char* name;
    QString json;
    QString cid;
    QString field;
  } cases[] = {
      {"matching", Params("C", 0, "Gamma"), "C", "Gamma"},
      {"other type", Params("D", 1, "Delta"), "", "Gamma"},
      {"invalid", "{nope", "", "Gamma"},
      {"array", "[1]", "", "Gamma"},
      {"null", "null", "", "Gamma"},
      {"empty", "", "", "Gamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.SetCertParams(c.json);
    EXPECT_EQ(c.cid, page.get_CertID());
    EXPECT_EQ(c.field, Edit(page, "domainLineEdit")->text());
  }
}

TEST_F(MakerTest, ImportedPicturesBecomeOneBitMasks) {
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  QImage colour(2, 1, QImage::Format_RGB32);
  colour.setPixel(0, 0, qRgb(200, 200, 192));
  colour.setPixel(1, 0, qRgb(193, 193, 193));
  ASSERT_TRUE(colour.save(dir + "/colour.png"));
  CertMakerActiveX page;
  ASSERT_TRUE(page.Maker()->ImportSealMask(dir + "/colour.png"));
  QImage mask = page.Maker()->SealMask();
  EXPECT_EQ(QImage::Format_Mono, mask.format());
  EXPECT_EQ(1, mask.pixelIndex(0, 0));
  EXPECT_EQ(0, mask.pixelIndex(1, 0));
  EXPECT_EQ(0xFF000000u, mask.color(1));
  // A 1-bit picture is taken as it is, colour table included.
  QImage red(8, 2, QImage::Format_Mono);
  red.setColorTable({0xFFFFFFFFu, 0xFFFF0000u});
  red.fill(1);
  ASSERT_TRUE(red.save(dir + "/red.bmp"));
  ASSERT_TRUE(page.Maker()->ImportSealMask(dir + "/red.bmp"));
  EXPECT_EQ(0xFFFF0000u, page.Maker()->SealMask().color(1));
  EXPECT_FALSE(page.Maker()->ImportSealMask(dir + "/missing.png"));
  EXPECT_EQ(0xFFFF0000u, page.Maker()->SealMask().color(1));
  // Editing the name replaces the picture by the text.
  Edit(page, "domainLineEdit")->setText("Xu");
  EXPECT_EQ(0xFF000000u, page.Maker()->SealMask().color(1));
  Edit(page, "domainLineEdit")->clear();
  EXPECT_TRUE(page.Maker()->SealMask().isNull());
  EXPECT_TRUE(page.Maker()->SealMaskData().isEmpty());
  // Sizes: "Wuhao" is 10.5 points, drawn with 32 points at 96 dpi.
  EXPECT_FLOAT_EQ(10.5f, CM_FontSizeOfText("Wuhao"));
  EXPECT_FLOAT_EQ(18.0f, CM_FontSizeOfText("not a size"));
  EXPECT_EQ(32, tabrix_seal_font_points(CM_FontSizeOfText("Wuhao"), 96));
  EXPECT_EQ("Erhao",
            page.Maker()->findChild<QComboBox*>("sealMaskFontSizeComboBox")->currentText());
}

TEST_F(MakerTest, PageObjectPlacesAndForwards) {
  static QList<QRect> placed;
  placed.clear();
  m_pApp->SetPluginGeometryFuncCallback(
      [](void*, const char* name, int x, int y, int w, int h) {
        if (QLatin1String(name) == QLatin1String("certMaker")) placed << QRect(x, y, w, h);
      },
      nullptr);
  CertMakerActiveX page;
  m_pApp->m_fZoomFactor = 1.25f;
  page.SetGeometry(10, 20, 300, 200);
  m_pApp->m_fZoomFactor = 1.0f;
  page.SetGeometry(-3, 0, 1, 1);
  m_pApp->SetPluginGeometryFuncCallback(nullptr, nullptr);
  ASSERT_EQ(2, placed.size());
  EXPECT_EQ(QRect(13, 25, 375, 250), placed[0]);
  EXPECT_EQ(QRect(-3, 0, 1, 1), placed[1]);
  for (const char* hidden : {"exitButton", "makeCertCSRButton", "makeTestCertButton"})
    EXPECT_TRUE(page.Maker()->findChild<QPushButton*>(hidden)->isHidden()) << hidden;
  EXPECT_EQ(1020, page.Maker()->findChild<QPushButton*>("makeCertButton")->x());
  QSignalSpy ok(&page, &CertMakerActiveX::makeCertSuccess);
  CertMakerActiveX::CertMaker_fireEvent(&page, "makeCertSuccess", {"{}"});
  CertMakerActiveX::CertMaker_fireEvent(&page, "makecertsuccess", {"{}"});
  CertMakerActiveX::CertMaker_fireEvent(nullptr, "makeCertSuccess", {"{}"});
  EXPECT_EQ(1, ok.size());
}

}  // namespace
}  // namespace certtest
