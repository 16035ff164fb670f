// Generated widget appearances: what each kind writes (a table of content
// strings), the rotated boxes, shared streams, orphans, the hairline of a
// check box without appearance, and a form of every kind at each rotation
// and border style checked with qpdf, mutool and pdftoppm.
#include <gtest/gtest.h>

#include <string.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "ppm_page.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

struct form_doc : docfix::open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
    if (doc) doc->SetInitialized(1);
  }
  CRF_Widget* Widget(const wchar_t* name, int index = 0) {
    pdf_form_field* field = form->GetField(vx_wstring(name));
    return field ? form->GetWidget(field->GetControl(index)) : nullptr;
  }
  CRF_InterForm* form = nullptr;
};

std::string Data(pdf_stream* stream) {
  if (!stream) return "(no stream)";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream)) return "(unreadable)";
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

pdf_dictionary* AP(CRF_Widget* widget) { return widget->GetAnnotDict()->GetDict("AP"); }

std::string Normal(CRF_Widget* widget) {
  pdf_dictionary* ap = AP(widget);
  return Data(ap ? ap->GetStream("N") : nullptr);
}

std::string Keys(pdf_dictionary* dict) {
  std::set<std::string> keys;
  VX_POSITION pos = dict ? dict->GetStartPosition() : nullptr;
  while (pos) {
    vx_string key;
    dict->GetNextElement(pos, key);
    keys.insert(key.c_str());
  }
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : " ") + k;
  return out;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

const char* kHelv = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string KindsPdf() {
  // Page 3; bodies from 4: the font, then one field per line.
  std::vector<std::string> bodies = {
      kHelv,  // 4
      // 5 comb, solid border with a colour
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (comb) /Rect [5 80 55 95] /Ff 16777216 "
      "/MaxLen 5 /V (12345) /MK << /BC [0 0 1] >> /BS << /W 1 /S /S >> /DA (/Helv 0 Tf 0 g) >>",
      // 6 comb, dashed
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (combd) /Rect [5 60 55 75] /Ff 16777216 "
      "/MaxLen 4 /V (1234) /MK << /BC [0 0 1] >> /BS << /W 1 /S /D >> /DA (/Helv 0 Tf 0 g) >>",
      // 7 list with the second option selected
      "<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [60 60 95 95] "
      "/Opt [(Ann) (Bob) (Cy)] /V (Bob) /I [1] /DA (/Helv 8 Tf 0 g) >>",
      // 8 push button, invert, with R and D left from earlier
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (inv) /Rect [5 40 40 55] "
      "/MK << /CA (Go) >> /H /I /DA (/Helv 8 Tf 0 g) /AP << /N 16 0 R /R 16 0 R /D 16 0 R >> >>",
      // 9 push button, push mode, no rollover or down caption
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (push) /Rect [45 40 80 55] "
      "/MK << /CA (Go) >> /H /P /DA (/Helv 8 Tf 0 g) >>",
      // 10 text turned 90 (W 40, H 10)
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (r90) /Rect [5 25 45 35] /MK << /R 90 >> "
      "/V (x) /DA (/Helv 6 Tf 0 g) >>",
      // 11 text turned 45: drawn upright
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (r45) /Rect [50 25 90 35] /MK << /R 45 >> "
      "/V (x) /DA (/Helv 6 Tf 0 g) >>",
      // 12 value longer than MaxLen, no comb
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (long) /Rect [5 5 95 20] /MaxLen 3 "
      "/V (abcdefg) /DA (/Helv 8 Tf 0 g) >>",
      // 13 check box without CA, MK or AS
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (cb) /Rect [80 5 95 20] >>",
      // 14 combo with nothing selected: shows the value
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Rect [60 80 95 95] "
      "/Opt [(a) (b)] /V (typed) /DA (/Helv 6 Tf 0 g) >>",
      // 15 password
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 8192 /T (pw) /Rect [5 45 40 55] "
      "/V (secret) /DA (/Helv 6 Tf 0 g) >>",
      // 16 an old face
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 3 >>\nstream\n0 g\nendstream",
  };
  return docfix::WriteDoc("ap_kinds.pdf",
                          {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
                           "15 0 R"},
                          bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R "
                          "12 0 R 13 0 R 14 0 R 15 0 R] /DR << /Font << /Helv 4 0 R >> >> >>");
}

// What each kind writes, as the content strings it must and must not hold.
TEST(FormWidgetAppearance, ContentByKind) {
  form_doc d(KindsPdf());
  ASSERT_NE(d.form, nullptr);
  struct kind_case {
    const wchar_t* name;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    const char* apKeys;
  };
  const kind_case cases[] = {
      // Four dividers with square caps, in the border colour.
      {L"comb", {"q\n1 w\n", " 2 J 0 j\n", "/Tx BMC\n", "EMC\n"}, {"] 0 d\n"}, "N"},
      {L"combd", {"[3 3] 0 d\n"}, {" 2 J 0 j\n"}, "N"},
      // The selected row on the dark blue with white text; the others in
      // the text colour; all under a clip of the client box.
      {L"list",
       {"0 0.2 0.443137 rg\n", " re f\nQ\nBT\n1", "(Bob) Tj", "(Ann) Tj", "(Cy) Tj", " re\nW\nn\n"},
       {},
       "N"},
      {L"inv", {"(Go) Tj"}, {}, "N"},
      {L"push", {"(Go) Tj"}, {}, "D N R"},
      {L"long", {"(abcdefg) Tj"}, {}, "N"},
      {L"combo", {"(typed) Tj", "/Tx BMC\n"}, {}, "N"},
      {L"pw", {"(******) Tj"}, {"secret"}, "N"},
  };
  for (const kind_case& c : cases) {
    CRF_Widget* w = d.Widget(c.name);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ResetAppearance(), 1);
    std::string n = Normal(w);
    std::string label = vx_wstring(c.name).UTF8Encode().c_str();
    for (const std::string& part : c.present)
      EXPECT_NE(n.find(part), std::string::npos) << label << " lacks " << part << "\n" << n;
    for (const std::string& part : c.absent)
      EXPECT_EQ(n.find(part), std::string::npos) << label << " has " << part << "\n" << n;
    EXPECT_EQ(Keys(AP(w)), c.apKeys) << label;
    pdf_stream* stream = AP(w)->GetStream("N");
    EXPECT_EQ(std::string(stream->GetDict()->GetString("Subtype").c_str()), "Form") << label;
  }
  // MaxLen - 1 dividers, in the block after the dash or cap setting.
  auto dividers = [](const std::string& n, const std::string& after) {
    size_t at = n.rfind(after);
    return at == std::string::npos ? -1 : Count(n.substr(at, n.find("Q\n", at) - at), " l S\n");
  };
  EXPECT_EQ(dividers(Normal(d.Widget(L"comb")), " 2 J 0 j\n"), 4);
  EXPECT_EQ(dividers(Normal(d.Widget(L"combd")), "[3 3] 0 d\n"), 3);
  // Push mode without RC and IX: rollover and down show the normal caption,
  // the down face over the darker background.
  pdf_dictionary* push = AP(d.Widget(L"push"));
  EXPECT_NE(Data(push->GetStream("R")).find("(Go) Tj"), std::string::npos);
  EXPECT_NE(Data(push->GetStream("D")).find("(Go) Tj"), std::string::npos);

  // Rotation: 90 swaps the box and turns it; 45 is drawn upright.
  struct box_case {
    const wchar_t* name;
    pdf_rect bbox;
    vx_matrix matrix;
  };
  const box_case boxes[] = {
      {L"r90", pdf_rect(0, 10, 0, 40), vx_matrix(0, 1, -1, 0, 40, 0)},
      {L"r45", pdf_rect(0, 40, 0, 10), vx_matrix(1, 0, 0, 1, 0, 0)},
  };
  for (const box_case& b : boxes) {
    CRF_Widget* w = d.Widget(b.name);
    ASSERT_EQ(w->ResetAppearance(), 1);
    pdf_dictionary* sd = AP(w)->GetStream("N")->GetDict();
    pdf_rect box = sd->GetRect("BBox");
    vx_matrix m = sd->GetMatrix("Matrix");
    std::string label = vx_wstring(b.name).UTF8Encode().c_str();
    EXPECT_EQ(box.left, b.bbox.left) << label;
    EXPECT_EQ(box.right, b.bbox.right) << label;
    EXPECT_EQ(box.bottom, b.bbox.bottom) << label;
    EXPECT_EQ(box.top, b.bbox.top) << label;
    EXPECT_EQ(std::vector<float>({m.a, m.b, m.c, m.d, m.e, m.f}),
              std::vector<float>(
                  {b.matrix.a, b.matrix.b, b.matrix.c, b.matrix.d, b.matrix.e, b.matrix.f}))
        << label;
  }

  // A check box without CA: check marks under its on state and Off, in N
  // and D; AS set to Off; the ages count.
  CRF_Widget* cb = d.Widget(L"cb");
  unsigned age = cb->GetAppearanceAge(), valueAge = cb->GetValueAge();
  ASSERT_EQ(cb->ResetAppearance(), 1);
  EXPECT_EQ(cb->GetAppearanceAge(), age + 1);
  EXPECT_EQ(cb->GetValueAge(), valueAge);
  EXPECT_EQ(Keys(AP(cb)), "D N");
  EXPECT_EQ(Keys(AP(cb)->GetDict("N")), "Off Yes");
  EXPECT_EQ(Keys(AP(cb)->GetDict("D")), "Off Yes");
  EXPECT_EQ(std::string(cb->GetAppState().c_str()), "Off");
  EXPECT_EQ(Count(Data(AP(cb)->GetDict("N")->GetStream("Yes")), " c\n") > 0, true);
  EXPECT_EQ(cb->IsAppearanceValid(0), 1);
}

// Two widgets sharing one N: the one regenerated gets a stream of its own,
// the other keeps the shared one untouched, and once the share is gone it
// is rewritten in place.
TEST(FormWidgetAppearance, SharedNormalStream) {
  std::vector<std::string> bodies = {
      kHelv,  // 4
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [5 5 45 20] /V (Aa) "
      "/DA (/Helv 8 Tf 0 g) /AP << /N 7 0 R >> >>",  // 5
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Rect [50 5 95 20] /V (Bb) "
      "/DA (/Helv 8 Tf 0 g) /AP << /N 7 0 R >> >>",  // 6
      "<< /Type /XObject /Subtype /Form /BBox [0 0 40 15] /Length 8 >>\nstream\n0 0 1 rg\n"
      "endstream",  // 7
  };
  std::string path = docfix::WriteDoc("ap_shared.pdf", {"5 0 R 6 0 R"}, bodies,
                                      "/AcroForm << /Fields [5 0 R 6 0 R] /DR << /Font << /Helv "
                                      "4 0 R >> >> >>");
  std::string out = vxtest::ScratchDir() + "/ap_shared_out.pdf";
  {
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* a = d.Widget(L"a");
    CRF_Widget* b = d.Widget(L"b");
    ASSERT_EQ(a->ResetAppearance(), 1);
    uint32_t aNum = AP(a)->GetStream("N")->GetObjNum();
    EXPECT_NE(aNum, 7u);
    EXPECT_EQ(AP(b)->GetStream("N")->GetObjNum(), 7u);
    EXPECT_EQ(Normal(b), "0 0 1 rg");
    EXPECT_NE(Normal(a).find("(Aa) Tj"), std::string::npos);
    // The share is gone: b's stream is now its own and rewritten in place.
    ASSERT_EQ(b->ResetAppearance(), 1);
    EXPECT_EQ(AP(b)->GetStream("N")->GetObjNum(), 7u);
    EXPECT_NE(Normal(b).find("(Bb) Tj"), std::string::npos);
    EXPECT_EQ(AP(a)->GetStream("N")->GetObjNum(), aNum);
    ASSERT_TRUE(d.doc->SaveAs(docfix::W(out).c_str(), 0));
  }
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  std::string shown;
  ASSERT_EQ(vxtest::RunCommand("qpdf --show-object=5 " + Q(out), &shown), 0);
  EXPECT_EQ(shown.find("/N 7 0 R"), std::string::npos) << shown;
  ASSERT_EQ(vxtest::RunCommand("qpdf --show-object=6 " + Q(out), &shown), 0);
  EXPECT_NE(shown.find("/N 7 0 R"), std::string::npos) << shown;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + Q(out) + " 2>&1", &shown), 0) << shown;
}

class OrphanAppearance : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = QString::fromStdString(vxtest::ScratchDir()) + QStringLiteral("/orphan_ap_log");
    RF_LogSetFolders(m_dir, m_dir);
    QFile::remove(m_dir + QStringLiteral("/log.txt"));
  }
  void TearDown() override { RF_LogClearFolders(); }
  int CountLines(const char* text) {
    QFile file(m_dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().count(text);
  }
  QString m_dir;
};

// A widget with no typed field above it gets no appearance (once said in
// the log), and drawing it falls back to what it stores.
TEST_F(OrphanAppearance, NothingGenerated) {
  std::vector<std::string> bodies = {
      "<< /Type /Annot /Subtype /Widget /T (orphan) /Rect [10 10 60 30] /MK << /BG [1 0 0] >> "
      ">>",
  };
  std::string path =
      docfix::WriteDoc("ap_orphan.pdf", {"4 0 R"}, bodies, "/AcroForm << /Fields [] >>");
  {
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    CRF_Page* page = d.doc->GetPage(0);
    page->LoadAnnots();
    CRF_Widget* orphan = nullptr;
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
      if (w) orphan = w;
    }
    ASSERT_NE(orphan, nullptr);
    unsigned age = orphan->GetAppearanceAge();
    EXPECT_EQ(orphan->ResetAppearance(), 0);
    EXPECT_EQ(orphan->ResetAppearance(L"x", 1, -1), 0);
    EXPECT_EQ(orphan->GetAppearanceAge(), age);
    EXPECT_EQ(AP(orphan), nullptr);
    EXPECT_FALSE(d.doc->IsModified());
  }
  EXPECT_EQ(CountLines("widget without a typed field"), 1);
}

// A check box without a normal appearance is drawn as a grey hairline
// frame; once it has one, its appearance is drawn instead.
TEST(FormWidgetAppearance, CheckBoxHairlineFallback) {
  std::vector<std::string> bodies = {
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (cb) /Rect [20 20 80 80] /AS /Yes "
      "/MK << /BG [0 0 1] >> >>",
  };
  std::string path =
      docfix::WriteDoc("ap_hairline.pdf", {"4 0 R"}, bodies, "/AcroForm << /Fields [4 0 R] >>");
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* cb = d.Widget(L"cb");
  ASSERT_NE(cb, nullptr);
  auto draw = [cb](std::map<uint32_t, int>& colours) {
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    // Page space to pixels: y flipped.
    vx_matrix matrix(1, 0, 0, -1, 0, 100);
    cb->DrawAppearance(&device, &matrix, pdf_annot::Normal, nullptr);
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 100; x++) colours[bitmap.GetPixel(x, y) & 0xFFFFFF]++;
  };
  std::map<uint32_t, int> before;
  draw(before);
  // Grey frame pixels, white inside: no fill.
  EXPECT_GT(before[0xAAAAAA], 100);
  EXPECT_GT(before[0xFFFFFF], 100 * 100 - 400);
  ASSERT_EQ(cb->ResetAppearance(), 1);
  std::map<uint32_t, int> after;
  draw(after);
  EXPECT_EQ(after[0xAAAAAA], 0);
  EXPECT_GT(after[0x0000FF], 40 * 40);  // the blue background
}

// The highlight multiplies the reader's colour over the widget; the
// required frame comes only when the reader asks for it, and never for a
// field that is not required and may stay empty.
TEST(FormWidgetAppearance, HighlightAndRequiredFrame) {
  std::vector<std::string> bodies = {
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (req) /Ff 2 /Rect [10 10 40 40] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (opt) /Rect [60 60 90 90] >>",
  };
  std::string path = docfix::WriteDoc("ap_highlight.pdf", {"4 0 R 5 0 R"}, bodies,
                                      "/AcroForm << /Fields [4 0 R 5 0 R] >>");
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  CRF_PageView* view = d.view->Page(0);
  ASSERT_NE(view, nullptr);
  d.Widget(L"opt")->GetFormField()->SetAllowEmpty(TRUE);
  struct highlight_case {
    int required;  // the reader's required highlighting
    const wchar_t* name;
    bool frame;
  };
  const highlight_case cases[] = {
      {0, L"req", false},
      {0, L"opt", false},
      {1, L"req", true},
      {1, L"opt", false},
  };
  for (const highlight_case& c : cases) {
    SCOPED_TRACE(vx_wstring(c.name).UTF8Encode().c_str());
    d.reader.EnableRequiredHighlight(c.required);
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    CRF_Widget* w = d.Widget(c.name);
    w->DrawHighlight(&device, view);
    vx_rect box = view->ViewRectFromDocRect(w->GetRect());
    std::map<uint32_t, int> colours;
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 100; x++) colours[bitmap.GetPixel(x, y) & 0xFFFFFF]++;
    // White multiplied by (204, 215, 255), over the whole box.
    EXPECT_GE(colours[0xCCD7FF], (box.Width() - 2) * (box.Height() - 2));
    EXPECT_LE(colours[0xCCD7FF], (box.Width() + 1) * (box.Height() + 1));
    int red = 0;
    for (const auto& entry : colours) {
      uint32_t p = entry.first;
      if ((p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) red += entry.second;
    }
    EXPECT_EQ(red > 0, c.frame) << red;
  }
}

// ------------------------------------------------------------ every kind

using ppmpage::ppm;

// Whether `b` has a pixel within 1 of (x, y) close to `a`'s there.
bool Near(const ppm& a, const ppm& b, int x, int y) { return !ppmpage::DiffersAround(a, b, x, y); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line.erase(std::remove_if(line.begin(), line.end(), ::isspace), line.end());
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The text each widget's normal appearance shows, as our parser reads its
// streams: the literal strings of a line joined, a line ending at ET or at
// a move to another line.
void ShownLines(const std::string& data, std::vector<std::string>& shown) {
  std::string line, token;
  float numbers[2] = {0, 0};
  auto flush = [&]() {
    if (!line.empty()) shown.push_back(line);
    line.clear();
  };
  for (size_t at = 0; at <= data.size(); at++) {
    char c = at < data.size() ? data[at] : ' ';
    if (c == '(') {
      size_t end = data.find(')', at);
      if (end == std::string::npos) break;
      line += data.substr(at + 1, end - at - 1);
      at = end;
      continue;
    }
    if (!isspace((unsigned char)c)) {
      token += c;
      continue;
    }
    if (token.empty()) continue;
    if (token == "ET" || token == "T*") {
      flush();
    } else if ((token == "Td" || token == "TD") && numbers[1] != 0) {
      flush();
    } else {
      char* rest = nullptr;
      float value = strtof(token.c_str(), &rest);
      if (rest && *rest == 0) {
        numbers[0] = numbers[1];
        numbers[1] = value;
      }
    }
    token.clear();
  }
  flush();
}

std::vector<std::string> ShownTexts(const std::string& path) {
  std::vector<std::string> shown;
  pdfopen::context_scope context;
  pdfopen::open_file file(path);
  if (!file.ok()) return shown;
  pdf_document* doc = file.doc();
  for (int p = 0; p < doc->GetPageCount(); p++) {
    pdf_array* annots = doc->GetPage(p)->GetArray("Annots");
    for (int i = 0; annots && i < (int)annots->GetCount(); i++) {
      pdf_dictionary* annot = annots->GetDict(i);
      pdf_dictionary* ap = annot ? annot->GetDict("AP") : nullptr;
      pdf_stream* normal = ap ? ap->GetStream("N") : nullptr;
      if (normal) ShownLines(Data(normal), shown);
    }
  }
  return shown;
}

bool Has(const std::vector<std::string>& lines, const std::string& value) {
  return std::find(lines.begin(), lines.end(), value) != lines.end();
}

// A form whose DR lists its font directly (valid, and accepted by qpdf
// --check), its widgets with old appearances that list no font: vxform's
// regenerated appearances name the font, which becomes an object of its
// own, so pdftotext reads every value shown and nothing else, and qpdf
// checks the saved update.
TEST(FormWidgetAppearance, DirectResourceFontIsNamed) {
  for (const char* tool : {"qpdf", "pdftotext"}) ASSERT_TRUE(vxtest::RequireTool(tool)) << tool;
  const std::string blank =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << >> >> "
      "/Length 0 >>\nstream\n\nendstream";
  const std::string in = docfix::WriteDoc(
      "ap_direct_font.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (text) /Rect [5 70 95 90] /V (Alpha) "
       "/DA (/Helv 10 Tf 0 g) /AP << /N 7 0 R >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [5 30 45 65] "
       "/Opt [(Bravo) (Charlie)] /V (Bravo) /I [0] /DA (/Helv 8 Tf 0 g) /AP << /N 8 0 R >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Rect [50 40 95 60] "
       "/Opt [(Delta) (Echo)] /V (Echo) /DA (/Helv 8 Tf 0 g) /AP << /N 9 0 R >> >>",
       blank, blank, blank},
      "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /DR << /Font << /Helv " + std::string(kHelv) +
          " >> >> >>");
  std::string report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + Q(in) + " 2>&1", &report), 0) << report;
  const std::string out = vxtest::ScratchDir() + "/ap_direct_font_out.pdf";
  ASSERT_EQ(vxtest::RunCommand(
                std::string(VX_VXFORM) + " " + Q(in) + " regen save " + Q(out) + " 2>&1", &report),
            0)
      << report;
  report.clear();
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + Q(out) + " 2>&1", &report), 0) << report;
  std::string text;
  ASSERT_EQ(vxtest::RunCommand("pdftotext " + Q(out) + " - 2>&1", &text), 0);
  std::istringstream words(text);
  std::multiset<std::string> found{std::istream_iterator<std::string>(words),
                                   std::istream_iterator<std::string>()};
  EXPECT_EQ(found, (std::multiset<std::string>{"Alpha", "Bravo", "Charlie", "Echo"})) << text;
}

// The generated form of every kind at each rotation and border style:
// written by vxform, it passes qpdf, mutool shows every value we show, we
// read every value qpdf's own appearances show, and each widget's box
// renders alike in vxrender and pdftoppm.
TEST(FormWidgetAppearance, EveryKindAgainstOracles) {
  for (const char* tool : {"qpdf", "mutool", "pdftoppm", "python3"})
    ASSERT_TRUE(vxtest::RequireTool(tool)) << tool;
  const std::string dir = vxtest::ScratchDir() + "/ap_every";
  vxtest::RunCommand("mkdir -p " + Q(dir));
  const std::string in = dir + "/every.pdf", out = dir + "/out.pdf", theirs = dir + "/theirs.pdf";
  std::string report;
  ASSERT_EQ(vxtest::RunCommand("python3 " + Q(VX_GEN_FORM_WIDGETS) + " " + Q(in), &report), 0);
  std::string valuesText;
  ASSERT_EQ(vxtest::RunCommand("python3 " + Q(VX_GEN_FORM_WIDGETS) + " " + Q(in) + " --values",
                               &valuesText),
            0);
  std::vector<std::string> values = Lines(valuesText);
  ASSERT_EQ(values.size(), 4u * 5 * 10);
  ASSERT_EQ(
      vxtest::RunCommand(
          std::string(VX_VXFORM) + " " + Q(in) + " regen save " + Q(out) + " 2>/dev/null", &report),
      0)
      << report;
  EXPECT_NE(report.find("regen_widgets=400"), std::string::npos) << report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + Q(out) + " 2>&1", &report), 0) << report;

  // mutool finds what we show; so do we.
  std::string text;  // RunCommand appends
  ASSERT_EQ(vxtest::RunCommand("mutool draw -q -F txt " + Q(out) + " 2>/dev/null", &text), 0);
  std::vector<std::string> theirLines = Lines(text);
  std::vector<std::string> ours = ShownTexts(out);
  for (const std::string& v : values) {
    EXPECT_TRUE(Has(theirLines, v)) << "mutool misses " << v;
    EXPECT_TRUE(Has(ours, v)) << "we miss " << v;
  }
  // qpdf's appearances of the same form (it clears NeedAppearances, so
  // mutool draws them): what mutool shows there, we read.
  ASSERT_EQ(
      vxtest::RunCommand("qpdf --generate-appearances " + Q(in) + " " + Q(theirs) + " 2>/dev/null"),
      3);  // warnings about the check boxes' missing states
  text.clear();
  ASSERT_EQ(vxtest::RunCommand("mutool draw -q -F txt " + Q(theirs) + " 2>/dev/null", &text), 0);
  std::vector<std::string> qpdfShown = Lines(text);
  std::vector<std::string> weRead = ShownTexts(theirs);
  int compared = 0;
  for (const std::string& v : qpdfShown) {
    // mutool draws its own faces for widgets without an appearance (qpdf
    // makes none for buttons and signatures): check marks ("3"), button
    // captions, "SIGN".
    if (v == "SIGN" || v.find_first_not_of('3') == std::string::npos) continue;
    if (v.size() == 4 && v[0] == 'B' && strchr("NIOPT", v[1])) continue;
    EXPECT_TRUE(Has(weRead, v)) << "we miss qpdf's " << v;
    compared++;
  }
  EXPECT_GE(compared, 4 * 5 * 4);  // text, comb, password, combo at least

  // Pixels, widget box by widget box, both ways.
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 -F ppm " + Q(out) + " " +
                                   Q(dir + "/ours") + " 2>&1",
                               &report),
            0)
      << report;
  ASSERT_EQ(vxtest::RunCommand("pdftoppm -r 72 " + Q(out) + " " + Q(dir + "/theirs")), 0);
  for (int page = 1; page <= 8; page++) {
    ppm a, b;
    ASSERT_TRUE(a.Read(dir + "/ours-" + std::to_string(page) + ".ppm")) << page;
    ASSERT_TRUE(b.Read(dir + "/theirs-" + std::to_string(page) + ".ppm")) << page;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int row = 0; row < 10; row++) {
      for (int col = 0; col < 5; col++) {
        // The generator's layout: 66-point cells, 76 apart in rows.
        int left = 20 + col * 96, bottom = 792 - 20 - (row + 1) * 76;
        int differ = 0, total = 0, inked = 0;
        for (int y = a.height - (bottom + 66); y < a.height - bottom; y++) {
          for (int x = left; x < left + 66; x++) {
            differ += !Near(a, b, x, y) || !Near(b, a, x, y);
            const unsigned char* p = a.At(x, y);
            inked += p[0] + p[1] + p[2] < 3 * 250;
            total++;
          }
        }
        // Every widget has a background: nothing drawn would agree too.
        EXPECT_GT(inked * 2, total) << "page " << page << " row " << row << " column " << col;
        EXPECT_LE(differ * 100, total * 2) << "page " << page << " row " << row << " column " << col
                                           << ": " << differ << " of " << total;
      }
    }
  }
}

}  // namespace
