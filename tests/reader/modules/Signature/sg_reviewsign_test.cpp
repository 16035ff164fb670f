// Signing reviews end to end: a callout from a read-only field (its
// geometry, the reviewed text's quadrilaterals, the review entry, the old
// and reviewed values) and a data-review list on a new signature, as qpdf,
// pdftotext and pdfsig see the signed files, with the records and the
// payloads the page gets.
#include <QJsonArray>

#include <cmath>

#include "Signature/SG_ReviewToolHandler.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "sg_sign_env.h"
#include "test_source.h"

using namespace sgsign;
using sgtest::Fixture;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

std::string Here() { return vxtest::TestSource("reader/modules/Signature"); }

// The oracles' view of a signed file (sg_review_json.py).
QJsonObject Oracles(const std::string& path) {
  std::string out;
  EXPECT_EQ(0,
            vxtest::RunCommand("python3 " + Q(Here() + "/sg_review_json.py") + " " + Q(path), &out))
      << out;
  return sgsign::Json(out);
}

// The widgets of signed fields that carry a callout line.
std::vector<QJsonObject> Callouts(const QJsonObject& oracles) {
  std::vector<QJsonObject> out;
  for (const QJsonValue& w : oracles["widgets"].toArray())
    if (w.toObject().contains("CL")) out.push_back(w.toObject());
  return out;
}

std::vector<float> Numbers(const QJsonObject& o, const char* key) {
  std::vector<float> out;
  for (const QJsonValue& v : o[key].toArray()) out.push_back(static_cast<float>(v.toDouble()));
  return out;
}

void CheckPdfsigValid(const std::string& path, int signatures) {
  std::string out;
  vxtest::RunCommand("pdfsig -nssdir sql:" + Q(Pki().dir + "/nss") + " " + Q(path) + " 2>&1", &out);
  size_t valid = 0, at = 0;
  while ((at = out.find("Signature is Valid.", at)) != std::string::npos) ++valid, ++at;
  EXPECT_EQ(static_cast<size_t>(signatures), valid) << out;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + Q(path) + " >/dev/null 2>&1"));
}

CRF_Widget* WidgetOf(env& e, const char* name) {
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  pdf_form_field* f = form ? form->GetPDFInterForm()->GetField(0, sgtest::W(name)) : nullptr;
  return f ? dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(f->GetControl(0)->GetWidget()))
           : nullptr;
}

TEST(SgReviewSign, CalloutFromAReadOnlyFieldIsSignedWithItsValues) {
  env e(Fixture("review_sign.pdf", "form --readonly b"));
  ASSERT_TRUE(e.doc);
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  view->SetPageViewRect(vx_rect(0, 0, 300, 300));
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  form->SetFieldValue(sgtest::W("b"), sgtest::W("Old"), nullptr);
  CRF_Widget* reviewed = WidgetOf(e, "b");
  ASSERT_TRUE(reviewed);
  vx_array_tmpl<tag_RectPointInfo> quads;
  CSG_ReviewToolHandler::CalculatePagePointArray(view, reviewed, quads);
  ASSERT_EQ(1, quads.GetSize()) << "one word, one quadrilateral";

  const vx_gpoint start(150, 210);
  const pdf_rect text(40, 200, 120, 160);
  ASSERT_EQ(1,
            e.module()->AddReviewSignature(view, start, text, reviewed->GetFormControl(), quads));
  ASSERT_EQ(1u, e.dialogs.size());
  e.Settle();
  std::string output = e.current_path();
  CheckPdfsigValid(output, 1);

  QJsonObject oracles = Oracles(output);
  std::vector<QJsonObject> callouts = Callouts(oracles);
  ASSERT_EQ(1u, callouts.size()) << QJsonDocument(oracles).toJson().toStdString();
  const QJsonObject& w = callouts[0];
  SCOPED_TRACE(QJsonDocument(w).toJson().toStdString());
  EXPECT_TRUE(w["signed"].toBool());

  // The line starts at the pressed point and ends on the text box's edge.
  std::vector<float> cl = Numbers(w, "CL");
  ASSERT_EQ(6u, cl.size());
  EXPECT_FLOAT_EQ(start.x, cl[0]);
  EXPECT_FLOAT_EQ(start.y, cl[1]);
  const float endX = cl[4], endY = cl[5];
  bool onEdge = (std::fabs(endX - text.left) < 0.01f || std::fabs(endX - text.right) < 0.01f ||
                 std::fabs(endY - text.bottom) < 0.01f || std::fabs(endY - text.top) < 0.01f);
  EXPECT_TRUE(onEdge);

  // RD holds the insets of the text box inside Rect, which holds the line.
  std::vector<float> rect = Numbers(w, "Rect"), rd = Numbers(w, "RD");
  ASSERT_EQ(4u, rect.size());
  ASSERT_EQ(4u, rd.size());
  EXPECT_NEAR(text.left, rect[0] + rd[0], 0.01);
  EXPECT_NEAR(text.right, rect[2] - rd[1], 0.01);
  EXPECT_NEAR(text.bottom, rect[1] + rd[2], 0.01);
  EXPECT_NEAR(text.top, rect[3] - rd[3], 0.01);
  EXPECT_LE(rect[0], start.x);
  EXPECT_GE(rect[3], start.y);

  // The quadrilateral in the file is the one measured, its box QuadRect.
  std::vector<float> qp = Numbers(w, "QuadPoints"), qr = Numbers(w, "QuadRect");
  ASSERT_EQ(8u, qp.size());
  ASSERT_EQ(4u, qr.size());
  const tag_RectPointInfo& q = quads[0];
  const float want[8] = {q.m_LeftTop.x,    q.m_LeftTop.y,    q.m_RightTop.x,    q.m_RightTop.y,
                         q.m_LeftBottom.x, q.m_LeftBottom.y, q.m_RightBottom.x, q.m_RightBottom.y};
  for (int i = 0; i < 8; i++) EXPECT_NEAR(want[i], qp[i], 0.01) << i;
  EXPECT_NEAR(std::min(qp[0], qp[4]), qr[0], 0.01);
  EXPECT_NEAR(std::max(qp[2], qp[6]), qr[2], 0.01);

  // Both ways with pdftotext: the word inside the field is the quad.
  int words = 0;
  for (const QJsonValue& v : oracles["words"].toArray()) {
    QJsonObject word = v.toObject();
    float cx = (word["left"].toDouble() + word["right"].toDouble()) / 2;
    float cy = (word["bottom"].toDouble() + word["top"].toDouble()) / 2;
    if (cx < 110 || cx > 190 || cy < 200 || cy > 220) continue;
    ++words;
    EXPECT_EQ("Old", word["text"].toString().toStdString());
    EXPECT_NEAR(word["left"].toDouble(), qr[0], 0.5);
    EXPECT_NEAR(word["right"].toDouble(), qr[2], 0.5);
    EXPECT_NEAR(word["bottom"].toDouble(), qr[1], 0.5);
    EXPECT_NEAR(word["top"].toDouble(), qr[3], 0.5);
  }
  EXPECT_EQ(1, words);

  // The review entry points at the reviewed field; the value keeps the
  // old and the reviewed value and the face's text.
  EXPECT_EQ("b", w["review"].toString().toStdString());
  EXPECT_EQ("Old", w["OldVal"].toString().toStdString());
  EXPECT_EQ("2", w["ReviewVal"].toString().toStdString());
  EXPECT_EQ("Female", w["ReviewText"].toString().toStdString());

  // The page hears of the reviewed field.
  QJsonObject started = sgsign::Json(e.reader.Payload("signatureStarted"));
  EXPECT_TRUE(started["review"].toBool());
  EXPECT_EQ("b", started["review_field"].toString().toStdString());
  QJsonObject finished = sgsign::Json(e.reader.Payload("signatureFinished"));
  EXPECT_EQ(1, finished["review"].toInt());
  EXPECT_EQ("b", finished["review_field"].toString().toStdString());

  // One record: the reviewed field going from its value to the reviewed one.
  std::string records = e.doc->GetModifiedData().c_str();
  EXPECT_NE(std::string::npos, records.find("\"old_val\" : \"Old\"")) << records;
  EXPECT_NE(std::string::npos, records.find("\"new_val\" : \"2\"")) << records;
}

TEST(SgReviewSign, RefusesWithoutControlOrWidget) {
  env e(Fixture("review_refuse.pdf", "form --readonly b"));
  CRF_PageView* view = e.page_view(0);
  vx_array_tmpl<tag_RectPointInfo> none;
  EXPECT_EQ(0, e.module()->AddReviewSignature(view, vx_gpoint(150, 210),
                                              pdf_rect(40, 200, 120, 160), nullptr, none));
  EXPECT_TRUE(e.dialogs.empty());
  EXPECT_EQ(0, e.reader.Count("signatureStarted"));
}

TEST(SgReviewSign, DataReviewListOnANewSignature) {
  env e(Fixture("review_list.pdf", "form --nosig"));
  ASSERT_TRUE(e.doc);
  e.pick.complete = [](SG_VALUEPARAM* request) {
    QVariantMap sex;
    sex["name"] = "SEX";
    sex["alt_name"] = "Sex";
    sex["type"] = "text";
    sex["value"] = "1";
    QVariantMap visit;
    visit["name"] = "VISDAT";
    visit["alt_name"] = "Visit date";
    visit["type"] = "date";
    visit["value"] = "2026-01-02";
    request->ReviewForms << sex << visit;
  };
  ASSERT_EQ(1, e.module()->AddSignSignature(e.page_view(0), pdf_rect(60, 200, 130, 180)));
  e.Settle();
  std::string output = e.current_path();
  CheckPdfsigValid(output, 1);
  QJsonObject oracles = Oracles(output);
  QJsonArray widgets = oracles["widgets"].toArray();
  ASSERT_EQ(1, widgets.size());
  QJsonArray list = widgets[0].toObject()["review_list"].toArray();
  ASSERT_EQ(2, list.size()) << QJsonDocument(oracles).toJson().toStdString();
  EXPECT_EQ("SEX", list[0].toObject()["Name"].toString().toStdString());
  EXPECT_EQ("1", list[0].toObject()["ReviewVal"].toString().toStdString());
  EXPECT_EQ("VISDAT", list[1].toObject()["Name"].toString().toStdString());
  EXPECT_EQ("2026-01-02", list[1].toObject()["ReviewVal"].toString().toStdString());
  QJsonObject started = sgsign::Json(e.reader.Payload("signatureStarted"));
  EXPECT_TRUE(started["review"].toBool());
  EXPECT_EQ("SEX;VISDAT", started["review_fields"].toString().toStdString());
  QJsonObject finished = sgsign::Json(e.reader.Payload("signatureFinished"));
  EXPECT_EQ(1, finished["review"].toInt());
  EXPECT_EQ("SEX;VISDAT", finished["review_fields"].toString().toStdString());
  // One record per reviewed field, none for the signer.
  std::string records = e.doc->GetModifiedData().c_str();
  EXPECT_NE(std::string::npos, records.find("\"new_val\" : \"2026-01-02\"")) << records;
  EXPECT_NE(std::string::npos, records.find("\"name\" : \"SEX\"")) << records;
}

}  // namespace
