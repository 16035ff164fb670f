// The sign and certify dialogs offscreen: when Sign may be pressed, the
// reason list, handwriting, which seals are offered, what goes into the
// request; the size sliders; and the fingerprint monitor.

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "Signature/SG_Dialogs.h"
#include "Signature/SG_Finger.h"
#include "framework/base/rf_geometry.h"
#include "sg_sign_env.h"

namespace {

using namespace sgsign;

// Tests that look up the field "sig" use this recipe; those that need a page without a signature
// field build their own fixture with "form --nosig".
std::string FormFile(const std::string& name) { return sgtest::Fixture(name, "form"); }

// The fill is ARGB with the alpha byte at FF, so the picture is opaque black; with a zero alpha
// byte it would be fully transparent.
QImage Ink(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(0xFF000000);
  return image;
}

// One way of filling in the dialog and the state expected afterwards. The inputs are applied in
// the order pick, typed, handwrite, and each row uses at most one of them, so the result can be
// put down to that input alone.
struct button_case {
  const char* name;
  bool byField;
  QStringList reasons;
  int pick;           // reason entry picked after construction, -1 none
  const char* typed;  // text typed, null none
  bool handwrite;
  bool enabled;
  const char* text;  // the reason box's text
};

TEST(SignDialog, SignEnabledExactlyWithASealAndAReason) {
  // Picks count from the fixed entry at index 0, so with the reasons "Reviewed" and "Approved" a
  // pick of 2 selects "Approved" and a pick of 1 selects "Reviewed".
  std::vector<button_case> rows = {
      {"by field starts with Fill", true, {}, -1, nullptr, false, true, "Fill"},
      {"drawn, no reasons", false, {}, -1, nullptr, false, false, ""},
      {"typed", false, {}, -1, "Checked", false, true, "Checked"},
      {"listed", false, {"Reviewed", "Approved"}, 2, nullptr, false, true, "Approved"},
      {"listed then Empty", false, {"Reviewed"}, 1, nullptr, false, true, "Reviewed"},
      {"handwritten", false, {}, -1, nullptr, true, true, ""},
  };
  for (const button_case& c : rows) {
    SCOPED_TRACE(c.name);
    env e(FormFile("dlg.pdf"));
    e.reader.m_SignatureReasons = c.reasons;
    SG_VALUEPARAM request;
    request.pDocument = e.doc;
    // The arguments are left, right, bottom, top: this box spans 60 to 200 across and 130 to 180
    // up, 140 wide and 50 high.
    request.Rect = pdf_rect(60, 200, 130, 180);
    if (c.byField) {
      request.pSignField = e.sig("sig")->GetFormField();
      request.bByField = 1;
    }
    SG_SignDocDlg dialog(&request, e.module(), nullptr);
    // Entry 0 is not one of the reader's reasons. It is "Fill" when signing an existing field and
    // "Empty" for a drawn one, which is why the count below is one more than the reasons.
    EXPECT_EQ(c.byField ? QString("Fill") : QString("Empty"), dialog.reasonComboBox->itemText(0));
    EXPECT_EQ(c.reasons.size() + 1, dialog.reasonComboBox->count());
    // Locking all fields is offered only for a drawn signature. isHidden() is asked because the
    // dialog is never shown here, and isVisible() would be false for every child of an unshown
    // window.
    EXPECT_EQ(c.byField, dialog.lockAllFieldsCheckBox->isHidden());
    if (c.pick >= 0) dialog.reasonComboBox->setCurrentIndex(c.pick);
    if (c.typed) dialog.reasonTextEdit->setPlainText(c.typed);
    // The handwriting handler is called directly with a finished picture, so no pen input is
    // needed.
    if (c.handwrite) dialog.OnSpenActivityFinished(Ink(40, 20), 144, 144);
    EXPECT_EQ(c.enabled, dialog.signButton->isEnabled());
    if (!c.handwrite) {
      EXPECT_EQ(QString(c.text), dialog.reasonTextEdit->toPlainText());
    }
    EXPECT_EQ(c.handwrite, dialog.IsHandwrittingReason());
    // The dialog writes the picture into the caller's request as soon as it arrives, before Sign
    // is pressed.
    EXPECT_EQ(c.handwrite, request.pReasonPic != nullptr);
    // Going back from entry 1 to entry 0 must clear the text that the listed reason filled in, and
    // without a reason Sign is disabled again.
    if (std::string(c.name) == "listed then Empty") {
      dialog.reasonComboBox->setCurrentIndex(0);
      EXPECT_EQ(QString(), dialog.reasonTextEdit->toPlainText());
      EXPECT_FALSE(dialog.signButton->isEnabled());
    }
    if (c.handwrite) {
      // Typing replaces the picture.
      dialog.reasonTextEdit->setPlainText("typed after");
      // Text and picture exclude each other: typing must also take the picture out of the request,
      // or the signature would carry both reasons.
      EXPECT_EQ(nullptr, request.pReasonPic);
      EXPECT_FALSE(dialog.IsHandwrittingReason());
      EXPECT_EQ(vx_wstring(L"typed after"), dialog.GetPreview()->GetStyle().wsReason);
    }
  }
}

// The counterpart of the typed row above: a reason alone is not enough to enable Sign.
TEST(SignDialog, NoSealKeepsSignDisabled) {
  env e(FormFile("dlgnoseal.pdf"));
  QString empty = QString::fromStdString(vxtest::ScratchDir() + "/none");
  QDir().mkpath(empty);
  // The folder exists but holds no seals. It is set before the dialog is built, because the seal
  // list is read straight after construction.
  e.reader.GetSealStore()->SetSealFolder(empty);
  SG_VALUEPARAM request;
  request.pDocument = e.doc;
  request.Rect = pdf_rect(60, 200, 130, 180);
  SG_SignDocDlg dialog(&request, e.module(), nullptr);
  // With a reason present, the empty seal list is the one condition left that can keep the button
  // disabled.
  dialog.reasonTextEdit->setPlainText("Checked");
  EXPECT_EQ(0, dialog.sealComboBox->count());
  EXPECT_FALSE(dialog.signButton->isEnabled());
}

// The list of visible seals filters user seals only: "Local" is not on it and is still offered,
// while the user seal "Hidden" is left out.
TEST(SignDialog, UserSealsShowOnlyWhenListed) {
  env e(FormFile("dlgseals.pdf"));
  e.reader.SetSealSources(0);
  CRF_SealStore* store = e.reader.GetSealStore();
  // Emptying the store first leaves just the three seals added below, so the whole list can be
  // compared exactly, order included.
  store->RemoveAllSeals();
  store->AddLocalSeal(L"Local");
  store->AddUserSeal(L"Hidden");
  store->AddUserSeal(L"Shown");
  e.reader.m_VisibleSeals.Add(vx_wstring(L"Shown"));
  SG_VALUEPARAM request;
  request.pDocument = e.doc;
  SG_SignDocDlg dialog(&request, e.module(), nullptr);
  QStringList listed;
  for (int i = 0; i < dialog.sealComboBox->count(); ++i) listed << dialog.sealComboBox->itemText(i);
  EXPECT_EQ(QStringList({"Local", "Shown"}), listed);
}

TEST(SignDialog, SignStoresTheEstimateAndTheStyle) {
  env e(FormFile("dlgsign.pdf"));
  // The seal picture's resolution, not its size, reaches the face.
  e.reader.GetSealStore()->RefreshSeals();
  // The two resolutions differ from each other and from the 30 x 10 size, so swapped axes or a
  // size passed as a resolution would fail the checks.
  QImage picture(30, 10, QImage::Format_ARGB32);
  picture.fill(0xFFFF0000);
  e.reader.GetSealStore()->GetSeal(0)->SetSealPic(picture, 144, 96);
  SG_VALUEPARAM request;
  request.pDocument = e.doc;
  request.Rect = pdf_rect(60, 260, 100, 180);
  SG_SignDocDlg dialog(&request, e.module(), nullptr);
  EXPECT_FLOAT_EQ(144, dialog.GetPreview()->GetStyle().fSealDpiX);
  EXPECT_FLOAT_EQ(96, dialog.GetPreview()->GetStyle().fSealDpiY);
  EXPECT_TRUE(dialog.GetPreview()->GetStyle().pSealPic);
  dialog.reasonTextEdit->setPlainText("Checked");
  // The estimate works in page space while the request keeps default space, hence the conversion
  // there and back with the same matrix. It has to be taken after the reason is typed, so that the
  // preview is in its final state, and before the click, which overwrites request.Rect.
  pdf_rect page = RF_doc_rect_default_to_page(request.PageMatrix, request.Rect);
  pdf_rect expected = RF_doc_rect_page_to_default(request.PageMatrix,
                                                  dialog.GetPreview()->EstimateSignatureRect(page));
  // click() does nothing on a disabled button, so an accepted dialog also proves that Sign was
  // enabled.
  dialog.signButton->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_FLOAT_EQ(expected.left, request.Rect.left);
  EXPECT_FLOAT_EQ(expected.right, request.Rect.right);
  EXPECT_FLOAT_EQ(expected.top, request.Rect.top);
  EXPECT_FLOAT_EQ(expected.bottom, request.Rect.bottom);
  ASSERT_TRUE(request.pStyle);
  EXPECT_EQ(vx_wstring(L"Checked"), request.wsReason);
  // The dialog only chooses the seal. Unlocking it with its password is a later step, and whoever
  // does that sets this flag.
  EXPECT_EQ(0, request.bSealAcquired);
  EXPECT_TRUE(request.pSeal);
  // The style's seal picture is the request's own copy.
  EXPECT_EQ(request.pSealPic, request.pStyle->pSealPic);
}

// Certifies once with the visible box left as it starts, which is on, and once after switching it
// off.
TEST(CertifyDialog, VisibleOffWritesAZeroRectangle) {
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    env e(FormFile("dlgcert.pdf"));
    // The number comes from the reader's settings; with the read-only flag set the dialog shows it
    // in a disabled edit, and it must still reach the request.
    e.reader.m_wsCertifyNumber = L"CN-7";
    e.reader.m_bCertifyNumberReadOnly = true;
    SG_VALUEPARAM request;
    request.pDocument = e.doc;
    request.Rect = pdf_rect(60, 200, 130, 180);
    SG_CertifyDocDlg dialog(&request, e.module(), nullptr);
    // Permissions 1 and 2 cannot be chosen for this document and 3 is preselected, which is where
    // the 3 in the request below comes from.
    EXPECT_FALSE(dialog.permission1RadioButton->isEnabled());
    EXPECT_FALSE(dialog.permission2RadioButton->isEnabled());
    EXPECT_TRUE(dialog.permission3RadioButton->isChecked());
    EXPECT_EQ(QString("CN-7"), dialog.certifySNLineEdit->text());
    EXPECT_FALSE(dialog.certifySNLineEdit->isEnabled());
    // Unlike the sign dialog, certifying needs no reason: none is entered here and Sign is enabled
    // at once.
    EXPECT_TRUE(dialog.signButton->isEnabled());
    if (!visible) dialog.visibleCertifyCheckBox->click();
    EXPECT_EQ(visible, dialog.previewGroupBox->isEnabled());
    dialog.signButton->click();
    EXPECT_EQ(1, request.bCertify);
    EXPECT_EQ(3, request.nCertifyPermission);
    EXPECT_EQ(vx_wstring(L"CN-7"), request.wsCertifyNumber);
    // An invisible certification has no face, so no style is made for it.
    EXPECT_EQ(visible, request.pStyle != nullptr);
    EXPECT_EQ(visible, !request.Rect.IsEmpty());
    // A rectangle can be empty and still lie away from the origin, so the edges are checked on
    // their own.
    if (!visible) {
      EXPECT_EQ(0, request.Rect.left);
      EXPECT_EQ(0, request.Rect.top);
    }
  }
}

// Slider values are offsets to the starting box of left 10, right 110, bottom 50, top 100. The
// horizontal one moves the right edge, 110 + 306 = 416, and the vertical one the bottom edge, 50 -
// 20 = 30. Neither edge passes its opposite: 110 - 306 stops at left 10, and 50 + 396 stops at top
// 100.
TEST(SignatureCtrl, SlidersRewriteTheRectangle) {
  env e(FormFile("sliders.pdf"));
  struct row {
    int h, v;
    pdf_rect expected;
  } rows[] = {
      {0, 0, pdf_rect(10, 110, 50, 100)},   {306, 0, pdf_rect(10, 416, 50, 100)},
      {-306, 0, pdf_rect(10, 10, 50, 100)}, {0, 396, pdf_rect(10, 110, 100, 100)},
      {0, -20, pdf_rect(10, 110, 30, 100)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.h) + " " + std::to_string(r.v));
    // The control writes into the request, so every row starts with a new one; otherwise the
    // offsets would add up from row to row.
    SG_VALUEPARAM request;
    request.Rect = pdf_rect(10, 110, 50, 100);
    SG_SignatureCtrl ctrl(e.module(), &request, nullptr);
    ctrl.HorizontalSlider()->setValue(r.h);
    ctrl.VerticalSlider()->setValue(r.v);
    EXPECT_FLOAT_EQ(r.expected.left, request.Rect.left);
    EXPECT_FLOAT_EQ(r.expected.right, request.Rect.right);
    EXPECT_FLOAT_EQ(r.expected.bottom, request.Rect.bottom);
    EXPECT_FLOAT_EQ(r.expected.top, request.Rect.top);
  }
}

// ------------------------------------------------------------ fingerprint

class matcher : public CRF_ZKFP {
 public:
  explicit matcher(std::function<int(const QByteArray&)> score) : m_Score(std::move(score)) {}
  // Only the first template, the enrolled one, decides the score. The captured one is ignored, so
  // the tests need no real fingerprint data.
  int ZKFPM_DBMatch(void*, unsigned char* t1, unsigned int n1, unsigned char*,
                    unsigned int) override {
    calls++;
    // The bytes are copied by length, so a template needs no terminating zero.
    return m_Score(QByteArray(reinterpret_cast<const char*>(t1), static_cast<int>(n1)));
  }
  int calls = 0;

 private:
  std::function<int(const QByteArray&)> m_Score;
};

struct finger_case {
  const char* name;
  bool stubs;
  std::string matching;       // the enrolled template that matches
  std::string firstPassword;  // the first seal's fingerprint password
  int matches;
};

// Runs one captured print against the first seal's templates and counts the matches reported. A
// match needs both a template that scores high enough and a fingerprint password that opens the
// seal; a seal without such a password is passed over before any comparison.
TEST(Fingerprint, VerifyFingerprintRows) {
  std::vector<finger_case> rows = {
      {"stubs never match", true, "A", "secret", 0},
      {"first seal matches", false, "A", "secret", 1},
      {"wrong password ends the search", false, "A", "wrong", 0},
      {"no password is skipped", false, "A", "", 0},
      {"second template matches", false, "B", "secret", 1},
      {"nothing matches", false, "Z", "secret", 0},
  };
  for (const finger_case& c : rows) {
    SCOPED_TRACE(c.name);
    env e(FormFile("finger.pdf"));
    CRF_SealStore* store = e.reader.GetSealStore();
    store->RefreshSeals();
    // Stops the test before GetSeal(0) is used on an empty store.
    ASSERT_GT(store->GetSealCount(), 0);
    CRF_Seal* seal = store->GetSeal(0);
    // The empty template in the middle must not end the search: "B" behind it still has to be
    // reached.
    seal->m_FingerTemplates = {QByteArray("A"), QByteArray(), QByteArray("B")};
    seal->m_FingerPassword = c.firstPassword;
    RF_FingerMonitorThread monitor(&e.reader);
    // Stays null in the row that keeps the monitor's own SDK, so the call count below is read only
    // when a fake was installed.
    matcher* m = nullptr;
    if (!c.stubs) {
      std::string wanted = c.matching;
      // 80 is a score the monitor takes as a match, and 0 one it does not. The wanted template is
      // captured by value, so the function does not depend on the loop's variables.
      m = new matcher([wanted](const QByteArray& t) { return t.toStdString() == wanted ? 80 : 0; });
      monitor.SetSDK(m);
    }
    std::vector<CRF_Seal*> matched;
    // The thread is never started. VerifyFingerprint runs on the test's own thread and the lambda
    // is called directly, so the list is complete when the call returns.
    QObject::connect(&monitor, &RF_FingerMonitorThread::fingerMatched,
                     [&matched](CRF_Seal* s) { matched.push_back(s); });
    const unsigned char captured[] = {1, 2, 3};
    monitor.VerifyFingerprint(captured, 3);
    EXPECT_EQ(static_cast<size_t>(c.matches), matched.size());
    if (c.matches && !matched.empty()) {
      EXPECT_EQ(seal, matched[0]);
    }
    if (m && std::string(c.name) == "no password is skipped") {
      // Zero calls show that the seal was skipped, and not compared and then turned down.
      EXPECT_EQ(0, m->calls);
    }
  }
}

// The base class stands in for a device that is not there: calls that return a number give -1 and
// those that return a handle give null, so a caller can tell the failure from either kind.
TEST(Fingerprint, StubsReportFailure) {
  CRF_ZKFP sdk;
  unsigned char t[4] = {0};
  unsigned int size = 4;
  EXPECT_EQ(-1, sdk.ZKFPM_Init());
  EXPECT_EQ(nullptr, sdk.ZKFPM_OpenDevice(0));
  EXPECT_EQ(nullptr, sdk.ZKFPM_DBInit());
  EXPECT_EQ(-1, sdk.ZKFPM_AcquireFingerprint(nullptr, t, 4, t, &size));
  EXPECT_EQ(-1, sdk.ZKFPM_DBMatch(nullptr, t, 4, t, 4));
  EXPECT_EQ(-1, sdk.ZKFPM_Terminate());
}

// ------------------------------------------------------------ secrets

TEST(SignSafety, PasswordsReachNeitherThePageNorTheLog) {
  // A Qt message handler is a plain function pointer, so its lambda can capture nothing; a static
  // list is reachable all the same. Being static it survives a repeated run of the test, hence the
  // clear().
  static QStringList logged;
  logged.clear();
  QtMessageHandler old = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  {
    // The inner block ends the environment while the handler is still installed, so messages
    // logged during its teardown are collected too.
    env e(FormFile("secret.pdf"));
    e.pick.password = "secret";
    ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
    e.Settle();
    for (const fired& f : e.reader.events) EXPECT_EQ(std::string::npos, f.payload.find("secret"));
    // And a failing signing logs why, never with the password.
    e.pick.password = "wrong-pass";
  }
  // Put back before the loop, so that no further message can be appended to the list while it is
  // being walked.
  qInstallMessageHandler(old);
  for (const QString& line : logged) EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}

}  // namespace

namespace {

// The signed widget of `signedPath` (the last signature field, on a
// 300-point page) as pdftoppm draws it at `scale` pixels per point.
QImage SignedWidget(const std::string& signedPath, float scale, const std::string& name) {
  std::string dir = vxtest::ScratchDir();
  std::string out;
  std::string script = dir + "/sigrect.py";
  // The script takes the rectangle from qpdf's JSON, not from this program's own parser, so a
  // mistake made both in writing and in reading cannot hide.
  vxtest::WriteFile(script,
                    "import json,subprocess,sys\n"
                    "j=json.loads(subprocess.run(['qpdf','--json',sys.argv[1]],"
                    "capture_output=True).stdout)\n"
                    "objs=j['qpdf'][1]\n"
                    "f=[x for x in j['acroform']['fields'] if x['fieldtype']=='/Sig'][-1]\n"
                    "r=objs['obj:'+f['annotation']['object']]['value']['/Rect']\n"
                    "print(' '.join(str(v) for v in r))\n");
  EXPECT_EQ(
      0, vxtest::RunCommand(
             "python3 " + vxtest::ShellQuote(script) + " " + vxtest::ShellQuote(signedPath), &out));
  float l, b, r, t;
  // ADD_FAILURE does not leave the function, so a null picture is returned as well; the callers
  // stop on it.
  if (sscanf(out.c_str(), "%f %f %f %f", &l, &b, &r, &t) != 4) {
    ADD_FAILURE() << out;
    return QImage();
  }
  // A point is 1/72 inch, so a scale of 2 pixels per point is a resolution of 144.
  float res = 72 * scale;
  int x = static_cast<int>(std::lround(std::min(l, r) * scale));
  // PDF's y runs up and the picture's runs down, so the crop starts at the distance from the page
  // top: a box top at 180 on the 300-point page at scale 2 gives (300 - 180) * 2 = 240.
  int y = static_cast<int>(std::lround((300 - std::max(b, t)) * scale));
  int w = static_cast<int>(std::lround(std::fabs(r - l) * scale));
  int h = static_cast<int>(std::lround(std::fabs(t - b) * scale));
  std::string png = dir + "/" + name + "-theirs";
  // The offsets and sizes are in pixels at the chosen resolution, so only the widget is drawn.
  // With -singlefile the output gets no page number, and the name read back below is exact.
  EXPECT_EQ(0,
            vxtest::RunCommand("pdftoppm -r " + std::to_string(res) + " -x " + std::to_string(x) +
                               " -y " + std::to_string(y) + " -W " + std::to_string(w) + " -H " +
                               std::to_string(h) + " -png -singlefile " +
                               vxtest::ShellQuote(signedPath) + " " + vxtest::ShellQuote(png)));
  return QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The share of pixels inked in one picture with no ink within one pixel of
// it in the other (anti-aliasing edges fall either way); `seen` is the
// whole preview, the face centred in it. -1 when the face does not fit.
double InkDiffer(const QImage& seen, const QImage& theirs, const std::string& name, int* ink) {
  // On a misfit the function leaves before writing the ink count, so callers must check for -1
  // before they use it.
  int ox = (seen.width() - theirs.width()) / 2, oy = (seen.height() - theirs.height()) / 2;
  if (ox < 0 || oy < 0) return -1;
  QImage mine = seen.copy(ox, oy, theirs.width(), theirs.height());
  mine.save(QString::fromStdString(vxtest::ScratchDir() + "/" + name + "-mine.png"));
  // Points outside the picture count as no ink, which lets the neighbour search below run over the
  // edges without its own range checks.
  auto inked = [](const QImage& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 160;
  };
  auto near = [&](const QImage& img, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (inked(img, x + dx, y + dy)) return true;
    return false;
  };
  int differ = 0;
  *ink = 0;
  for (int yy = 0; yy < theirs.height(); ++yy) {
    for (int xx = 0; xx < theirs.width(); ++xx) {
      bool inkA = inked(mine, xx, yy), inkC = inked(theirs, xx, yy);
      *ink += inkA || inkC;
      // Both directions are tested, so ink missing from either picture counts, and a pixel adds at
      // most 1.
      differ += (inkA && !near(theirs, xx, yy)) || (inkC && !near(mine, xx, yy));
    }
  }
  // The share is of the whole area, not of the ink: for a 200 x 100 face a limit of 0.02 allows
  // 400 differing pixels.
  return static_cast<double>(differ) / (theirs.width() * theirs.height());
}

// The preview the user saw against the signed widget as pdftoppm draws it.
TEST(SignDialog, PreviewMatchesTheSignedWidget) {
  using namespace sgsign;
  env e(sgtest::Fixture("previewmatch.pdf", "form --nosig"));
  QImage seen;
  float scale = 0;
  SG_CommandUI ui;
  // Replaces the command's dialog step. Returning 1 lets the signing go on and 0 gives it up; the
  // picture and scale are kept outside because the dialog is gone when this returns.
  ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module* module) {
    SG_SignDocDlg dialog(request, module, nullptr);
    dialog.reasonTextEdit->setPlainText("Checked by the monitor");
    // A face font every machine has.
    dialog.GetPreview()->SetFont(L"Helvetica", 1);
    // Shown before the grab, so that the layout has given the preview its real size.
    dialog.show();
    SG_SignaturePreviewWidget* preview = dialog.PreviewCtrl()->GetPreviewWidget();
    seen = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const pdf_rect& face = preview->GetPreview()->GetRect();
    QScreen* screen = QGuiApplication::primaryScreen();
    scale = static_cast<float>(screen->logicalDotsPerInchX() / 72.0);
    float cw = face.right - face.left, ch = face.top - face.bottom;
    // A face too large for the preview is shrunk by the tighter side. A 180 x 50 point face at 4/3
    // is 240 pixels wide; in a preview 200 wide the scale becomes 4/3 * 200/240, about 1.11. The
    // signed widget must be drawn at this same scale, or no pixels would line up.
    if (cw * scale > preview->width() || ch * scale > preview->height())
      scale *= std::min(preview->width() / (cw * scale), preview->height() / (ch * scale));
    dialog.signButton->click();
    CRF_Seal* seal = request->pSeal;
    // The dialog has left the seal locked, so it is opened here and marked as acquired before
    // signing continues.
    if (!seal || !seal->AquireCertByPass("secret")) return 0;
    request->bSealAcquired = 1;
    return 1;
  };
  SG_SetCommandUI(ui);
  ASSERT_EQ(1, e.module()->AddSignSignature(e.page_view(), pdf_rect(40, 200, 120, 180)));
  e.Settle();
  ASSERT_FALSE(seen.isNull());
  seen.save(QString::fromStdString(vxtest::ScratchDir() + "/preview-seen.png"));
  QImage theirs = SignedWidget(e.current_path(), scale, "preview");
  ASSERT_FALSE(theirs.isNull());
  int ink = 0;
  double share = InkDiffer(seen, theirs, "preview", &ink);
  ASSERT_GE(share, 0) << "the face does not fit the preview";
  RecordProperty("preview_differ_share", std::to_string(share));
  // Two blank pictures would differ by nothing and pass, so some ink is required as well.
  EXPECT_GT(ink, 50) << "nothing drawn";
  EXPECT_LE(share, 0.02) << vxtest::ScratchDir();
}

// The same on a virtual X screen: vxsignform shows the real dialog, grabs
// its preview from the screen and signs; the grab is compared with pdftoppm
// of the signed widget, with a standard face font and with the default
// face "宋体", which the system substitutes.
TEST(SignDialog, PreviewOnTheScreenMatchesTheSignedWidget) {
  using namespace sgsign;
  vxtest::RequireTool("xvfb-run");
  vxtest::RequireTool("pdftoppm");
  const pki& p = Pki();
  struct row {
    const char* name;
    const char* font;
  };
  const row rows[] = {{"helvetica", "Helvetica"}, {"substituted", "\xE5\xAE\x8B\xE4\xBD\x93"}};
  // Screenshots to look at: the screenshot folder when given, else the
  // test's scratch folder.
  std::string shots = qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR")
                          ? vxtest::ScratchDir()
                          : qEnvironmentVariable("VX_SCREENSHOT_DIR").toStdString();
  QDir().mkpath(QString::fromStdString(shots));
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The row's name is part of each file name, so the second font does not overwrite the first
    // one's files.
    std::string input = sgtest::Fixture(std::string("screen-") + r.name + ".pdf", "form --nosig");
    std::string output = vxtest::ScratchDir() + "/screen-" + r.name + "-signed.pdf";
    std::string shot = shots + "/sign-preview-" + r.name + ".png";
    std::string out;
    // The platform is set for the child process alone, so this test itself can stay offscreen. -a
    // picks a free display number, and error output is merged into the text shown when the command
    // fails.
    int rc = vxtest::RunCommand(
        "env QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none xvfb-run -a -s '-noreset -r -screen 0 "
        "1280x1024x24' " +
            vxtest::ShellQuote(VX_VXSIGNFORM) + " screen " + vxtest::ShellQuote(input) + " " +
            vxtest::ShellQuote(p.seals) + " secret " + vxtest::ShellQuote(r.font) + " " +
            vxtest::ShellQuote(output) + " " + vxtest::ShellQuote(shot) + " 2>&1",
        &out);
    ASSERT_EQ(0, rc) << out;
    float scale = 0;
    size_t at = out.find("scale ");
    ASSERT_NE(std::string::npos, at) << out;
    // Skips the 6 characters of "scale "; stof then reads the number and stops at the first
    // character that does not belong to it.
    scale = std::stof(out.substr(at + 6));
    ASSERT_GT(scale, 0.5);
    QImage seen = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(seen.isNull()) << shot;
    QImage theirs = SignedWidget(output, scale, std::string("screen-") + r.name);
    ASSERT_FALSE(theirs.isNull());
    theirs.save(QString::fromStdString(shots + "/sign-widget-" + r.name + ".png"));
    int ink = 0;
    double share = InkDiffer(seen, theirs, std::string("screen-") + r.name, &ink);
    ASSERT_GE(share, 0) << "the face does not fit the preview";
    RecordProperty(std::string("screen_differ_share_") + r.name, std::to_string(share));
    EXPECT_GT(ink, 50) << "nothing drawn";
    EXPECT_LE(share, 0.02) << shot;
  }
}

}  // namespace
