// The page's seal, signature data, mark and input methods: seals downloaded
// from the stand-in server (certificates and key files made by openssl),
// the seal worker (the store changes on the GUI thread only, a stop ends a
// download within one wait slice), the saving of a verified seal password
// over verified TLS, and the signature data against qpdf.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrlQuery>

#include "../modules/Signature/sg_sign_env.h"
#include "PFF_Module.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_ReviewToolHandler.h"
#include "VexoLoadCertsThread.h"
#include "framework/base/rf_scramble.h"
#include "framework/security/rf_seal.h"
#include "vexo_activex_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexoax;
using vxtest::ShellQuote;

std::string Sh(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("bash -c " + ShellQuote(cmd), &out)) << cmd;
  return out;
}

// A seal picture of that size recorded at that resolution, its first
// pixel opaque white, as PNG bytes in hexadecimal.
std::string SealPictureHex(int width, int height, int dpi) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(qRgba(200, 0, 0, 255));
  image.setPixel(0, 0, 0xFFFFFFFFu);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex().toUpper().toStdString();
}

// Self-signed seal certificates (PEM) and their key files, made once:
// "user" (CN Seal User, a 6 × 4 picture at 600 dpi), "user2" (the same CN,
// a new key, an 8 × 2 picture at 150 dpi), "other" and "third" without
// pictures, and "nocn" without a CN.
const std::string& SealDir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = vxtest::ScratchDir() + "/seals";
  std::string script =
      "set -e; mkdir -p " + ShellQuote(dir) + "; cd " + ShellQuote(dir) + ";" +
      "mk() { openssl req -x509 -newkey rsa:2048 -nodes -keyout $1.key -out "
      "$1.pem -days 30 -subj \"$2\" $3 2>/dev/null; openssl pkcs12 -export "
      "-in $1.pem -inkey $1.key -passout pass:pw -out $1.p12; };" +
      "mk user '/CN=Seal User' '-addext 2.16.840.1.559017.1.2=DER:" + SealPictureHex(6, 4, 600) +
      "'; mk user2 '/CN=Seal User' '-addext 2.16.840.1.559017.1.2=DER:" +
      SealPictureHex(8, 2, 150) +
      "'; mk other '/CN=Other User' '';"
      "mk third '/CN=Third User' ''; mk nocn '/O=No Name' ''";
  Sh(script);
  return dir;
}

QByteArray FileData(const std::string& path) {
  QFile file(QString::fromStdString(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

QJsonObject Serve(const char* name, const char* ext) {
  return QJsonObject{{"body_file", QString::fromStdString(SealDir() + "/" + name + "." + ext)}};
}

// The stand-in serving every seal's parts as /<name>.pem and /<name>.p12,
// /hang.pem never answering and /gone.pem 404.
QJsonObject SealRoutes() {
  QJsonObject routes;
  for (const char* name : {"user", "user2", "other", "third", "nocn"}) {
    routes.insert(QStringLiteral("/%1.pem").arg(name), Serve(name, "pem"));
    routes.insert(QStringLiteral("/%1.p12").arg(name), Serve(name, "p12"));
  }
  routes.insert("/hang.pem", QJsonObject{{"hang", 20}});
  routes.insert("/gone.pem", QJsonObject{{"status", 404}, {"body", "no"}});
  return QJsonObject{{"routes", routes}};
}

QString SealJson(const nettest::StandIn& server, const char* cert, const char* key,
                 const QJsonObject& extra = QJsonObject()) {
  QJsonObject object = extra;
  if (*cert) object.insert("cURL", server.Url(QStringLiteral("/%1").arg(cert)));
  if (*key) object.insert("kURL", server.Url(QStringLiteral("/%1").arg(key)));
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

X509* CertOf(const char* name) {
  QByteArray pem = FileData(SealDir() + "/" + name + ".pem");
  BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return cert;
}

bool SameCert(X509* a, const char* name) {
  X509* b = CertOf(name);
  bool same = a && b && X509_cmp(a, b) == 0;
  X509_free(b);
  return same;
}

QStringList SealNames(CRF_SealStore* store) {
  QStringList names;
  for (int i = 0; i < store->GetSealCount(); i++)
    names << RF_VXWS2QString(store->GetSeal(i)->GetName().c_str());
  names.sort();
  return names;
}

// A facade whose reader finds no seals of its own (folder, tokens).
struct seal_scope : facade_scope {
  seal_scope() {
    VX_REQUIRE_TOOL("openssl");
    Reader()->SetSealSources(0);
    store = Reader()->GetSealStore();
    store->RemoveAllSeals();
  }
  // Runs the event loop until the seal worker has ended and its seals are
  // in.
  void FinishBatch() {
    VexoWorkerThread* worker = Reader()->GetWorker(VexoReader::WORKER_SEALS);
    for (int i = 0; worker && !worker->isFinished() && i < 600; i++) nettest::Pump(50);
    if (worker) worker->wait();
    Flush();
  }
  CRF_SealStore* store = nullptr;
};

TEST(VexoReaderActiveXSeals, OneSealAtATime) {
  seal_scope s;
  VexoReaderActiveX* x = s.facade.get();
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SealRoutes()));

  // Refused before any download.
  struct refused {
    const char* name;
    QString json;
  };
  const refused refusals[] = {
      {"empty", QString()},
      {"no kURL", SealJson(server, "user.pem", "")},
      {"no cURL", SealJson(server, "", "user.p12")},
      {"not JSON", QStringLiteral("{\"cURL\":")},
      {"array", QStringLiteral("[]")},
  };
  for (const refused& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(x->AddSeal(r.json));
  }
  EXPECT_TRUE(server.Requests().isEmpty());

  // Failed steps leave the store as it was.
  struct failed {
    const char* name;
    const char* cert;
    const char* key;
  };
  const failed failures[] = {
      {"certificate 404", "gone.pem", "user.p12"},
      {"key file 404", "user.pem", "missing.p12"},
      {"certificate without CN", "nocn.pem", "nocn.p12"},
      {"key file as certificate", "user.p12", "user.p12"},
  };
  for (const failed& f : failures) {
    SCOPED_TRACE(f.name);
    EXPECT_FALSE(x->AddSeal(SealJson(server, f.cert, f.key)));
    EXPECT_EQ(s.store->GetSealCount(), 0);
  }

  // A new seal: the user id given, the name from the certificate, the
  // picture at the resolution it records.
  const std::string uid = "uid-7";
  QJsonObject fp{{"uid", QString::fromStdString(uid)},
                 {"finger2", QString::fromStdString(RF_FP_Encrypt("template two", uid))},
                 {"finger3", QString::fromStdString(RF_FP_Encrypt("", uid))},
                 {"finger4", QString::fromStdString(RF_FP_Encrypt("template four", uid))}};
  QString scrambledPass = QString::fromStdString(RF_PassEncrypt("finger pass"));
  log_mark mark;
  ASSERT_TRUE(x->AddSeal(
      SealJson(server, "user.pem", "user.p12",
               QJsonObject{{"user_id", "u1"}, {"fp_pass", scrambledPass}, {"user_fp", fp}})));
  CRF_Seal* seal = s.store->GetSeal(L"Seal User");
  ASSERT_TRUE(seal);
  EXPECT_EQ(seal->GetType(), RF_SEAL_USER);
  EXPECT_EQ(RF_VXWS2QString(seal->m_UserID.c_str()), QStringLiteral("u1"));
  EXPECT_EQ(RF_VXWS2QString(seal->m_UserName.c_str()), QStringLiteral("Seal User"));
  EXPECT_TRUE(SameCert(seal->GetCert(), "user"));
  EXPECT_EQ(seal->GetP12Data(), FileData(SealDir() + "/user.p12"));
  EXPECT_EQ(seal->GetSealPic().size(), QSize(6, 4));
  EXPECT_NEAR(seal->GetDpiX(), 600.0, 0.5);
  EXPECT_NEAR(seal->GetDpiY(), 600.0, 0.5);
  // Opaque white became clear, the red stayed.
  EXPECT_EQ(qAlpha(seal->GetSealPic().pixel(0, 0)), 0);
  EXPECT_EQ(seal->GetSealPic().pixel(1, 0), qRgba(200, 0, 0, 255));
  EXPECT_EQ(seal->m_FingerPassword, "finger pass");
  ASSERT_EQ(seal->m_FingerTemplates.size(), 2u);
  EXPECT_EQ(seal->m_FingerTemplates[0], QByteArray("template two"));
  EXPECT_EQ(seal->m_FingerTemplates[1], QByteArray("template four"));
  // The log shows the object, never the scrambled secrets.
  std::string log = mark.Since();
  EXPECT_EQ(Count(log, "AddSeal("), 1u);
  EXPECT_NE(log.find("\"fp_pass\":\"###\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"user_fp\":\"###\""), std::string::npos) << log;
  EXPECT_EQ(log.find(scrambledPass.toStdString()), std::string::npos);
  EXPECT_EQ(log.find(RF_FP_Encrypt("template two", uid)), std::string::npos);

  // The same common name again: certificate, key file, picture and
  // templates are replaced, user id and name stay; a key unlocked before is dropped.
  ASSERT_EQ(seal->LoadPFX("pw"), 1);
  ASSERT_TRUE(seal->GetPrivateKey());
  ASSERT_TRUE(x->AddSeal(SealJson(server, "user2.pem", "user2.p12",
                                  QJsonObject{{"user_id", "u2"}, {"user_name", "N"}})));
  EXPECT_EQ(s.store->GetSeal(L"Seal User"), seal);
  EXPECT_EQ(s.store->GetSealCount(), 1);
  EXPECT_TRUE(SameCert(seal->GetCert(), "user2"));
  EXPECT_EQ(seal->GetP12Data(), FileData(SealDir() + "/user2.p12"));
  EXPECT_EQ(seal->GetPrivateKey(), nullptr);
  EXPECT_EQ(RF_VXWS2QString(seal->m_UserID.c_str()), QStringLiteral("u1"));
  EXPECT_EQ(RF_VXWS2QString(seal->m_UserName.c_str()), QStringLiteral("Seal User"));
  EXPECT_TRUE(seal->m_FingerTemplates.empty());
  EXPECT_EQ(seal->GetSealPic().size(), QSize(8, 2));
  EXPECT_NEAR(seal->GetDpiX(), 150.0, 0.5);
  // The new key file opens and matches the new certificate.
  ASSERT_EQ(seal->LoadPFX("pw"), 1);
  EXPECT_EQ(X509_check_private_key(seal->GetCert(), seal->GetPrivateKey()), 1);

  // A given user name is kept for a new seal.
  ASSERT_TRUE(x->AddSeal(
      SealJson(server, "other.pem", "other.p12", QJsonObject{{"user_name", "Dr. Other"}})));
  EXPECT_EQ(RF_VXWS2QString(s.store->GetSeal(L"Other User")->m_UserName.c_str()),
            QStringLiteral("Dr. Other"));
  x->RemoveSeal(QStringLiteral("Other User"));
  x->RemoveSeal(QString());
  EXPECT_EQ(SealNames(s.store), QStringList{"Seal User"});
}

TEST(VexoReaderActiveXSeals, BatchOnTheWorker) {
  seal_scope s;
  VexoReaderActiveX* x = s.facade.get();
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SealRoutes()));
  log_mark mark;
  // Refused texts start nothing; the log line is written all the same.
  EXPECT_FALSE(x->BatchAddSeals(QString()));
  EXPECT_EQ(s.Reader()->GetWorker(VexoReader::WORKER_SEALS), nullptr);
  EXPECT_EQ(Count(mark.Since(), "BatchAddSeals(...)"), 1u);

  // Three seals, one of them gone, and elements that are no seal.
  QString batch =
      QStringLiteral("[%1,%2,%3,7,{\"cURL\":\"\"},%4]")
          .arg(SealJson(server, "user.pem", "user.p12"), SealJson(server, "gone.pem", "other.p12"),
               SealJson(server, "third.pem", "third.p12"), SealJson(server, "other.pem", ""));
  ASSERT_TRUE(x->BatchAddSeals(batch));
  s.FinishBatch();
  EXPECT_EQ(SealNames(s.store), (QStringList{"Seal User", "Third User"}));
  // The batch text itself never reaches the log (the downloads do).
  EXPECT_EQ(mark.Since().find("cURL"), std::string::npos);

  // Texts that are no array add nothing.
  for (const char* text : {"{}", "[]", "nonsense"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(x->BatchAddSeals(QString::fromLatin1(text)));
    s.FinishBatch();
    EXPECT_EQ(s.store->GetSealCount(), 2);
  }
}

// A new batch stops a running one inside its download, within one wait
// slice rather than the bounded stop wait (which would log the worker as
// still running); the stopped batch adds nothing.
TEST(VexoReaderActiveXSeals, NewBatchStopsTheRunningOne) {
  seal_scope s;
  VexoReaderActiveX* x = s.facade.get();
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SealRoutes()));
  log_mark mark;
  ASSERT_TRUE(x->BatchAddSeals(QStringLiteral("[%1,%2]").arg(
      SealJson(server, "hang.pem", "user.p12"), SealJson(server, "user.pem", "user.p12"))));
  for (int i = 0; i < 200 && server.Requests().isEmpty(); i++) nettest::Pump(20);
  ASSERT_EQ(server.Requests().size(), 1);
  QPointer<VexoWorkerThread> first = s.Reader()->GetWorker(VexoReader::WORKER_SEALS);
  ASSERT_TRUE(
      x->BatchAddSeals(QStringLiteral("[%1]").arg(SealJson(server, "third.pem", "third.p12"))));
  // Ended and deleted by the stop, not cut off.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(mark.Since().find("still running"), std::string::npos) << mark.Since();
  s.FinishBatch();
  EXPECT_EQ(SealNames(s.store), QStringList{"Third User"});
  for (const QJsonObject& request : server.Requests())
    EXPECT_NE(request["path"].toString(), QStringLiteral("/user.pem"));
}

// Seals of a finished batch still waiting for the GUI thread do not come
// back after ClearSeals, nor after a newer batch was started.
TEST(VexoReaderActiveXSeals, StoppedBatchesAddNothingLater) {
  seal_scope s;
  VexoReaderActiveX* x = s.facade.get();
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SealRoutes()));
  struct row {
    const char* name;
    bool clear;
    QStringList after;
  };
  const row rows[] = {{"cleared", true, {}}, {"replaced", false, {"Third User"}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(
        x->BatchAddSeals(QStringLiteral("[%1]").arg(SealJson(server, "user.pem", "user.p12"))));
    // The worker has posted its seal; the GUI thread has not taken it yet.
    s.Reader()->GetWorker(VexoReader::WORKER_SEALS)->wait();
    EXPECT_EQ(s.store->GetSealCount(), 0);
    if (r.clear)
      x->ClearSeals();
    else
      x->BatchAddSeals(QStringLiteral("[%1]").arg(SealJson(server, "third.pem", "third.p12")));
    s.FinishBatch();
    EXPECT_EQ(SealNames(s.store), r.after);
    x->ClearSeals();
  }
}

TEST(VexoReaderActiveXSeals, VisibleSealsAndPasswordCache) {
  seal_scope s;
  VexoReaderActiveX* x = s.facade.get();
  struct row {
    const char* text;
    std::vector<const wchar_t*> offered, hidden;
  };
  const row rows[] = {
      {"[\"A\",1,\"\",\"B\"]", {L"A", L"B"}, {L"C"}},
      {"", {L"A", L"B"}, {L"C"}},  // an empty text keeps the list
      {"not json", {L"A", L"B", L"C"}, {}},
      {"[\"C\"]", {L"C"}, {L"A"}},
      {"[]", {L"A", L"B", L"C"}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    x->SetVisibleSeals(QString::fromLatin1(r.text));
    for (const wchar_t* name : r.offered) EXPECT_TRUE(s.Reader()->IsVisibleSeal(name)) << name;
    for (const wchar_t* name : r.hidden) EXPECT_FALSE(s.Reader()->IsVisibleSeal(name)) << name;
  }
  x->SetVisibleSeals(QStringLiteral("[\"A\"]"));
  x->ClearVisibleSeals();
  EXPECT_TRUE(s.Reader()->IsVisibleSeal(L"B"));

  // The password is cached, never logged.
  log_mark mark;
  x->SetSealPass(QStringLiteral("Seal User"), QStringLiteral("p\u00e4ss-42"));
  EXPECT_EQ(s.store->GetSealPassword(L"Seal User"), std::string("p\xc3\xa4ss-42"));
  x->SetSealPass(QString(), QStringLiteral("ignored"));
  EXPECT_EQ(mark.Since().find("ss-42"), std::string::npos);
}

// The page's seals are in no seal folder: the refresh that runs before
// every signing (a click on a signature field) keeps them, with and
// without a token, and the seal folder is not read.
TEST(VexoReaderActiveXSeals, PageSealsSurviveTheRefreshBeforeSigning) {
  VX_REQUIRE_TOOL("openssl");
  facade_scope s;  // the facade's own seal sources
  VexoReaderActiveX* x = s.facade.get();
  CRF_SealStore* store = s.Reader()->GetSealStore();
  store->RemoveAllSeals();
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SealRoutes()));
  // A seal in the folder of the local seals that the page did not give:
  // a folder of this test's own, since the default one beside the program
  // is read by the other test programs running at the same time.
  const QString folder = QString::fromStdString(vxtest::ScratchDir() + "/local-seals");
  QDir().mkpath(folder);
  store->SetSealFolder(folder);
  QFile::copy(QString::fromStdString(SealDir() + "/third.pem"), folder + "/third.cer");
  QFile::copy(QString::fromStdString(SealDir() + "/third.p12"), folder + "/third.pfx");

  ASSERT_TRUE(x->AddSeal(SealJson(server, "user.pem", "user.p12")));
  x->SetVisibleSeals(QStringLiteral("[\"Seal User\"]"));
  x->SetSealPass(QStringLiteral("Seal User"), QStringLiteral("pw"));
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    store->RefreshSeals();
    EXPECT_EQ(SealNames(store), QStringList{"Seal User"});
  }
  CRF_Seal* seal = store->GetSeal(L"Seal User");
  ASSERT_NE(seal, nullptr);
  EXPECT_TRUE(SameCert(seal->GetCert(), "user"));
  EXPECT_EQ(store->GetSealPassword(L"Seal User"), std::string("pw"));
  QFile::remove(folder + "/third.cer");
  QFile::remove(folder + "/third.pfx");
}
TEST(VexoReaderActiveXSeals, MarksAndKeyboard) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  log_mark mark;
  x->AddQueryMark(QStringLiteral("B"));
  x->AddMark(QStringLiteral("A"));
  x->AddMark(QStringLiteral("A"));
  x->AddMark(QString());
  std::string log = mark.Since();
  size_t query = log.find("AddQueryMark(B)"), add = log.find("AddMark(B)");
  ASSERT_NE(query, std::string::npos);
  ASSERT_NE(add, std::string::npos);
  EXPECT_LT(query, add);
  QJsonArray marks = QJsonDocument::fromJson(x->GetMarks().toUtf8()).array();
  EXPECT_EQ(marks, (QJsonArray{"A", "B"}));
  x->RemoveQueryMark(QStringLiteral("A"));
  EXPECT_EQ(QJsonDocument::fromJson(x->GetMarks().toUtf8()).array(), QJsonArray{"B"});
  log_mark clear;
  x->ClearMarks();
  EXPECT_EQ(Count(clear.Since(), "RemoveMarks()"), 1u);
  EXPECT_EQ(Count(clear.Since(), "ClearMarks()"), 0u);
  EXPECT_EQ(x->GetMarks(), QString());
  log_mark keyboard;
  x->LoadKeyboardLayout(QStringLiteral("00000409"));
  EXPECT_EQ(Count(keyboard.Since(), "LoadKeyboardLayout(00000409)"), 1u);
}

// The three actions the page restyles: text and tool tip as given, the
// icon decoded (an undecodable text gives none); the icon data is never
// logged.
TEST(VexoReaderActiveXSeals, ExternalModes) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  QString png = QString::fromLatin1(
      QByteArray::fromHex(QByteArray::fromStdString(SealPictureHex(4, 4, 96))).toBase64());
  using setter = void (VexoReaderActiveX::*)(QString, QString);
  struct row {
    const char* method;
    setter set;
    const char* action;
    QString icon;
    bool hasIcon;
  };
  const row rows[] = {
      {"SetExternalCustomMode", &VexoReaderActiveX::SetExternalCustomMode, "external_custom", png,
       true},
      {"SetExternalBackMode", &VexoReaderActiveX::SetExternalBackMode, "external_back", png, true},
      {"SetMarkMode", &VexoReaderActiveX::SetMarkMode, "tool_mark", png, true},
      {"SetMarkMode", &VexoReaderActiveX::SetMarkMode, "tool_mark", QStringLiteral("@@not"), false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.method);
    log_mark mark;
    (x->*r.set)(QStringLiteral("Go on"), r.icon);
    QAction* action = s.Reader()->getActionMapping().value(QString::fromLatin1(r.action));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Go on"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Go on"));
    EXPECT_EQ(!action->icon().isNull(), r.hasIcon);
    EXPECT_EQ(Count(mark.Since(), std::string(r.method) + "(Go on, ...)"), 1u);
    EXPECT_EQ(mark.Since().find(r.icon.left(12).toStdString()), std::string::npos);
  }
}

CRF_Widget* Named(CRF_Document* doc, const char* name) {
  CRF_Page* page = doc->GetPage(0);
  page->LoadAnnots();
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
    if (w && w->GetAnnotDict()->GetString("T") == name) return w;
  }
  return nullptr;
}

TEST(VexoReaderActiveXSeals, InsertTextIntoTheFocusedField) {
  PFF_InstallModule();
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  std::string path =
      docfix::WriteDoc("insert.pdf", {"4 0 R 5 0 R"},
                       {TextField("a", "10 60 90 80"),
                        "<< /Type /Annot /Subtype /Widget /FT /Btn /T (c) /Rect [10 20 30 40] "
                        "/AP << /N << /Yes 6 0 R /Off 6 0 R >> >> /AS /Off >>",
                        "<< /Length 0 >>\nstream\n\nendstream"},
                       "/AcroForm << /Fields [4 0 R 5 0 R] >>", "/Root 1 0 R");
  ASSERT_TRUE(s.Open(path));
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc);
  CRF_Widget* a = Named(doc, "a");
  CRF_Widget* c = Named(doc, "c");
  ASSERT_TRUE(a && c);
  struct row {
    const char* name;
    CRF_Widget* focus;
    bool readOnlyMode;
    bool result;
  };
  const row rows[] = {
      {"no focus", nullptr, false, false},
      {"check box", c, false, false},
      {"read-only reader", a, true, false},
      {"text field", a, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    s.Reader()->SetReadOnlyMode(r.readOnlyMode);
    doc->SetFocusAnnot(r.focus);
    log_mark mark;
    EXPECT_EQ(x->InsertText(QStringLiteral("typed")), r.result);
    EXPECT_EQ(Count(mark.Since(), "InsertText(typed)"), 1u);
    doc->SetFocusAnnot(nullptr);
  }
  s.Reader()->SetReadOnlyMode(0);
  EXPECT_EQ(a->GetWidgetValue(), vx_wstring(L"typed"));
}

// ------------------------------------------------------------ signature data

// The form signed by the test signer on s1 and then s2, without faces.
std::string SignedTwice() {
  static std::string out;
  if (!out.empty()) return out;
  std::string base = sgtest::Fixture("seals_two.pdf", "form --sigs s1,s2");
  sgsign::env e(base);
  EXPECT_TRUE(e.doc);
  if (!e.doc) return std::string();
  e.pick.visible = 0;
  e.pick.reason = L"First";
  EXPECT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("s1")));
  e.Settle();
  e.pick.reason = L"Second";
  EXPECT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("s2")));
  e.Settle();
  out = vxtest::ScratchDir() + "/seals_two_signed.pdf";
  Sh("cp " + ShellQuote(e.current_path()) + " " + ShellQuote(out));
  return out;
}

// Field name to /Contents (upper-case hex) of each signed field, by qpdf.
std::map<std::string, std::string> QpdfContents(const std::string& path) {
  std::string script = vxtest::ScratchDir() + "/contents.py";
  vxtest::WriteFile(
      script,
      "import json,re,subprocess,sys\n"
      "p=sys.argv[1]\n"
      "j=json.loads(subprocess.run(['qpdf','--json','--json-key=acroform',p],"
      "capture_output=True).stdout)\n"
      "o=json.loads(subprocess.run(['qpdf','--json','--json-key=qpdf',p],"
      "capture_output=True).stdout)['qpdf'][1]\n"
      "for f in j['acroform']['fields']:\n"
      "  if f['fieldtype']!='/Sig': continue\n"
      "  v=o['obj:'+f['object']]['value'].get('/V')\n"
      "  if not v: continue\n"
      "  n=int(v.split()[0])\n"
      "  t=subprocess.run(['qpdf','--show-object=%d'%n,p],capture_output=True).stdout.decode()\n"
      "  c=re.search(r'/Contents\\s*<([0-9a-fA-F]*)>',t).group(1)\n"
      "  print(f['fullname'][2:] if f['fullname'].startswith('u:') else f['fullname'],"
      "c.upper())\n");
  std::map<std::string, std::string> out;
  for (const std::string& line :
       sgtest::Lines(Sh("python3 " + ShellQuote(script) + " " + ShellQuote(path)))) {
    size_t space = line.find(' ');
    if (space != std::string::npos) out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

TEST(VexoReaderActiveXSeals, SignatureDataAgainstQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = SignedTwice();
  ASSERT_FALSE(path.empty());
  std::map<std::string, std::string> contents = QpdfContents(path);
  ASSERT_EQ(contents.size(), 2u);
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  // Without a document: the empty text.
  EXPECT_EQ(x->GetSignatureData(QStringLiteral("Signer")), QString());
  ASSERT_TRUE(s.Open(path));

  QJsonArray list =
      QJsonDocument::fromJson(x->GetSignatureData(QStringLiteral("Signer")).toUtf8()).array();
  ASSERT_EQ(list.size(), 2);
  const char* names[] = {"s1", "s2"};
  const char* reasons[] = {"First", "Second"};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(names[i]);
    QJsonObject o = list[i].toObject();
    EXPECT_EQ(o["name"].toString(), QString::fromLatin1(names[i]));
    EXPECT_EQ(o["signer"].toString(), QStringLiteral("Signer"));
    EXPECT_EQ(o["reason"].toString(), QString::fromLatin1(reasons[i]));
    EXPECT_EQ(o["signature"].toString().toStdString(), contents[names[i]]);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                    .match(o["sign_date"].toString())
                    .hasMatch())
        << o["sign_date"].toString().toStdString();
    // A plain signature: no review, empty values, flags 0 as numbers.
    EXPECT_EQ(o["review"], QJsonValue(0));
    for (const char* key : {"review_field", "old_val", "new_val"})
      EXPECT_EQ(o[key], QJsonValue(QString())) << key;
    for (const char* key : {"old_na", "old_void", "old_hw", "new_na", "new_void", "new_hw"})
      EXPECT_EQ(o[key], QJsonValue(0)) << key;
  }
  // By field: the object alone; an unknown field or signer.
  QJsonObject one =
      QJsonDocument::fromJson(x->GetSignatureDataByField(QStringLiteral("s2")).toUtf8()).object();
  EXPECT_EQ(one["reason"].toString(), QStringLiteral("Second"));
  EXPECT_EQ(x->GetSignatureDataByField(QStringLiteral("a")), QString());
  EXPECT_EQ(x->GetSignatureData(QStringLiteral("signer")), QStringLiteral("null\n"));
}

// A review of the read-only field "b" holding "6" that confirms "5".
std::string ReviewSigned() {
  std::string base = sgtest::Fixture("seals_review.pdf", "form --readonly b");
  sgsign::env e(base);
  EXPECT_TRUE(e.doc);
  if (!e.doc) return std::string();
  CRF_PageView* view = e.page_view(0);
  view->SetPageViewRect(vx_rect(0, 0, 300, 300));
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  form->SetFieldValue(sgtest::W("b"), sgtest::W("6"), nullptr);
  pdf_form_field* f = form->GetPDFInterForm()->GetField(0, sgtest::W("b"));
  CRF_Widget* reviewed =
      dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(f->GetControl(0)->GetWidget()));
  EXPECT_TRUE(reviewed);
  if (!reviewed) return std::string();
  vx_array_tmpl<tag_RectPointInfo> quads;
  CSG_ReviewToolHandler::CalculatePagePointArray(view, reviewed, quads);
  e.pick.reviewValue = L"5";
  e.pick.reviewText = L"five";
  EXPECT_EQ(1,
            e.module()->AddReviewSignature(view, vx_gpoint(150, 210), pdf_rect(40, 200, 120, 160),
                                           reviewed->GetFormControl(), quads));
  e.Settle();
  std::string out = vxtest::ScratchDir() + "/seals_review_signed.pdf";
  Sh("cp " + ShellQuote(e.current_path()) + " " + ShellQuote(out));
  return out;
}

// A review reports the reviewed field's value now and the value it
// confirmed, each as qpdf reads the file.
TEST(VexoReaderActiveXSeals, ReviewSignatureDataAgainstQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = ReviewSigned();
  ASSERT_FALSE(path.empty());
  std::map<std::string, std::string> values = QpdfFieldValues(path);
  std::string reviewVal =
      Sh("qpdf --json --json-key=qpdf " + ShellQuote(path) +
         " | python3 -c \"import json,sys;o=json.load(sys.stdin)['qpdf'][1];"
         "print([v['value']['/Tabrix']['/ReviewVal'][2:] for v in o.values() if "
         "isinstance(v.get('value'),dict) and isinstance(v['value'].get('/Tabrix'),dict) and "
         "'/ReviewVal' in v['value']['/Tabrix']][0])\"");
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  ASSERT_TRUE(s.Open(path));
  QJsonArray list =
      QJsonDocument::fromJson(x->GetSignatureData(QStringLiteral("Signer")).toUtf8()).array();
  ASSERT_EQ(list.size(), 1);
  QJsonObject o = list[0].toObject();
  SCOPED_TRACE(QJsonDocument(o).toJson().toStdString());
  EXPECT_EQ(o["review"], QJsonValue(1));
  EXPECT_EQ(o["review_field"].toString(), QStringLiteral("b"));
  EXPECT_EQ(o["old_val"].toString().toStdString(), values["b"]);
  EXPECT_EQ(o["old_val"].toString(), QStringLiteral("6"));
  EXPECT_EQ(o["new_val"].toString().toStdString() + "\n", reviewVal);
  EXPECT_EQ(o["new_val"].toString(), QStringLiteral("5"));
  EXPECT_EQ(o["new_hw"], QJsonValue(0));
}

// ------------------------------------------------------------ SaveCertPass

// The test authority trusted for the test's length, as the application's
// own authority file makes it.
struct trust_scope {
  explicit trust_scope(const QString& caPath) : saved(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration config = saved;
    QList<QSslCertificate> trusted = QSslConfiguration::systemCaCertificates();
    trusted += QSslCertificate::fromPath(caPath, QSsl::Pem);
    config.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(config);
  }
  ~trust_scope() { QSslConfiguration::setDefaultConfiguration(saved); }
  QSslConfiguration saved;
};

TEST(VexoReaderActiveXSeals, SaveCertPassOverVerifiedTls) {
  VX_REQUIRE_TOOL("openssl");
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  nettest::TestCA ca;
  ASSERT_TRUE(ca.Create(dir + "/pki"));
  ASSERT_TRUE(ca.MakeServer("good", "DNS:localhost,IP:127.0.0.1", 2));
  ASSERT_TRUE(ca.MakeServer("untrusted", "DNS:localhost,IP:127.0.0.1", 2, true));
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  trust_scope trust(ca.CaPath());
  QJsonObject script{
      {"routes",
       QJsonObject{{"PUT /ok", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}},
                   {"PUT /no", QJsonObject{{"json", QJsonObject{{"status", "failed"}}}}},
                   {"PUT /text", QJsonObject{{"body", "success"}}},
                   {"PUT /500",
                    QJsonObject{{"status", 500}, {"json", QJsonObject{{"status", "success"}}}}}}}};
  nettest::StandIn good, untrusted, plain;
  ASSERT_TRUE(good.Start(script, ca.CertPath("good"), ca.KeyPath("good")));
  ASSERT_TRUE(untrusted.Start(script, ca.CertPath("untrusted"), ca.KeyPath("untrusted")));
  ASSERT_TRUE(plain.Start(script));

  const QString name = QStringLiteral("A&B=C D");
  const QString password = QStringLiteral("s3cr\u00e9t&x=1");
  struct row {
    const char* name;
    nettest::StandIn* server;
    const char* path;
    bool result;
    int requests;
  };
  const row rows[] = {
      {"success", &good, "/ok", true, 1},
      {"other status text", &good, "/no", false, 1},
      {"no JSON", &good, "/text", false, 1},
      {"HTTP 500", &good, "/500", false, 1},
      {"untrusted certificate", &untrusted, "/ok", false, 0},
      {"plain http", &plain, "/ok", false, 0},
      {"no address", nullptr, "", false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    int before = r.server ? r.server->Requests().size() : 0;
    x->put_CertPassURL(r.server ? r.server->Url(QString::fromLatin1(r.path)) : QString());
    log_mark mark;
    EXPECT_EQ(x->SaveCertPass(name, password), r.result);
    EXPECT_EQ(mark.Since().find("s3cr"), std::string::npos);
    if (!r.server) continue;
    QList<QJsonObject> requests = r.server->Requests();
    ASSERT_EQ(requests.size() - before, r.requests);
    if (!r.requests) continue;
    QJsonObject request = requests.last();
    EXPECT_EQ(request["method"].toString(), QStringLiteral("PUT"));
    EXPECT_EQ(request["headers"].toObject()["content-type"].toString(),
              QStringLiteral("application/x-www-form-urlencoded"));
    // Both pairs arrive whole, the name with its "&" and "=".
    QJsonArray pairs = request["form_pairs"].toArray();
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0].toArray()[0].toString(), QStringLiteral("cert_name"));
    EXPECT_EQ(pairs[0].toArray()[1].toString(), name);
    EXPECT_EQ(pairs[1].toArray()[0].toString(), QStringLiteral("cert_pass"));
    // What the server undoes gives the password back; it never went plain.
    EXPECT_EQ(RF_LegacyUnscramble(pairs[1].toArray()[1].toString()), password);
    EXPECT_FALSE(
        QByteArray::fromBase64(request["body_b64"].toString().toLatin1()).contains("s3cr"));
  }

  // "certPassVerified" saves the seal's cached password for the signed-in
  // user while caching is on; the page hears no password.
  s.Reader()->SetSealSources(0);
  s.Reader()->GetSealStore()->SetSealPassword(L"Seal User", "cached-pw");
  s.Reader()->SetCachePass(1);
  x->put_UserName(QStringLiteral("Seal User"));
  x->put_CertPassURL(good.Url(QStringLiteral("/ok")));
  QSignalSpy verified(x, &VexoReaderActiveX::certPassVerified);
  int before = good.Requests().size();
  s.Reader()->ExecFireFunc(QStringLiteral("certPassVerified"),
                           {QStringLiteral("Seal User"), QString()});
  ASSERT_EQ(verified.count(), 1);
  EXPECT_EQ(verified[0][1].toString(), QString());
  ASSERT_EQ(good.Requests().size(), before + 1);
  QJsonArray pairs = good.Requests().last()["form_pairs"].toArray();
  EXPECT_EQ(RF_LegacyUnscramble(pairs[1].toArray()[1].toString()), QStringLiteral("cached-pw"));
  // Another user's seal is not saved.
  x->FireEvent(QStringLiteral("certPassVerified"), {QStringLiteral("Other"), QString()});
  EXPECT_EQ(good.Requests().size(), before + 1);
}

}  // namespace
