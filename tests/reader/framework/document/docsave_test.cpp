// Saving with modification records: incremental increments that start with
// their input, ModRecords versions checked by qpdf and xmllint, auto-save
// versions taken over by the next save, failures that change nothing, and
// masked values in exports.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docmodel_fixture.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_file_stamp.h"
#include "framework/document/rf_kept_snapshot.h"
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_source_file.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_xml2.h"

namespace {

using docfix::open_doc;
using docfix::W;

const char* kInfo = "<< /Title (records) >>";

// A one-page file whose trailer names object 3.. as Info.
std::string WriteInfoDoc(const std::string& name, const std::string& extraBodies = "") {
  std::vector<std::string> bodies = {kInfo};
  if (!extraBodies.empty()) bodies.push_back(extraBodies);
  return docfix::WriteDoc(name, {""}, bodies, "", "/Root 1 0 R /Info 4 0 R");
}

std::string Read(const std::string& path) {
  std::string bytes;
  vxtest::ReadFile(path, &bytes);
  return bytes;
}

// The object numbers of the ModRecords streams of a file, read back with a
// fresh parser.
std::vector<int> ModRecordsObjects(const std::string& path) {
  std::vector<int> nums;
  pdfopen::context_scope context;
  pdf_parser parser;
  if (parser.StartParse(W(path).c_str()) != PDFPARSE_ERROR_SUCCESS) return nums;
  pdf_dictionary* info = parser.GetDocument()->GetInfo();
  pdf_array* array = info ? info->GetArray("ModRecords") : nullptr;
  for (int i = 0; array && i < array->GetCount(); i++) {
    pdf_stream* s = array->GetStream(i);
    if (s) nums.push_back((int)s->GetObjNum());
  }
  return nums;
}

std::string StreamText(const std::string& path, int num) {
  std::string out;
  vxtest::RunCommand("qpdf --show-object=" + std::to_string(num) + " --filtered-stream-data " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  return out;
}

// The text is its own canonical form.
void ExpectCanonical(const std::string& text) {
  std::string file = vxtest::ScratchDir() + "/modrecords.xml";
  vxtest::WriteFile(file, text);
  std::string c14n;
  ASSERT_EQ(0, vxtest::RunCommand("xmllint --c14n " + vxtest::ShellQuote(file), &c14n));
  EXPECT_EQ(text, c14n);
}

std::unique_ptr<vxi_xml2_doc> ParseXml(const std::string& text) {
  std::unique_ptr<vxi_stream_reader> in(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)text.data(), text.size(), 0));
  return std::unique_ptr<vxi_xml2_doc>(in ? vxi_xml2_doc::Parse(in.get()) : nullptr);
}

std::string Attr(vxi_xml2_node* node, const char* name) {
  return node ? node->GetAttrUTF8String(name, "").c_str() : "";
}

void Change(CRF_Document* doc, const wchar_t* field, const wchar_t* from, const wchar_t* to) {
  pdf_datetime now;
  ASSERT_EQ(1, doc->AddDocumentModifyRecord(nullptr, now, 0, 0, field, L"", from, 0, 0, 0, to, 0, 0,
                                            0, L"typo"));
}

TEST(DocumentSaveRecords, TwoSavesKeepBothIncrementsAndVersions) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("xmllint");
  std::string path = WriteInfoDoc("records_twice.pdf");
  std::string original = Read(path), first;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"age", L"", L"41");
    Change(d.doc, L"age", L"41", L"42");
    Change(d.doc, L"name", L"", L"A & <B> \"C\"");
    EXPECT_EQ(2, d.doc->GetModifyRecords().GetCount());
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
    EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount()) << "a good save clears what it wrote";
    first = Read(path);
    Change(d.doc, L"age", L"42", L"43");
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  std::string second = Read(path);
  // Each output starts with its input.
  EXPECT_EQ(original, first.substr(0, original.size()));
  EXPECT_EQ(first, second.substr(0, first.size()));
  // The same through cmp, on copies of each earlier output.
  const std::string dir = vxtest::ScratchDir();
  const std::string* earlier[] = {&original, &first};
  for (int i = 0; i < 2; i++) {
    std::string copy = dir + "/records_twice_" + std::to_string(i) + ".pdf";
    ASSERT_TRUE(vxtest::WriteFile(copy, *earlier[i]));
    std::string next = dir + "/records_twice_next.pdf";
    ASSERT_TRUE(vxtest::WriteFile(next, i == 0 ? first : second));
    EXPECT_EQ(0, vxtest::RunCommand("cmp -n " + std::to_string(earlier[i]->size()) + " " +
                                    vxtest::ShellQuote(copy) + " " + vxtest::ShellQuote(next)))
        << i;
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));

  std::vector<int> nums = ModRecordsObjects(path);
  ASSERT_EQ(2u, nums.size());
  const struct {
    int records;
    const char* firstName;
    const char* oldVal;
    const char* newVal;
    const char* kind;
  } want[] = {{2, "age", "", "42", "1"}, {1, "age", "42", "43", "2"}};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    std::string text = StreamText(path, nums[i]);
    ExpectCanonical(text);
    auto xml = ParseXml(text);
    ASSERT_TRUE(xml);
    vxi_xml2_node* root = xml->GetRootElement();
    ASSERT_EQ(1, root->CountElements("version"));
    vxi_xml2_node* version = root->GetElement("version", 0);
    EXPECT_EQ("0", Attr(version, "auto_save"));
    EXPECT_EQ(32u, Attr(version, "id").size());
    EXPECT_FALSE(version->LookupAttr("sign_field")) << "no signature attributes on a save";
    EXPECT_FALSE(version->LookupAttr("signer"));
    ASSERT_EQ(want[i].records, version->CountElements("record"));
    vxi_xml2_node* record = version->GetElement("record", 0);
    EXPECT_EQ(want[i].firstName, Attr(record, "name"));
    EXPECT_EQ(want[i].oldVal, Attr(record, "old_val"));
    EXPECT_EQ(want[i].newVal, Attr(record, "new_val"));
    EXPECT_EQ(want[i].kind, Attr(record, "modify_type"));
    EXPECT_EQ("typo", Attr(record, "reason"));
  }
  // The reader's own view of the same file.
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  std::unique_ptr<CRF_ModifyRecords> all(
      CRF_ModifyRecords::LoadFromPDFDocument(d.doc->GetPDFDocument(), nullptr, true));
  ASSERT_TRUE(all);
  EXPECT_EQ(3, all->GetCount());
  EXPECT_EQ(L"A & <B> \"C\"", all->GetModifyRecord(L"name")->m_wsNewVal);
}

// A kept copy taken as a snapshot on the document's thread and written
// elsewhere holds what the usual copy holds; a file written over in place
// between the two is refused with nothing left behind; one renamed over
// the form is not read: the copy still follows the bytes the document
// reads.
TEST(DocumentSaveRecords, KeptSnapshotWrittenApart) {
  VX_REQUIRE_TOOL("qpdf");
  struct road {
    const char* name;
    // What another program does between the snapshot and the write.
    std::function<void(const std::string& form)> meanwhile;
    bool written;
  } roads[] = {
      {"untouched", [](const std::string&) {}, true},
      {"renamed over",
       [](const std::string& form) {
         const std::string other = form + ".other";
         vxtest::WriteFile(other, "not the form");
         ASSERT_EQ(0, ::rename(other.c_str(), form.c_str()));
       },
       true},
      {"appended in place",
       [](const std::string& form) {
         FILE* f = fopen(form.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         fputs("% another program\n", f);
         fclose(f);
       },
       true},
      // The document's private copy of its file serves whatever another
      // program does to the file in place.
      {"truncated in place",
       [](const std::string& form) { ASSERT_EQ(0, ::truncate(form.c_str(), 0)); }, true},
  };
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    const std::string path = WriteInfoDoc(std::string("snapshot_") + r.name[0] + ".pdf");
    const std::string copy = path + ".kept.pdf";
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"a", L"", L"snap");
    RF_KeptSnapshot snapshot;
    ASSERT_TRUE(d.doc->SnapshotKeptCopy(&snapshot));
    EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount()) << "a snapshot keeps the records";
    r.meanwhile(path);
    EXPECT_EQ(r.written, RF_WriteKeptSnapshot(snapshot, QString::fromStdString(copy)));
    const QFileInfo kept(QString::fromStdString(copy));
    const QStringList left =
        kept.dir().entryList({QStringLiteral(".") + kept.fileName() + QStringLiteral(".*.tmp")},
                             QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    if (!r.written) {
      EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy)));
      continue;
    }
    EXPECT_EQ("", pdfopen::QpdfProblems(copy));
    open_doc restored(copy);
    ASSERT_NE(restored.doc, nullptr);
    restored.doc->ImportAutoSaveModifiedData();
    ASSERT_EQ(1, restored.doc->GetModifyRecords().GetCount());
    EXPECT_EQ(L"snap", restored.doc->GetModifyRecords().GetModifyRecord(L"a")->m_wsNewVal);
  }
}

TEST(DocumentSaveRecords, AutoSaveThenSaveLeavesOneVersion) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("xmllint");
  std::string path = WriteInfoDoc("records_autosave.pdf");
  std::string copy = vxtest::ScratchDir() + "/records_autosave_copy.pdf";
  std::string autoId;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"a", L"", L"1");
    ASSERT_TRUE(d.doc->SaveAutoSaveCopy(W(copy).c_str()));
    EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount()) << "an auto-save keeps the records";
    EXPECT_EQ("", pdfopen::QpdfProblems(copy));
    std::vector<int> nums = ModRecordsObjects(copy);
    ASSERT_EQ(1u, nums.size());
    auto xml = ParseXml(StreamText(copy, nums[0]));
    ASSERT_TRUE(xml);
    vxi_xml2_node* version = xml->GetRootElement()->GetElement("version", 0);
    EXPECT_EQ("1", Attr(version, "auto_save"));
    autoId = Attr(version, "id");

    // The copy, reopened, gives its records back.
    {
      open_doc restored(copy);
      ASSERT_NE(restored.doc, nullptr);
      restored.doc->ImportAutoSaveModifiedData();
      ASSERT_EQ(1, restored.doc->GetModifyRecords().GetCount());
      EXPECT_EQ(L"1", restored.doc->GetModifyRecords().GetModifyRecord(L"a")->m_wsNewVal);
    }
    Change(d.doc, L"b", L"", L"2");
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::vector<int> nums = ModRecordsObjects(path);
  ASSERT_EQ(1u, nums.size());
  std::string text = StreamText(path, nums[0]);
  ExpectCanonical(text);
  auto xml = ParseXml(text);
  ASSERT_TRUE(xml);
  ASSERT_EQ(1, xml->GetRootElement()->CountElements("version"));
  vxi_xml2_node* version = xml->GetRootElement()->GetElement("version", 0);
  EXPECT_EQ("0", Attr(version, "auto_save"));
  EXPECT_EQ(autoId, Attr(version, "id"));
  EXPECT_EQ(2, version->CountElements("record"));
}

// A save that cannot write leaves the file, the records and the document's
// ModRecords as they were.
TEST(DocumentSaveRecords, FailedSaveChangesNothing) {
  std::string path = WriteInfoDoc("records_fail.pdf");
  std::string before = Read(path);
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  Change(d.doc, L"a", L"", L"1");
  d.doc->SetFilePath(W(vxtest::ScratchDir() + "/no/such/folder/x.pdf"));
  EXPECT_FALSE(d.doc->Save(nullptr, 0));
  EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());
  pdf_array* array = d.doc->GetPDFDocument()->GetInfo()->GetArray("ModRecords");
  EXPECT_TRUE(!array || array->GetCount() == 0) << "no version without its file";
  EXPECT_EQ(before, Read(path));
  d.doc->SetFilePath(W(path));
  ASSERT_TRUE(d.doc->Save(nullptr, 0));
  EXPECT_EQ(1u, ModRecordsObjects(path).size());
}

// A save replaces the file with a new one: the new one keeps the old
// one's permissions, so a private file does not become readable by all.
TEST(DocumentSaveRecords, SaveKeepsFileMode) {
  std::string path = WriteInfoDoc("records_mode.pdf");
  for (mode_t mode : {(mode_t)0600, (mode_t)0640, (mode_t)0664}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(0, chmod(path.c_str(), mode));
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"a", L"", std::to_wstring(mode).c_str());
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(mode, st.st_mode & 07777);
  }
}

struct callback_case {
  const char* title;
  int result;
  bool targetIsFolder;  // the final move onto the target fails
  int expected;
  std::string target;  // filled in by the test
};

int Callback(CRF_Document*, const wchar_t* temp, void* data) {
  const callback_case* c = static_cast<const callback_case*>(data);
  // The temporary file is complete and closed when the callback sees it,
  // and sits beside the target so that the final move is a rename.
  std::string tempPath = vx_wstring(temp).UTF8Encode().c_str();
  std::string bytes = Read(tempPath);
  EXPECT_NE(std::string::npos, bytes.rfind("%%EOF"));
  EXPECT_NE(c->target, tempPath);
  EXPECT_EQ(c->target.substr(0, c->target.rfind('/')), tempPath.substr(0, tempPath.rfind('/')));
  return c->result;
}

// Names in a folder that end in ".tmp": what a save left behind.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) out.push_back(name);
  }
  return out;
}

// A file made read-only is not replaced by a save (a rename would ignore
// its permissions, whoever runs the reader): the save fails and the
// document keeps its changes for another place.
TEST(DocumentSaveRecords, ReadOnlyFileIsNotReplaced) {
  std::string path = WriteInfoDoc("records_readonly.pdf");
  std::string before = Read(path);
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  Change(d.doc, L"a", L"", L"1");
  EXPECT_FALSE(d.doc->Save(nullptr, 0));
  EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());
  EXPECT_EQ(before, Read(path));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0444u, st.st_mode & 07777);
  std::string dir = path.substr(0, path.rfind('/'));
  EXPECT_TRUE(Leftovers(dir).empty());
  // Saved elsewhere, and again in place once the file may be written.
  std::string other = vxtest::ScratchDir() + "/records_readonly_copy.pdf";
  EXPECT_EQ(1, d.doc->SaveAs(0, nullptr, W(other).c_str(), nullptr, nullptr, 1));
  EXPECT_EQ("", pdfopen::QpdfProblems(other));
  ASSERT_EQ(0, chmod(path.c_str(), 0644));
  EXPECT_TRUE(d.doc->Save(nullptr, 0));
  EXPECT_EQ(1u, ModRecordsObjects(path).size());
}

TEST(DocumentSaveRecords, SaveAsCallbackStatus) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = WriteInfoDoc("records_saveas.pdf");
  const std::string dir = vxtest::ScratchDir() + "/records_saveas";
  ASSERT_EQ(0, vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(dir)));
  callback_case cases[] = {{"callback fails", 0, false, 0, ""},
                           {"copy onto the target fails", 1, true, 0, ""},
                           {"callback succeeds", 1, false, 1, ""}};
  for (callback_case& c : cases) {
    SCOPED_TRACE(c.title);
    c.target = dir + (c.targetIsFolder ? "/records_target_folder" : "/records_target.pdf");
    if (c.targetIsFolder) {
      // A folder with something in it cannot be replaced by a file.
      ASSERT_EQ(0, vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(c.target)));
      ASSERT_TRUE(vxtest::WriteFile(c.target + "/kept.txt", "old target"));
    } else {
      ASSERT_TRUE(vxtest::WriteFile(c.target, "old target"));
    }
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"a", L"", L"1");
    EXPECT_EQ(c.expected, d.doc->SaveAs(0, nullptr, W(c.target).c_str(), Callback, (void*)&c, 0));
    if (c.expected) {
      EXPECT_EQ("", pdfopen::QpdfProblems(c.target));
      EXPECT_EQ(1u, ModRecordsObjects(c.target).size());
      std::string input = Read(path);
      EXPECT_EQ(input, Read(c.target).substr(0, input.size())) << "the copy starts with its input";
    } else {
      std::string file = c.targetIsFolder ? c.target + "/kept.txt" : c.target;
      EXPECT_EQ("old target", Read(file)) << "the target is byte-equal to before";
    }
    EXPECT_EQ(std::vector<std::string>{}, Leftovers(dir)) << "no temporary file is left";
    // The document's own file does not hold that version: nothing is lost.
    EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());
    EXPECT_EQ(0u, ModRecordsObjects(path).size());
  }
}

TEST(DocumentSaveRecords, MaskedValuesInExports) {
  std::string path = WriteInfoDoc("records_mask.pdf");
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"secret", L"old pin", L"1234");
    Change(d.doc, L"open", L"", L"visible");
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  d.reader.SetMaskFields("[\"secret\"]");
  ASSERT_TRUE(d.reader.IsMaskField(L"secret"));
  // Both exports: the JSON the page gets and the XML the panels show.
  std::string json = d.doc->GetModifiedData().c_str();
  EXPECT_EQ(std::string::npos, json.find("1234")) << json;
  EXPECT_EQ(std::string::npos, json.find("old pin")) << json;
  EXPECT_NE(std::string::npos, json.find("\"new_val\" : \"visible\"")) << json;
  EXPECT_NE(std::string::npos, json.find("\"new_val\" : \"******\"")) << json;
  std::string text =
      RF_LoadMaskedModRecords(&d.reader, d.doc, d.doc->GetPDFDocument()->GetInfo()).c_str();
  EXPECT_EQ(std::string::npos, text.find("1234")) << text;
  EXPECT_EQ(std::string::npos, text.find("old pin")) << text;
  EXPECT_NE(std::string::npos, text.find("new_val=\"visible\"")) << text;
  auto xml = ParseXml(text);
  ASSERT_TRUE(xml);
  vxi_xml2_node* version = xml->GetRootElement()->GetElement("version", 0);
  ASSERT_EQ(2, version->CountElements("record"));
  for (int i = 0; i < 2; i++) {
    vxi_xml2_node* r = version->GetElement("record", i);
    if (Attr(r, "name") != "secret") continue;
    EXPECT_EQ("******", Attr(r, "old_val"));
    EXPECT_EQ("******", Attr(r, "new_val"));
  }
  // The file itself keeps the real values.
  std::string raw = CRF_ModifyRecords::LoadFromPDFDocument(d.doc->GetPDFDocument()).c_str();
  EXPECT_NE(std::string::npos, raw.find("1234"));
}

}  // namespace

namespace {

// The modrec tool on corpus forms (the pdfTeX one keeps its cross-reference
// data in a compressed stream): scripted changes, an auto-save copy and two
// saves, checked by cmp and qpdf; bad input fails with a message.
TEST(DocumentSaveRecords, ModrecToolScript) {
#ifndef VX_MODREC
  FAIL() << "modrec was not built";
#else
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("cmp");
  for (const char* rel :
       {"012-libreoffice-form/libreoffice-form.pdf", "010-pdflatex-forms/pdflatex-forms.pdf"}) {
    SCOPED_TRACE(rel);
    std::string corpus = pdfopen::Corpus(rel);
    ASSERT_TRUE(vxtest::RequireFile(corpus));
    const std::string dir = vxtest::ScratchDir();
    std::string path = dir + "/modrec_form.pdf", copy = dir + "/modrec_form_copy.pdf";
    std::string input = Read(corpus);
    ASSERT_TRUE(vxtest::WriteFile(path, input));
    std::string tool = vxtest::ShellQuote(VX_MODREC);
    std::string out;
    ASSERT_EQ(0, vxtest::RunCommand(tool + " " + vxtest::ShellQuote(path) +
                                        " change name '' Ann autosave " + vxtest::ShellQuote(copy) +
                                        " change age '' 41 save records 3 save 2>&1",
                                    &out))
        << out;
    std::string saved = Read(path);
    for (const std::string& file : {path, copy}) {
      SCOPED_TRACE(file);
      EXPECT_EQ(0, vxtest::RunCommand("cmp -n " + std::to_string(input.size()) + " " +
                                      vxtest::ShellQuote(corpus) + " " + vxtest::ShellQuote(file)));
      EXPECT_EQ("", pdfopen::QpdfProblems(file));
    }
    // Two saves: the auto-save's version became the first save's, then one
    // more version.
    std::vector<int> nums = ModRecordsObjects(path);
    ASSERT_EQ(2u, nums.size());
    for (int num : nums) ExpectCanonical(StreamText(path, num));
    const char* bad[] = {" /no/such.pdf save", " FILE bogus", " FILE records -1"};
    for (const char* b : bad) {
      SCOPED_TRACE(b);
      std::string cmd = tool + b;
      size_t at = cmd.find("FILE");
      if (at != std::string::npos) cmd.replace(at, 4, vxtest::ShellQuote(path));
      EXPECT_NE(0, vxtest::RunCommand(cmd + " 2>&1", &out));
      EXPECT_NE(std::string::npos, out.find("modrec")) << out;
    }
    EXPECT_EQ(saved, Read(path)) << "refused commands change nothing";
  }
#endif
}

}  // namespace

namespace {

// A file without an Info dictionary can store no records: each record call
// says so (0) and the log tells why, while the save itself succeeds.
TEST(DocumentSaveRecords, NoInfoDictionaryIsReported) {
  const QString logs = QString::fromStdString(vxtest::ScratchDir() + "/records-logs");
  QDir().mkpath(logs);
  QFile::remove(logs + "/log.txt");
  RF_LogSetFolders(logs, logs);
  std::string path = docfix::WriteDoc("records_no_info.pdf", {""}, {});
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    pdf_datetime now;
    EXPECT_EQ(0, d.doc->AddDocumentModifyRecord(nullptr, now, 0, 0, L"age", L"", L"", 0, 0, 0,
                                                L"41", 0, 0, 0, L""));
    EXPECT_EQ(0, d.doc->AddDocumentSignatureModifyRecord(now, L"u", L"U", 0, 0, 1, L"sig", L"", 0,
                                                         L"", 0, 0, 0, L"", 0, 0, 0, nullptr,
                                                         L"sig", L"Dr X", "", L"", "", "", ""));
    EXPECT_TRUE(d.doc->Save(nullptr, 0));
  }
  RF_LogClearFolders();
  QFile log(logs + "/log.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QByteArray text = log.readAll();
  EXPECT_TRUE(text.contains("no Info dictionary")) << text.constData();
  EXPECT_TRUE(ModRecordsObjects(path).empty());

  // With Info the same call records and says so.
  std::string withInfo = WriteInfoDoc("records_with_info.pdf");
  open_doc d(withInfo);
  ASSERT_NE(d.doc, nullptr);
  Change(d.doc, L"age", L"", L"41");
}

// An Info dictionary written straight into the trailer: the records are
// stored all the same, Info moving into an object of its own in the update
// (its entries kept), which the update's trailer names; qpdf reads both.
TEST(DocumentSaveRecords, DirectInfoMovesIntoTheUpdateWithTheRecords) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc("records_direct_info.pdf", {""}, {}, "",
                                      "/Root 1 0 R /Info << /Title (direct) /Author (Site 7) >>");
  std::string original = Read(path);
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    ASSERT_EQ(nullptr, d.doc->GetPDFDocument()->GetInfo());
    Change(d.doc, L"age", L"", L"41");
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
    EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
  }
  std::string saved = Read(path);
  EXPECT_EQ(original, saved.substr(0, original.size())) << "an incremental update";
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string trailer;
  ASSERT_EQ(
      0, vxtest::RunCommand(
             "qpdf --show-object=trailer " + vxtest::ShellQuote(path) + " 2>/dev/null", &trailer));
  std::smatch ref;
  ASSERT_TRUE(std::regex_search(trailer, ref, std::regex("/Info ([0-9]+) 0 R"))) << trailer;
  std::string info;
  vxtest::RunCommand(
      "qpdf --show-object=" + ref[1].str() + " " + vxtest::ShellQuote(path) + " 2>/dev/null",
      &info);
  EXPECT_NE(std::string::npos, info.find("/Title (direct)")) << info;
  EXPECT_NE(std::string::npos, info.find("/Author (Site 7)")) << info;
  std::vector<int> nums = ModRecordsObjects(path);
  ASSERT_EQ(1u, nums.size());
  EXPECT_NE(std::string::npos, info.find("/ModRecords [ " + std::to_string(nums[0]) + " 0 R ]"))
      << info;
  auto xml = ParseXml(StreamText(path, nums[0]));
  ASSERT_TRUE(xml);
  vxi_xml2_node* version = xml->GetRootElement()->GetElement("version", 0);
  ASSERT_EQ(1, version ? version->CountElements("record") : 0);
  EXPECT_EQ("age", Attr(version->GetElement("record", 0), "name"));
  EXPECT_EQ("41", Attr(version->GetElement("record", 0), "new_val"));
}

// The modrec tool: a value holding U+0001 and U+0007 no longer empties the
// export; the saved stream passes xmllint and the value reads back exactly.
TEST(DocumentSaveRecords, ModrecToolKeepsControlCharacters) {
#ifndef VX_MODREC
  FAIL() << "modrec was not built";
#else
  VX_REQUIRE_TOOL("xmllint");
  VX_REQUIRE_TOOL("jq");
  std::string path = WriteInfoDoc("records_control.pdf");
  std::string tool = vxtest::ShellQuote(VX_MODREC), out;
  ASSERT_EQ(0, vxtest::RunCommand(tool + " " + vxtest::ShellQuote(path) +
                                      " change name '' \"$(printf 'a\\001b\\007')\" save export",
                                  &out))
      << out;
  std::string json = out.substr(out.find('['));
  std::string file = vxtest::ScratchDir() + "/records_control.json", value;
  ASSERT_TRUE(vxtest::WriteFile(file, json));
  ASSERT_EQ(
      0, vxtest::RunCommand("jq -j '.[0].records[0].new_val' " + vxtest::ShellQuote(file), &value))
      << json;
  EXPECT_TRUE(RF_UnescapeXmlText(vx_wstring::FromUTF8(value.c_str())) == vx_wstring(L"a\x01"
                                                                                    L"b\x07"))
      << value;
  std::vector<int> nums = ModRecordsObjects(path);
  ASSERT_EQ(1u, nums.size());
  std::string xml = vxtest::ScratchDir() + "/records_control.xml";
  ASSERT_TRUE(vxtest::WriteFile(xml, StreamText(path, nums[0])));
  std::string lint;
  EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(xml) + " 2>&1", &lint))
      << lint;
  pdfopen::context_scope context;
  pdf_parser parser;
  ASSERT_EQ(PDFPARSE_ERROR_SUCCESS, parser.StartParse(W(path).c_str()));
  std::unique_ptr<CRF_ModifyRecords> back(
      CRF_ModifyRecords::LoadFromPDFDocument(parser.GetDocument(), nullptr, false));
  ASSERT_TRUE(back);
  ASSERT_EQ(1, back->GetCount());
  EXPECT_TRUE(back->GetAt(0)->m_wsNewVal == vx_wstring(L"a\x01"
                                                       L"b\x07"));
#endif
}

}  // namespace

// The file on disk is no longer the one the document read: replaced by a
// rename, written in place (also with its size and time put back),
// appended to, truncated, or saved by a second reader. The save writes
// nothing over it and says why; a file that is gone, or holds the very
// bytes read (touched, an identical copy moved over it), is written. A
// save elsewhere moves the document there, whole: the document reads its
// own copy of the file, whatever was done to the file in place.
TEST(DocumentSaveRecords, ChangedFileOnDiskIsNotWrittenOver) {
  struct row {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool refused;
    // Written over in place: only the document's own copy still holds
    // what it read, and every copy (elsewhere, kept) comes from it.
    bool in_place = false;
  };
  auto set_time = [](const std::string& path, const struct stat& st) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  };
  const std::vector<row> rows = {
      {"untouched", [](const std::string&) {}, false},
      {"gone", [](const std::string& path) { ASSERT_EQ(0, unlink(path.c_str())); }, false},
      {"renamed over with the same bytes",
       [](const std::string& path) {
         vxtest::WriteFile(path + ".new", Read(path));
         ASSERT_EQ(0, rename((path + ".new").c_str(), path.c_str()));
       },
       false},
      {"touched",
       [](const std::string& path) {
         struct timespec times[2] = {{1, 0}, {1, 0}};
         ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
       },
       false},
      {"renamed over with other bytes",
       [](const std::string& path) {
         std::string bytes = Read(path);
         bytes[bytes.size() - 12] ^= 0x20;
         vxtest::WriteFile(path + ".new", bytes);
         ASSERT_EQ(0, rename((path + ".new").c_str(), path.c_str()));
       },
       true},
      {"appended to",
       [](const std::string& path) {
         FILE* f = fopen(path.c_str(), "ab");
         ASSERT_TRUE(f);
         fputs("% another program's line\n", f);
         fclose(f);
       },
       true, true},
      {"written in place, size and time put back",
       [&](const std::string& path) {
         struct stat st;
         ASSERT_EQ(0, stat(path.c_str(), &st));
         std::string bytes = Read(path);
         bytes[bytes.size() - 12] ^= 0x20;
         FILE* f = fopen(path.c_str(), "r+b");
         ASSERT_TRUE(f);
         fwrite(bytes.data(), 1, bytes.size(), f);
         fclose(f);
         set_time(path, st);
       },
       true, true},
      {"truncated", [](const std::string& path) { ASSERT_EQ(0, truncate(path.c_str(), 100)); },
       true, true},
      {"saved by another reader",
       [](const std::string& path) {
         open_doc other(path);
         ASSERT_NE(other.doc, nullptr);
         Change(other.doc, L"b", L"", L"theirs");
         ASSERT_TRUE(other.doc->Save(nullptr, 0));
       },
       true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string path = WriteInfoDoc("records_changed_" + std::to_string(n++) + ".pdf");
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    Change(d.doc, L"a", L"", L"mine");
    r.change(path);
    const std::string theirs = Read(path);
    EXPECT_EQ(d.doc->CheckFileOnDisk() == RF_DISK_CHANGED, r.refused);
    EXPECT_EQ(d.doc->Save(nullptr, 0), !r.refused);
    if (!r.refused) continue;
    EXPECT_EQ(d.doc->GetLastSaveError(), CRF_Document::RF_SAVE_CHANGED_ON_DISK);
    EXPECT_EQ(theirs, Read(path));
    EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());
    EXPECT_TRUE(Leftovers(path.substr(0, path.rfind('/'))).empty());
    // Elsewhere: the document is that file from then on, and saves there.
    const std::string mine = path + ".mine.pdf";
    if (r.in_place) {
      EXPECT_TRUE(d.doc->GetSourceFile() && d.doc->GetSourceFile()->HasCopy());
    }
    const std::string kept = path + ".kept.pdf";
    EXPECT_TRUE(d.doc->SaveAutoSaveCopy(W(kept).c_str()));
    EXPECT_EQ("", pdfopen::QpdfProblems(kept));
    ASSERT_TRUE(d.doc->SaveToNewFile(W(mine).c_str(), 0));
    EXPECT_EQ(theirs, Read(path));
    EXPECT_EQ("", pdfopen::QpdfProblems(mine));
    EXPECT_EQ(d.doc->GetFilePath(), W(mine));
    Change(d.doc, L"a", L"mine", L"mine again");
    EXPECT_TRUE(d.doc->Save(nullptr, 0));
    EXPECT_EQ(2u, ModRecordsObjects(mine).size());
  }
}

// A save killed before its rename leaves its hidden temporary beside the
// file: the next open removes it, but not one a running save holds, nor
// another file's, nor a link.
TEST(DocumentSaveRecords, UnfinishedSaveTemporariesGoOnOpen) {
  const std::string path = WriteInfoDoc("records_leftover.pdf");
  const std::string dir = path.substr(0, path.rfind('/'));
  const std::string hex = "0123456789abcdef0123456789abcdef";
  const std::string stale = dir + "/.records_leftover.pdf." + hex + ".tmp";
  const std::string other = dir + "/.records_other.pdf." + hex + ".tmp";
  const std::string odd = dir + "/.records_leftover.pdf.not-a-save.tmp";
  vxtest::WriteFile(stale, "half a file");
  vxtest::WriteFile(other, "another file's");
  vxtest::WriteFile(odd, "not ours");
  QString held;
  const int lock = RF_CreateSaveTemp(QString::fromStdString(path), &held);
  ASSERT_GE(lock, 0);
  const std::string link = dir + "/.records_leftover.pdf.fedcba9876543210fedcba9876543210.tmp";
  ASSERT_EQ(0, symlink(other.c_str(), link.c_str()));
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(stale)));
  EXPECT_TRUE(QFile::exists(held));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(other)));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(odd)));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
  close(lock);
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
  }
  EXPECT_FALSE(QFile::exists(held));
  unlink(link.c_str());
  unlink(other.c_str());
  unlink(odd.c_str());
}
