// The form-data report: canonical XML with one element per exported field,
// format typing, file-select data, review values; the number-format
// arguments; signature permissions, locks and revisions; the comment and
// query-reply listing.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QByteArray>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_export.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf_test_util.h"
#include "test_support.h"

namespace {

using docfix::open_doc;
using docfix::W;

std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

// The script lands inside a PDF literal string, so callers escape its parentheses with
// backslashes. It becomes the field's format action, from which the export takes the type.
std::string Js(const std::string& script) {
  return "/AA << /F << /S /JavaScript /JS (" + script + ") >> >>";
}

// Field and widget share one dictionary, so the same object number serves in both the page's
// /Annots and the form's /Fields.
std::string Text(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Object numbers from 4: one page of widgets (and one comment, one query
// reply with and one without its private dictionary).
std::string ExportPdf(const std::string& file) {
  // The body at index i becomes object i + 4, so the file specification at index 14 is the 18 0 R
  // that the file field names. Inserting a body shifts every later number, here and in the two
  // lists below.
  std::vector<std::string> bodies = {
      "<< /FT /Tx /T (two) /V (both) /Kids [5 0 R 6 0 R] >>",                               // 4
      "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [5 90 20 95] >>",               // 5
      "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [60 90 80 95] >>",              // 6
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (btn) /Rect [5 80 9 84] >>",  // 7
      Text("noexp", "5 75 20 79", "/Ff 4 /V (hidden)"),                                     // 8
      Text("f_float", "5 70 20 74", Js("AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);")),    // 9
      Text("f_int", "5 65 20 69", Js("AFNumber_Format\\(0, 0, 0, 0, \"\", true\\);")),      // 10
      Text("f_blank", "5 60 20 64", Js(" AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);")),   // 11
      Text("d12", "5 55 20 59", Js("AFDate_Format\\(12\\);")),                              // 12
      Text("d2", "5 50 20 54", Js("AFDate_Format\\(2\\);")),                                // 13
      Text("d99", "5 45 20 49", Js("AFDate_Format\\(99\\);")),                              // 14
      Text("dex", "5 40 20 44", Js("AFDate_FormatEx\\(\"yyyy-mm-dd HH:MM\"\\);")),          // 15
      Text("dex2", "5 35 20 39", Js("AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);")),               // 16
      Text("file", "5 30 20 34", "/Ff 1048576 /V 18 0 R"),                                  // 17
      "<< /Type /Filespec /F (a.txt) /UF (a.txt) /Desc (the file) /EF << /F 19 0 R >> >>",  // 18
      "<< /Length 14 >>\nstream\nfile & \xC3\xA9 data\nendstream",                          // 19
      Text("rv", "5 25 20 29", "/V (own)"),                                                 // 20
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (rsig) /Rect [5 20 20 24] /V 22 0 R "
      "/Tabrix << /REVIEW 20 0 R >> >>",  // 21
      "<< /Type /Sig /ByteRange [0 10 20 30] /Reason (why) /M (D:20240102030405Z) "
      "/Tabrix << /ReviewVal (confirmed) >> >>",  // 22
      "<< /Type /Annot /Subtype /FreeText /Rect [50 50 90 60] /T (Ann) /Contents (note) "
      "/CreationDate (D:20240102030405Z) >>",                         // 23
      "<< /Type /Annot /Subtype /QueryReply /Rect [50 40 90 45] >>",  // 24
  };
  // The first list is the page's annotations, the second the form's fields. Field 4 is only in the
  // second because its two kids are the widgets; the comment 23 and the query reply 24 are only in
  // the first. Objects 18, 19 and 22 are reached through the fields that refer to them.
  return docfix::WriteDoc(
      file,
      {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R "
       "20 0 R 21 0 R 24 0 R 23 0 R"},
      bodies,
      "/AcroForm << /Fields [4 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R "
      "16 0 R 17 0 R 20 0 R 21 0 R] >>");
}

// The attributes of one field element by the field's name.
std::string Element(const std::string& xml, const std::string& name) {
  // The closing quote is part of the search, so a shorter name cannot match the start of a longer
  // one. From there it goes back to the opening tag and on to the closing one, which is left out.
  // A field that was not exported gives an empty string.
  size_t at = xml.find("name=\"" + name + "\"");
  if (at == std::string::npos) return std::string();
  size_t start = xml.rfind("<field", at);
  size_t end = xml.find("</field>", at);
  return xml.substr(start, end - start);
}

std::string Attr(const std::string& element, const std::string& name) {
  // The leading space keeps a name from matching the tail of a longer attribute name. The 3 added
  // below covers that space, the equals sign and the opening quote; "(none)" tells an absent
  // attribute from an empty one.
  size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return "(none)";
  at += name.size() + 3;
  return element.substr(at, element.find('"', at) - at);
}

std::string Content(const std::string& element) {
  // Element has already cut the closing tag, so all that follows the first bracket is the field's
  // text.
  size_t at = element.find('>');
  return at == std::string::npos ? std::string() : element.substr(at + 1);
}

TEST(FormDataExport, FieldsTypesFilesAndReviews) {
  ASSERT_TRUE(vxtest::RequireTool("xmllint"));
  ASSERT_TRUE(vxtest::RequireTool("base64"));
  std::string pdf = ExportPdf("export.pdf");
  open_doc d(pdf);
  ASSERT_NE(d.doc, nullptr);
  // The file name passed here comes back as the fileName attribute of the root element.
  vx_string data = RF_GetFormData(d.doc->GetPDFDocument(), L"visit.pdf");
  std::string xml(data.c_str(), (size_t)data.GetLength());
  ASSERT_FALSE(xml.empty());
  // Canonical already: xmllint --c14n changes nothing.
  std::string file = Scratch("formdata.xml");
  vxtest::WriteFile(file, xml);
  std::string c14n;
  ASSERT_EQ(0, vxtest::RunCommand("xmllint --c14n " + vxtest::ShellQuote(file), &c14n));
  EXPECT_EQ(xml, c14n);
  // Found at position 0: no XML declaration comes before the root, and the signatures are its
  // first child.
  EXPECT_EQ(0u, xml.find("<form RZBH=\"\" fileName=\"visit.pdf\"><signatures>"));

  // One element for two widgets; none for push buttons and NoExport.
  size_t first = xml.find("name=\"two\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(xml.find("name=\"two\"", first + 1), std::string::npos);
  // /Ff 65536 is the push button flag and /Ff 4 is NoExport; Element returns an empty string
  // because neither name occurs as a field.
  EXPECT_EQ(Element(xml, "btn"), "");
  EXPECT_EQ(Element(xml, "noexp"), "");

  // The type follows the format script: 2 decimals make a float and 0 an integer, and a date
  // format with hours a datetime. A blank before the function name is enough to make f_blank plain
  // text, and the date index 99 still counts as a date.
  struct type_case {
    const char* name;
    const char* type;
    const char* precision;
  } cases[] = {
      {"f_float", "float", "2"},     {"f_int", "integer", "0"},  {"f_blank", "text", "(none)"},
      {"d12", "datetime", "(none)"}, {"d2", "date", "(none)"},   {"d99", "date", "(none)"},
      {"dex", "datetime", "(none)"}, {"dex2", "date", "(none)"}, {"two", "text", "(none)"},
  };
  for (const type_case& c : cases) {
    std::string element = Element(xml, c.name);
    EXPECT_EQ(c.type, Attr(element, "type")) << c.name;
    EXPECT_EQ(c.precision, Attr(element, "precision")) << c.name;
  }

  // A file-select field's text is its file in Base64, as base64 -w0 has it.
  std::string raw = Scratch("raw.txt"), b64;
  // These are the same 14 bytes as stream object 19. The ampersand and the two-byte letter show
  // that the file's raw bytes are encoded, not text already escaped for XML.
  vxtest::WriteFile(raw, "file & \xC3\xA9 data");
  vxtest::RunCommand("base64 -w0 " + vxtest::ShellQuote(raw), &b64);
  std::string element = Element(xml, "file");
  EXPECT_EQ(b64, Content(element));
  EXPECT_EQ("file", Attr(element, "type"));
  EXPECT_EQ("a.txt", Attr(element, "fileName"));
  EXPECT_EQ("the file", Attr(element, "fileDesc"));

  // The reviewed field shows the review value; the signature its own.
  EXPECT_EQ("confirmed", Content(Element(xml, "rv")));
  EXPECT_EQ("signature", Attr(Element(xml, "rsig"), "type"));
  EXPECT_NE(xml.find("\"review_val\" : \"confirmed\""), std::string::npos) << xml.substr(0, 800);
  EXPECT_NE(xml.find("\"old_val\" : \"own\""), std::string::npos);
  // The comment is listed, the query reply without its dictionary nowhere.
  EXPECT_NE(xml.find("\"type\" : \"FreeText\""), std::string::npos);
  EXPECT_NE(xml.find("<qr_annotations>[]\n</qr_annotations>"), std::string::npos);
  EXPECT_EQ(xml.find("QueryReply"), std::string::npos);

  // A null document is allowed and gives an empty string.
  EXPECT_EQ(vx_string(), RF_GetFormData(nullptr, L"x"));
}

TEST(FormDataExport, NumberFormatArguments) {
  struct number_case {
    const wchar_t* script;
    // A 9, or "keep" for the currency, means that the argument was left as the caller set it. Only
    // the decimals are always written: they become 0 even for a script with no arguments.
    int decimals, separator, negative, currency_style, prepend;
    const wchar_t* currency;
  } cases[] = {
      {L"AFNumber_Format(2, 0, 0, 0, \"$\", true);", 2, 0, 0, 0, 1, L"$"},
      {L"AFNumber_Format( 2,1,3,0,\" \u20AC \",false)", 2, 1, 3, 0, 0, L"\u20AC"},
      // Too short for "the last two characters": nothing is cut blindly.
      {L"AFNumber_Format(", 0, 9, 9, 9, 9, L"keep"},
      {L"x", 0, 9, 9, 9, 9, L"keep"},
      {L"AFNumber_Format(2,,1)", 2, 1, 9, 9, 9, L"keep"},
      {L"AFNumber_Format(1, 0, 7)", 1, 0, 9, 9, 9, L"keep"},  // 7 is no negative style
      {L"AFNumber_Format(-1)", -1, 9, 9, 9, 9, L"keep"},
  };
  for (const number_case& c : cases) {
    vx_wstring script(c.script), currency(L"keep");
    // The starting values must differ from what the parser can write for these rows, or an
    // untouched output could not be told from a parsed one. In "(2,,1)" the empty argument is
    // skipped, so the 1 lands in separator and negative keeps its 9.
    int decimals = 9, separator = 9, negative = 9, style = 9, prepend = 9;
    GetNumberValues(script, decimals, separator, negative, style, currency, prepend);
    std::string what = vx_wstring(c.script).UTF8Encode().c_str();
    EXPECT_EQ(c.decimals, decimals) << what;
    EXPECT_EQ(c.separator, separator) << what;
    EXPECT_EQ(c.negative, negative) << what;
    EXPECT_EQ(c.currency_style, style) << what;
    EXPECT_EQ(c.prepend, prepend) << what;
    EXPECT_TRUE(vx_wstring(c.currency) == currency) << what;
  }
}

TEST(FormDataExport, AccessPermissionsOfDocMDP) {
  // As bits, -1033 lacks the values 8 and 1024, -1065 lacks 32 as well and -1321 also 256, so each
  // lower /P takes one more away. DocMDP without parameters counts as /P 2; a /P under FieldMDP
  // has no effect.
  struct permission_case {
    const char* value;
    int word;
  } cases[] = {
      {"<< /Reference [<< /TransformMethod /DocMDP /TransformParams << /P 1 >> >>] >>", -1321},
      {"<< /Reference [<< /TransformMethod /DocMDP /TransformParams << /P 2 >> >>] >>", -1065},
      {"<< /Reference [<< /TransformMethod /DocMDP /TransformParams << /P 3 >> >>] >>", -1033},
      {"<< /Reference [<< /TransformMethod /FieldMDP /TransformParams << /P 1 >> >>] >>", -1033},
      {"<< /Reference [<< /TransformMethod /DocMDP >>] >>", -1065},
      {"<< /Reference [] >>", -1033},
      {"<< >>", -1033},
  };
  for (const permission_case& c : cases) {
    // The pointer owns the parsed object through its own deleter, and the dictionary taken from it
    // is used only while it lives.
    std::unique_ptr<pdf_object, pdftest::destroyer> obj(pdftest::Parse(c.value));
    EXPECT_EQ(c.word, RF_GetAccessPermissions(obj->GetDict())) << c.value;
  }
  EXPECT_EQ(-1033, RF_GetAccessPermissions(nullptr));
}

// Three text fields and signature fields with Include, Exclude and All
// locks (by Lock dictionary) and one by transform parameters.
std::string LockPdf(const std::string& file) {
  // Field exc carries two different locks: its Lock dictionary excludes a and b, while the
  // transform parameters in its value include b and ghost. The test can thus tell which of the two
  // a function reads.
  std::vector<std::string> bodies = {
      Text("a", "5 90 20 95", ""),  // 4
      Text("b", "5 80 20 85", ""),  // 5
      Text("c", "5 70 20 75", ""),  // 6
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (inc) /Rect [5 60 20 65] "
      "/Lock << /Action /Include /Fields [(a) (ghost)] >> >>",  // 7
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (exc) /Rect [5 50 20 55] "
      "/Lock << /Action /Exclude /Fields [(a) (b)] >> /V << /Type /Sig /Reference [<< "
      "/TransformMethod /FieldMDP /TransformParams << /Action /Include /Fields [(b) (ghost)] >> "
      ">>] >> >>",  // 8
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (all) /Rect [5 40 20 45] "
      "/Lock << /Action /All >> >>",  // 9
  };
  return docfix::WriteDoc(file, {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R"}, bodies,
                          "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>");
}

TEST(FormDataExport, LocksAndSignatureInformation) {
  open_doc d(LockPdf("locks.pdf"));
  ASSERT_NE(d.doc, nullptr);
  pdf_interactive_form form(d.doc->GetPDFDocument());
  struct lock_case {
    const wchar_t* field;
    const char* names;
  } cases[] = {{L"inc", "a,ghost,"}, {L"exc", "c,inc,exc,all,"}, {L"all", "a,b,c,inc,exc,all,"}};
  // Include returns the listed names as they stand, even ghost, which is no field. Exclude walks
  // the form's fields and drops a and b, so the signature fields, exc itself among them, are in
  // the result; All drops none.
  for (const lock_case& c : cases) {
    vx_objectarray_tmpl<vx_wstring> names;
    RF_GetSignatureLockedFields(&form, form.GetField(0, c.field), names);
    std::string joined;
    for (int i = 0; i < names.GetSize(); i++)
      joined += std::string(names[i].UTF8Encode().c_str()) + ",";
    EXPECT_EQ(c.names, joined) << vx_wstring(c.field).UTF8Encode().c_str();
  }
  // Transform parameters: only fields that exist.
  vx_wstring2ptr_map locked;
  RF_GetLockedFields(&form, locked);
  // Of b and ghost only b is a field, so one entry is left. The Lock dictionaries add nothing
  // here, or a and c would be in the map too.
  EXPECT_EQ(1, locked.GetCount());
  void* marker = nullptr;
  EXPECT_TRUE(locked.Lookup(L"b", marker));
  std::string info = RF_GetSignatureInformation(d.doc->GetPDFDocument());
  // The same lists as in the table above, now as one line of JSON with its keys in alphabetical
  // order and a newline at the end; the comparison covers every byte.
  EXPECT_EQ(
      "[{\"altName\":\"\",\"lock_fields\":[\"a\",\"ghost\"],\"name\":\"inc\"},{\"altName\":\"\","
      "\"lock_fields\":[\"c\",\"inc\",\"exc\",\"all\"],\"name\":\"exc\"},{\"altName\":\"\","
      "\"lock_fields\":[\"a\",\"b\",\"c\",\"inc\",\"exc\",\"all\"],\"name\":\"all\"}]\n",
      info);
  // Without a form configuration: no ECS text; with fields but no ECS
  // text: null; then the texts by field.
  EXPECT_EQ("", RF_GetECSInformation(d.doc->GetPDFDocument()));
  std::unique_ptr<CRF_FormConfig> config(CRF_FormConfig::Create());
  config->AddField(L"a");
  // RF_GetECSInformation is given only the document, so the configuration has to be saved into it
  // before each call that should see a change.
  ASSERT_EQ(1, config->SaveToDocument(d.doc->GetPDFDocument()));
  EXPECT_EQ("null\n", RF_GetECSInformation(d.doc->GetPDFDocument()));
  config->AddField(L"b")->SetAttrUnicodeString("ECS", L"check \u00e9");
  ASSERT_EQ(1, config->SaveToDocument(d.doc->GetPDFDocument()));
  // Field a has no ECS text and is left out of the object instead of appearing with an empty
  // value. The accented letter is written as UTF-8, not as an escape.
  EXPECT_EQ("{\n   \"b\" : \"check \xC3\xA9\"\n}\n", RF_GetECSInformation(d.doc->GetPDFDocument()));
  vx_wstring name, rzbh;
  vx_string date;
  unsigned int permissions = 0;
  // The only signature value here has a FieldMDP reference, which does not certify the document.
  EXPECT_FALSE(RF_GetCertifyInformation(d.doc->GetPDFDocument(), name, rzbh, date, permissions));
}

TEST(FormDataExport, AnnotationListing) {
  // Numbers start at 4 again: the comment "second" is object 5 and "first" is object 6, while the
  // page lists 6 before 5.
  std::vector<std::string> bodies = {
      "<< /Type /Annot /Subtype /QueryReply /Rect [0 0 5 5] /Tabrix << /UUID (u-1) /Name (f) "
      "/QueryText (why?) /Replies [<< /Answerer (me) /ReplyText (because) >>] >> >>",      // 4
      "<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] /T (Bob) /Contents (second) >>",     // 5
      "<< /Type /Annot /Subtype /FreeText /Rect [0 0 5 5] /T (Ann) /Contents (first) >>",  // 6
      Text("w", "5 5 20 20", ""),                                                          // 7
  };
  // Listed on the page out of order: the listing goes by object number.
  open_doc d(docfix::WriteDoc("annots.pdf", {"6 0 R 7 0 R 5 0 R 4 0 R"}, bodies,
                              "/AcroForm << /Fields [7 0 R] >>"));
  ASSERT_NE(d.doc, nullptr);
  std::string comments, queries;
  ASSERT_TRUE(RF_GetAnnots(d.doc->GetPDFDocument(), comments, queries));
  size_t second = comments.find("second"), firstAt = comments.find("first");
  // Both positions are checked against npos first, since a text that was not found would otherwise
  // still compare as a number.
  EXPECT_TRUE(second != std::string::npos && firstAt != std::string::npos && second < firstAt)
      << comments;
  // The query reply's data comes from its private dictionary and goes into the second string,
  // apart from the comments.
  EXPECT_NE(queries.find("\"reply_text\" : \"because\""), std::string::npos) << queries;
  EXPECT_NE(queries.find("\"uuid\" : \"u-1\""), std::string::npos);

  // Only widgets: false, texts untouched.
  open_doc w(docfix::WriteDoc("widgets.pdf", {"4 0 R"}, {Text("w", "5 5 20 20", "")},
                              "/AcroForm << /Fields [4 0 R] >>"));
  // The starting texts show that a false result leaves both outputs alone, where an empty listing
  // would have replaced them.
  std::string a = "keep", q = "keep";
  EXPECT_FALSE(RF_GetAnnots(w.doc->GetPDFDocument(), a, q));
  EXPECT_EQ("keep", a);
  EXPECT_EQ("keep", q);
}

}  // namespace

namespace {

TEST(FormDataExport, SignaturesOfTwoRevisions) {
  for (const char* tool : {"python3", "openssl", "pdfsig", "grep"})
    ASSERT_TRUE(vxtest::RequireTool(tool)) << tool;
  std::string dir = vxtest::ScratchDir();
  std::string cert = dir + "/cert.pem", key = dir + "/key.pem", pdf = dir + "/signed.pdf";
  // A key without a passphrase and a self-signed certificate are made for each run, so none has to
  // be kept with the test data.
  ASSERT_EQ(0, vxtest::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Tester "
                                  "-keyout " +
                                  vxtest::ShellQuote(key) + " -out " + vxtest::ShellQuote(cert) +
                                  " -days 2 2>/dev/null"));
  std::string script = vxtest::DataDir() + "/form/sign_revisions.py";
  ASSERT_TRUE(vxtest::RequireFile(script));
  // The script takes the output path first, then certificate and key; the PDF it writes is what
  // all checks below read.
  ASSERT_EQ(0, vxtest::RunCommand("python3 " + vxtest::ShellQuote(script) + " " +
                                  vxtest::ShellQuote(pdf) + " " + vxtest::ShellQuote(cert) + " " +
                                  vxtest::ShellQuote(key)));
  open_doc d(pdf);
  ASSERT_NE(d.doc, nullptr);
  pdf_document* doc = d.doc->GetPDFDocument();
  pdf_interactive_form form(doc);

  // Revisions end where grep finds each %%EOF, plus the marker.
  std::string eofs;
  // grep prints the byte offset before each match and cut keeps only that, one per line. The
  // marker is 5 bytes long, so a revision of length 1000 must have its marker at 995, hence the
  // subtraction below.
  vxtest::RunCommand("grep -abo %%EOF " + vxtest::ShellQuote(pdf) + " | cut -d: -f1", &eofs);
  vx_array_tmpl<_PDFVersionParam> versions;
  ASSERT_TRUE(RF_ParseVersions(doc, &form, versions));
  std::string ours;
  for (int i = 0; i < versions.GetSize(); i++)
    ours += std::to_string(versions[i].length - 5) + "\n";
  EXPECT_EQ(eofs, ours);

  // Oldest first, in pdfsig's order.
  std::string sig, names;
  vxtest::RunCommand("pdfsig " + vxtest::ShellQuote(pdf) + " 2>/dev/null", &sig);
  // The label is 12 characters long; the name runs from there to the end of the line, so two
  // signatures give "s1,s2,". The same order is asked of the JSON further down.
  for (size_t at = sig.find("Field Name: "); at != std::string::npos;
       at = sig.find("Field Name: ", at + 1))
    names += sig.substr(at + 12, sig.find('\n', at) - at - 12) + ",";
  EXPECT_EQ("s1,s2,", names);

  vx_wstring2ptr_map reviewed, locked;
  std::string json;
  // Besides the JSON, the call fills two maps, one of reviewed and one of locked fields; rv must
  // turn up in both. The text R-1 comes back as RZBH in the certifying signature.
  ASSERT_TRUE(RF_GetSignatures(doc, &form, reviewed, &locked, true, L"R-1", json));
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(json, root)) << json;
  ASSERT_EQ(2u, root.size());
  std::string order;
  for (const Json::Value& o : root) order += o["field"].asString() + ",";
  EXPECT_EQ("s1,s2,", order);
  // Certification only on the first; the review chain.
  EXPECT_EQ(1, root[0]["certify"].asInt());
  EXPECT_EQ("R-1", root[0]["RZBH"].asString());
  EXPECT_FALSE(root[1].isMember("certify"));
  // Each review starts from the value the one before it left: the first turns own into v1, the
  // second v1 into v2, so the second's old value is not the field's original one.
  EXPECT_EQ("own", root[0]["old_val"].asString());
  EXPECT_EQ("v1", root[0]["review_val"].asString());
  EXPECT_EQ("v1", root[1]["old_val"].asString());
  EXPECT_EQ("v2", root[1]["review_val"].asString());
  EXPECT_EQ("rv", root[1]["review_field"].asString());
  void* marker = nullptr;
  EXPECT_TRUE(locked.Lookup(L"rv", marker));
  EXPECT_TRUE(reviewed.Lookup(L"rv", marker));
  vx_wstring name, rzbh;
  vx_string date;
  unsigned int permissions = 0;
  EXPECT_TRUE(RF_GetCertifyInformation(doc, name, rzbh, date, permissions));
  EXPECT_EQ("D:20240102030405Z", std::string(date.c_str()));
  // The word -1065, read as unsigned, is the one the DocMDP table above expects for /P 2.
  EXPECT_EQ((unsigned int)-1065, permissions);

  // The report's field shows the latest review's value.
  vx_string data = RF_GetFormData(doc, L"signed.pdf");
  // The closing tag is part of the search, so v2 must end a field's content; a v2 in the signature
  // JSON alone would not do.
  EXPECT_NE(std::string(data.c_str()).find(">v2</field>"), std::string::npos);
}

}  // namespace
