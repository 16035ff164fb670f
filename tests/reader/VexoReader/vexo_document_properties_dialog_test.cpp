// The document attributes dialog against pdfinfo (metadata, version, pages,
// size) and qpdf --show-encryption (permissions) on files qpdf encrypts
// withholding one right each; then the reader's switches, read-only mode,
// locked and missing fields, a signed file and the certify number.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "VexoDocumentPropertiesDlg.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

// The certify number is read from the RZBH entry. One date has a zone offset and the other ends in
// Z, so both forms must reach the dialog's labels unchanged.
const char kInfo[] =
    "<< /Title (Visit 3 form) /Author (Site 12) /Subject (Vitals) /Keywords (bp; pulse) "
    "/Creator (formgen) /Producer (test) /CreationDate (D:20240102030405+01'00') "
    "/ModDate (D:20250607080910Z) /RZBH (CN-2024-0042) >>";

// Pages of the sizes given (points); `fields` become the AcroForm's fields
// (and the first page's widgets); `info` the document information.
std::string Pdf(const std::string& name, const std::vector<std::pair<int, int>>& sizes,
                const std::vector<std::string>& fields = {}, const std::string& info = kInfo) {
  // Objects are numbered by their place in the list: 1 catalog, 2 page tree, then the pages, the
  // information and the fields. With two pages and one field, the pages are 3 and 4, `first` is 5
  // (the information) and the field is 6.
  int first = 3 + int(sizes.size());
  std::string kids, widgets;
  for (size_t i = 0; i < sizes.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
  // One list serves both /Fields and the first page's /Annots, since each field is merged with its
  // only widget.
  for (size_t i = 0; i < fields.size(); ++i) widgets += std::to_string(first + 1 + i) + " 0 R ";
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R" +
          (fields.empty() ? std::string() : " /AcroForm << /Fields [" + widgets + "] >>") + " >>",
      "<< /Type /Pages /Count " + std::to_string(sizes.size()) + " /Kids [" + kids + "] >>"};
  for (size_t i = 0; i < sizes.size(); ++i)
    all.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(sizes[i].first) +
                  " " + std::to_string(sizes[i].second) + "]" +
                  (i == 0 && !fields.empty() ? " /Annots [" + widgets + "]" : "") + " >>");
  // The information has to go in between the pages and the fields. Any other order would make the
  // trailer's /Info and the widget references point at the wrong objects.
  all.push_back(info);
  for (const std::string& f : fields) all.push_back(f);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(
      path, pdfopen::BuildPdf(all, "/Root 1 0 R /Info " + std::to_string(first) + " 0 R").data);
  return path;
}

// `flags` is the field's Ff value, where 1 is read-only, 2 is required and 3 is both.
std::string Field(const std::string& name, int flags, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Ff " + std::to_string(flags) +
         " /Rect [10 10 90 30] " + extra + " >>";
}

// Raw dates keep the file's own D: strings, which is the form the dialog is compared in. An entry
// pdfinfo does not print reads as an empty string through the map's operator[].
std::map<std::string, std::string> PdfInfo(const std::string& path) {
  QByteArray out;
  EXPECT_EQ(dlgtest::Run("pdfinfo", {"-rawdates", QString::fromStdString(path)}, &out), 0)
      << "pdfinfo is needed";
  std::map<std::string, std::string> info;
  for (const QString& line : QString::fromUtf8(out).split('\n')) {
    // Split at the first colon, because values can hold colons too: "CreationDate: D:2024..."
    // gives the key CreationDate and keeps the D: in the value.
    int colon = line.indexOf(':');
    if (colon > 0)
      info[line.left(colon).toStdString()] = line.mid(colon + 1).trimmed().toStdString();
  }
  return info;
}

// The text after the colon must be exactly "allowed", so "not allowed" gives false. A right
// missing from the output also reads as false when looked up with operator[], so callers should
// check that a known key is present.
std::map<std::string, bool> QpdfRights(const std::string& path) {
  QByteArray out;
  EXPECT_EQ(dlgtest::Run("qpdf", {"--show-encryption", QString::fromStdString(path)}, &out), 0)
      << "qpdf is needed";
  std::map<std::string, bool> rights;
  for (const QString& line : QString::fromUtf8(out).split('\n')) {
    int colon = line.lastIndexOf(':');
    if (colon > 0)
      rights[line.left(colon).trimmed().toStdString()] = line.mid(colon + 1).trimmed() == "allowed";
  }
  return rights;
}

// A label that is not found fails the test but returns an empty string, so the remaining checks
// still run instead of dereferencing null.
std::string Text(VexoDocumentPropertiesDlg& d, const char* label) {
  QLabel* l = d.Value(QString::fromLatin1(label));
  EXPECT_TRUE(l) << label;
  return l ? l->text().toStdString() : "";
}

// Any text but the two expected ones is a failure of its own. Without that check, an empty label
// would pass as "Not Allowed".
bool Allowed(VexoDocumentPropertiesDlg& d, const char* label) {
  std::string t = Text(d, label);
  EXPECT_TRUE(t == "Allowed" || t == "Not Allowed") << label << ": " << t;
  return t == "Allowed";
}

// Turns pdfinfo's points into the dialog's text at 72 points to the inch: "595 x 842 pts" gives
// 595 / 72 = 8.26 and 842 / 72 = 11.69. The scan stops after the second number, so a paper name
// behind it does no harm.
std::string Inches(const std::string& pdfinfoSize) {
  double w = 0, h = 0;
  sscanf(pdfinfoSize.c_str(), "%lf x %lf", &w, &h);
  return QString::asprintf("%.2f x %.2f in", double(float(w) / 72.0f), double(float(h) / 72.0f))
      .toStdString();
}

TEST(VexoDocumentPropertiesDlg, AttributesAgreeWithPdfinfoAndQpdf) {
  app_scope app;
  std::string plain = Pdf("attrs_plain.pdf", {{595, 842}, {612, 792}}, {Field("a", 0)});
  struct Case {
    const char* name;
    QStringList qpdf;  // encryption arguments; empty: the plain file
    // 256-bit encryption makes qpdf raise the version to 1.7, while 128-bit RC4 fits the 1.4 of
    // the plain file.
    const char* version;
  } cases[] = {
      {"plain", {}, "1.4"},
      {"no print", {"--encrypt", "", "own", "256", "--print=none", "--"}, "1.7"},
      {"no copy", {"--encrypt", "", "own", "256", "--extract=n", "--"}, "1.7"},
      {"no assembly", {"--encrypt", "", "own", "256", "--assemble=n", "--"}, "1.7"},
      {"no annotate", {"--encrypt", "", "own", "256", "--annotate=n", "--"}, "1.7"},
      {"no forms", {"--encrypt", "", "own", "256", "--form=n", "--"}, "1.7"},
      {"no modify", {"--encrypt", "", "own", "256", "--modify-other=n", "--"}, "1.7"},
      {"rc4 no copy",
       {"--allow-weak-crypto", "--encrypt", "", "own", "128", "--use-aes=n", "--extract=n", "--"},
       "1.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = plain;
    if (!c.qpdf.isEmpty()) {
      path = vxtest::ScratchDir() + "/attrs_" + QString(c.name).replace(' ', '_').toStdString() +
             ".pdf";
      // The empty user password lets the file open without a prompt and with user rights, so the
      // withheld right takes effect. The input and output paths must follow the "--" that closes
      // the encryption options.
      QStringList args = c.qpdf;
      args << QString::fromStdString(plain) << QString::fromStdString(path);
      ASSERT_EQ(dlgtest::Run("qpdf", args), 0);
    }
    shown_window w;
    ASSERT_TRUE(w.Open(path));
    VexoDocumentPropertiesDlg d(w.window.get(), w.window.get());
    std::map<std::string, std::string> info = PdfInfo(path);
    EXPECT_EQ(Text(d, "titleLabel"), info["Title"]);
    EXPECT_EQ(Text(d, "authorLabel"), info["Author"]);
    EXPECT_EQ(Text(d, "subjectLabel"), info["Subject"]);
    EXPECT_EQ(Text(d, "keywordsLabel"), info["Keywords"]);
    EXPECT_EQ(Text(d, "applicationLabel"), info["Creator"]);
    EXPECT_EQ(Text(d, "createdLabel"), info["CreationDate"]);
    EXPECT_EQ(Text(d, "modifiedLabel"), info["ModDate"]);
    EXPECT_EQ(Text(d, "pdfVersionLabel"), info["PDF version"]);
    // The fixed version catches what the comparison above cannot, such as both sides being empty.
    EXPECT_EQ(Text(d, "pdfVersionLabel"), c.version);
    EXPECT_EQ(Text(d, "numberOfPageLabel"), info["Pages"]);
    // pdfinfo adds the unit and the dialog's label holds the bare number.
    EXPECT_EQ(Text(d, "fileSizeLabel") + " bytes", info["File size"]);
    // The current page is the first, A4.
    EXPECT_EQ(Text(d, "pageSizeLabel"), Inches(info["Page size"]));
    EXPECT_EQ(Text(d, "pageSizeLabel"), "8.26 x 11.69 in");
    EXPECT_EQ(Text(d, "certifySNLabel"), "CN-2024-0042");
    EXPECT_EQ(Text(d, "fileLabel"),
              QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    EXPECT_EQ(Text(d, "locationLabel"),
              QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
    // An unencrypted file has no rights for qpdf to list, so the labels are checked for "Allowed"
    // directly.
    if (c.qpdf.isEmpty()) {
      for (const char* l : {"modifyLabel", "printLabel", "assembleLabel", "copyLabel",
                            "pageExtractionLabel", "commentLabel", "fillFormLabel"})
        EXPECT_TRUE(Allowed(d, l)) << l;
      continue;
    }
    std::map<std::string, bool> q = QpdfRights(path);
    // Shows that the report was parsed and still uses this wording; otherwise the lookups below
    // would quietly read false.
    ASSERT_TRUE(q.count("modify document assembly"));
    EXPECT_EQ(Allowed(d, "printLabel"), q["print low resolution"]);
    EXPECT_EQ(Allowed(d, "copyLabel"), q["extract for any purpose"]);
    EXPECT_EQ(Allowed(d, "assembleLabel"), q["modify document assembly"]);
    // Page extraction follows the assembly right and not the copy right, so "no copy" leaves it
    // allowed and "no assembly" withholds it.
    EXPECT_EQ(Allowed(d, "pageExtractionLabel"), q["modify document assembly"]);
    EXPECT_EQ(Allowed(d, "commentLabel"), q["modify annotations"]);
    // Either right is enough to fill in fields.
    EXPECT_EQ(Allowed(d, "fillFormLabel"), q["modify annotations"] || q["modify forms"]);
    EXPECT_EQ(Allowed(d, "modifyLabel"), q["modify other"]);
    // Encrypted files are neither signed nor certified here.
    EXPECT_FALSE(Allowed(d, "signLabel"));
    EXPECT_FALSE(Allowed(d, "certifyLabel"));
    // --form=n withholds only the forms right and leaves annotations allowed, so filling must stay
    // allowed. The comparison above would also hold if both sides were false.
    if (std::string(c.name) == "no forms") {
      EXPECT_TRUE(Allowed(d, "fillFormLabel"));
    }
  }
}

TEST(VexoDocumentPropertiesDlg, LetterPageAndMissingEntries) {
  app_scope app;
  // Only a producer is given, so the labels for the other entries must be empty rather than show
  // some filler text.
  std::string path = Pdf("attrs_letter.pdf", {{612, 792}}, {}, "<< /Producer (test) >>");
  shown_window w;
  ASSERT_TRUE(w.Open(path));
  VexoDocumentPropertiesDlg d(w.window.get(), w.window.get());
  EXPECT_EQ(Text(d, "pageSizeLabel"), "8.50 x 11.00 in");
  EXPECT_EQ(Text(d, "pageSizeLabel"), Inches(PdfInfo(path)["Page size"]));
  for (const char* l : {"titleLabel", "authorLabel", "certifySNLabel", "createdLabel"})
    EXPECT_EQ(Text(d, l), "") << l;
  EXPECT_EQ(Text(d, "numberOfPageLabel"), "1");
}

TEST(VexoDocumentPropertiesDlg, ReaderSwitchesFieldsAndSignatures) {
  app_scope app;
  // One writable field beside a read-only one is enough for filling to be allowed; in the next
  // file both are read-only.
  std::string form = Pdf("attrs_form.pdf", {{595, 842}}, {Field("a", 0), Field("b", 1)});
  std::string locked = Pdf("attrs_locked.pdf", {{595, 842}}, {Field("a", 1), Field("b", 1)});
  std::string nofields = Pdf("attrs_nofields.pdf", {{595, 842}});
  // The byte range and the one-byte contents cannot verify, so this case depends on the signature
  // field having a value, not on the signature being valid.
  std::string signedFile = Pdf(
      "attrs_signed.pdf", {{595, 842}},
      {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [10 10 90 30] /V << /Type /Sig "
       "/Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 1 2 3] "
       "/Contents <00> >> >>"});
  struct Case {
    const char* name;
    std::string file;
    // A null `set` leaves the reader's switches as they start. `expect` names only the labels a
    // case is about, and the others go unchecked.
    std::function<void(VexoReader*)> set;
    std::map<std::string, bool> expect;
  } cases[] = {
      {"all on",
       form,
       nullptr,
       {{"modifyLabel", true},
        {"printLabel", true},
        {"copyLabel", true},
        {"commentLabel", true},
        {"fillFormLabel", true},
        {"certifyLabel", true}}},
      {"print off", form, [](VexoReader* r) { r->m_bPrint = 0; }, {{"printLabel", false}}},
      {"copy off", form, [](VexoReader* r) { r->m_bCopy = 0; }, {{"copyLabel", false}}},
      {"mark only",
       form,
       [](VexoReader* r) {
         // Turning off filling and annotating must not affect the modify label, which stays
         // allowed here and is withheld by read-only mode in the next case.
         r->m_bFillPermission = 0;
         r->m_bAnnotatePermission = 0;
       },
       {{"commentLabel", false}, {"fillFormLabel", false}, {"modifyLabel", true}}},
      {"read-only mode",
       form,
       [](VexoReader* r) { r->SetReadOnlyMode(1); },
       {{"modifyLabel", false}}},
      {"all fields read-only", locked, nullptr, {{"fillFormLabel", false}, {"commentLabel", true}}},
      {"no fields", nofields, nullptr, {{"fillFormLabel", false}, {"certifyLabel", true}}},
      {"signed", signedFile, nullptr, {{"certifyLabel", false}, {"assembleLabel", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_window w;
    ASSERT_TRUE(w.Open(c.file));
    // The switches are set before the dialog is built, because its labels are read right after
    // construction with no refresh between.
    if (c.set) c.set(w.window.get());
    VexoDocumentPropertiesDlg d(w.window.get(), w.window.get());
    if (std::string(c.name) == "all on") dlgtest::Shot(&d, "document_properties_dialog");
    for (const auto& e : c.expect) EXPECT_EQ(Allowed(d, e.first.c_str()), e.second) << e.first;
  }
}

// Only the read-only bit counts. Flags 1 and 3 both contain it, while 2 is required but writable,
// so a test for any nonzero flag would wrongly call the last case locked. A document with no
// fields counts as locked, which agrees with the "no fields" case above, where filling is not
// allowed.
TEST(VexoDocumentPropertiesDlg, IsAllFieldsLocked) {
  app_scope app;
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    int locked;
  } cases[] = {
      {"none", {}, 1},
      {"all read-only", {Field("a", 1), Field("b", 3)}, 1},
      {"one writable", {Field("a", 1), Field("b", 2)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_window w;
    ASSERT_TRUE(w.Open(Pdf(std::string("locked_") + c.name + ".pdf", {{200, 200}}, c.fields)));
    // Compared as truth values, so any nonzero result means locked.
    EXPECT_EQ(IsAllFieldsLocked(w.Doc()) != 0, c.locked != 0);
  }
  // A null document gives the same answer as one without fields.
  EXPECT_NE(IsAllFieldsLocked(nullptr), 0);
}

}  // namespace
