// Damaged audit trails and files: ModRecords streams, record JSON from a
// page or a side file, auto-save versions, and the signed and copied
// versions of truncated, damaged or encrypted files. None of it may crash
// or hang the reader, and records that read must export and import back
// without loss.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../input_mutation.h"
#include "docmodel_fixture.h"
#include "framework/document/rf_modrecords.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"

namespace {

using docfix::W;

// Feeds damaged variants of seed inputs through mutation::Run, whose callback returns false when a
// rule is broken. Damaged XML is wrapped in a freshly built PDF with correct offsets, so the
// damage reaches the record readers instead of stopping at the PDF parser. Damaged JSON goes
// straight into an import, and both paths end in the same export and import check. The last test
// damages whole PDF files and cuts them at arbitrary lengths; there a null document is as good an
// answer as a version.
std::string ModStream(const std::string& xml) {
  return "<< /Type /ModRecords /Subtype /XML /Length " + std::to_string(xml.size()) +
         " >>\nstream\n" + xml + "\nendstream";
}

// A file whose Info dictionary lists the given ModRecords streams.
std::string FileWithStreams(const std::vector<std::string>& xml) {
  std::string refs;
  // Objects 1 to 3 are the catalog, the page tree and Info, so stream i is object i + 4.
  for (size_t i = 0; i < xml.size(); i++) refs += std::to_string(i + 4) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 0 /Kids [] >>",
                                     "<< /Title (t) /ModRecords [" + refs + "] >>"};
  for (const std::string& x : xml) bodies.push_back(ModStream(x));
  std::string data = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    // Noted before the object is appended: the table must give the byte where the object header
    // starts, and the damaged bodies vary in length.
    offsets.push_back(data.size());
    data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t xref = data.size();
  // The count includes the free object 0. Two streams make five bodies, so both the section and
  // /Size say 6.
  data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // A cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a space, the
    // letter, a space and the newline.
    snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}

// Records exported import back as many, and export to the same text again.
bool RoundTrips(const CRF_ModifyRecords& list) {
  vx_string text = list.ExportModifiedData();
  // A keep-all list, so that two records of one field stay apart and the counts can be compared.
  CRF_ModifyRecords back(true);
  if (back.ImportModifiedData(text.c_str(), (size_t)text.GetLength()) != list.GetCount())
    return false;
  // The count alone would miss a changed value; comparing the second export with the first catches
  // it.
  return back.ExportModifiedData() == text;
}

// Two versions with three records between them, which is the floor the stream test sets for its
// count. Character references, escaped markup and quoted JSON are included so that damage can hit
// them as well.
const char kVersion[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mod_records><version id=\"v1\" auto_save=\"0\" "
    "user_name=\"Dr. A\" create_date=\"2026-01-02 03:04:05+01:00\"><record name=\"AGE\" "
    "new_val=\"42\" old_val=\"\" old_na=\"1\" site=\"7\" modify_type=\"1\" "
    "create_date=\"2026-01-02 03:04:05+01:00\"/><record name=\"W\" new_val=\"K&#xF6;ln &amp; "
    "&lt;x&gt;\"/></version><version id=\"s\" sign_field=\"SIG\" signer=\"Dr. A\" signed=\"1\" "
    "file_action=\"2\" lock_fields=\"A,B\" version_json=\"{&quot;v&quot;:1}\"><record "
    "name=\"SIG\" signed=\"1\" signature=\"BEEF\"/></version></mod_records>";
// An auto-save version, for the reader that picks those out. Its second record has an empty name.
const char kAutoSave[] =
    "<mod_records><version id=\"a\" auto_save=\"1\"><record name=\"AGE\" new_val=\"43\" "
    "old_val=\"42\" new_hw=\"1\"/><record name=\"\" new_void=\"1\"/></version></mod_records>";

// The readers run one after another on the same document, so one that disturbed it would show up
// in the next.
TEST(ModRecordsMutation, DamagedStreamsReadOrAreSkipped) {
  pdfopen::context_scope ctx;
  // Entities that expand a billion times over, in a stream's own DTD.
  std::string laughs = "<!DOCTYPE mod_records [<!ENTITY a0 \"lol\">";
  // Each level names the one below ten times. From a1 to a9 that makes 10 to the 9th copies of a
  // three-letter text, about 3 GB if it were written out.
  for (int i = 1; i < 10; i++) {
    laughs += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; k++) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs +=
      "]><mod_records><version id=\"&a9;\" auto_save=\"1\"><record name=\"&a9;\" "
      "new_val=\"&a9;\"/>&a9;</version></mod_records>";
  const std::vector<std::string> seeds = {laughs, kVersion, kAutoSave,
                                          "<mod_records><version/><version><record/><record "
                                          "name=\"x\" old_na=\"99999999999\" new_na=\"-1\" "
                                          "auto_fill=\"1e9\"/></version></mod_records>"};
  int runs = mutation::Run("modrecords", seeds, [](const std::string& input) {
    // The damaged stream follows a sound one, as in an updated file.
    std::string file = FileWithStreams({kVersion, input});
    pdf_parser parser;
    // The PDF around the stream is sound whatever the input, so a parse failure here counts as a
    // failure of the run.
    if (parser.StartParse((const unsigned char*)file.data(), (unsigned)file.size()) !=
        PDFPARSE_ERROR_SUCCESS)
      return false;
    pdf_document* doc = parser.GetDocument();
    CRF_ModifyRecords::LoadFromPDFDocument(doc);
    CRF_ModifyRecords::LoadFromPDFDocumentWithJson(doc);
    // One filter picks a single field and the next accepts every name, so both outcomes of the
    // callback are used.
    CRF_ModifyRecords::LoadJSON(doc->GetInfo(), [](const vx_wstring& n) { return n == L"AGE"; });
    CRF_ModifyRecords::LoadXML(doc->GetInfo(), [](const vx_wstring&) { return true; });
    CRF_ModifyRecords autoSaved;
    CRF_ModifyRecords::LoadAutoSaveModRecords(doc, autoSaved);
    // The loaded lists belong to the caller, hence the unique_ptr. This load keeps records apart;
    // the next one merges them, so its count may fall below three and is not checked.
    std::unique_ptr<CRF_ModifyRecords> all(
        CRF_ModifyRecords::LoadFromPDFDocument(doc, &autoSaved, true));
    std::unique_ptr<CRF_ModifyRecords> merged(
        CRF_ModifyRecords::LoadFromPDFDocument(doc, nullptr, false));
    // The sound stream's three records are never lost to the damaged one.
    if (!all || !merged || all->GetCount() < 3) return false;
    return RoundTrips(*all);
  });
  // More runs than seeds means that altered inputs were tried besides the seeds themselves.
  EXPECT_GT(runs, (int)seeds.size());
}

TEST(ModRecordsMutation, DamagedJsonImportsOrAddsNothing) {
  // The seeds mix types within a member, put values that are no objects among the records, carry a
  // trailing comment, and nest 100,000 arrays deep.
  const std::vector<std::string> seeds = {
      "[{\"name\": \"AGE\", \"new_val\": \"42\", \"new_na\": true, \"old_na\": \"0\", "
      "\"auto_fill\": 2.9, \"site\": 7, \"create_date\": \"2026-01-02 03:04:05+01:00\"}, "
      "{\"name\": \"SIG\", \"signed\": 1, \"lock_fields\": \"A,B\", \"version_json\": "
      "\"{\\\"v\\\":1}\", \"nested\": {\"x\": [1, 2]}}]",
      "[1, \"x\", null, {\"name\": \"B\", \"new_val\": \"\\u00e9\\ud83d\\ude00\\u0000z\"}, "
      "{\"name\": 5, \"old_hw\": 1e308, \"new_hw\": -1e308}] // comment",
      "[{\"\": \"\", \"file_action\": 3}, {}, [[[[[[[[{}]]]]]]]]]",
      std::string(100000, '[') + std::string(100000, ']'),
  };
  int runs = mutation::Run("modrecords-json", seeds, [](const std::string& input) {
    CRF_ModifyRecords list(true);
    int added = list.ImportModifiedData(input.data(), input.size());
    // The return value and the list have to agree, also at 0 when the text is refused.
    if (added != list.GetCount() || added < 0) return false;
    // An empty list goes through this too: its export must import as 0 records.
    return RoundTrips(list);
  });
  EXPECT_GT(runs, (int)seeds.size());
}

// Versions are cut from a file at lengths read from a signature's byte
// range, which a damaged file makes anything; the file itself may be cut
// short or damaged too.
TEST(DocumentVersionsMutation, CutAndDamagedFilesGiveVersionsOrNothing) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string corpus = vxtest::CorpusDir() + "/sample-files/";
  std::vector<std::string> seeds;
  for (const char* rel :
       {"001-trivial/minimal-document.pdf", "012-libreoffice-form/libreoffice-form.pdf",
        "024-annotations/annotated_pdf.pdf", "008-reportlab-inline-image/inline-image.pdf",
        "010-pdflatex-forms/pdflatex-forms.pdf"}) {
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(corpus + rel, &bytes)) << rel;
    seeds.push_back(bytes);
  }
  // An encrypted file with an update appended, so that its first revision
  // is a version of it.
  std::string enc = vxtest::ScratchDir() + "/mutation_enc.pdf";
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --encrypt u1 o1 256 -- " +
                                  vxtest::ShellQuote(corpus + "024-annotations/annotated_pdf.pdf") +
                                  " " + vxtest::ShellQuote(enc)));
  std::string encBytes;
  ASSERT_TRUE(vxtest::ReadFile(enc, &encBytes));
  pdfopen::context_scope ctx;
  docfix::test_reader reader;
  {
    const std::string locked = corpus +
                               "005-libreoffice-writer-password/"
                               "libreoffice-writer-password.pdf";
    // These two files are undamaged, so the loop below tests wrong lengths on their own, with
    // encryption in play.
    for (const auto& open : {std::make_pair(enc, "u1"), std::make_pair(locked, "openpassword")}) {
      SCOPED_TRACE(open.first);
      std::string bytes;
      ASSERT_TRUE(vxtest::ReadFile(open.first, &bytes));
      CRF_Document* doc =
          CRF_Document::ParseFile(&reader, W(open.first).c_str(), RF_OPEN_LOCAL, open.second);
      ASSERT_NE(doc, nullptr);
      mutation::generator gen(7);
      for (int i = 0; i < 64; i++) {
        // The first three lengths are size - 1, size and size + 1, around the end of the file; the
        // others fall inside it.
        uint32_t length =
            i < 3 ? (uint32_t)bytes.size() + i - 1 : (uint32_t)gen.Below(bytes.size());
        // Either result is accepted, but a version that was made has to be closed before its
        // parent.
        if (CRF_Document* v = CRF_Document::ParseSignedVersion(&reader, doc, length))
          CRF_Document::CloseDocument(&reader, v);
      }
      if (CRF_Document* copy = CRF_Document::ParseCopyedVersion(&reader, doc))
        CRF_Document::CloseDocument(&reader, copy);
      CRF_Document::CloseDocument(&reader, doc);
    }
  }
  // Lives outside the callback and is captured by reference, so the lengths go on from one input
  // to the next instead of starting over.
  mutation::generator lengths(3);
  int runs = mutation::Run("versions", seeds, [&](const std::string& input) {
    CRF_Document* doc = CRF_Document::ParseMemory(&reader, input.data(), (int)input.size(), 0);
    // A file too damaged to open is an allowed outcome.
    if (!doc) return true;
    for (int i = 0; i < 4; i++) {
      // The whole length is tried first. The bound of size + 2 lets later picks reach one byte
      // past the end, and keeps the bound above 0 for an empty input.
      uint32_t length = i == 0 ? (uint32_t)input.size() : (uint32_t)lengths.Below(input.size() + 2);
      if (CRF_Document* v = CRF_Document::ParseSignedVersion(&reader, doc, length)) {
        // A damaged page tree can leave a version without pages, so the count is asked before the
        // first page is loaded.
        if (v->GetPageCount() > 0) v->GetPage(0);
        CRF_Document::CloseDocument(&reader, v);
      }
    }
    if (CRF_Document* copy = CRF_Document::ParseCopyedVersion(&reader, doc))
      CRF_Document::CloseDocument(&reader, copy);
    CRF_Document::CloseDocument(&reader, doc);
    return true;
  });
  EXPECT_GT(runs, (int)seeds.size());
}

}  // namespace
