// Form data exchange: XML, XFDF and FDF exports read by outside tools and
// imported back, the URL-encoded body, relative paths, submission to the
// stand-in server, the server's reply and earlier data, and hostile input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "../network/zaz_stand_in.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_formexchange.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/network/rf_network_support.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "test_support.h"

namespace {

using docfix::open_doc;
using docfix::W;

// A PDF text string of UTF-8 text: UTF-16BE with its mark, in hex.
std::string PdfText(const std::string& utf8) {
  // Text travels as wide characters and leaves as groups of four hex digits. For example, U+00E9
  // gives <FEFF00E9>. Hex form needs no escaping of parentheses or backslashes, so any text can
  // stand after /V.
  vx_wstring wide = vx_wstring::FromUTF8(utf8.c_str());
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (int i = 0; i < wide.GetLength(); i++) {
    unsigned int c = (unsigned int)wide.c_str()[i];
    std::vector<unsigned int> units;
    // Above 0xFFFF one wide character needs a surrogate pair. For U+1F600 the rest after the
    // subtraction is 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00,
    // and the output is <FEFFD83DDE00>.
    if (c > 0xFFFF) {
      c -= 0x10000;
      units = {0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF)};
    } else {
      units = {c};
    }
    // Shifts of 12, 8, 4 and 0 put the high digit first, which is the big-endian order that the
    // mark FEFF announces.
    for (unsigned int u : units)
      for (int s = 12; s >= 0; s -= 4) out += kHex[(u >> s) & 15];
  }
  return out + ">";
}

// Holds the five characters that XML reserves, then one character of two UTF-8 bytes and one of
// three, so both a missing escape and a wrong encoding change the value.
const char* const kSpecial = "a & b < c > d \" e ' f \xC3\xA9 \xE4\xB8\xAD";

// Gives only the start of a dictionary. The caller writes the opening << before it and the field's
// own keys and >> after it, so one object is both the field and its widget. The rectangle is left,
// bottom, right, top.
std::string Widget(const std::string& rect) {
  return "/Type /Annot /Subtype /Widget /Rect [" + rect + "] ";
}

// A push button, then text fields (one with every special character, a
// required and an optional empty one), a check box and a read-only, an NA
// and a void field; without values when `empty`.
std::string FormPdf(const std::string& file, bool empty) {
  // The /N dictionary names the check box's states, Yes and Off, and both point to the same empty
  // stream. /AS picks the state shown, so it has to agree with /V: Yes for the filled form, Off
  // for the emptied one.
  std::string checkAp =
      "/AP << /N << /Yes 12 0 R /Off 12 0 R >> >> /AS /" + std::string(empty ? "Off" : "Yes");
  // The place in this list fixes the object number, the first body being object 4. A body put in
  // the middle would shift the later ones, and the references 12 0 R in checkAp, the page's list
  // and /Fields would all have to follow.
  std::vector<std::string> bodies = {
      "<< >>",                                                          // 4
      "<< " + Widget("5 85 25 95") + "/FT /Btn /Ff 65536 /T (btn) >>",  // 5
      "<< " + Widget("5 70 45 80") + "/FT /Tx /T (name)" +
          (empty ? "" : " /V " + PdfText(kSpecial)) + " >>",       // 6
      "<< " + Widget("5 55 45 65") + "/FT /Tx /Ff 2 /T (req) >>",  // 7
      "<< " + Widget("5 40 45 50") + "/FT /Tx /T (opt) >>",        // 8
      "<< " + Widget("5 25 15 35") + "/FT /Btn /T (tick)" + (empty ? "" : " /V /Yes") + " " +
          checkAp + " >>",                                         // 9
      "<< " + Widget("50 70 95 80") + "/FT /Tx /Ff 1 /T (ro) >>",  // 10
      "<< " + Widget("50 55 95 65") + "/FT /Tx /T (later)" + (empty ? "" : " /V (later value)") +
          " >>",                               // 11
      "<< /Length 0 >>\nstream\n\nendstream",  // 12
  };
  // The /ID strings hold a zero byte and FF, so code that takes them for plain text or stops at a
  // zero would lose part of them. The XFDF test looks for both in full.
  return docfix::WriteDoc(file, {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R"}, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] >>",
                          "/Root 1 0 R /Info 4 0 R /ID [<0AF31200FF> <00112233F3>]");
}

// Opens a document and takes its form. When the document did not open, form stays null, so a test
// asserts on form before it uses Value or an import. The handlers go in through the callback
// handed to open_doc, and the document is marked initialized only after its form has been asked
// for.
struct form_doc : open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
    if (doc) doc->SetInitialized(1);
  }
  // A missing field gives "(none)" and an empty one gives "", so a check against "" also proves
  // that the field exists. The text passes through a C string and would end at a NUL; tests with
  // such values compare the wide strings themselves. The encoded temporary lives until the
  // returned string has been built.
  std::string Value(const char* name) {
    pdf_form_field* field = form->GetField(vx_wstring::FromUTF8(name));
    return field ? field->GetFieldValue().UTF8Encode().c_str() : "(none)";
  }
  CRF_InterForm* form = nullptr;
};

std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

// The result of ReadFile is dropped here, so a read that fails shows up only in the checks that
// the caller makes on the text.
std::string ReadAll(const std::string& path) {
  std::string data;
  vxtest::ReadFile(path, &data);
  return data;
}

// Runs a Python script with arguments; its output, or "(failed)".
std::string Python(const std::string& script, const std::vector<std::string>& args) {
  // Each call writes its script over the same check.py, so calls have to follow one another and
  // cannot overlap.
  std::string path = Scratch("check.py");
  vxtest::WriteFile(path, script);
  std::string cmd = "python3 " + vxtest::ShellQuote(path);
  for (const std::string& a : args) cmd += " " + vxtest::ShellQuote(a);
  std::string out;
  // Error output is joined to the normal output, so a Python traceback ends up in the test's
  // message. On a non-zero exit the text begins with "(failed) " and cannot equal the "OK\n" that
  // callers expect.
  int rc = vxtest::RunCommand(cmd + " 2>&1", &out);
  return rc == 0 ? out : "(failed) " + out;
}

// The names and values of an export read by xml.etree, beside those qpdf
// reads from the PDF (exported fields only: no push buttons, no required
// empty ones); "OK" when both lists are equal, else both.
const char* const kCompareScript = R"PY(
import json, subprocess, sys
import xml.etree.ElementTree as ET
kind, export, pdf = sys.argv[1:4]
root = ET.parse(export).getroot()
ours = {}
if kind == "xfdf":
    ns = "{http://ns.adobe.com/xfdf/}"
    for f in root.iter(ns + "field"):
        ours[f.get("name")] = f.find(ns + "value").text or ""
else:
    for e in root:
        ours[e.get("{http://ns.adobe.com/xfdf-transition/}original")] = e.text or ""
data = json.loads(subprocess.check_output(["qpdf", "--json", "--json-key=acroform", pdf]))
theirs = {}
for f in data["acroform"]["fields"]:
    if f["fieldtype"] == "/Btn" and f["fieldflags"] & 65536:
        continue
    v = f.get("value")
    if v is None:
        v = ""
    if isinstance(v, str) and v.startswith("u:"):
        v = v[2:]
    elif isinstance(v, str) and v.startswith("/"):
        v = v[1:]
    if f["fieldflags"] & 2 and v == "":
        continue
    theirs[f["fullname"]] = v
print("OK" if ours == theirs else json.dumps([ours, theirs], ensure_ascii=False))
)PY";

// The filled form is exported twice, both files are judged by xmllint and by the comparison
// script, and then each is read into its own emptied form. Wrong output and wrong input are thus
// told apart: the first part does not depend on our importers.
TEST(FormExchange, XmlAndXfdfReadByOutsideToolsAndImportedBack) {
  ASSERT_TRUE(vxtest::RequireTool("xmllint"));
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  std::string source = FormPdf("exchange.pdf", false);
  form_doc d(source);
  ASSERT_NE(d.form, nullptr);
  std::string xml = Scratch("exchange.xml"), xfdf = Scratch("exchange.xfdf");
  ASSERT_EQ(1, d.form->ExportToXML(W(xml)));
  ASSERT_EQ(1, d.form->ExportToXFDF(W(xfdf)));

  for (const std::string& path : {xml, xfdf}) {
    std::string out;
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(path) + " 2>&1", &out))
        << out;
    // The script needs the kind to know where names and values stand in the file. From qpdf's
    // values it strips the marks "u:" and "/", so the check box's /Yes compares equal to the
    // exported Yes. Empty fields that are not required stay in the comparison as empty texts on
    // both sides.
    std::string kind = path == xml ? "xml" : "xfdf";
    EXPECT_EQ("OK\n", Python(kCompareScript, {kind, path, source})) << kind;
  }
  std::string xmlText = ReadAll(xml), xfdfText = ReadAll(xfdf);
  // The push button counts: the text field after it is field 1.
  EXPECT_NE(xmlText.find("<TextField1 xfdf:original=\"name\">"), std::string::npos) << xmlText;
  // A required field without a value is left out of the export, while the optional empty one is
  // written with an empty element. The left-out field still uses up its number: btn is 0, name 1,
  // req 2, and so opt is TextField3.
  EXPECT_EQ(xmlText.find("req"), std::string::npos);
  EXPECT_NE(xmlText.find("<TextField3 xfdf:original=\"opt\"></TextField3>"), std::string::npos);
  // The two /ID strings of the trailer come out in hex, the first as original and the second as
  // modified, with the zero bytes kept.
  EXPECT_NE(xfdfText.find("<ids original=\"0AF31200FF\" modified=\"00112233F3\"/>"),
            std::string::npos);
  EXPECT_NE(xfdfText.find("<f href=\"exchange.pdf\"/>"), std::string::npos);
  // Nothing may follow the closing tag, neither a newline nor a terminating zero written by
  // mistake.
  EXPECT_EQ(xfdfText.back(), '>');

  struct import_case {
    const char* what;
    std::string file;
    int (CRF_InterForm::*import)(const vx_wstring&);
  };
  for (const import_case& c : {import_case{"xml", xml, &CRF_InterForm::ImportFromXML},
                               import_case{"xfdf", xfdf, &CRF_InterForm::ImportFromXFDF}}) {
    // The target has the same fields without values, so name, tick and later can match the source
    // only if the import set them.
    form_doc e(FormPdf(std::string("emptied-") + c.what + ".pdf", true));
    ASSERT_NE(e.form, nullptr);
    EXPECT_EQ(1, (e.form->*c.import)(W(c.file))) << c.what;
    for (const char* name : {"name", "opt", "tick", "later"})
      EXPECT_EQ(d.Value(name), e.Value(name)) << c.what << " " << name;
    // A record per field set: name, opt (kept empty: no change), tick, later.
    EXPECT_EQ(3, e.doc->GetModifyRecords().GetCount()) << c.what;
  }
}

// A list with multiple selection and a text field.
std::string ChoicePdf(const std::string& file) {
  // The flag 2097152 is bit 22, multiple selection; without it the list could hold just one
  // choice. Options count from 0, so items 1 and 2 are Fatigue and Headache. The list is field 0
  // and the text field is field 1, which is why the simple XML names them ListBox0 and TextField1.
  std::vector<std::string> bodies = {
      "<< >>",  // 4
      "<< " + Widget("5 40 60 95") +
          "/FT /Ch /Ff 2097152 /T (symptoms) "
          "/Opt [(Dizziness) (Fatigue) (Headache) (Nausea) (Rash)] >>",  // 5
      "<< " + Widget("65 80 95 95") + "/FT /Tx /T (note) >>",            // 6
  };
  return docfix::WriteDoc(file, {"5 0 R 6 0 R"}, bodies, "/AcroForm << /Fields [5 0 R 6 0 R] >>",
                          "/Root 1 0 R /Info 4 0 R /ID [<01> <02>]");
}

// The value of a field as qpdf reads it from the file: a list of texts.
std::vector<std::string> QpdfValues(const std::string& pdf, const char* name) {
  std::string json;
  // A failed run of qpdf, like an unknown field further down, gives a list with one text in
  // parentheses. It matches no expected value and tells the reader of the failure what went wrong.
  if (vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(pdf), &json) != 0)
    return {"(qpdf failed)"};
  QJsonArray fields = QJsonDocument::fromJson(QByteArray::fromStdString(json))
                          .object()[QStringLiteral("acroform")]
                          .toObject()[QStringLiteral("fields")]
                          .toArray();
  for (const QJsonValue& f : fields) {
    QJsonObject field = f.toObject();
    if (field[QStringLiteral("fullname")].toString() != QString::fromUtf8(name)) continue;
    QJsonValue value = field[QStringLiteral("value")];
    // qpdf gives an array for several choices and a plain string for one, and both end up as a
    // list here. A field with a null value gives an empty list, which is how "nothing selected" is
    // expected. The "u:" in front of texts is kept, so callers write "u:Rash".
    QJsonArray list = value.isArray() ? value.toArray() : QJsonArray();
    if (value.isString()) list.append(value);
    std::vector<std::string> out;
    for (const QJsonValue& v : list) out.push_back(v.toString().toStdString());
    return out;
  }
  return {"(no field)"};
}

// Every chosen value of a list goes out and comes back: set, export,
// clear, import, save, and qpdf reads the file; data files written by
// hand with several values import each of them, and a value that is no
// option changes nothing.
TEST(FormExchange, MultipleChoicesGoOutAndComeBack) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  using io = std::function<int(CRF_InterForm*, const vx_wstring&)>;
  // The FDF calls take one more argument than the XFDF and XML ones. These wrappers give all of
  // them one shape, so the rows below can hold any of them.
  const io fdfOut = [](CRF_InterForm* f, const vx_wstring& p) { return f->ExportToFDF(p, 0); };
  const io fdfIn = [](CRF_InterForm* f, const vx_wstring& p) { return f->ImportFromFDF(p, 1); };
  const io xfdfOut = [](CRF_InterForm* f, const vx_wstring& p) { return f->ExportToXFDF(p); };
  const io xfdfIn = [](CRF_InterForm* f, const vx_wstring& p) { return f->ImportFromXFDF(p); };
  const io xmlOut = [](CRF_InterForm* f, const vx_wstring& p) { return f->ExportToXML(p); };
  const io xmlIn = [](CRF_InterForm* f, const vx_wstring& p) { return f->ImportFromXML(p); };
  const std::string xfdfHead =
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>"
      "<field name=\"symptoms\">";
  const std::string xmlHead =
      "<?xml version=\"1.0\"?><fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">";
  // For a row with file text, the export still runs and must succeed, but its output is then
  // replaced by that text. The last row expects 0 from the import and an empty list: Dizziness is
  // a real option, yet it must not be selected once Vertigo is refused.
  const struct row {
    const char* title;
    io out, in;
    std::string file;  // imported instead of the export when not empty
    std::vector<std::string> saved;
    int imported = 1;  // what the import answers
  } rows[] = {
      {"fdf", fdfOut, fdfIn, "", {"u:Fatigue", "u:Headache"}},
      {"xfdf", xfdfOut, xfdfIn, "", {"u:Fatigue", "u:Headache"}},
      {"xml", xmlOut, xmlIn, "", {"u:Fatigue", "u:Headache"}},
      {"fdf by hand",
       fdfOut,
       fdfIn,
       "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [<< /T (symptoms) /V [(Dizziness) (Rash)] >>] >> "
       ">>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
       {"u:Dizziness", "u:Rash"}},
      {"xfdf by hand",
       xfdfOut,
       xfdfIn,
       xfdfHead + "<value>Dizziness</value><value>Rash</value></field></fields></xfdf>",
       {"u:Dizziness", "u:Rash"}},
      {"xml by hand",
       xmlOut,
       xmlIn,
       xmlHead + "<ListBox0 xfdf:original=\"symptoms\">Dizziness</ListBox0>"
                 "<ListBox0 xfdf:original=\"symptoms\">Rash</ListBox0><TextField1 "
                 "xfdf:original=\"note\">n</TextField1></fields>",
       {"u:Dizziness", "u:Rash"}},
      {"no such option",
       xfdfOut,
       xfdfIn,
       xfdfHead + "<value>Dizziness</value><value>Vertigo</value></field></fields></xfdf>",
       {},
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    std::string pdf = ChoicePdf(std::string("multi-") + r.title + ".pdf");
    std::string data = Scratch(std::string("multi-") + r.title + ".data");
    {
      form_doc d(pdf);
      ASSERT_NE(d.form, nullptr);
      pdf_form_field* field = d.form->GetField(L"symptoms");
      ASSERT_NE(field, nullptr);
      // Items 1 and 2 are selected one after the other. The count of 2 below proves that the
      // second call added to the selection and did not replace it.
      d.form->SetItemSelection(field, 1, 1);
      d.form->SetItemSelection(field, 2, 1);
      ASSERT_EQ(2, field->CountSelectedItems());
      ASSERT_EQ(1, r.out(d.form, W(data)));
      if (!r.file.empty()) vxtest::WriteFile(data, r.file);
      // The selection is cleared after the export and checked to be empty, so whatever qpdf finds
      // in the saved file came from the import.
      d.form->ClearForm();
      ASSERT_EQ(0, field->CountSelectedItems());
      EXPECT_EQ(r.imported, r.in(d.form, W(data)));
      // The save goes over the file that was opened, which is the path qpdf reads afterwards. The
      // block ends before that, so the document is already closed when the other program looks at
      // the file.
      ASSERT_TRUE(d.doc->Save(nullptr, 0));
    }
    EXPECT_EQ(r.saved, QpdfValues(pdf, "symptoms"));
  }
}

// A value naming no option of a list refuses the whole data file, as a
// value past the limit does: the selection stays as it was, no record is
// made, and the log and the command-line tool say so.
// An FDF file whose field list holds `fields`.
static std::string Fdf(const std::string& fields) {
  // FDF can do without a cross-reference table, so the text is put together with no byte offsets
  // to work out. The argument goes between the brackets unchanged and may hold several
  // dictionaries.
  return "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [" + fields +
         "] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

TEST(FormExchange, AListValueNamingNoOptionRefusesTheImport) {
  // The field note comes before the list and has a good value. An import that set fields while
  // reading would have filled note before it met Vertigo, so the empty note checked below shows
  // that the values are examined before any is set.
  const std::string xfdfHead =
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>"
      "<field name=\"note\"><value>n</value></field><field name=\"symptoms\">";
  const std::string xmlHead =
      "<?xml version=\"1.0\"?><fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">"
      "<TextField1 xfdf:original=\"note\">n</TextField1>";
  const struct {
    const char* title;
    const char* format;
    std::string file;
  } rows[] = {
      {"xfdf, one unknown value", "xfdf",
       xfdfHead + "<value>Vertigo</value></field></fields></xfdf>"},
      {"xfdf, an unknown value among known ones", "xfdf",
       xfdfHead + "<value>Rash</value><value>Vertigo</value></field></fields></xfdf>"},
      {"xml", "xml", xmlHead + "<ListBox0 xfdf:original=\"symptoms\">Vertigo</ListBox0></fields>"},
      {"fdf, one unknown value", "fdf",
       Fdf("<< /T (note) /V (n) >> << /T (symptoms) /V (Vertigo) >>")},
      {"fdf, an unknown value among known ones", "fdf",
       Fdf("<< /T (note) /V (n) >> << /T (symptoms) /V [(Rash) (Vertigo)] >>")},
  };
  const QString logs = QString::fromStdString(Scratch("nooption-logs"));
  QDir().mkpath(logs);
  // The log is sent to a folder of this test's own, so the lines looked for below cannot come from
  // another test.
  RF_LogSetFolders(logs, logs);
  const QString logPath = logs + QStringLiteral("/log.txt");
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.title);
    const std::string pdf = ChoicePdf("nooption-" + std::to_string(n) + ".pdf");
    // The number goes up here, after the PDF's name has used it, so both files of a row carry the
    // same number.
    const std::string data = Scratch("nooption-" + std::to_string(n++) + "." + r.format);
    vxtest::WriteFile(data, r.file);
    // The log starts afresh for each row. Otherwise the message of the first row would satisfy the
    // check in all the later ones.
    QFile::remove(logPath);
    {
      form_doc d(pdf);
      ASSERT_NE(d.form, nullptr);
      pdf_form_field* field = d.form->GetField(L"symptoms");
      ASSERT_NE(field, nullptr);
      d.form->SetItemSelection(field, 1, 1);
      d.form->SetItemSelection(field, 2, 1);
      // The count is taken after the two selections, so records that they may have made are not
      // put down to the import.
      const int records = d.doc->GetModifyRecords().GetCount();
      const std::string format = r.format;
      // FDF is read with 0 as its last argument here and with 1 in the other tests, so the refusal
      // is checked for this value too.
      const int imported = format == "xml"   ? d.form->ImportFromXML(W(data))
                           : format == "fdf" ? d.form->ImportFromFDF(W(data), 0)
                                             : d.form->ImportFromXFDF(W(data));
      EXPECT_EQ(0, imported);
      EXPECT_EQ(2, field->CountSelectedItems());
      EXPECT_TRUE(field->IsItemSelected(1) && field->IsItemSelected(2));
      EXPECT_EQ("", d.Value("note"));
      EXPECT_EQ(records, d.doc->GetModifyRecords().GetCount());
    }
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("the value \"Vertigo\" for \"symptoms\" names no option"));
#ifdef VX_VXFORM
    // The tool gets the same PDF, which the block above changed in memory but did not save. It
    // must end with 1 and name the failed step, for example "import xfdf".
    std::string said;
    EXPECT_EQ(
        1, vxtest::RunCommand(vxtest::ShellQuote(VX_VXFORM) + " " + vxtest::ShellQuote(pdf) +
                                  " import " + r.format + " " + vxtest::ShellQuote(data) + " 2>&1",
                              &said));
    EXPECT_NE(std::string::npos, said.find(std::string("import ") + r.format)) << said;
    EXPECT_NE(std::string::npos, said.find("failed")) << said;
#else
    // A build without the tool fails here, so this half of the test cannot drop out unnoticed.
    ADD_FAILURE() << "vxform is not built";
#endif
  }
  // The log folders were set without any document or application object, so they outlast this
  // test's documents. They are cleared here for the tests that run afterwards.
  RF_LogClearFolders();
}

// Characters XML cannot hold travel escaped inside our XML only: every
// reader of it (XFDF, the simple XML, the earlier-data report) gives back
// the exact characters, as FDF does, and the records of the import hold
// them exactly in their JSON.
TEST(FormExchange, ControlCharactersComeBackExactly) {
  // U+FDD0 is a Unicode noncharacter. The value made of it and "1;" looks like an escape itself,
  // so it has to come back as these three characters and not be decoded to a single control
  // character.
  const wchar_t mark = 0xFDD0;
  // The literal is split after \x01 because a hex escape takes in all the hex digits that follow:
  // \x01b would be one character. The value with a NUL needs its length, 3, since it would
  // otherwise end after the a. Tab and newline are allowed in XML and the last value needs
  // ordinary escaping, so these two show that plain text is not harmed.
  const vx_wstring values[] = {
      vx_wstring(L"a\x01"
                 L"b\x07"),
      vx_wstring(L"x\xFFFE"
                 L"y"),
      vx_wstring(L"a\0b", 3),
      vx_wstring(&mark, 1) + vx_wstring(L"1;"),
      vx_wstring(L"tab\there\nline"),
      vx_wstring(L"\U0001F600 & <\u00e9>"),
  };
  const int count = (int)(sizeof(values) / sizeof(values[0]));
  std::vector<std::string> bodies = {"<< >>"};
  std::string refs;
  for (int i = 0; i < count; i++) {
    // The names carry a control character too.
    bodies.push_back("<< " + Widget("5 5 90 20") + "/FT /Tx /T (t" + std::to_string(i) +
                     "\\002) >>");
    // Object 4 is the empty dictionary, so field i is object 5 + i. With six values the references
    // run from 5 0 R to 10 0 R.
    refs += std::to_string(5 + i) + " 0 R ";
  }
  auto make = [&](const std::string& file) {
    return docfix::WriteDoc(file, {refs}, bodies, "/AcroForm << /Fields [" + refs + "] >>",
                            "/Root 1 0 R /Info 4 0 R /ID [<01> <02>]");
  };
  // Ends in the character 2 that the PDF writes as the octal escape \002. Without it GetField
  // would look for another name.
  auto name = [](int i) { return W("t" + std::to_string(i)) + vx_wstring(L"\x02"); };
  form_doc d(make("unsafe-source.pdf"));
  ASSERT_NE(d.form, nullptr);
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = d.form->GetField(name(i));
    ASSERT_NE(field, nullptr) << i;
    ASSERT_TRUE(field->SetFieldValue(values[i]));
  }
  using io = std::function<int(CRF_InterForm*, const std::string&)>;
  const struct reader_case {
    const char* title;
    io out, in;
  } readers[] = {
      {"xfdf", [](CRF_InterForm* f, const std::string& p) { return f->ExportToXFDF(W(p)); },
       [](CRF_InterForm* f, const std::string& p) { return f->ImportFromXFDF(W(p)); }},
      {"xml", [](CRF_InterForm* f, const std::string& p) { return f->ExportToXML(W(p)); },
       [](CRF_InterForm* f, const std::string& p) { return f->ImportFromXML(W(p)); }},
      {"fdf", [](CRF_InterForm* f, const std::string& p) { return f->ExportToFDF(W(p), 0); },
       [](CRF_InterForm* f, const std::string& p) { return f->ImportFromFDF(W(p), 1); }},
      {"earlier data",
       [](CRF_InterForm* f, const std::string& p) {
         // The report is made in memory, so it is written to a file to take the same way as the
         // other formats. Its length is passed along, because a NUL in the text would otherwise
         // cut it short.
         vx_string xml = f->ExportToActiveXXML();
         return vxtest::WriteFile(p, std::string(xml.c_str(), (size_t)xml.GetLength())) ? 1 : 0;
       },
       [](CRF_InterForm* f, const std::string& p) {
         std::string xml = ReadAll(p);
         return f->ImportHistoryFormData(xml.data(), (int)xml.size());
       }},
  };
  for (const reader_case& r : readers) {
    SCOPED_TRACE(r.title);
    std::string data = Scratch(std::string("unsafe.") + r.title);
    ASSERT_EQ(1, r.out(d.form, data));
    form_doc e(make(std::string("unsafe-") + r.title + ".pdf"));
    ASSERT_NE(e.form, nullptr);
    ASSERT_EQ(1, r.in(e.form, data));
    for (int i = 0; i < count; i++) {
      pdf_form_field* field = e.form->GetField(name(i));
      ASSERT_NE(field, nullptr);
      // The wide strings are compared as a whole, length included. A comparison as C strings would
      // take "a" followed by NUL and b for a plain "a".
      EXPECT_TRUE(field->GetFieldValue() == values[i])
          << i << ": " << field->GetFieldValue().UTF8Encode().c_str();
    }
    // The records' JSON: the exact characters for each but the mark and
    // NUL, which JSON keeps escaped (the engine's FDF import makes no
    // records).
    if (std::string(r.title) == "fdf") continue;
    vx_string json = e.doc->GetModifyRecords().ExportModifiedData();
    QJsonArray records =
        QJsonDocument::fromJson(QByteArray(json.c_str(), json.GetLength())).array();
    int checked = 0;
    for (const QJsonValue& item : records) {
      QJsonObject record = item.toObject();
      for (int i = 0; i < count; i++) {
        // Finds the two values left out of the check: the one that begins with the mark, and the
        // one whose wcslen is shorter than its length. For the value with the NUL that is 1
        // against 3.
        bool escaped = values[i].c_str()[0] == mark ||
                       wcslen(values[i].c_str()) != (size_t)values[i].GetLength();
        if (escaped ||
            record[QStringLiteral("name")].toString() != RF_VXWS2QString(name(i).c_str()))
          continue;
        EXPECT_TRUE(RF_QString2VXWS(record[QStringLiteral("new_val")].toString()) == values[i])
            << i;
        checked++;
      }
    }
    // Of the six values four are compared. The count matters because a record missing from the
    // JSON, or one under a wrong name, would otherwise just skip its comparison and let the test
    // pass.
    EXPECT_EQ(count - 2, checked) << json.c_str();
  }
}

// One value past the limit refuses the whole data file (or the value
// given), with nothing changed; a value of the limit's length is taken.
TEST(FormExchange, ValueLengthLimit) {
  const std::string xfdfHead =
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>";
  using file_maker = std::function<std::string(const std::string&)>;
  using importer = std::function<int(CRF_InterForm*, const std::string&, const std::string&)>;
  // In the four file formats note is given before big and has a good value, so setting fields on
  // the way to the long one would show. Each row makes its data from the value and imports it from
  // the file or straight from memory, whichever the call takes.
  const struct row {
    const char* title;
    file_maker file;  // the data file for a value
    importer import;
  } rows[] = {
      {"fdf",
       [](const std::string& v) {
         return "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [<< /T (note) /V (N) >> << /T (big) /V (" +
                v + ") >>] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
       },
       [](CRF_InterForm* f, const std::string& p, const std::string&) {
         return f->ImportFromFDF(W(p), 1);
       }},
      {"xfdf",
       [&](const std::string& v) {
         return xfdfHead +
                "<field name=\"note\"><value>N</value></field><field name=\"big\"><value>" + v +
                "</value></field></fields></xfdf>";
       },
       [](CRF_InterForm* f, const std::string& p, const std::string&) {
         return f->ImportFromXFDF(W(p));
       }},
      {"xml",
       [](const std::string& v) {
         // No XML declaration and a made-up namespace address: the import has to accept both. The
         // prefix is still declared, as the attribute xfdf:original needs it.
         return "<fields xmlns:xfdf=\"u\"><TextField0 xfdf:original=\"note\">N</TextField0>"
                "<TextField1 xfdf:original=\"big\">" +
                v + "</TextField1></fields>";
       },
       [](CRF_InterForm* f, const std::string& p, const std::string&) {
         return f->ImportFromXML(W(p));
       }},
      {"earlier data",
       [](const std::string& v) {
         return "<form><field name=\"note\">N</field><field name=\"big\">" + v + "</field></form>";
       },
       [](CRF_InterForm* f, const std::string&, const std::string& data) {
         return f->ImportHistoryFormData(data.data(), (int)data.size());
       }},
      {"set", [](const std::string& v) { return v; },
       [](CRF_InterForm* f, const std::string&, const std::string& data) {
         // Here the value is set directly, with no data file. The field note is set only after big
         // was taken, so the checks at the end of the loop hold for this row as for the others.
         int ok = f->SetFieldValue(L"big", vx_wstring::FromUTF8(data.c_str(), (int)data.size()),
                                   nullptr);
         if (ok) f->SetFieldValue(L"note", L"N", nullptr);
         return ok;
       }},
  };
  std::vector<std::string> bodies = {
      "<< >>",
      "<< " + Widget("5 80 95 95") + "/FT /Tx /T (note) >>",
      "<< " + Widget("5 5 95 75") + "/FT /Tx /Ff 4096 /T (big) >>",
  };
  for (const row& r : rows) {
    for (int extra : {1, 0}) {
      SCOPED_TRACE(std::string(r.title) + (extra ? " past the limit" : " at the limit"));
      // One character over the limit must be refused and exactly the limit accepted, which catches
      // a comparison that is off by one. The letter x is one byte in UTF-8 and needs no escape in
      // any of the formats, so the value's size is the same however it travels.
      std::string value(PDF_FORM_MAX_VALUE_LENGTH + extra, 'x');
      std::string data = r.file(value);
      std::string path = Scratch(std::string("limit.") + r.title);
      vxtest::WriteFile(path, data);
      // Both lengths use the same file name. The PDF is written anew each time, so the second run
      // starts from empty fields as well.
      form_doc d(docfix::WriteDoc(std::string("limit-") + r.title + ".pdf", {"5 0 R 6 0 R"}, bodies,
                                  "/AcroForm << /Fields [5 0 R 6 0 R] >>",
                                  "/Root 1 0 R /Info 4 0 R"));
      ASSERT_NE(d.form, nullptr);
      // The mark is cleared right before the import, so IsModified below tells only what the
      // import did.
      d.doc->SetModified(0, 0);
      EXPECT_EQ(extra ? 0 : 1, r.import(d.form, path, data));
      if (extra) {
        EXPECT_EQ("", d.Value("note"));
        EXPECT_EQ("", d.Value("big"));
        EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
        EXPECT_FALSE(d.doc->IsModified());
      } else {
        EXPECT_EQ("N", d.Value("note"));
        EXPECT_EQ(value.size(), d.Value("big").size());
      }
    }
  }
}

// Three parts: a round trip through FDF into an emptied form, an export of chosen fields from a
// folder below the PDF's, and the path function on its own with cases that need no files.
TEST(FormExchange, FdfExportImportAndRelativePaths) {
  std::string source = FormPdf("fdfsource.pdf", false);
  form_doc d(source);
  ASSERT_NE(d.form, nullptr);
  std::string fdf = Scratch("all.fdf");
  ASSERT_EQ(1, d.form->ExportToFDF(W(fdf), 0));
  form_doc e(FormPdf("fdfempty.pdf", true));
  ASSERT_EQ(1, e.form->ImportFromFDF(W(fdf), 1));
  for (const char* name : {"name", "opt", "tick", "later"})
    EXPECT_EQ(d.Value(name), e.Value(name)) << name;
  // The chosen fields' FDF names the PDF relative to itself.
  vx_array_tmpl<void*> chosen;
  chosen.Add(d.form->GetField(L"name"));
  // The FDF goes one folder deeper than the PDF, so the reference must climb once:
  // ../fdfsource.pdf. The exported file must not mention later, as only name was chosen.
  std::string sub = QFileInfo(QString::fromStdString(source)).path().toStdString() + "/fdfsub";
  QDir().mkpath(QString::fromStdString(sub));
  ASSERT_EQ(1, d.form->ExportToFDF(W(sub + "/chosen.fdf"), chosen, 1));
  std::string text = ReadAll(sub + "/chosen.fdf");
  EXPECT_NE(text.find("(../fdfsource.pdf)"), std::string::npos) << text;
  EXPECT_EQ(text.find("later"), std::string::npos);

  // Take /a/x/y/f.fdf and /a/b/c/f.pdf: they share the folder a, the FDF has two more folders, x
  // and y, and so the result climbs twice and goes down again, ../../b/c/f.pdf. Leading blanks are
  // ignored, and backslashes divide folders too but come out as slashes. When the first characters
  // differ, the PDF's path is returned unchanged.
  struct path_case {
    const wchar_t* fdf;
    const wchar_t* pdf;
    const wchar_t* reference;
  } cases[] = {
      {L"/a/x/f.fdf", L"/a/x/f.pdf", L"f.pdf"},
      {L"/a/x/y/f.fdf", L"/a/b/c/f.pdf", L"../../b/c/f.pdf"},
      {L"/a/X/f.fdf", L"/a/x/f.pdf", L"../x/f.pdf"},  // case differs: other folder
      {L"/a/f.fdf", L"/a/b/f.pdf", L"b/f.pdf"},
      {L"  /a/f.fdf", L"/a/f.pdf", L"f.pdf"},
      {L"a/f.fdf", L"/a/f.pdf", L"/a/f.pdf"},  // first characters differ
      {L"C:\\d\\f.fdf", L"C:\\d\\e\\f.pdf", L"e/f.pdf"},
  };
  for (const path_case& c : cases)
    EXPECT_EQ(vx_wstring(c.reference), RF_FDFRelativePath(c.fdf, c.pdf))
        << vx_wstring(c.fdf).UTF8Encode().c_str();
  vx_objectarray_tmpl<vx_wstring> pieces;
  // Leading, doubled and trailing slashes give no empty pieces. The path function could otherwise
  // count folders that do not exist.
  RF_SplitPath(L"//a/b//c/", pieces);
  ASSERT_EQ(3, pieces.GetSize());
  EXPECT_TRUE(pieces[0] == L"a" && pieces[1] == L"b" && pieces[2] == L"c");
}

std::string UrlEncodedPdf(const std::string& file) {
  // The names and values hold what has a meaning of its own in a URL-encoded body: & and = inside
  // a value, a blank in both a name and a value, and a character outside ASCII. Object 9 is the
  // empty stream used for both states of the check box.
  std::vector<std::string> bodies = {
      "<< >>",
      "<< " + Widget("5 85 45 95") + "/FT /Tx /T (amp) /V (a&b=c) >>",
      "<< " + Widget("5 70 45 80") + "/FT /Tx /T (x y) /V (x y) >>",
      "<< " + Widget("5 55 45 65") + "/FT /Tx /T (acc) /V " + PdfText("\xC3\xA9") + " >>",
      "<< " + Widget("5 40 15 50") +
          "/FT /Btn /T (tick) /V /Yes /AS /Yes /AP << /N << /Yes 9 0 R /Off 9 0 R >> >> >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  };
  return docfix::WriteDoc(file, {"5 0 R 6 0 R 7 0 R 8 0 R"}, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R] >>");
}

TEST(FormExchange, UrlEncodedBodyParsesToTheFields) {
  form_doc d(UrlEncodedPdf("urlenc.pdf"));
  ASSERT_NE(d.form, nullptr);
  std::string fdf = Scratch("urlenc.fdf"), body = Scratch("urlenc.txt");
  ASSERT_EQ(1, d.form->ExportToFDF(W(fdf), 0));
  ASSERT_EQ(1, RF_FDFToURLEncodedData(W(fdf), W(body)));
  // Python takes the body apart by itself. With strict_parsing a malformed pair raises an error
  // instead of being skipped, and blank values are kept, so an extra field without a value would
  // show. Percent codes are decoded as UTF-8, which means that the accented letter must be sent as
  // its UTF-8 bytes.
  const char* script = R"PY(
import sys, urllib.parse, json
pairs = urllib.parse.parse_qs(open(sys.argv[1]).read(), keep_blank_values=True, strict_parsing=True)
want = {"amp": ["a&b=c"], "x y": ["x y"], "acc": ["\u00e9"], "tick": ["Yes"]}
print("OK" if pairs == want else json.dumps(pairs))
)PY";
  EXPECT_EQ("OK\n", Python(script, {body}));

  // An FDF that does not parse gives 0 and no output file.
  std::string bad = Scratch("bad.fdf"), out = Scratch("bad.txt");
  vxtest::WriteFile(bad, "not an FDF file at all");
  // A file left at this path by an earlier run is removed, so the check below speaks of this call
  // alone.
  QFile::remove(QString::fromStdString(out));
  EXPECT_EQ(0, RF_FDFToURLEncodedData(W(bad), W(out)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

TEST(FormExchange, XfdfWithoutNamesAndHostileXml) {
  form_doc d(FormPdf("hostile.pdf", false));
  ASSERT_NE(d.form, nullptr);
  std::string before = d.Value("name");
  // A field without a name is skipped: the form's first field stays.
  std::string noName = Scratch("noname.xfdf");
  // The root is in capitals and has no namespace, and is accepted all the same. The field opt gets
  // two values; a text field holds one, and the last is kept.
  vxtest::WriteFile(noName,
                    "<?xml version=\"1.0\"?><XFDF><fields><field><value>X</value></field>"
                    "<field name=\"opt\"><value>a</value><value>last</value></field>"
                    "</fields></XFDF>");
  EXPECT_EQ(1, d.form->ImportFromXFDF(W(noName)));
  EXPECT_EQ(before, d.Value("name"));
  EXPECT_EQ("last", d.Value("opt"));
  // A fields root is no XFDF, but reads as the simple XML.
  std::string fieldsRoot = Scratch("fieldsroot.xml");
  // The attribute original is empty, so the element's own name, opt, says which field is meant.
  vxtest::WriteFile(fieldsRoot,
                    "<fields><opt xfdf:original=\"\" xmlns:xfdf=\"u\">tag</opt></fields>");
  EXPECT_EQ(0, d.form->ImportFromXFDF(W(fieldsRoot)));
  EXPECT_EQ(1, d.form->ImportFromXML(W(fieldsRoot)));
  EXPECT_EQ("tag", d.Value("opt"));

  // A billion laughs imports nothing, at once.
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE xfdf [<!ENTITY a \"lol\">";
  // The entities b to j each hold ten references to the one before, and a is "lol". Expanding &j;
  // would give ten to the ninth copies, three billion characters, from a text of less than a
  // kilobyte.
  for (int i = 1; i < 10; i++) {
    laughs += "<!ENTITY " + std::string(1, (char)('a' + i)) + " \"";
    for (int k = 0; k < 10; k++) laughs += "&" + std::string(1, (char)('a' + i - 1)) + ";";
    laughs += "\">";
  }
  laughs += "]>\n<xfdf><fields><field name=\"opt\"><value>&j;</value></field></fields></xfdf>";
  std::string bomb = Scratch("laughs.xfdf");
  vxtest::WriteFile(bomb, laughs);
  // The same text goes to all three XML importers, and each has to refuse it. The field opt still
  // has the value "tag" from the step before.
  EXPECT_EQ(0, d.form->ImportFromXFDF(W(bomb)));
  EXPECT_EQ(0, d.form->ImportFromXML(W(bomb)));
  EXPECT_EQ(0, d.form->ImportHistoryFormData(laughs.data(), (int)laughs.size()));
  EXPECT_EQ("tag", d.Value("opt"));
  // Missing and unreadable files.
  EXPECT_EQ(0, d.form->ImportFromXFDF(W(Scratch("no-such.xfdf"))));
  EXPECT_EQ(0, d.form->ImportFromFDF(W(Scratch("no-such.fdf")), 1));
  // An empty path is a failed import like a missing file, and gives 0.
  EXPECT_EQ(0, d.form->ImportFromXML(vx_wstring()));
}

TEST(FormExchange, HistoryFillsOnlyEmptyFillableFields) {
  std::string path = FormPdf("history.pdf", true);
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  // NA and void marks on two fields, which the filler refuses.
  pdf_form_field* later = d.form->GetField(L"later");
  d.form->SetFieldNA(later, 1, L"na");
  d.form->SetFieldVoid(d.form->GetField(L"req"), 1, L"void");
  d.doc->SetModified(0, 0);
  // Each entry but the first has its own reason to be passed over: ro is read-only, later is
  // marked NA, nosuch does not exist, req is void, one field has no name, and the last element is
  // not called field. None of them makes the import fail.
  std::string xml =
      "<form><field name=\"opt\">filled</field><field name=\"ro\">ro value</field>"
      "<field name=\"later\">na value</field><field name=\"nosuch\">x</field>"
      "<field name=\"req\">void value</field>"
      "<field>nameless</field><other name=\"name\">no</other></form>";
  d.form->SetFieldValue(L"name", L"kept", nullptr);
  d.doc->SetModified(0, 0);
  // Counted after the form was prepared. The import may add exactly one record, the one for opt.
  int records = d.doc->GetModifyRecords().GetCount();
  EXPECT_EQ(1, d.form->ImportHistoryFormData(xml.data(), (int)xml.size()));
  EXPECT_EQ("filled", d.Value("opt"));
  EXPECT_EQ("", d.Value("ro"));
  EXPECT_EQ("", d.Value("later"));
  EXPECT_EQ("", d.Value("req"));
  EXPECT_EQ("kept", d.Value("name"));
  EXPECT_EQ(1, d.doc->IsModified());
  EXPECT_EQ(records + 1, d.doc->GetModifyRecords().GetCount());

  // Nothing to set: 1, yet the document stays unmodified.
  d.doc->SetModified(0, 0);
  // The same text again: opt now has a value, so it is no longer filled and no field is left to
  // set.
  EXPECT_EQ(1, d.form->ImportHistoryFormData(xml.data(), (int)xml.size()));
  EXPECT_EQ(0, d.doc->IsModified());
  // The root has to be named form exactly; a name that merely begins with it is refused, and so is
  // a text of length 0.
  std::string wrongRoot = "<forms><field name=\"opt\">x</field></forms>";
  EXPECT_EQ(0, d.form->ImportHistoryFormData(wrongRoot.data(), (int)wrongRoot.size()));
  EXPECT_EQ(0, d.form->ImportHistoryFormData("", 0));
}

// Sets up the application that a submission needs for its settings, log and download folder, all
// below the scratch folder. The documents are locals of the test body, so they are gone before
// TearDown takes the application away, which it repeats until Get gives null and nothing is left
// for the next test.
class FormSubmit : public ::testing::Test {
 protected:
  void SetUp() override {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // Lists the submission's own files in the download folder. QDir sorts by name, so lists taken
  // before and after can be compared directly, and equal lists mean that no temporary file was
  // left behind.
  QStringList TempEntries() {
    return QDir(RF_NetDownloadDir()).entryList(QStringList{QStringLiteral("form-*")}, QDir::Files);
  }
  CRF_App* m_pApp = nullptr;
};

TEST_F(FormSubmit, KindsReachTheStandInWithTheSentBytes) {
  ASSERT_TRUE(vxtest::RequireTool("md5sum"));
  nettest::StandIn server;
  // This is the answer to each request, whatever its path. It is an FDF with a script in it, so
  // every submission below also tests that the script is logged and not run.
  QJsonObject reply{{"body",
                     "%FDF-1.2\n1 0 obj << /FDF << /JavaScript << /Before (app.alert(1)) >> "
                     ">> >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"}};
  ASSERT_TRUE(server.Start(QJsonObject{{"default", reply}}));
  form_doc d(FormPdf("submit.pdf", false));
  ASSERT_NE(d.form, nullptr);
  vx_wstring url = RF_QString2VXWS(server.Url(QStringLiteral("/submit")));
  // The document is said to come from the server's own address, which makes the server an allowed
  // target. Clearing this near the end takes the permission away again.
  d.doc->m_wsSourceURL = url;
  QStringList before = TempEntries();

  // Kind 0 is FDF, 1 XML, 3 XFDF and 6 the PDF itself. The last case sends kind 0 once more, with
  // the FDF turned into a URL-encoded body.
  struct submit_case {
    int kind;
    int encoded;
    const char* type;
  } cases[] = {{0, 0, "application/vnd.fdf"},
               {1, 0, "application/xml"},
               {3, 0, "application/vnd.adobe.xfdf"},
               {6, 0, "application/pdf"},
               {0, 1, "application/x-www-form-urlencoded"}};
  for (const submit_case& c : cases) {
    // What the submission sends, made the same way beside it.
    std::string expected = Scratch("expected-" + std::to_string(c.kind));
    // Kind 6 has no export to make beforehand, so it just counts as made; its bytes are taken from
    // the request further down.
    int made = c.kind == 0   ? d.form->ExportToFDF(W(expected), 0)
               : c.kind == 1 ? d.form->ExportToXML(W(expected))
               : c.kind == 3 ? d.form->ExportToXFDF(W(expected))
                             : 1;
    ASSERT_EQ(1, made);
    if (c.encoded) {
      ASSERT_EQ(1, RF_FDFToURLEncodedData(W(expected), W(expected + ".txt")));
    }
    EXPECT_EQ(1, d.form->SubmitForm(c.kind, url, c.encoded)) << c.kind;
    QJsonObject last = server.Requests().last();
    EXPECT_EQ(last["method"].toString(), QStringLiteral("POST"));
    EXPECT_EQ(last["headers"].toObject()["content-type"].toString(), QString::fromLatin1(c.type));
    std::string sent = c.encoded ? expected + ".txt" : expected;
    if (c.kind == 6) {
      // The saved copy carries its own save time: the PDF that arrived is
      // checked whole instead, and hashed from the bytes the server kept.
      QByteArray bytes = QByteArray::fromBase64(last["body_b64"].toString().toLatin1());
      vxtest::WriteFile(sent, bytes.toStdString());
      std::string check;
      EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(sent), &check)) << check;
    }
    std::string md5;
    // Only the 32 digits of the hash are kept from md5sum's line, and cut ends them with a
    // newline. That is why one is added to the server's hash.
    vxtest::RunCommand("md5sum " + vxtest::ShellQuote(sent) + " | cut -c1-32", &md5);
    EXPECT_EQ(last["body_md5"].toString().toStdString() + "\n", md5) << c.kind;
  }
  EXPECT_EQ(5, server.Requests().size());
  EXPECT_EQ(before, TempEntries());
  // The reply's script never ran; each reply left one log line.
  QFile log(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(5, log.readAll().count("the script of a server's FDF reply was not run"));

  // Unknown kinds and other origins send nothing.
  EXPECT_EQ(0, d.form->SubmitForm(2, url, 0));
  EXPECT_EQ(0, d.form->SubmitFields(1, url, vx_array_tmpl<void*>(), 1, 0));
  EXPECT_EQ(0, d.form->SubmitForm(0, L"http://127.0.0.2:9/submit", 0));
  EXPECT_EQ(0, d.form->SubmitForm(0, vx_wstring(), 0));
  EXPECT_EQ(5, server.Requests().size());
  EXPECT_EQ(before, TempEntries());
  // A listed origin is allowed.
  d.doc->m_wsSourceURL = vx_wstring();
  EXPECT_EQ(0, d.form->SubmitForm(0, url, 0));
  m_pApp->GetSetting()->SetUTF8String("app.script.ajax.origins",
                                      server.Url(QString()).toUtf8().constData());
  EXPECT_EQ(1, d.form->SubmitForm(0, url, 0));
  EXPECT_EQ(6, server.Requests().size());
  // The private folder is the owner's alone.
  struct stat info;
  ASSERT_EQ(0, stat(RF_NetDownloadDir().toLocal8Bit().constData(), &info));
  // The mask keeps the permission bits and drops the file type that st_mode also holds. 0700
  // leaves the group and others with no access.
  EXPECT_EQ(0700u, info.st_mode & 0777u);
}

}  // namespace

namespace {

TEST(FormExchange, ImportedRecordsAreCheckedAndMarked) {
  ASSERT_TRUE(vxtest::RequireTool("xmllint"));
  std::string pdf = FormPdf("records.pdf", false);
  form_doc d(pdf);
  ASSERT_NE(d.doc, nullptr);
  std::string json = Scratch("records.json");
  // Two of the five entries are good. The second has no name, the third has a date that is no
  // date, and the fourth has 2 for signed. The fifth is accepted, its empty create_date included.
  // A bad entry is left out alone and does not make the whole import fail.
  vxtest::WriteFile(
      json,
      "[{\"name\": \"name\", \"new_val\": \"x\", \"modify_date\": \"2026-01-02 03:04:05+01:00\"},"
      " {\"new_val\": \"no name\"},"
      " {\"name\": \"opt\", \"modify_date\": \"yesterday\"},"
      " {\"name\": \"opt\", \"signed\": 2},"
      " {\"name\": \"later\", \"new_na\": true, \"create_date\": \"\"}]");
  d.doc->SetModified(0, 0);
  EXPECT_EQ(2, d.doc->ImportModifiedData(W(json).c_str()));
  CRF_ModifyRecords& records = d.doc->GetModifyRecords();
  ASSERT_EQ(2, records.GetCount());
  EXPECT_TRUE(d.doc->IsModified());
  CRF_ModifyRecord* kept = records.GetModifyRecord(L"name");
  ASSERT_NE(kept, nullptr);
  // The entry is counted before it is read, because the brackets on a map would add an empty one
  // when it is missing.
  ASSERT_EQ(1u, kept->m_ExtraAttrs.count("imported"));
  EXPECT_FALSE(kept->m_ExtraAttrs["imported"].IsEmpty());

  // The mark is kept in the saved ModRecords stream.
  ASSERT_TRUE(d.doc->Save(nullptr, 0));
  open_doc back(pdf);
  ASSERT_NE(back.doc, nullptr);
  vx_string xml = CRF_ModifyRecords::LoadXML(back.doc->GetPDFDocument()->GetInfo(),
                                             [](const vx_wstring&) { return false; });
  std::string path = Scratch("records.xml"), out;
  vxtest::WriteFile(path, std::string(xml.c_str(), (size_t)xml.GetLength()));
  ASSERT_EQ(0, vxtest::RunCommand("xmllint --xpath 'count(//record[@imported])' " +
                                      vxtest::ShellQuote(path) + " 2>&1",
                                  &out))
      << out << xml.c_str();
  // Only the first character is compared, which leaves a line end in xmllint's output out of it.
  // Two means that both imported records carry the attribute.
  EXPECT_EQ("2", out.substr(0, 1)) << xml.c_str();
}

}  // namespace

#ifdef VX_VXFORM
namespace {

// vxform moves data between files: export from a filled form, import into
// an emptied one, save, and the values are there for qpdf.
TEST(FormExchange, VxformExportsAndImports) {
  // The steps run in separate processes, so nothing but the data file carries the values from one
  // form to the other.
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  std::string filled = FormPdf("cli-filled.pdf", false), empty = FormPdf("cli-empty.pdf", true);
  std::string dir = vxtest::ScratchDir();
  std::string vxform = vxtest::ShellQuote(VX_VXFORM);
  for (const char* format : {"xfdf", "xml", "fdf"}) {
    SCOPED_TRACE(format);
    std::string data = dir + "/cli." + format, out = dir + "/cli-out-" + format + ".pdf";
    std::string text;
    ASSERT_EQ(0, vxtest::RunCommand(vxform + " " + vxtest::ShellQuote(filled) + " export " +
                                        format + " " + vxtest::ShellQuote(data),
                                    &text));
    EXPECT_NE(text.find("export_cpu_seconds="), std::string::npos);
    // The import and the save are steps of one command. The result goes to a file of its own for
    // each format, so the emptied form can serve as the start for all three.
    ASSERT_EQ(
        0, vxtest::RunCommand(vxform + " " + vxtest::ShellQuote(empty) + " import " + format + " " +
                              vxtest::ShellQuote(data) + " save " + vxtest::ShellQuote(out)));
    ASSERT_EQ(0, vxtest::RunCommand(
                     "qpdf --json --json-key=acroform " + vxtest::ShellQuote(out) + " 2>/dev/null",
                     &text));
    // The emptied form has no value for later, so this text can only have come through the data
    // file.
    EXPECT_NE(text.find("\"value\": \"u:later value\""), std::string::npos) << text;
  }
  // Bad arguments and a failing import.
  EXPECT_EQ(2, vxtest::RunCommand(vxform + " " + vxtest::ShellQuote(filled) +
                                  " export pdf out 2>/dev/null"));
  EXPECT_NE(0, vxtest::RunCommand(vxform + " " + vxtest::ShellQuote(filled) + " import xfdf " +
                                  vxtest::ShellQuote(dir + "/none.xfdf") + " 2>/dev/null"));
}

#ifdef VX_MODREC
// One element with 200,000 attributes on each road that reads XML from a
// file: the import of form data, the export of the modification records,
// and a change saved over them. Each ends in less time than the same road
// takes over a sound text of the same size (the attributes over 200
// elements); the records stay in the file as they were, the import fails.
TEST(FormExchange, TwoHundredThousandAttributesOnEveryXmlRoad) {
  const std::string dir = vxtest::ScratchDir();
  // The numbers run on from the given start, so no name occurs twice in an element. A repeated
  // attribute would make the XML malformed, and the text would then be refused for another reason
  // than its number of attributes.
  auto attributes = [](int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
    return out;
  };
  auto oneElement = [&](const std::string& name) {
    return "<" + name + attributes(0, 200000) + "/>";
  };
  // 200 elements with 1,000 attributes each make the same 200,000 names, from a0 to a199999. Only
  // their spread over elements differs from the single large one.
  auto spread = [&](const std::string& name) {
    std::string out;
    for (int e = 0; e < 200; ++e) out += "<" + name + attributes(e * 1000, 1000) + "/>";
    return out;
  };
  const std::string xfdfHead =
      "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields>";
  const std::string xfdfTail = "<field name=\"txt\"><value>v</value></field></fields></xfdf>";
  // Builds a PDF whose information dictionary, object 4, points to the records stream in object 5.
  // The stream's length depends on the text, so it is worked out from it.
  auto recordsPdf = [&](const std::string& name, const std::string& records) {
    const std::string stream = "<ModRecords>" + records + "</ModRecords>";
    return docfix::WriteDoc(
        name, {""},
        {"<< /Title (records) /ModRecords [5 0 R] >>",
         "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"},
        "", "/Root 1 0 R /Info 4 0 R");
  };
  const std::string vxform = vxtest::ShellQuote(VX_VXFORM), modrec = vxtest::ShellQuote(VX_MODREC);
  // A road's command writes its input files and returns the shell line without running it. The
  // flag picks the single large element or the spread ones.
  struct road {
    const char* name;
    std::function<std::string(bool hostile)> command;
  } roads[] = {
      {"xfdf import",
       [&](bool hostile) {
         const std::string file = dir + (hostile ? "/hostile.xfdf" : "/sound.xfdf");
         vxtest::WriteFile(file, xfdfHead + (hostile ? oneElement("x") : spread("x")) + xfdfTail);
         return vxform + " " + vxtest::ShellQuote(FormPdf("road-form.pdf", true)) +
                " import xfdf " + vxtest::ShellQuote(file);
       }},
      {"records export",
       [&](bool hostile) {
         const std::string pdf = recordsPdf(hostile ? "road-hostile.pdf" : "road-sound.pdf",
                                            hostile ? oneElement("version") : spread("version"));
         return modrec + " " + vxtest::ShellQuote(pdf) + " export";
       }},
      {"records change and save",
       [&](bool hostile) {
         // The file names differ from those of the export road, because this road saves over its
         // PDF.
         const std::string pdf = recordsPdf(hostile ? "road-hostile2.pdf" : "road-sound2.pdf",
                                            hostile ? oneElement("version") : spread("version"));
         return modrec + " " + vxtest::ShellQuote(pdf) + " change name '' Ann save";
       }},
  };
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    // Both commands are made before the clock starts, so writing the large files is not timed.
    const std::string hostile = r.command(true), sound = r.command(false);
    QElapsedTimer timer;
    timer.start();
    vxtest::RunCommand(hostile + " >/dev/null 2>&1");
    // Restart gives the time so far and sets the clock back to zero, so the next reading covers
    // the sound text alone.
    const qint64 refused = timer.restart();
    vxtest::RunCommand(sound + " >/dev/null 2>&1");
    const qint64 read = timer.elapsed();
    // The two times are measured against each other and not against a fixed number of
    // milliseconds, so the check does not hang on the speed of the machine.
    EXPECT_LT(refused, read) << refused << " ms against " << read << " ms";
  }
}
#endif
}  // namespace
#endif
