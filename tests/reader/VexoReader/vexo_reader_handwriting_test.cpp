// The Handwrite action on the reader window: which focused fields are
// offered the dialog, the picture stored as a JPEG data URL that Python's
// base64 and djpeg read back with the ink where it was drawn, its one
// signature record and image object in the saved file (qpdf, pdfimages),
// the date stamp of handwriting fields, clearing, and no record without a
// change.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPushButton>

#include <string>

#include "InkAnnot/CRF_PSIWidget.h"
#include "PFF_Handwriting.h"
#include "PFF_Module.h"
#include "RF_HandwrittingDlg.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigfield.h"
#include "vexo_window_fixture.h"
#include "vx/vx_dib.h"

namespace {

using vexofix::shown_window;

// The stand-in dialog: what it was asked, and what it gives back.
struct stand_in {
  int calls = 0;
  pdf_rect rect;
  int flatten = -1;
  bool hadCurrent = false;
  bool give = true;  // a picture, else none
  int cleared = 0;
};
stand_in g_Dialog;

// Ink drawn by the stand-in: a filled bar of the 500 × 100 picture.
const int kInkLeft = 60, kInkTop = 30, kInkRight = 160, kInkBottom = 50;

vx_dib* StandIn(CRF_Reader*, QWidget*, const pdf_rect& rect, float, int, int flatten,
                vx_dib* current, int& cleared, float& xdpi, float& ydpi) {
  g_Dialog.calls++;
  g_Dialog.rect = rect;
  g_Dialog.flatten = flatten;
  g_Dialog.hadCurrent = current != nullptr;
  cleared = g_Dialog.cleared;
  if (!g_Dialog.give) return nullptr;
  // Five pixels a point, as the dialog writes a 100 × 20 pt field.
  xdpi = ydpi = 360;
  vx_dib* dib = new vx_dib;
  dib->Create(500, 100, VX_DIB_Rgb);
  dib->Clear(0xFFFFFFFF);
  for (int y = kInkTop; y < kInkBottom; y++)
    for (int x = kInkLeft; x < kInkRight; x++) dib->SetPixel(x, y, 0xFF000000);
  return dib;
}

std::string U8(const vx_wstring& s) { return s.UTF8Encode().c_str(); }

std::string Sh(const std::string& command) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(command, &out)) << command;
  return out;
}

// The data URL decoded by Python's base64 and then djpeg: a PNM picture.
QImage ThroughDjpeg(const std::string& value) {
  const std::string text = vxtest::ScratchDir() + "/hw_value.txt";
  const std::string jpeg = vxtest::ScratchDir() + "/hw_value.jpg";
  const std::string pnm = vxtest::ScratchDir() + "/hw_value.pnm";
  vxtest::WriteFile(text, value);
  Sh("python3 -c 'import base64,sys; h,d=open(sys.argv[1]).read().split(\",\",1); "
     "assert h==\"data:image/jpeg;base64\"; "
     "sys.stdout.buffer.write(base64.b64decode(d,validate=True))' " +
     vxtest::ShellQuote(text) + " > " + vxtest::ShellQuote(jpeg));
  Sh("djpeg -pnm " + vxtest::ShellQuote(jpeg) + " > " + vxtest::ShellQuote(pnm));
  return QImage(QString::fromStdString(pnm));
}

// Dark pixels inside and light ones outside of a rectangle (with a margin
// for the JPEG's ringing), and dark ones in the bottom rows.
struct ink {
  int darkInside = 0, lightInside = 0, darkOutside = 0, darkBottom = 0;
};
ink Ink(const QImage& image) {
  ink n;
  for (int y = 0; y < image.height(); y++)
    for (int x = 0; x < image.width(); x++) {
      const int g = qGray(image.pixel(x, y));
      const bool inside =
          x >= kInkLeft + 2 && x < kInkRight - 2 && y >= kInkTop + 2 && y < kInkBottom - 2;
      const bool near =
          x >= kInkLeft - 4 && x < kInkRight + 4 && y >= kInkTop - 4 && y < kInkBottom + 4;
      if (inside) (g < 64 ? n.darkInside : n.lightInside)++;
      if (!near && g < 128) n.darkOutside++;
      if (!near && g < 128 && y >= 70) n.darkBottom++;
    }
  return n;
}

const char kDate[] = "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);) >> >>";

// Page 100 × 100: "hw" a handwriting field of 100 × 20 pt, "a" a plain
// text field, "d" a date field, "hd" a handwriting field with a date picker;
// an Info dictionary of its own for the records.
std::string HandwritingForm() {
  using vexofix::TextField;
  return docfix::WriteDoc("handwriting.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R"},
                          {TextField("hw", "0 0 100 20"), TextField("a", "0 25 100 45"),
                           TextField("d", "0 50 100 70", kDate),
                           TextField("hd", "0 75 100 95", kDate), "<< /Producer (test) >>"},
                          "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] >>",
                          "/Root 1 0 R /Info 8 0 R");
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

std::string Value(CRF_Widget* w) {
  int hw = 0;
  return U8(w->GetInterForm()->GetFieldValue(w->GetFormField(), hw));
}

class Handwrite : public testing::Test {
 protected:
  void SetUp() override {
    PFF_InstallModule();
    g_Dialog = stand_in();
  }
  // Every reader window installs the real dialog; the stand-in replaces
  // it once the window is there.
  void UseStandIn() { RF_SetHandwritingDialog(StandIn); }
  void TearDown() override {
    RF_InstallHandwrittingDialog();
    RF_SetHandwrittingDlgShownHook(nullptr);
  }

  // Focuses `field` (none: no focus) and presses the action.
  void Press(shown_window& s, const char* field) {
    CRF_Document* doc = s.Doc();
    doc->SetFocusAnnot(field ? Named(doc, field) : nullptr);
    QAction* action = s.window->GetAction(QStringLiteral("actionHandwriting"));
    ASSERT_NE(nullptr, action);
    action->setChecked(!action->isChecked());
    vexofix::Flush();
  }
};

TEST_F(Handwrite, OfferedFieldsPictureRecordsAndClearing) {
  VX_REQUIRE_TOOL("djpeg");
  VX_REQUIRE_TOOL("python3");
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  shown_window s;
  UseStandIn();
  const std::string path = HandwritingForm();
  ASSERT_TRUE(s.Open(path));
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc && Named(doc, "hw") && Named(doc, "hd"));
  Named(doc, "hw")->SetFieldHandwriting(1);
  Named(doc, "hd")->SetFieldHandwriting(1);
  doc->SetModified(0, 0);
  CRF_ModifyRecords& records = doc->GetModifyRecords();

  // Fields not offered the dialog: the action only flips.
  struct offer {
    const char* what;
    const char* field;
    bool readOnly;
    int calls;
  } offers[] = {
      {"no focused field", nullptr, false, 0},
      {"a date field", "d", false, 0},
      {"a read-only reader", "hw", true, 0},
      {"a handwriting field with a date picker", "hd", false, 1},
  };
  g_Dialog.give = false;  // cancelled where offered
  for (const offer& o : offers) {
    SCOPED_TRACE(o.what);
    g_Dialog.calls = 0;
    s.window->SetReadOnlyMode(o.readOnly ? 1 : 0);
    const bool checked = s.window->GetAction(QStringLiteral("actionHandwriting"))->isChecked();
    Press(s, o.field);
    EXPECT_NE(checked, s.window->GetAction(QStringLiteral("actionHandwriting"))->isChecked());
    EXPECT_EQ(o.calls, g_Dialog.calls);
    EXPECT_EQ(0, records.GetCount());
    EXPECT_FALSE(doc->IsModified());
  }
  s.window->SetReadOnlyMode(0);

  // A picture: a JPEG data URL of the dialog's 500 × 100 pixels, ink where drawn.
  g_Dialog = stand_in();
  Press(s, "hw");
  ASSERT_EQ(1, g_Dialog.calls);
  EXPECT_EQ(1, g_Dialog.flatten);
  EXPECT_FALSE(g_Dialog.hadCurrent);
  EXPECT_EQ(0, g_Dialog.rect.left);
  EXPECT_EQ(100, g_Dialog.rect.right);
  EXPECT_EQ(0, g_Dialog.rect.bottom);
  EXPECT_EQ(20, g_Dialog.rect.top);
  const std::string first = Value(Named(doc, "hw"));
  ASSERT_EQ(0u, first.rfind("data:image/jpeg;base64,", 0)) << first.substr(0, 40);
  const QImage picture = ThroughDjpeg(first);
  ASSERT_EQ(QSize(500, 100), picture.size());
  const ink drawn = Ink(picture);
  EXPECT_GT(drawn.darkInside, 90 * 14);
  EXPECT_EQ(0, drawn.lightInside);
  EXPECT_EQ(0, drawn.darkOutside);
  ASSERT_EQ(1, records.GetCount());
  EXPECT_EQ(1, records.GetLastModifyRecord()->m_nSigned);
  EXPECT_EQ("hw", U8(records.GetLastModifyRecord()->m_wsSignField));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(nullptr, doc->GetFocusAnnot());

  // The same picture again: no change, no record.
  doc->SetModified(0, 0);
  g_Dialog.hadCurrent = false;
  Press(s, "hw");
  EXPECT_TRUE(g_Dialog.hadCurrent);  // the dialog continues the old writing
  EXPECT_EQ(first, Value(Named(doc, "hw")));
  EXPECT_EQ(1, records.GetCount());
  EXPECT_FALSE(doc->IsModified());

  // Saved: one signature record in the file, and the picture an image object.
  ASSERT_TRUE(doc->Save(nullptr, 1));
  const std::string objects = Sh("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path));
  size_t at = objects.find("\"/Type\": \"/ModRecords\"");
  ASSERT_NE(std::string::npos, at) << objects.substr(0, 400);
  const size_t key = objects.rfind("\"obj:", at);
  ASSERT_NE(std::string::npos, key);
  const int num = atoi(objects.c_str() + key + 5);
  const std::string xml = Sh("qpdf --show-object=" + std::to_string(num) +
                             " --filtered-stream-data " + vxtest::ShellQuote(path));
  int signedRecords = 0;
  for (size_t p = xml.find("signed=\"1\""); p != std::string::npos;
       p = xml.find("signed=\"1\"", p + 1))
    signedRecords++;
  EXPECT_EQ(1, signedRecords) << xml;
  EXPECT_NE(std::string::npos, xml.find("sign_field=\"hw\"")) << xml;
  const std::string list = Sh("pdfimages -list " + vxtest::ShellQuote(path));
  EXPECT_NE(std::string::npos, list.find("image     500   100")) << list;

  // With the date setting, only handwriting fields get the date stamp.
  s.window->m_bHWSignWithDate = 1;
  struct stamp {
    const char* field;
    bool dated;
  } stamps[] = {{"a", false}, {"hw", true}};
  for (const stamp& t : stamps) {
    SCOPED_TRACE(t.field);
    Press(s, t.field);
    const ink got = Ink(ThroughDjpeg(Value(Named(doc, t.field))));
    EXPECT_EQ(0, got.lightInside);
    if (t.dated)
      EXPECT_GT(got.darkBottom, 50);
    else
      EXPECT_EQ(0, got.darkOutside);
  }
  s.window->m_bHWSignWithDate = 0;

  // Cleared and completed: V removed, recorded with the old signing time.
  pdf_form_field* field = Named(doc, "hw")->GetFormField();
  const std::string signedAt =
      pdf_signature_field(field->GetFieldDict()).GetSignatureSignedSystemTime().c_str();
  ASSERT_FALSE(signedAt.empty());
  const int before = records.GetCount();
  g_Dialog.give = false;
  g_Dialog.cleared = 1;
  Press(s, "hw");
  EXPECT_EQ("", Value(Named(doc, "hw")));
  EXPECT_EQ(nullptr, field->GetFieldDict()->GetElement("V"));
  ASSERT_EQ(before + 1, records.GetCount());
  EXPECT_EQ(signedAt, records.GetLastModifyRecord()->m_sSignDate.c_str());
  EXPECT_EQ(0, records.GetLastModifyRecord()->m_nSigned);

  // Clearing an empty field changes and records nothing.
  doc->SetModified(0, 0);
  Press(s, "hw");
  EXPECT_EQ(before + 1, records.GetCount());
  EXPECT_FALSE(doc->IsModified());
}

// The real dialog, driven through its seams: a stroke across the canvas
// and Complete give the field a 500 × 100 JPEG with the ink on the stroke.
TEST_F(Handwrite, RealDialogStrokeAndComplete) {
  VX_REQUIRE_TOOL("djpeg");
  VX_REQUIRE_TOOL("python3");
  shown_window s;
  s.window->m_bDisableClearHandwriting = 0;
  ASSERT_TRUE(s.Open(HandwritingForm()));
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc && Named(doc, "hw"));
  Named(doc, "hw")->SetFieldHandwriting(1);
  struct seen {
    bool shown = false;
    QSize canvas;
    QString title;
  } seen;
  RF_SetHandwrittingDlgShownHook([&seen](RF_HandwrittingDlg* dialog) {
    seen.shown = true;
    seen.canvas = dialog->GetCanvas()->size();
    seen.title = dialog->windowTitle();
    CRF_PSIWidget* canvas = dialog->GetCanvas();
    // A horizontal stroke at y 40 from x 60 to 160, at full pressure.
    canvas->MoveTo(vx_point(kInkLeft, 40), 0, 1.0f);
    for (int x = kInkLeft + 10; x <= kInkRight; x += 10) canvas->LineTo(vx_point(x, 40), 0, 1.0f);
    canvas->EndLine(vx_point(kInkRight, 40), 0, 1.0f);
    dialog->GetCompleteButton()->click();
  });
  Press(s, "hw");
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(QSize(500, 100), seen.canvas);
  EXPECT_EQ(QStringLiteral("Scale ratio: 5"), seen.title);
  const std::string value = Value(Named(doc, "hw"));
  ASSERT_EQ(0u, value.rfind("data:image/jpeg;base64,", 0)) << value.substr(0, 40);
  const QImage picture = ThroughDjpeg(value);
  ASSERT_EQ(QSize(500, 100), picture.size());
  // Dark along the stroke, white far from it.
  int onStroke = 0, away = 0;
  for (int x = kInkLeft + 5; x < kInkRight - 5; x++) onStroke += qGray(picture.pixel(x, 40)) < 96;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 500; x++)
      if ((x < kInkLeft - 10 || x > kInkRight + 10 || y < 30 || y > 50) &&
          qGray(picture.pixel(x, y)) < 128)
        away++;
  EXPECT_EQ(kInkRight - kInkLeft - 10, onStroke);
  EXPECT_EQ(0, away);
  EXPECT_EQ(1, doc->GetModifyRecords().GetCount());
  EXPECT_EQ(1, doc->GetModifyRecords().GetLastModifyRecord()->m_nSigned);
}

}  // namespace
