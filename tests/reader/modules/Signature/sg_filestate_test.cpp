// Whole-file N/A and void states signed with a seal, no dialog: the
// placement of the signature on plain and turned pages as qpdf reads the
// signed files, pdfsig's verdict on each, the refusals that change nothing,
// and the page helpers and picture mask the commands build on.
#include <QImage>
#include <QJsonArray>

#include "Signature/QMT_Page.h"
#include "Signature/SG_FileState.h"
#include "Signature/SG_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "sg_sign_env.h"
#include "token_lab.h"

namespace {

using namespace sgsign;
using sgtest::Fixture;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Runs a command with its error output merged in and returns its exit code. The redirection is
// appended at the end, so a command that already ends in ">/dev/null" has both streams discarded.
int Sh(const std::string& cmd, std::string* out = nullptr) {
  std::string text;
  int rc = vxtest::RunCommand(cmd + " 2>&1", &text);
  if (out) *out = text;
  return rc;
}

// What qpdf reads in a signed file: the Info's file status, and each
// signature widget's rectangle and its value's file action.
struct qpdf_view {
  // "-" when the Info has no file status, so a missing entry can be told from a written one.
  std::string status;
  std::vector<std::vector<double>> rects;
  std::vector<int> actions;
};

// The script follows references such as "12 0 R" to the object they name and prints one "status"
// line and one "sig" line per widget: the action, then the four rectangle numbers. qpdf marks text
// strings with "u:", which is cut off, so "u:1" arrives as "1".
qpdf_view QpdfView(const std::string& path) {
  const char* script =
      "import json,subprocess,sys\n"
      "d=json.loads(subprocess.run(['qpdf','--json','--json-key=qpdf',sys.argv[1]],"
      "capture_output=True).stdout)['qpdf'][1]\n"
      "def val(v):\n"
      "  if isinstance(v,str) and v.endswith(' R'): return d.get('obj:'+v,{}).get('value')\n"
      "  return v\n"
      "info=val(d['trailer']['value'].get('/Info')) or {}\n"
      "s=info.get('/FileStatus','')\n"
      "print('status', s[2:] if s.startswith('u:') else s or '-')\n"
      "for k,o in sorted(d.items(), key=lambda kv: kv[0]):\n"
      "  v=o.get('value') if isinstance(o,dict) else None\n"
      "  if isinstance(v,dict) and v.get('/FT')=='/Sig' and '/Rect' in v:\n"
      "    sv=val(v.get('/V')) or {}\n"
      "    tab=val(sv.get('/Tabrix')) or {}\n"
      "    print('sig', tab.get('/FileAction',0), *[val(x) for x in val(v['/Rect'])])\n";
  std::string out;
  EXPECT_EQ(0, Sh("python3 -c " + Q(script) + " " + Q(path), &out)) << out;
  qpdf_view view;
  std::istringstream in(out);
  std::string word;
  // Parsing goes word by word. The script prints "-" for an empty status, so there is a word to
  // read after "status" and the words that follow do not shift.
  while (in >> word) {
    if (word == "status") {
      in >> view.status;
    } else if (word == "sig") {
      int action = 0;
      std::vector<double> r(4);
      in >> action >> r[0] >> r[1] >> r[2] >> r[3];
      view.actions.push_back(action);
      view.rects.push_back(r);
    }
  }
  return view;
}

// The exit code is dropped on purpose, since callers judge the returned text. The NSS database
// belongs to the test certificates.
std::string PdfsigOf(const std::string& path) {
  std::string out;
  Sh("pdfsig -nssdir sql:" + Q(Pki().dir + "/nss") + " " + Q(path), &out);
  return out;
}

// A softhsm2 token holding the test signer's key and certificate; the
// reader lists it as its only seal.
class FileStateSigning : public ::testing::Test {
 protected:
  // Converts the certificate from PEM to DER, then writes key and certificate to the token under
  // the same id "01", which ties the two together. The token calls return an error text, so an
  // empty string means success.
  void SetUp() override {
    const pki& p = Pki();
    ASSERT_EQ(0, Sh("openssl x509 -in " + Q(p.dir + "/signer.pem") + " -outform DER -out " +
                    Q(p.dir + "/signer.der")));
    m_Tokens.reset(new tokenlab::Tokens);
    ASSERT_EQ("", m_Tokens->Init("Seal").toStdString());
    ASSERT_EQ("", m_Tokens
                      ->Write("Seal", "Signer", "privkey",
                              QString::fromStdString(p.dir + "/signer.key"), "01")
                      .toStdString());
    ASSERT_EQ("", m_Tokens
                      ->Write("Seal", "Signer", "cert",
                              QString::fromStdString(p.dir + "/signer.der"), "01")
                      .toStdString());
  }
  // Providers are detached while the token still exists; m_Tokens is destroyed only after this,
  // together with the fixture.
  void TearDown() override { m_Manager.DetachAllProviders(); }
  // Makes the token the only source of seals. The manager belongs to the fixture and serves the
  // new environment of each row, so the provider is attached once and not again per row.
  void UseToken(env& e) {
    e.reader.SetSealSources(RF_SEALS_TOKEN);
    CRF_SealStore* store = e.reader.GetSealStore();
    store->SetPkcs11Mgr(&m_Manager);
    if (!m_Manager.GetProviderCount()) m_Manager.AttachProvider(RF_QString2VXWS(tokenlab::Shim()));
  }
  std::unique_ptr<tokenlab::Tokens> m_Tokens;
  CRF_Pkcs11Mgr m_Manager;
};

// The size the preview gives the default appearance of the signer's
// file-state face for a box of that size.
pdf_rect EstimatedSize(env& e, float width, float height) {
  // The signer, detail and reason have to equal what the command puts on the face, because the
  // size depends on the text; the tests here sign with the same "not done".
  RF_SignatureStyle style;
  style.wsSigner = L"Signer";
  style.wsSignerDetail = L"signer@example.org";
  style.wsReason = L"not done";
  // A width and height of 0 ask for the face's natural size, anything else for the size it takes
  // within that box.
  return QMT_EstimateSignatureRect(e.doc, style, pdf_rect(0, width, 0, height), true);
}

TEST_F(FileStateSigning, PlacementsSignAndPassPdfsig) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfsig");
  struct row {
    const char* name;
    const char* fixture;
    bool isVoid;
    const char* params;
    // Expected rectangle in default space: "none" (all zero), "centre"
    // (centred on cx, cy), "corner" (top-left at cx, cy), "turned" (the
    // 200 x 80 box on a page turned by 90 degrees).
    const char* where;
    float cx, cy;
    int action;
    const char* status;
  };
  // x and y in the parameters are measured from the displayed page's top-left corner, so on a
  // 792-point page y = 50 becomes 792 - 50 = 742. Without a width and height the point is the
  // centre, with them it is the top-left corner. The text "not json" is accepted and read as no
  // parameters, which makes the signature invisible.
  const std::vector<row> rows = {
      {"na-invisible", "form --nosig --letter", false, "", "none", 0, 0, 1, "1"},
      {"na-centre", "form --nosig --letter", false, R"({"x": 100, "y": 50, "visible": true})",
       "centre", 100, 742, 1, "1"},
      {"na-box", "form --nosig --letter", false,
       R"({"x": 100, "y": 50, "width": 200, "height": 80, "visible": true})", "corner", 100, 742, 1,
       "1"},
      // Displayed 792 x 612: the box's top-left (100, 562) is (50, 100) by
      // default, the appearance turned with the page.
      {"na-rotated", "form --nosig --letter --rotate 90", false,
       R"({"x": 100, "y": 50, "width": 200, "height": 80, "visible": true})", "turned", 50, 100, 1,
       "1"},
      {"void-invisible", "form --nosig --letter", true, "not json", "none", 0, 0, 2, "2"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string input = Fixture(std::string(r.name) + ".pdf", r.fixture);
    // Signing writes to the input file itself, so an untouched copy is needed for the comparison
    // afterwards.
    const std::string original = input + ".orig";
    ASSERT_EQ(0, Sh("cp " + Q(input) + " " + Q(original)));
    env e(input);
    ASSERT_TRUE(e.doc);
    UseToken(e);
    // Both sizes are taken before signing, while the document is still in its first state.
    const pdf_rect natural = EstimatedSize(e, 0, 0);
    const pdf_rect boxed = EstimatedSize(e, 200, 80);
    const QString params = QString::fromLatin1(r.params);
    int result =
        r.isVoid
            ? e.module()->AddFileVoidSignature(e.page_view(), true, L"not done", "1234", params)
            : e.module()->AddFileNASignature(e.page_view(), true, L"not done", "1234", params);
    ASSERT_EQ(1, result);
    e.Settle();
    // The user's file holds the signed revision, after its own bytes.
    std::string output = e.current_path();
    ASSERT_EQ(input, output);
    // Compares only as many bytes as the original has: the signed revision must be appended and
    // must leave every earlier byte alone.
    EXPECT_EQ(0, Sh("cmp -n $(stat -c %s " + Q(original) + ") " + Q(original) + " " + Q(output)));
    EXPECT_EQ(1, e.reader.Count("signatureFinished"));
    EXPECT_EQ(r.isVoid ? 0 : 1, e.doc->IsFileNA());
    EXPECT_EQ(r.isVoid ? 1 : 0, e.doc->IsFileVoid());

    std::string sig = PdfsigOf(output);
    EXPECT_NE(std::string::npos, sig.find("Signature is Valid.")) << sig;
    EXPECT_NE(std::string::npos, sig.find("Signer Certificate Common Name: Signer")) << sig;
    EXPECT_NE(std::string::npos, sig.find("Signature Validation: Signature is Valid."));
    EXPECT_EQ(0, Sh("qpdf --check " + Q(output) + " >/dev/null"));

    qpdf_view view = QpdfView(output);
    EXPECT_EQ(r.status, view.status);
    // The fixture has no signature field, so the one found is the new one. An invisible signature
    // still has a widget, with a rectangle of zeros.
    ASSERT_EQ(1u, view.rects.size());
    EXPECT_EQ(r.action, view.actions[0]);
    const std::vector<double>& rect = view.rects[0];
    // The corners in /Rect may come in either order, so they are sorted before the edges are
    // compared.
    const double l = std::min(rect[0], rect[2]), rt = std::max(rect[0], rect[2]);
    const double b = std::min(rect[1], rect[3]), t = std::max(rect[1], rect[3]);
    const std::string where = r.where;
    if (where == "none") {
      for (double v : rect) EXPECT_EQ(0, v);
      continue;
    }
    // If the estimates were zero, the size checks below would accept a collapsed box.
    ASSERT_GT(natural.Width(), 0);
    ASSERT_GT(boxed.Width(), 0);
    if (where == "centre") {
      EXPECT_NEAR(r.cx, (l + rt) / 2, 0.01);
      EXPECT_NEAR(r.cy, (b + t) / 2, 0.01);
      EXPECT_NEAR(natural.Width(), rt - l, 0.01);
      EXPECT_NEAR(natural.Height(), t - b, 0.01);
    } else if (where == "corner") {
      EXPECT_NEAR(r.cx, l, 0.01);
      EXPECT_NEAR(r.cy, t, 0.01);
      EXPECT_NEAR(boxed.Width(), rt - l, 0.01);
      EXPECT_NEAR(boxed.Height(), t - b, 0.01);
    } else {
      // On the page turned by 90 degrees a displayed point is (y, 612 - x). The displayed corner
      // (100, 562) is therefore x = 612 - 562 = 50, y = 100, the left and bottom edge. The box's
      // width runs up the page from there, so width and height change places.
      EXPECT_NEAR(r.cx, l, 0.01);
      EXPECT_NEAR(r.cy, b, 0.01);
      EXPECT_NEAR(boxed.Height(), rt - l, 0.01);
      EXPECT_NEAR(boxed.Width(), t - b, 0.01);
    }
  }
}

// Each row must be turned down before signing starts and leave the file path, status, records and
// modified flag as they were. Status 1 is N/A: it cannot be set twice, and it does not count as
// void when void is withdrawn. Status 0 has nothing to withdraw.
TEST_F(FileStateSigning, RefusalsChangeNothing) {
  struct row {
    const char* name;
    int startStatus;  // the document's status before the command
    bool isVoid;
    bool set;
    const char* password;
    bool clientMode;
  };
  const std::vector<row> rows = {
      {"na-again", 1, false, true, "1234", false},
      {"void-withdraw-not-void", 1, true, false, "1234", false},
      {"na-withdraw-plain", 0, false, false, "1234", false},
      {"wrong-password", 0, false, true, "9999", false},
      // Client mode signs only with the user's own seal: the reader's user
      // is not the token's "Signer".
      {"not-the-users-seal", 0, false, true, "1234", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string input = Fixture(std::string(r.name) + ".pdf", "form --nosig --letter");
    env e(input);
    ASSERT_TRUE(e.doc);
    // Written straight into the document, without a command, so no signature exists in these rows
    // either.
    if (r.startStatus) e.doc->GetPDFDocument()->SetFileStatus(r.startStatus, L"earlier");
    UseToken(e);
    // Client mode is the application's.
    struct client_mode {
      explicit client_mode(bool on) : on(on) {
        if (!on) return;
        QString folder = QString::fromStdString(vxtest::ScratchDir());
        CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
        CRF_App::Get()->m_bClientMode = 1;
      }
      ~client_mode() {
        if (on) CRF_App::Destroy();
      }
      bool on;
    } mode(r.clientMode);
    // Set in every row but decisive only in client mode: the other rows fail for their own
    // reasons, although the name differs there too.
    e.reader.SetUserInfo(QStringLiteral("{\"user_name\": \"Someone Else\"}"));
    const int records = e.doc->GetModifyRecords().GetCount();
    // Presetting the status may already have marked the document as modified; clearing the flag
    // here means that anything seen later comes from the command.
    e.doc->SetModified(0, 0);
    int result =
        r.isVoid
            ? e.module()->AddFileVoidSignature(e.page_view(), r.set, L"why", r.password, QString())
            : e.module()->AddFileNASignature(e.page_view(), r.set, L"why", r.password, QString());
    EXPECT_EQ(0, result);
    e.Settle();
    EXPECT_EQ(input, e.current_path());
    EXPECT_EQ(r.startStatus, e.doc->GetPDFDocument()->GetFileStatus());
    EXPECT_EQ(records, e.doc->GetModifyRecords().GetCount());
    EXPECT_FALSE(e.doc->IsModified());
    // Even the wrong password is found out before the start event, so listeners never see a
    // signing begin that cannot go on.
    EXPECT_EQ(0, e.reader.Count("signatureStarted"));
  }
}

// A signing that fails after the status was written takes the status and
// what the signing recorded back with it.
TEST_F(FileStateSigning, FailedSigningRollsTheStatusBack) {
  std::string input = Fixture("na-fails.pdf", "form --nosig --letter");
  std::string copy = input + ".orig";
  ASSERT_EQ(0, Sh("cp " + Q(input) + " " + Q(copy)));
  env e(input);
  ASSERT_TRUE(e.doc);
  UseToken(e);
  const int records = e.doc->GetModifyRecords().GetCount();
  e.doc->SetModified(0, 0);
  // The password and seal are good and only the last step, the signing of the byte range, is made
  // to fail; by then the status is already in the document.
  CSG_SignatureSigner::SetRangeSignerForTests([](const unsigned char*, std::string*) { return 0; });
  int result = e.module()->AddFileNASignature(e.page_view(), true, L"not done", "1234",
                                              R"({"x": 100, "y": 50, "visible": true})");
  // The hook is static and would outlast this test, so an empty one is put back straight after the
  // command, before the checks.
  CSG_SignatureSigner::SetRangeSignerForTests(SG_RangeSigner());
  EXPECT_EQ(0, result);
  e.Settle();
  EXPECT_EQ(input, e.current_path());
  EXPECT_EQ(0, e.doc->GetPDFDocument()->GetFileStatus());
  EXPECT_FALSE(e.doc->IsFileNA());
  pdf_dictionary* info = e.doc->GetPDFDocument()->GetInfo();
  // A status of 0 is not enough, since an entry holding 0 could read the same; the entries
  // themselves must be gone. A document without any Info passes as well.
  EXPECT_FALSE(info && info->GetElement("FileStatus"));
  EXPECT_FALSE(info && info->GetElement("FileStatusReason"));
  EXPECT_EQ(records, e.doc->GetModifyRecords().GetCount());
  EXPECT_FALSE(e.doc->IsModified());
  EXPECT_EQ(0, e.reader.Count("signatureFinished"));
  // The failed attempt must leave no partial revision in the user's file.
  EXPECT_EQ(0, Sh("cmp " + Q(input) + " " + Q(copy)));
  // The same command then works.
  ASSERT_EQ(1, e.module()->AddFileNASignature(e.page_view(), true, L"not done", "1234", QString()));
  e.Settle();
  EXPECT_TRUE(e.doc->IsFileNA());
}

// ------------------------------------------------------------ helpers

TEST(FileStateParams, PlacementJson) {
  struct row {
    const char* json;  // null: no text
    float x, y, width, height;
    bool visible;
    const wchar_t* reason;
  };
  const std::vector<row> rows = {
      {nullptr, 0, 0, 0, 0, false, L""},
      {"", 0, 0, 0, 0, false, L""},
      {"not json", 0, 0, 0, 0, false, L""},
      {"[1, 2]", 0, 0, 0, 0, false, L""},
      {R"({"x": 1.5, "y": 2, "width": 30, "height": 40.25, "visible": true, "reason": "ok"})", 1.5f,
       2, 30, 40.25f, true, L"ok"},
      {R"({"y": 7})", 0, 7, 0, 0, false, L""},
      // Members of another type read as missing.
      {R"({"x": "100", "visible": 1, "reason": 5})", 0, 0, 0, 0, false, L""},
      {"{\"reason\": \"n\xC3\xA4\xE6\x9C\xAC\"}", 0, 0, 0, 0, false, L"n\u00e4\u672c"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.json ? r.json : "(null)");
    RF_ExtSignParams p;
    // The structure starts out dirty, so a parser that returned early on null or bad text without
    // resetting it would fail.
    p.x = 99;
    p.reason = L"stale";
    RF_ParseExtSignParams(r.json, p);
    // Exact comparison is sound here because 1.5, 40.25 and the whole numbers have exact float
    // forms.
    EXPECT_EQ(r.x, p.x);
    EXPECT_EQ(r.y, p.y);
    EXPECT_EQ(r.width, p.width);
    EXPECT_EQ(r.height, p.height);
    EXPECT_EQ(r.visible, p.visible);
    EXPECT_EQ(vx_wstring(r.reason), p.reason);
  }
}

TEST(FileStateMask, TurnsAndThresholds) {
  // 2 x 1: grey 128 on the left, grey 129 on the right.
  QImage image(2, 1, QImage::Format_ARGB32);
  // The two greys sit on either side of the limit: 128 still becomes black, and 129 is cleared.
  image.setPixel(0, 0, qRgb(128, 128, 128));
  image.setPixel(1, 0, qRgb(129, 129, 129));
  RF_FilterBackground(image);
  // The mask also turns the picture a quarter clockwise, so 2 x 1 becomes 1 x 2 and the left pixel
  // ends up on top.
  ASSERT_EQ(QSize(1, 2), image.size());
  EXPECT_EQ(qRgba(0, 0, 0, 255), image.pixel(0, 0));
  EXPECT_EQ(0, qAlpha(image.pixel(0, 1)));

  struct row {
    QRgb in;
    bool black;
  };
  // Grey = (30 r + 59 g + 11 b) / 100, truncated.
  const std::vector<row> rows = {
      {qRgb(0, 0, 0), true},        {qRgb(255, 255, 255), false},
      {qRgb(255, 100, 0), false},    // 135
      {qRgb(200, 100, 100), false},  // 130
      {qRgb(100, 147, 100), true},   // 127
      {qRgb(129, 129, 128), true},   // 128.89
      {qRgb(129, 129, 129), false},  // 129
  };
  // This format has no alpha, so the function must switch the picture to one that has, or cleared
  // pixels could not be told apart.
  QImage strip(static_cast<int>(rows.size()), 1, QImage::Format_RGB32);
  for (size_t i = 0; i < rows.size(); i++) strip.setPixel(static_cast<int>(i), 0, rows[i].in);
  RF_FilterBackground(strip);
  ASSERT_EQ(QSize(1, static_cast<int>(rows.size())), strip.size());
  // After the turn the strip is a single column and input pixel i lies in row i. For (255, 100, 0)
  // the grey is (7650 + 5900) / 100 = 135, above 128, so it is cleared; (129, 129, 128) gives
  // 128.89, cut to 128, and becomes black.
  for (size_t i = 0; i < rows.size(); i++) {
    const QRgb out = strip.pixel(0, static_cast<int>(i));
    SCOPED_TRACE(i);
    if (rows[i].black) {
      EXPECT_EQ(qRgba(0, 0, 0, 255), out);
    } else {
      // Clear, and the colour kept.
      EXPECT_EQ(0, qAlpha(out));
      EXPECT_EQ(qRed(rows[i].in), qRed(out));
      EXPECT_EQ(qGreen(rows[i].in), qGreen(out));
      EXPECT_EQ(qBlue(rows[i].in), qBlue(out));
    }
  }
}

// The turn agrees with ImageMagick's clockwise rotation, pixel by pixel.
TEST(FileStateMask, TurnAgreesWithImageMagick) {
  VX_REQUIRE_TOOL("convert");
  const std::string dir = vxtest::ScratchDir();
  // The sides differ, so a missing turn already shows in the size. The dark pixels are (0,0),
  // (4,0), (3,1) and (2,2), a pattern that looks different when mirrored or turned the other way.
  QImage image(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++)
      image.setPixel(x, y, (x * 3 + y * 7) % 4 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  // Saved before filtering, because RF_FilterBackground changes the picture in place and
  // ImageMagick needs the unturned one.
  ASSERT_TRUE(image.save(QString::fromStdString(dir + "/scan.png")));
  ASSERT_EQ(0, Sh("convert " + Q(dir + "/scan.png") + " -rotate 90 " + Q(dir + "/turned.png")));
  QImage oracle(QString::fromStdString(dir + "/turned.png"));
  RF_FilterBackground(image);
  // Fatal, since the loops read both pictures with the same coordinates and must not run outside
  // either.
  ASSERT_EQ(oracle.size(), image.size());
  for (int y = 0; y < image.height(); y++)
    for (int x = 0; x < image.width(); x++) {
      const bool darkThere = qGray(oracle.pixel(x, y)) < 128;
      // Alpha decides here, not colour: a cleared pixel keeps its colour and differs from a black
      // one only in being transparent.
      const bool blackHere = qAlpha(image.pixel(x, y)) == 255;
      EXPECT_EQ(darkThere, blackHere) << x << "," << y;
    }
}

// ------------------------------------------------------------ page helpers

// Page dictionaries made in an open document, so that Parent links can
// loop through references.
struct page_lab {
  page_lab() : e(Fixture("qmt.pdf", "form --nosig")) { pdf = e.doc->GetPDFDocument(); }
  // A dictionary from "key value" entries: numbers, or boxes "a b c d".
  pdf_dictionary* Dict(const std::vector<std::pair<std::string, std::string>>& entries) {
    pdf_dictionary* dict = new pdf_dictionary;
    // Adding the dictionary to the document gives it an object number, which Link needs to refer
    // to it.
    pdf->AddIndirectObject(dict);
    for (const auto& entry : entries) {
      std::istringstream in(entry.second);
      std::vector<float> numbers;
      float v;
      while (in >> v) numbers.push_back(v);
      // One number is stored as a number, as for Rotate, and any other count as an array, as for
      // the boxes.
      if (numbers.size() == 1) {
        dict->SetAtNumber(entry.first.c_str(), numbers[0]);
      } else {
        pdf_array* array = new pdf_array;
        for (float n : numbers) array->AddNumber(n);
        dict->SetAt(entry.first.c_str(), array);
      }
    }
    return dict;
  }
  // The link is a reference by object number and not a nested object, so a page can be its own
  // ancestor. The parent must come from Dict().
  void Link(pdf_dictionary* child, pdf_dictionary* parent) {
    child->SetAtReference("Parent", pdf, parent->GetObjNum());
  }
  env e;
  pdf_document* pdf;
};

TEST(FileStatePage, MatrixHeightAndInheritance) {
  page_lab lab;
  ASSERT_TRUE(lab.pdf);
  const std::string letter = "0 0 612 792";
  struct row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> page, parent;
    std::vector<float> m;  // a b c d e f
    float height;
  };
  // At 90 degrees the matrix maps (x, y) to (y, 612 - x), so the displayed height is 612. A crop
  // box reaching up to 900 is cut to the media box at 792, which leaves 792 - 20 = 772. Each
  // attribute is inherited by itself: a page with its own Rotate of 0 still takes the parent's
  // box, of height 400 - 60 = 340.
  const std::vector<row> rows = {
      {"plain", {{"MediaBox", letter}}, {}, {1, 0, 0, 1, 0, 0}, 792},
      {"r90", {{"MediaBox", letter}, {"Rotate", "90"}}, {}, {0, -1, 1, 0, 0, 612}, 612},
      {"r180", {{"MediaBox", letter}, {"Rotate", "180"}}, {}, {-1, 0, 0, -1, 612, 792}, 792},
      {"r270", {{"MediaBox", letter}, {"Rotate", "270"}}, {}, {0, 1, -1, 0, 792, 0}, 612},
      {"r-90 is 270", {{"MediaBox", letter}, {"Rotate", "-90"}}, {}, {0, 1, -1, 0, 792, 0}, 612},
      {"r450 is 90", {{"MediaBox", letter}, {"Rotate", "450"}}, {}, {0, -1, 1, 0, 0, 612}, 612},
      {"crop within media",
       {{"MediaBox", letter}, {"CropBox", "10 20 500 900"}},
       {},
       {1, 0, 0, 1, -10, -20},
       772},
      {"reversed box", {{"MediaBox", "612 792 0 0"}}, {}, {1, 0, 0, 1, 0, 0}, 792},
      {"no box is Letter", {{"Rotate", "90"}}, {}, {0, -1, 1, 0, 0, 612}, 612},
      {"inherited",
       {},
       {{"MediaBox", "0 0 300 400"}, {"Rotate", "180"}},
       {-1, 0, 0, -1, 300, 400},
       400},
      {"own beats inherited",
       {{"Rotate", "0"}},
       {{"MediaBox", "50 60 300 400"}, {"Rotate", "90"}},
       {1, 0, 0, 1, -50, -60},
       340},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pdf_dictionary* page = lab.Dict(r.page);
    if (!r.parent.empty()) lab.Link(page, lab.Dict(r.parent));
    vx_matrix m = QMT_GetPageMatrix(lab.pdf, page);
    const float got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(r.m[i], got[i]) << i;
    EXPECT_FLOAT_EQ(r.height, QMT_GetPageHeight(lab.pdf, page));
    // Page to displayed and back gives the rectangle again.
    pdf_rect rect(30, 130, 40, 90);
    // Works on a copy, because Transform changes the rectangle in place and the original is needed
    // for the comparison.
    pdf_rect shown = rect;
    shown.Transform(m);
    pdf_rect back = QMT_doc_rect_page_to_default(m, shown);
    EXPECT_NEAR(rect.left, back.left, 1e-3);
    EXPECT_NEAR(rect.right, back.right, 1e-3);
    EXPECT_NEAR(rect.bottom, back.bottom, 1e-3);
    EXPECT_NEAR(rect.top, back.top, 1e-3);
  }
  // No document or no page: the identity.
  EXPECT_TRUE(QMT_GetPageMatrix(nullptr, lab.Dict({{"Rotate", "90"}})).IsIdentity());
  EXPECT_TRUE(QMT_GetPageMatrix(lab.pdf, nullptr).IsIdentity());
}

// Looking up a missing attribute follows Parent links, and in a damaged file these can form a
// loop. The walk must end and report nothing found.
TEST(FileStatePage, AttributeWalkStops) {
  page_lab lab;
  // A page that is its own parent, and two pages each other's.
  pdf_dictionary* self = lab.Dict({});
  lab.Link(self, self);
  EXPECT_EQ(nullptr, QMT_GetPageAttr(self, "Rotate"));
  pdf_dictionary* a = lab.Dict({});
  pdf_dictionary* b = lab.Dict({});
  lab.Link(a, b);
  lab.Link(b, a);
  EXPECT_EQ(nullptr, QMT_GetPageAttr(a, "Rotate"));
  // With neither box nor rotation found, the defaults apply: an unturned page at the origin, whose
  // matrix is the identity.
  EXPECT_TRUE(QMT_GetPageMatrix(lab.pdf, a).IsIdentity());
  // The page and 999 ancestors are searched, no more.
  struct row {
    int ancestors;
    bool found;
  };
  // The limit counts the page itself: with 999 ancestors 1000 dictionaries are searched and the
  // topmost is still reached; with 1000 it is one too far.
  for (const row& r : std::vector<row>{{998, true}, {999, true}, {1000, false}}) {
    SCOPED_TRACE(r.ancestors);
    pdf_dictionary* top = lab.Dict({{"Rotate", "90"}});
    pdf_dictionary* child = top;
    // Builds the chain downwards from the one dictionary that holds Rotate. The loop adds as many
    // dictionaries as there are ancestors, so the last child has exactly that number above it.
    for (int i = 1; i < r.ancestors + 1; i++) {
      pdf_dictionary* next = lab.Dict({});
      lab.Link(next, child);
      child = next;
    }
    pdf_object* found = QMT_GetPageAttr(child, "Rotate");
    EXPECT_EQ(r.found, found != nullptr);
    if (found) {
      EXPECT_EQ(90, found->GetInteger());
    }
  }
  EXPECT_EQ(nullptr, QMT_GetPageAttr(nullptr, "Rotate"));
}

TEST(FileStatePage, EstimateIsEmptyWhenInvisible) {
  page_lab lab;
  RF_SignatureStyle style;
  style.wsSigner = L"Signer";
  // The same style and box are used for both calls, so the visible flag alone makes the
  // difference.
  pdf_rect none = QMT_EstimateSignatureRect(lab.e.doc, style, pdf_rect(0, 200, 0, 80), false);
  EXPECT_EQ(pdf_rect(), none);
  pdf_rect some = QMT_EstimateSignatureRect(lab.e.doc, style, pdf_rect(0, 200, 0, 80), true);
  EXPECT_GT(some.Width(), 0);
  EXPECT_GT(some.Height(), 0);
  // Without a document the estimate is the same empty rectangle, even when the signature is
  // visible.
  EXPECT_EQ(pdf_rect(), QMT_EstimateSignatureRect(nullptr, style, pdf_rect(0, 200, 0, 80), true));
}

}  // namespace
