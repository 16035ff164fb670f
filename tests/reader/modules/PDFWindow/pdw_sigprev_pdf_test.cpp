// sigprev.pdf: both signature layouts with a seal, a reason as text or as
// a picture, a review and opacity 0.5, written into a page as appearance
// content and checked by outside tools: qpdf (structure and the opacity
// states), pdfimages (the pictures and the seal's soft mask), pdftoppm
// (each preview against our device drawing) and pdftotext (the words).
// VX_RENDER_KEEP=dir keeps the file.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_signature_appearance.h"
#include "docdata_test_util.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf_open_test_util.h"
#include "pdw_pixel_compare.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

const int kPageW = 540, kPageH = 300;
const int kDpi = 144;
const float kScale = kDpi / 72.0f;
const pdf_rect kWidget(0, 250, 0, 130);

// A red seal ring on a transparent ground, 100 pixels at 144 dpi.
std::unique_ptr<vx_dib> Seal() {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(100, 100, VX_DIB_Argb));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const int dx = x - 50, dy = y - 50, d2 = dx * dx + dy * dy;
      const bool ring = d2 <= 48 * 48 && d2 >= 36 * 36;
      const bool star = abs(dx) + abs(dy) < 16;
      dib->SetPixel(x, y, ring || star ? 0xFFD01010 : 0x00000000);
    }
  return dib;
}

// A blue reason picture with a white bar, 120 by 40 pixels at 144 dpi.
std::unique_ptr<vx_dib> ReasonPicture() {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(120, 40, VX_DIB_Rgb));
  dib->Clear(0xFF1040B0);
  for (int y = 16; y < 24; ++y)
    for (int x = 10; x < 110; ++x) dib->SetPixel(x, y, 0xFFFFFFFF);
  return dib;
}

struct placed {
  bool advanced;
  bool reason_picture;
  bool review;
  float x, y;  // lower left on the page
  std::vector<std::string> words;
};

const pdf_datetime kWhen(2026, 12, 14, 9, 5, 0, 0, 0);

std::vector<placed> Layouts() {
  const std::string system_time = kWhen.ToSystemDateTimeString().c_str();
  const std::string day = system_time.substr(0, system_time.find(' '));
  const std::string time = system_time.substr(system_time.find(' ') + 1);
  return {
      {false, false, true, 10, 160, {"Reviewed", "Approved", "2026-12-14", "09:05"}},
      {false, true, false, 280, 160, {"2026-12-14", "09:05"}},
      {true,
       false,
       true,
       10,
       15,
       // A value starts where its caption ends: the tool reads them as one.
       {"Signer:Ada", "Email:ada@example.org", "Revise:Checked", "Reason:Approved", "Time:" + day,
        time}},
      {true,
       true,
       false,
       280,
       15,
       {"Signer:Ada", "Email:ada@example.org", "Reason:", "Time:" + day, time}},
  };
}

std::unique_ptr<CPDW_SignatureAppearance> MakePreview(const placed& p, IVXE_FontMap* map,
                                                      vx_dib* seal, vx_dib* reason) {
  std::unique_ptr<CPDW_SignatureAppearance> w;
  if (p.advanced) {
    w.reset(new CPDW_SignatureAppearanceAdvanced);
  } else {
    w.reset(new CPDW_SignatureAppearanceDefault);
  }
  w->Create(kWidget, map, 0x00402010, nullptr);  // dark blue text
  w->SetFontMap(map);
  w->SetSealPic(seal, 144, 144);
  w->SetDatetime(kWhen);
  w->SetSigner(L"Ada", L"ada@example.org");
  w->SetReview(p.review);
  if (p.review) w->SetReviewVal(p.advanced ? L"Checked" : L"Reviewed");
  if (p.reason_picture) {
    w->SetReasonPic(reason, 144, 144);
  } else {
    w->SetReasonText(L"Approved");
  }
  w->SetOpacity(0.5f);
  return w;
}

// The share of the preview's pixels one drawing lacks in the other, the
// larger of the two ways.
double RegionDiff(const vx_dib& a, const vx_dib& b, const placed& p) {
  const pdwtest::pixel_box box = {
      static_cast<int>(p.x * kScale), static_cast<int>((kPageH - p.y - kWidget.top) * kScale),
      static_cast<int>(kWidget.right * kScale), static_cast<int>(kWidget.top * kScale)};
  return pdwtest::TwoWayShare(a, b, box, 0);
}

struct word_box {
  std::string text;
  float x0, y0, x1, y1;  // pdftotext's, y from the top
};

std::vector<word_box> Words(const std::string& path) {
  std::string out;
  vxtest::RunCommand("pdftotext -bbox " + vxtest::ShellQuote(path) + " -", &out);
  std::vector<word_box> words;
  for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    word_box w;
    if (sscanf(out.c_str() + at, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &w.x0,
               &w.y0, &w.x1, &w.y1) != 4)
      continue;
    const size_t start = out.find('>', at) + 1, end = out.find("</word>", start);
    w.text = out.substr(start, end - start);
    words.push_back(w);
  }
  return words;
}

TEST(PdwSigprevPdf, OutsideToolsAgreeWithThePreviews) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("pdftotext");
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>", {}, kPageW);
  // A landscape page: the same page with its box cut to the height.
  std::string wide = data;
  const std::string box = "/MediaBox [0 0 540 540]";
  wide.replace(wide.find(box), box.size(), "/MediaBox [0 0 540 300]");
  pdfopen::opened file(wide);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = file.doc();
  pdwtest::doc_font_map map(doc);
  map.Initial(nullptr);
  std::unique_ptr<vx_dib> seal = Seal(), reason = ReasonPicture();

  pdf_page page;
  page.Load(doc, doc->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  vx_dib drawn;
  ASSERT_TRUE(drawn.Create(static_cast<int>(kPageW * kScale), static_cast<int>(kPageH * kScale),
                           VX_DIB_Rgb32));
  drawn.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&drawn);
  const vx_matrix to_device(kScale, 0, 0, -kScale, 0, kPageH * kScale);
  const std::vector<placed> layouts = Layouts();
  for (const placed& p : layouts) {
    std::unique_ptr<CPDW_SignatureAppearance> w = MakePreview(p, &map, seal.get(), reason.get());
    vx_matrix m(1, 0, 0, 1, p.x, p.y);
    pdf_stream* seal_image = nullptr;
    pdf_stream* reason_image = nullptr;
    w->GenerateContent(&page, doc, m, &seal_image, &reason_image);
    EXPECT_NE(seal_image, nullptr);
    EXPECT_EQ(reason_image != nullptr, p.reason_picture);
    pdf_pageobject* obj = page.GetObjectAt(page.GetLastObjectPosition());
    ASSERT_EQ(obj->m_Type, PDFPAGE_FORM);
    doc->AddIndirectObject(static_cast<pdf_pageobject_form*>(obj)->m_pForm->m_pFormStream);
    m.Concat(to_device);
    w->DrawAppearance(&device, &m);
    w->Destroy();
  }
  const std::string path = pdwtest::SavePage(page, doc, "sigprev.pdf");
  ASSERT_FALSE(path.empty());
  pdwtest::KeepPpm(drawn, "sigprev-device.ppm");
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");

  // In every form the pictures are drawn under an ExtGState of /ca and
  // /CA 0.5 and the texts under none or an opaque one, as qpdf reads the
  // content.
  std::map<int, Json::Value> objects = docdata::QpdfObjects(path);
  int forms = 0, seals = 0, texts = 0;
  for (const auto& entry : objects) {
    const Json::Value& dict = entry.second;
    if (!dict.isObject() || dict["/Subtype"].asString() != "/Form") continue;
    ++forms;
    EXPECT_EQ(dict["/BBox"].size(), 4u);
    const Json::Value& res = docdata::QpdfResolve(objects, dict["/Resources"]);
    const Json::Value& states = docdata::QpdfResolve(objects, res["/ExtGState"]);
    const Json::Value& xobjects = docdata::QpdfResolve(objects, res["/XObject"]);
    std::string content;
    vxtest::RunCommand("qpdf --show-object=" + std::to_string(entry.first) +
                           " --filtered-stream-data " + vxtest::ShellQuote(path),
                       &content);
    std::istringstream tokens(content);
    std::string token, previous;
    double alpha = 1, stroke_alpha = 1;
    while (tokens >> token) {
      if (token == "gs") {
        const Json::Value& gs = docdata::QpdfResolve(objects, states[previous]);
        ASSERT_TRUE(gs.isObject()) << previous;
        alpha = gs.isMember("/ca") ? gs["/ca"].asDouble() : alpha;
        stroke_alpha = gs.isMember("/CA") ? gs["/CA"].asDouble() : stroke_alpha;
      } else if (token == "Do") {
        const Json::Value& image = docdata::QpdfResolve(objects, xobjects[previous]);
        EXPECT_EQ(image["/Subtype"].asString(), "/Image");
        seals += image["/Width"].asInt() == 100 && image.isMember("/SMask");
        EXPECT_DOUBLE_EQ(alpha, 0.5) << entry.first << previous;
        EXPECT_DOUBLE_EQ(stroke_alpha, 0.5) << entry.first << previous;
      } else if (token.size() >= 2 && token.compare(token.size() - 2, 2, "TJ") == 0) {
        ++texts;
        EXPECT_DOUBLE_EQ(alpha, 1) << entry.first;
      }
      previous = token;
    }
  }
  EXPECT_EQ(seals, 4);
  EXPECT_GT(texts, 4);
  EXPECT_EQ(forms, 4);

  // pdfimages lists exactly our pictures: each seal with its soft mask,
  // each reason picture without one.
  std::string list;
  std::multiset<std::string> listed, expected;
  ASSERT_EQ(pdwtest::ListImages(path, &listed, &list), 0);
  for (const placed& p : layouts) {
    expected.insert("image 100x100 rgb");
    expected.insert("smask 100x100 gray");
    if (p.reason_picture) expected.insert("image 120x40 rgb");
  }
  EXPECT_EQ(listed, expected) << list;

  // pdftoppm draws each preview as the device does.
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, kDpi);
  ASSERT_TRUE(oracle);
  ASSERT_EQ(oracle->GetWidth(), drawn.GetWidth());
  ASSERT_EQ(oracle->GetHeight(), drawn.GetHeight());
  for (const placed& p : layouts) {
    SCOPED_TRACE(p.x + p.y);
    EXPECT_LE(RegionDiff(drawn, *oracle, p), 0.02);
    // Not trivially: the preview differs from a blank page.
    vx_dib blank;
    blank.Create(drawn.GetWidth(), drawn.GetHeight(), VX_DIB_Rgb32);
    blank.Clear(0xFFFFFFFF);
    EXPECT_GT(RegionDiff(drawn, blank, p), 0.03);
  }

  // pdftotext finds the dates and captions inside their previews, and
  // nothing we did not write.
  std::vector<word_box> words = Words(path);
  std::multiset<std::string> found, wrote;
  for (const placed& p : layouts) wrote.insert(p.words.begin(), p.words.end());
  for (const word_box& w : words) {
    found.insert(w.text);
    bool inside = false;
    for (const placed& p : layouts) {
      const float top = kPageH - p.y - kWidget.top;
      if (w.x0 >= p.x - 1 && w.x1 <= p.x + kWidget.right + 1 && w.y0 >= top - 1 &&
          w.y1 <= top + kWidget.top + 1) {
        inside = true;
      }
    }
    EXPECT_TRUE(inside) << w.text;
  }
  EXPECT_EQ(found, wrote);
}

}  // namespace
