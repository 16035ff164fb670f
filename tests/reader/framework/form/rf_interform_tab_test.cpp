// Tab order in reading order with its wrap-round scans, what is left to
// fill, radio appearance repairs, signature lock-list renames, and the
// event depth around resets and imports.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::open_doc;

std::string Text(const std::string& name, const std::string& rect, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Page 1 (100 x 100): a top row of "ro" (read-only) and the two widgets of
// "two"; a row of "a" and "b" whose centres are 8 points apart in height;
// "c" 30 points lower at the left. Page 2: "p2" at the very top.
std::string TabPdf(const std::string& file) {
  std::vector<std::string> bodies = {
      Text("ro", "5 85 25 95", "/Ff 1"),             // 5
      "<< /FT /Tx /T (two) /Kids [7 0 R 8 0 R] >>",  // 6
      "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [70 85 90 95] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [40 85 60 95] >>",
      Text("b", "60 53 80 63"),  // 9
      Text("a", "10 45 30 55"),  // 10
      Text("c", "5 15 25 25"),   // 11
      Text("p2", "5 85 25 95"),  // 12
  };
  return docfix::WriteDoc(file, {"5 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R", "12 0 R"}, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 9 0 R 10 0 R 11 0 R 12 0 R] >>");
}

struct form_doc : open_doc {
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
  std::string Name(CRF_Widget* widget) {
    if (!widget) return "(null)";
    std::string name = widget->GetFormField()->GetFullName().UTF8Encode().c_str();
    // The two widgets of "two" by their left edge.
    if (name == "two") name += widget->GetRect().left < 50 ? "#left" : "#right";
    return name;
  }
  CRF_InterForm* form = nullptr;
};

TEST(FormTabOrder, ReadingOrderAndScans) {
  form_doc d(TabPdf("tab.pdf"));
  ASSERT_NE(d.form, nullptr);

  std::vector<std::string> order;
  for (CRF_Widget* w : d.form->GetVisualOrderWidgetArray()) order.push_back(d.Name(w));
  EXPECT_EQ(order, (std::vector<std::string>{"ro", "two#left", "two#right", "a", "b", "c", "p2"}));
  for (size_t i = 0; i < d.form->GetVisualOrderWidgetArray().size(); i++)
    EXPECT_EQ(d.form->GetVisualOrderWidgetArray()[i]->m_nTabOrder, (int)i);

  struct scan_case {
    const wchar_t* from;  // null: no current widget
    int index;
    bool next;
    const char* expected;
  };
  const scan_case cases[] = {
      {nullptr, 0, true, "two#left"},  // the read-only first widget is skipped
      {nullptr, 0, false, "p2"},       // the last one
      {L"two", 1, true, "a"},          // the field's other widget is skipped
      {L"a", 0, true, "b"},            // same row, left first
      {L"b", 0, true, "c"},            // the lower row after
      {L"c", 0, true, "p2"},           // page 2 last
      {L"p2", 0, true, "two#left"},    // wraps, skipping read-only
      {L"two", 1, false, "p2"},        // wraps backwards past read-only
      {L"a", 0, false, "two#right"},   // another field's widget is fine
  };
  for (const scan_case& c : cases) {
    CRF_Widget* from = c.from ? d.Widget(c.from, c.index) : nullptr;
    if (c.from) {
      ASSERT_NE(from, nullptr);
    }
    CRF_Widget* got = c.next ? d.form->FindNextTabWidget(from) : d.form->FindPrevTabWidget(from);
    EXPECT_EQ(d.Name(got), c.expected)
        << (c.from ? vx_wstring(c.from).UTF8Encode().c_str() : "(null)")
        << (c.next ? " next" : " prev");
  }

  // NA and void fields are passed over like read-only ones.
  ASSERT_TRUE(d.form->SetFieldNA(vx_wstring(L"b"), 1, vx_wstring(L"none")));
  EXPECT_EQ(d.Name(d.form->FindNextTabWidget(d.Widget(L"a"))), "c");
  ASSERT_TRUE(d.form->SetFieldVoid(vx_wstring(L"c"), 1, vx_wstring(L"none")));
  EXPECT_EQ(d.Name(d.form->FindNextTabWidget(d.Widget(L"a"))), "p2");
  EXPECT_EQ(d.Name(d.form->FindPrevTabWidget(d.Widget(L"p2"))), "a");
}

// Fields once each, in reading order; a rename keeps the widgets.
TEST(FormMaintenance, FetchAndRenameFields) {
  form_doc d(TabPdf("rename.pdf"));
  ASSERT_NE(d.form, nullptr);
  auto names = [&]() {
    vx_array_tmpl<pdf_form_field*> fields;
    d.form->FetchFieldArray(fields);
    std::vector<std::string> out;
    for (int i = 0; i < fields.GetSize(); i++)
      out.push_back(fields[i]->GetFullName().UTF8Encode().c_str());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"ro", "two", "a", "b", "c", "p2"}));

  CRF_Widget* a = d.Widget(L"a");
  CRF_Widget* left = d.Widget(L"two", 0);
  CRF_Widget* right = d.Widget(L"two", 1);
  ASSERT_TRUE(a && left && right);
  struct rename_case {
    const wchar_t* from;
    const wchar_t* to;
    int result;
    int controls;  // of the field of the new name
  };
  const rename_case cases[] = {
      {L"a", L"renamed", 1, 1},
      {L"two", L"b", 1, 3},  // into an existing field: its widgets join it
      {L"c", L"", 0, 0},     // refused: the field keeps its name
  };
  for (const rename_case& c : cases) {
    pdf_form_field* field = d.form->GetField(vx_wstring(c.from));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(d.form->RenameField(field, vx_wstring(c.to)), c.result);
    if (!c.result) {
      EXPECT_NE(d.form->GetField(vx_wstring(c.from)), nullptr);
      continue;
    }
    EXPECT_EQ(d.form->GetField(vx_wstring(c.from)), nullptr);
    ASSERT_EQ(d.form->GetField(vx_wstring(c.to)), field);
    EXPECT_EQ(field->CountControls(), c.controls);
  }
  // The same widget objects answer for the new controls.
  EXPECT_EQ(d.Widget(L"renamed"), a);
  std::vector<CRF_Widget*> b;
  for (int i = 0; i < 3; i++) b.push_back(d.Widget(L"b", i));
  EXPECT_NE(std::find(b.begin(), b.end(), left), b.end());
  EXPECT_NE(std::find(b.begin(), b.end(), right), b.end());
  EXPECT_EQ(a->GetFormField(), d.form->GetField(vx_wstring(L"renamed")));
  EXPECT_EQ(names(), (std::vector<std::string>{"ro", "b", "renamed", "c", "p2"}));
}

// A fillable text field counts, so does a signature without seed value; one
// with a seed value does not;
// nothing is fillable in a document not yet initialised.
TEST(FormTabOrder, HasFieldsToFill) {
  struct fill_case {
    std::string sig;
    int expected;
  };
  const fill_case cases[] = {
      {Text("t", "5 5 50 50"), 1},
      {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 5 50 50] >>", 1},
      {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 5 50 50] /SV << >> >>", 0},
  };
  for (const fill_case& c : cases) {
    std::string path = docfix::WriteDoc(
        "fill" + std::to_string(&c - cases) + ".pdf", {"5 0 R 6 0 R"},
        {Text("ro", "60 60 90 90", "/Ff 1"), c.sig}, "/AcroForm << /Fields [5 0 R 6 0 R] >>");
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    EXPECT_EQ(d.form->HasFieldsToFill(), c.expected) << c.sig;
    d.doc->SetInitialized(0);
    EXPECT_EQ(d.form->HasFieldsToFill(), 0) << "an uninitialised document";
  }
}

// Radio group "r": the first widget has an on stream, the second only
// "Off" in N and one entry in D; a third carries extra on states.
std::string RadioPdf(const std::string& file) {
  std::vector<std::string> bodies = {
      "<< /FT /Btn /Ff 32768 /T (r) /Kids [6 0 R 7 0 R 8 0 R] >>",  // 5
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [5 5 15 15] /AS /Off /AP << /N << "
      "/Off 9 0 R /yes 10 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [20 5 30 15] /AS /Off /AP << /N << "
      "/Off 9 0 R >> /D << /Off 9 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [40 5 50 15] /AS /Off /AP << /N << "
      "/Off 9 0 R /x 10 0 R /y 10 0 R /z 10 0 R >> >> >>",
      "<< /Length 0 >>\nstream\n\nendstream",  // 9
      "<< /Length 0 >>\nstream\n\nendstream",  // 10
      // 11, 12: signatures; only the second holds a lock list, naming "old"
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (s1) /Rect [60 60 70 70] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (s2) /Rect [80 60 90 70] /Lock << /Type "
      "/SigFieldLock /Action /Include /Fields [(keep) (old) (old)] >> >>",
  };
  return docfix::WriteDoc(file, {"6 0 R 7 0 R 8 0 R 11 0 R 12 0 R", ""}, bodies,
                          "/AcroForm << /Fields [5 0 R 11 0 R 12 0 R] >>");
}

std::vector<std::string> Keys(pdf_dictionary* dict) {
  std::vector<std::string> keys;
  if (!dict) return keys;
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    dict->GetNextElement(pos, key);
    keys.push_back(key.c_str());
  }
  return keys;
}

TEST(FormMaintenance, RadioRepairsAndLockLists) {
  form_doc d(RadioPdf("radio.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_document* pdf = d.doc->GetPDFDocument();
  pdf_dictionary* w2 = pdf->GetIndirectObject(7)->GetDict();
  pdf_dictionary* w3 = pdf->GetIndirectObject(8)->GetDict();

  d.form->FixRadioAppearances();
  pdf_form_field* radio = d.form->GetField(vx_wstring(L"r"));
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->GetFieldType(), PDF_FIELDTYPE_RADIOBUTTON);
  EXPECT_EQ(radio->CountControls(), 3);
  pdf_stream* on = w2->GetDict("AP")->GetDict("N")->GetStream("On");
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->GetObjNum(), 10u) << "the sibling's own on stream, shared";
  ASSERT_NE(w2->GetDict("AP")->GetDict("D")->GetStream("On"), nullptr);
  EXPECT_TRUE(d.doc->IsModified());

  d.form->RemoveRadioReductantApppearances();
  EXPECT_EQ(Keys(w3->GetDict("AP")->GetDict("N")), (std::vector<std::string>{"Off", "x"}));

  d.form->UpdateSignatureLockFields(vx_wstring(L"old"), vx_wstring(L"n\u00e9w"));
  pdf_array* names = pdf->GetIndirectObject(12)->GetDict()->GetDict("Lock")->GetArray("Fields");
  ASSERT_EQ(names->GetCount(), 3);
  EXPECT_EQ(names->GetElementValue(0)->GetUnicodeText(), vx_wstring(L"keep"));
  EXPECT_EQ(names->GetElementValue(1)->GetUnicodeText(), vx_wstring(L"n\u00e9w"));
  EXPECT_EQ(names->GetElementValue(2)->GetUnicodeText(), vx_wstring(L"n\u00e9w"));

  // As another reader sees the saved file.
  VX_REQUIRE_TOOL("qpdf");
  std::string saved = vxtest::ScratchDir() + "/radio_saved.pdf";
  ASSERT_TRUE(d.doc->SaveAs(docfix::W(saved).c_str(), 0));
  std::string out;
  ASSERT_EQ(0,
            vxtest::RunCommand("qpdf --json=2 --json-key=qpdf " + vxtest::ShellQuote(saved), &out));
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  ASSERT_TRUE(reader->parse(out.data(), out.data() + out.size(), &root, &errors)) << errors;
  const Json::Value& objects = root["qpdf"][1];
  // The saved file may number objects anew: find them by what they hold.
  std::string onRef, sharedOn, lockNames;
  std::vector<std::string> thirdN;
  for (const std::string& key : objects.getMemberNames()) {
    const Json::Value& value = objects[key]["value"];
    if (!value.isObject() || !value.isMember("/AP")) continue;
    const Json::Value& rect = value["/Rect"];
    const Json::Value& n = value["/AP"]["/N"];
    if (rect.isArray() && rect[0].asDouble() == 20) onRef = n["/On"].asString();
    if (rect.isArray() && rect[0].asDouble() == 5) sharedOn = n["/yes"].asString();
    if (rect.isArray() && rect[0].asDouble() == 40) thirdN = n.getMemberNames();
  }
  for (const std::string& key : objects.getMemberNames()) {
    const Json::Value& value = objects[key]["value"];
    if (value.isObject() && value.isMember("/Lock"))
      lockNames = Json::FastWriter().write(value["/Lock"]["/Fields"]);
  }
  EXPECT_FALSE(onRef.empty());
  EXPECT_EQ(onRef, sharedOn) << "the repaired widget's On is the sibling's stream";
  EXPECT_EQ(thirdN, (std::vector<std::string>{"/Off", "/x"}));
  // The new name in PDFDocEncoding (0xE9 for the accented e), which qpdf
  // shows as bytes.
  EXPECT_EQ(lockNames, "[\"u:keep\",\"b:6ee977\",\"b:6ee977\"]\n");
}

// Resets and imports raise the event depth for their run only, also when
// the import is abandoned or a field refuses.
TEST(FormMaintenance, EventDepthBalancedAroundResetAndImport) {
  form_doc d(TabPdf("depth.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_interactive_form* engine = d.form->GetPDFInterForm();
  EXPECT_TRUE(engine->ResetForm(1));
  EXPECT_EQ(d.form->m_nEventDepth, 0);

  // An import abandoned for want of a field list, then one that runs.
  pdf_fdf_document* fdf = pdf_fdf_document::CreateNewDoc();
  ASSERT_NE(fdf, nullptr);
  EXPECT_FALSE(engine->ImportFromFDF(fdf, 1));
  EXPECT_EQ(d.form->m_nEventDepth, 0);
  pdf_array* list = new pdf_array;
  pdf_dictionary* entry = new pdf_dictionary;
  entry->SetAtString("T", "a");
  entry->SetAtString("V", "imported");
  list->Add(entry);
  fdf->GetFDFDict()->SetAt("Fields", list);
  EXPECT_TRUE(engine->ImportFromFDF(fdf, 1));
  delete fdf;
  EXPECT_EQ(d.form->GetField(vx_wstring(L"a"))->GetFieldValue(), vx_wstring(L"imported"));
  EXPECT_EQ(d.form->m_nEventDepth, 0);
  // A stray After slot never takes the depth below where it stood.
  d.form->AfterFormImportData(engine);
  d.form->AfterFormReset(engine);
  EXPECT_EQ(d.form->m_nEventDepth, 0);
}

}  // namespace

namespace {

// "today" starts from the date of the configured source; "dv" has a
// default value but no entry; "kept" is read-only.
std::string ClearPdf(const std::string& file) {
  std::vector<std::string> bodies = {
      Text("today", "5 85 25 95", "/V (old)"),
      Text("dv", "30 85 50 95", "/V (x) /DV (default)"),
      Text("lit", "55 85 75 95", "/V (x)"),
      Text("kept", "5 60 25 70", "/Ff 1 /V (stays)"),
  };
  return docfix::WriteDoc(file, {"5 0 R 6 0 R 7 0 R 8 0 R", ""}, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R] >>");
}

TEST(FormMaintenance, ClearFormToStartValues) {
  form_doc d(ClearPdf("clear.pdf"));
  ASSERT_NE(d.form, nullptr);
  // The configuration travels in the document, as a designed form has it.
  CRF_FormConfig* config = CRF_FormConfig::Create();
  CRF_FCField(config->AddField(L"today")).SetAutoFill(L"@currentDate");
  CRF_FCField(config->AddField(L"lit")).SetAutoFill(L"fixed");
  ASSERT_TRUE(config->SaveToDocument(d.doc->GetPDFDocument()));
  delete config;
  std::string today;
  ASSERT_EQ(vxtest::RunCommand("date +%F", &today), 0);
  while (!today.empty() && (today.back() == '\n' || today.back() == '\r')) today.pop_back();

  auto value = [&](const wchar_t* name) {
    return std::string(d.form->GetField(vx_wstring(name))->GetFieldValue().UTF8Encode().c_str());
  };
  int before = d.doc->GetModifyRecords().GetCount();
  d.form->ClearForm();
  EXPECT_EQ(value(L"today"), today);
  int todays = 0;
  for (int i = before; i < d.doc->GetModifyRecords().GetCount(); i++)
    todays += d.doc->GetModifyRecords().GetAt(i)->m_wsName == vx_wstring(L"today");
  EXPECT_EQ(todays, 1) << "the dated field is recorded once";
  EXPECT_EQ(value(L"dv"), "") << "no entry: empty, not the default";
  EXPECT_EQ(value(L"lit"), "fixed");
  EXPECT_EQ(value(L"kept"), "stays");
  EXPECT_EQ(d.doc->GetModifyRecords().GetCount(), before + 3);
  // Cleared again: every value is its start value, nothing is recorded.
  d.form->ClearForm();
  EXPECT_EQ(d.doc->GetModifyRecords().GetCount(), before + 3);
  // A document that may not be filled is left alone.
  d.form->GetField(vx_wstring(L"lit"))->SetFieldValue(vx_wstring(L"typed"), 0);
  d.doc->SetInitialized(0);
  d.form->ClearForm();
  EXPECT_EQ(value(L"lit"), "typed");
}

}  // namespace

namespace {

// The appearance box and matrix by MK R: quarter turns swap the sides, any
// other angle stands upright rather than leaving an empty box.
TEST(FormWidgetGeometry, RotatedBoxAndMatrix) {
  struct rotation_case {
    int r;
    pdf_rect box;
    vx_matrix matrix;
  };
  const float W = 40, H = 10;
  const rotation_case cases[] = {
      {0, pdf_rect(0, W, 0, H), vx_matrix(1, 0, 0, 1, 0, 0)},
      {90, pdf_rect(0, H, 0, W), vx_matrix(0, 1, -1, 0, W, 0)},
      {180, pdf_rect(0, W, 0, H), vx_matrix(-1, 0, 0, -1, W, H)},
      {270, pdf_rect(0, H, 0, W), vx_matrix(0, -1, 1, 0, 0, H)},
      {-90, pdf_rect(0, H, 0, W), vx_matrix(0, -1, 1, 0, 0, H)},
      {45, pdf_rect(0, W, 0, H), vx_matrix(1, 0, 0, 1, 0, 0)},
  };
  for (const rotation_case& c : cases) {
    std::string name = "rot" + std::to_string(&c - cases) + ".pdf";
    form_doc d(docfix::WriteDoc(
        name, {"5 0 R", ""}, {Text("t", "10 10 50 20", "/MK << /R " + std::to_string(c.r) + " >>")},
        "/AcroForm << /Fields [5 0 R] >>"));
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* widget = d.Widget(L"t");
    ASSERT_NE(widget, nullptr);
    pdf_rect box = widget->GetRotatedRect();
    EXPECT_EQ(box.left, c.box.left) << c.r;
    EXPECT_EQ(box.right, c.box.right) << c.r;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.r;
    EXPECT_EQ(box.top, c.box.top) << c.r;
    vx_matrix m = widget->GetMatrix();
    EXPECT_TRUE(m.a == c.matrix.a && m.b == c.matrix.b && m.c == c.matrix.c && m.d == c.matrix.d &&
                m.e == c.matrix.e && m.f == c.matrix.f)
        << c.r;
  }
}

}  // namespace
