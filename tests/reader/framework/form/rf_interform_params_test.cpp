// Form parameters from the metadata, the hidden field and the reader's
// variables; long DataSpec names; dictionaries of the form's
// configuration beside the reader's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"

namespace {

using docfix::W;

// The std::string copies the bytes while the temporary from UTF8Encode is still alive; gtest can
// then compare and print the texts.
std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// The visit and the sequence go in at the slash only when the name has exactly one slash and both
// are non-empty: DM/AGE with 10 and 2 gives DM/10/2/AGE. The parts around the slash may be empty,
// as in /B, but with two slashes, no slash or either value empty the name comes back unchanged.
TEST(FormParams, LongNames) {
  const struct {
    const wchar_t* name;
    const wchar_t* visit;
    const wchar_t* sequence;
    const wchar_t* result;
  } cases[] = {
      {L"A/B", L"V", L"S", L"A/V/S/B"},
      {L"A/B", L"V", L"", L"A/B"},
      {L"A/B", L"", L"S", L"A/B"},
      {L"A/B/C", L"V", L"S", L"A/B/C"},
      {L"/B", L"V", L"S", L"/V/S/B"},
      {L"A/", L"V", L"S", L"A/V/S/"},
      {L"AB", L"V", L"S", L"AB"},
      {L"", L"V", L"S", L""},
      {L"DM/AGE", L"10", L"2", L"DM/10/2/AGE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(vx_wstring(c.name)));
    EXPECT_EQ(U8(vx_wstring(c.result)), U8(RF_GetDSLongName(vx_wstring(c.name), vx_wstring(c.visit),
                                                            vx_wstring(c.sequence))));
  }
}

// With one page the first body is object 4, which the trailer names as Info, and the second is
// object 5, the hidden field. A change to the number of pages or the order of the bodies must be
// carried into these references. The value goes unescaped into a PDF literal string, so it may
// hold no backslash and no unbalanced parenthesis.
std::string ParamsPdf(const std::string& file, const std::string& fieldValue) {
  return docfix::WriteDoc(file, {""},
                          {"<< /form_type (AE) /VISITNUM (3) /sequence (2) /fill_rule (r1) >>",
                           "<< /FT /Tx /T (_tabrix_params_) /V (" + fieldValue + ") >>"},
                          "/AcroForm << /Fields [5 0 R] >>", "/Root 1 0 R /Info 4 0 R");
}

TEST(FormParams, MetadataThenReaderVariables) {
  docfix::open_doc d(ParamsPdf("params_meta.pdf", ""));
  ASSERT_NE(d.doc, nullptr);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  EXPECT_EQ("AE", U8(form->FormParams_GetType()));
  EXPECT_EQ("r1", U8(form->FormParams_GetFillRule()));
  EXPECT_EQ("3", U8(form->FormParams_GetVisit()));
  EXPECT_EQ("2", U8(form->FormParams_GetSequence()));
  EXPECT_EQ("DM/3/2/AGE", U8(form->GetDSLongName(vx_wstring(L"DM/AGE"))));
  // Read once: a later change of the metadata is not seen.
  pdf_dictionary* info = d.doc->GetPDFDocument()->GetInfo();
  ASSERT_NE(nullptr, info);
  info->SetAtString("VISITNUM", "9");
  EXPECT_EQ("3", U8(form->FormParams_GetVisit()));

  // The page's clinical data wins at once, also with an empty text.
  d.reader.SetGlobalDataJson(QStringLiteral(R"({"file_VISITNUM": "7", "file_SequenceIndex": 1})"));
  EXPECT_EQ("DM/7/1/AGE", U8(form->GetDSLongName(vx_wstring(L"DM/AGE"))));
  // The sequence is still 1, but the empty visit hides the 3 of the metadata, so one of the two
  // parts is lacking and DM/AGE stays as it is.
  d.reader.SetGlobalDataJson(QStringLiteral(R"({"file_VISITNUM": "", "file_SequenceIndex": 1})"));
  EXPECT_EQ("", U8(form->FormParams_GetVisit()));
  EXPECT_EQ("DM/AGE", U8(form->GetDSLongName(vx_wstring(L"DM/AGE"))));
  // Without reader variables the value read first shows again: 3, not the 9 written to the
  // metadata since.
  d.reader.SetGlobalDataJson(QString());
  EXPECT_EQ("3", U8(form->FormParams_GetVisit()));
}

TEST(FormParams, HiddenField) {
  const struct {
    const char* value;
    const char* type;
    const char* visit;
    const char* sequence;
    const char* rule;
  } cases[] = {
      {"{\"type\": \"T\", \"VISITNUM\": 3, \"sequence\": \"S2\", \"fill_rule\": \"R\"}", "T", "3",
       "S2", "R"},
      {"{\"VISITNUM\": \"V1\", \"sequence\": 12345678901}", "", "V1", "12345678901", ""},
      {"{\"VISITNUM\": [1], \"sequence\": {}}", "", "", "", ""},
      // Not an object, or no text: the parameters stay empty.
      {"[1, 2]", "", "", "", ""},
      {"not json", "", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    docfix::open_doc d(ParamsPdf("params_field.pdf", c.value));
    ASSERT_NE(d.doc, nullptr);
    CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
    // Called before any getter, so this is the first read of the parameters. The metadata of the
    // same document still holds AE, 3, 2 and r1; the empty expectations therefore also show that
    // the getters do not fall back to it afterwards. Numbers become text with all their digits,
    // even 12345678901, which is beyond 32 bits, while arrays and objects give an empty text.
    form->ParseFormParams_ByField();
    EXPECT_EQ(c.type, U8(form->FormParams_GetType()));
    EXPECT_EQ(c.visit, U8(form->FormParams_GetVisit()));
    EXPECT_EQ(c.sequence, U8(form->FormParams_GetSequence()));
    EXPECT_EQ(c.rule, U8(form->FormParams_GetFillRule()));
  }
}

// The file specification is object 4, which the name tree refers to, and its stream is object 5.
// Dictionary D holds the word x and F is empty; Length is taken from the text, so the XML can be
// edited freely.
std::string ConfigPdf(const std::string& file) {
  std::string xml = "<config><dict name=\"D\"><word name=\"x\"/></dict><dict name=\"F\"/></config>";
  return docfix::WriteDoc(
      file, {""},
      {"<< /Type /Filespec /UF (__tabrix_config__.xml) /EF << /F 5 0 R >> >>",
       "<< /Length " + std::to_string(xml.size()) + " >>\nstream\n" + xml + "\nendstream"},
      "/Names << /EmbeddedFiles << /Names [(c) 4 0 R] >> >>");
}

TEST(FormParams, DictionaryPrecedence) {
  docfix::open_doc d(ConfigPdf("params_dicts.pdf"));
  ASSERT_NE(d.doc, nullptr);
  // D is in both configurations with different items, x in the form and y here, so the item found
  // tells which one answered.
  CRF_DictConfig* global = CRF_DictConfig::CreateFromJson(
      R"([{"item": "y", "name": "D"}, {"item": "z", "name": "G"}])", -1);
  d.reader.SetGlobalDictConfig(global);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  const struct {
    const wchar_t* name;
    int found;
    bool fromForm;
  } cases[] = {
      {L"D", 1, true}, {L"F", 1, true}, {L"G", 1, false}, {L"Z", 0, false}, {L"", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(vx_wstring(c.name)));
    // Reset for each case, because the checks below read a null pointer as "not found there". A
    // hit sets just one of the two: xml for the form's dictionary, dict for the reader's.
    vxi_xml2_node* xml = nullptr;
    CRF_DCDict* dict = nullptr;
    EXPECT_EQ(c.found, form->GetDictFromFormConfig(c.name, xml, dict));
    EXPECT_EQ(c.found && c.fromForm, xml != nullptr);
    EXPECT_EQ(c.found && !c.fromForm, dict != nullptr);
  }
  vxi_xml2_node* xml = nullptr;
  CRF_DCDict* dict = nullptr;
  ASSERT_EQ(1, form->GetDictFromFormConfig(L"D", xml, dict));
  EXPECT_EQ("x", U8(CRF_FCDict(CRF_FCDict(xml).GetSubDict(0)).GetName()));
  vx_objectarray_tmpl<vx_wstring> names;
  names.Add(vx_wstring(L"kept"));
  form->GetAllDictNamesFromFormConfig(names);
  std::vector<std::string> got;
  for (int i = 0; i < names.GetSize(); i++) got.push_back(U8(names[i]));
  EXPECT_EQ("kept", got[0]);
  // The names are appended after those already in the array, so "kept" stays first and is left out
  // of the sort. The order of the others is not part of the check; D must appear once although
  // both configurations have it.
  std::sort(got.begin() + 1, got.end());
  EXPECT_EQ((std::vector<std::string>{"kept", "D", "F", "G"}), got);
  d.reader.SetGlobalDictConfig(nullptr);
}

// Lets a test choose the answer to IsTemplateDesigner before the document is opened.
class designer_reader : public docfix::test_reader {
 public:
  int IsTemplateDesigner() const override { return designer; }
  int designer = 0;
};

TEST(FormParams, ConfigurationMadeOnlyForTheDesigner) {
  std::string path = docfix::WriteDoc("params_noconfig.pdf", {""}, {});
  for (int designer : {0, 1}) {
    SCOPED_TRACE(designer);
    // The document is opened by hand here because docfix::open_doc brings its own reader. The
    // context is declared first and so outlives the reader.
    pdfopen::context_scope ctx;
    designer_reader reader;
    reader.designer = designer;
    CRF_Document* doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    ASSERT_NE(nullptr, doc);
    CRF_InterForm* form = RF_GetInterForm(doc, 1);
    CRF_FormConfig* first = form->GetFormConfig();
    EXPECT_EQ(designer != 0, first != nullptr);
    // A second call gives the same answer: the same object for the designer, null again otherwise.
    EXPECT_EQ(first, form->GetFormConfig());
    if (first) {
      vx_objectarray_tmpl<vx_wstring> names;
      first->GetAllDictNames(names);
      EXPECT_EQ(0, names.GetSize());
      // The new configuration counts as modified though it holds no dictionary yet.
      EXPECT_TRUE(first->IsModified());
    }
    CRF_Document::CloseDocument(&reader, doc);
  }
}

}  // namespace
