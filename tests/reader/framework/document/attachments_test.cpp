// Attachments listed in EmbeddedFiles: what poppler's pdfdetach lists and
// extracts, check sums against md5sum, the name tree, and failed attaches
// that leave nothing behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "docmodel_fixture.h"
#include "framework/document/rf_embedded_file.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "test_hex.h"
#include "test_source.h"
#include "vx/vx_stream.h"
#include "vx/vx_system.h"

namespace {

using docfix::open_doc;
using docfix::W;
using docfix::XrefObjects;

std::string Hex(const vx_string& bytes) { return vxtest::Hex(bytes.c_str(), bytes.GetLength()); }

TEST(DocumentAttachments, DetachListsAndExtracts) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfdetach");
  VX_REQUIRE_TOOL("md5sum");
  const std::string dir = vxtest::ScratchDir();
  const struct {
    std::string file;
    std::string bytes;
  } files[] = {{dir + "/visit notes.txt", "visit 3: no findings\n"},
               {dir + "/a_lab.csv", std::string("id,val\n1,\0\xff\n", 12)}};
  std::string path = docfix::WriteDoc("attach.pdf", {""}, {});
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    for (const auto& f : files) {
      ASSERT_TRUE(vxtest::WriteFile(f.file, f.bytes));
      EXPECT_GT(d.doc->AttachFile(W(f.file)), 0u);
    }
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -list " + vxtest::ShellQuote(path), &list));
  // Sorted by name, as the name tree keeps them.
  EXPECT_EQ("2 embedded files\n1: a_lab.csv\n2: visit notes.txt\n", list);

  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_NameTree tree(d.doc->GetPDFDocument(), "EmbeddedFiles");
  vx_objectarray_tmpl<vx_wstring> names;
  vx_array_tmpl<pdf_object*> values;
  ASSERT_EQ(2, tree.EnumerateAllNames(names, values));
  for (int i = 0; i < 2; i++) {
    const auto& f = files[1 - i];
    SCOPED_TRACE(f.file);
    std::string out = dir + "/detached.bin";
    ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -save " + std::to_string(i + 1) + " -o " +
                                    vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(path)));
    EXPECT_EQ(
        0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(f.file)));
    std::string md5;
    vxtest::RunCommand("md5sum " + vxtest::ShellQuote(f.file), &md5);
    ASSERT_NE(values[i], nullptr);
    pdf_dictionary* params = FileSpec_Get_EF_F(values[i]->GetDict());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(md5.substr(0, 32), Hex(params->GetString("CheckSum")));
    EXPECT_EQ(RF_SafeFileBaseName(W(f.file)), names[i]);
  }
}

TEST(DocumentAttachments, FailedAttachLeavesNoObjects) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc("attach_fail.pdf", {""}, {});
  std::set<int> before = XrefObjects(path);
  ASSERT_FALSE(before.empty());
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    const char* bad[] = {"/no/such/file.txt", "", "/"};
    for (const char* b : bad) {
      SCOPED_TRACE(b);
      EXPECT_EQ(0u, d.doc->AttachFile(W(b)));
    }
    CRF_NameTree tree(d.doc->GetPDFDocument(), "EmbeddedFiles");
    vx_objectarray_tmpl<vx_wstring> names;
    vx_array_tmpl<pdf_object*> values;
    EXPECT_EQ(0, tree.EnumerateAllNames(names, values));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  EXPECT_EQ(before, XrefObjects(path));
}

// The names the EmbeddedFiles tree lists, in order.
std::vector<std::string> TreeNames(pdf_document* doc) {
  vx_objectarray_tmpl<vx_wstring> names;
  vx_array_tmpl<pdf_object*> values;
  CRF_NameTree(doc, "EmbeddedFiles").EnumerateAllNames(names, values);
  std::vector<std::string> out;
  for (int i = 0; i < names.GetSize(); i++) out.push_back(names[i].UTF8Encode().c_str());
  return out;
}

// A new Filespec dictionary in the document holding `bytes` under `name`
// (no name at all when empty); its dictionary.
pdf_dictionary* NewSpec(pdf_document* doc, const std::string& name, const std::string& bytes) {
  CRF_FileSpec filespec(nullptr);
  if (!filespec.CreateFileSpecObj(doc)) return nullptr;
  std::unique_ptr<vxi_stream_reader> data(vxi_stream_reader::CreateMemoryStreamReader(
      (unsigned char*)bytes.data(), bytes.size(), FALSE));
  if (!filespec.AttachFileStream(W(name.empty() ? "x" : name), data.get())) return nullptr;
  if (name.empty()) {
    filespec.GetDict()->RemoveAt("F");
    filespec.GetDict()->RemoveAt("UF");
  }
  return filespec.GetDict();
}

TEST(FileAttachment, AddListDelete) {
  std::string path = docfix::WriteDoc("fileattach.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  pdf_document* doc = d.doc->GetPDFDocument();
  CRF_FileAttachment files(doc);
  vx_array_tmpl<pdf_object*> list;
  EXPECT_EQ(0, files.GetFileAttachments(list));

  pdf_dictionary* a1 = NewSpec(doc, "a.txt", "one");
  pdf_dictionary* a2 = NewSpec(doc, "a.txt", "two");
  pdf_dictionary* a3 = NewSpec(doc, "a.txt", "three");
  pdf_dictionary* u1 = NewSpec(doc, "", "u1");
  pdf_dictionary* u2 = NewSpec(doc, "", "u2");
  ASSERT_TRUE(a1 && a2 && a3 && u1 && u2);
  const struct {
    pdf_object* filespec;
    int result;
  } adds[] = {{a1, 1}, {a2, 1}, {a1, 1}, {u1, 1}, {a3, 1}, {u2, 1}, {nullptr, 0}};
  for (const auto& add : adds) EXPECT_EQ(add.result, files.AddFileAttachment(add.filespec));
  // A direct dictionary cannot be referred to from the tree.
  pdf_dictionary direct;
  direct.SetAtName("Type", "Filespec");
  EXPECT_EQ(0, files.AddFileAttachment(&direct));
  // Same-named files all stay listed; adding one twice lists it once.
  EXPECT_EQ((std::vector<std::string>{"Untitled Object 1", "Untitled Object 2", "a.txt",
                                      "a.txt (2)", "a.txt (3)"}),
            TreeNames(doc));
  list.RemoveAll();
  ASSERT_EQ(5, files.GetFileAttachments(list));
  EXPECT_EQ((pdf_object*)u1, list[0]);
  EXPECT_EQ((pdf_object*)a3, list[4]);

  EXPECT_EQ(1, files.DelFileAttachment(a2));
  EXPECT_EQ(0, files.DelFileAttachment(a2));
  EXPECT_EQ(0, files.DelFileAttachment(nullptr));
  EXPECT_EQ(
      (std::vector<std::string>{"Untitled Object 1", "Untitled Object 2", "a.txt", "a.txt (3)"}),
      TreeNames(doc));
  // The freed name is used again before a higher one.
  EXPECT_EQ(1, files.AddFileAttachment(a2));
  EXPECT_EQ("a.txt (2)", TreeNames(doc)[3]);
  // The objects stay after their entry goes.
  EXPECT_EQ(1, files.DelFileAttachment(a1));
  EXPECT_NE(nullptr, doc->GetIndirectObject(a1->GetObjNum(), nullptr));
}

// A tree split into leaves: additions go into the leaf whose range holds
// them and ranges widen, so readers that look names up by range find every
// file. pdfdetach and qpdf judge the saved file.
TEST(FileAttachment, SplitTreeStaysSearchable) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfdetach");
  std::vector<std::string> bodies = {
      "<< /Kids [5 0 R 6 0 R] >>",
      "<< /Limits [(b.txt) (d.txt)] /Names [(b.txt) 7 0 R (d.txt) 8 0 R] >>",
      "<< /Limits [(m.txt) (p.txt)] /Names [(m.txt) 9 0 R (p.txt) 10 0 R] >>"};
  const char* names[] = {"b.txt", "d.txt", "m.txt", "p.txt"};
  for (int i = 0; i < 4; i++)
    bodies.push_back("<< /Type /Filespec /F (" + std::string(names[i]) + ") /EF << /F " +
                     std::to_string(11 + i) + " 0 R >> >>");
  for (int i = 0; i < 4; i++)
    bodies.push_back("<< /Type /EmbeddedFile /Length 1 >>\nstream\n" + std::to_string(i) +
                     "\nendstream");
  std::string path =
      docfix::WriteDoc("fileattach_kids.pdf", {""}, bodies, "/Names << /EmbeddedFiles 4 0 R >>");
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    pdf_document* doc = d.doc->GetPDFDocument();
    CRF_FileAttachment files(doc);
    for (const char* n : {"a.txt", "c.txt", "f.txt", "z.txt", "b.txt"})
      ASSERT_EQ(1, files.AddFileAttachment(NewSpec(doc, n, n)));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "b.txt (2)", "c.txt", "d.txt", "f.txt",
                                        "m.txt", "p.txt", "z.txt"}),
              TreeNames(doc));
    const struct {
      uint32_t leaf;
      const char* low;
      const char* high;
    } ranges[] = {{5, "a.txt", "d.txt"}, {6, "f.txt", "z.txt"}};
    for (const auto& r : ranges) {
      pdf_array* limits = doc->GetIndirectObject(r.leaf, nullptr)->GetDict()->GetArray("Limits");
      ASSERT_NE(limits, nullptr);
      EXPECT_EQ(r.low, std::string(limits->GetString(0).c_str()));
      EXPECT_EQ(r.high, std::string(limits->GetString(1).c_str()));
    }
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -list " + vxtest::ShellQuote(path), &list));
  EXPECT_EQ(
      "9 embedded files\n1: a.txt\n2: b.txt\n3: b.txt\n4: c.txt\n5: d.txt\n6: f.txt\n7: m.txt\n"
      "8: p.txt\n9: z.txt\n",
      list);
}

// What a module storing its configuration in the file does: a new
// specification, its bytes from memory, listed; found again by name after
// a save and the bytes replaced in place.
TEST(FileAttachment, StoredConfigurationRoundTrip) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfdetach");
  const std::string config = "<config><dict name=\"a\"/></config>\n";
  std::string path = docfix::WriteDoc("fileattach_config.pdf", {""}, {});
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    pdf_document* doc = d.doc->GetPDFDocument();
    ASSERT_EQ(1, CRF_FileAttachment(doc).AddFileAttachment(NewSpec(doc, "conf.xml", config)));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  const std::string replaced = "<config/>\n";
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    vx_array_tmpl<pdf_object*> list;
    ASSERT_EQ(1, CRF_FileAttachment(d.doc->GetPDFDocument()).GetFileAttachments(list));
    CRF_FileSpec filespec(list[0]->GetDict());
    EXPECT_EQ(W("conf.xml"), filespec.GetDA_F());
    std::unique_ptr<vxi_stream_reader> data(vxi_stream_reader::CreateMemoryStreamReader(
        (unsigned char*)replaced.data(), replaced.size(), FALSE));
    ASSERT_TRUE(filespec.ReAttachFileStream(filespec.GetDA_F(), data.get()));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string list, out = vxtest::ScratchDir() + "/conf_out.xml", bytes;
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -list " + vxtest::ShellQuote(path), &list));
  EXPECT_EQ("1 embedded files\n1: conf.xml\n", list);
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -save 1 -o " + vxtest::ShellQuote(out) + " " +
                                  vxtest::ShellQuote(path)));
  ASSERT_TRUE(vxtest::ReadFile(out, &bytes));
  EXPECT_EQ(replaced, bytes);
}

// Writes a one-attachment file ("data.bin") with the fixture; its path.
std::string AttachmentFile(const std::string& name, const std::string& args) {
  std::string script = vxtest::TestSource("reader/framework/document/attach_fixture.py");
  std::string path = vxtest::ScratchDir() + "/" + name;
  EXPECT_EQ(0, vxtest::RunCommand("python3 " + vxtest::ShellQuote(script) + " " +
                                  vxtest::ShellQuote(path) + " " + args));
  return path;
}

std::string ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return std::string();
  return f.readAll().toStdString();
}

// Saving an attachment a chunk at a time: byte-equal to the file and to
// qpdf's extraction whatever the chunk; data that do not decode whole give
// a clear error and leave no file (an older one stays as it was).
TEST(DocumentAttachments, SavedInChunksOrNotAtAll) {
  VX_REQUIRE_TOOL("qpdf");
  struct row {
    const char* name;
    const char* args;  // size, storage, spoiling
    uint32_t chunk;
    bool ok;
  };
  const row rows[] = {
      {"plain.pdf", "300000 plain", 4096, true},
      {"flate.pdf", "300000 flate", 4096, true},
      {"flate-odd.pdf", "300000 flate", 1000, true},
      {"flate-one-chunk.pdf", "300000 flate", PDF_CHUNK_SIZE, true},
      {"empty.pdf", "0 plain", 4096, true},
      {"damaged.pdf", "300000 flate damage", 4096, false},
      {"short.pdf", "300000 flate short", 4096, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string pdf = AttachmentFile(r.name, r.args);
    pdf_parser parser;
    ASSERT_EQ(PDFPARSE_ERROR_SUCCESS, parser.StartParse(pdf.c_str()));
    vx_array_tmpl<pdf_object*> list;
    CRF_FileAttachment(parser.GetDocument()).GetFileAttachments(list);
    ASSERT_EQ(1, list.GetSize());
    pdf_stream* stream = CRF_FileSpec(list[0]->GetDirect()->GetDict()).GetFileStream();
    ASSERT_NE(nullptr, stream);
    std::string out = pdf + ".out";
    const std::string before = "an older file of the same name";
    ASSERT_TRUE(vxtest::WriteFile(out, before));
    QString error;
    int saved = RF_SaveEmbeddedFile(stream, QString::fromStdString(out), &error, r.chunk);
    if (!r.ok) {
      EXPECT_EQ(0, saved);
      EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
      EXPECT_EQ(before, ReadAll(out));
      continue;
    }
    ASSERT_EQ(1, saved) << error.toStdString();
    EXPECT_TRUE(ReadAll(out) == ReadAll(pdf + ".bin"));
    std::string qpdf = pdf + ".qpdf";
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=data.bin " + vxtest::ShellQuote(pdf) +
                                    " > " + vxtest::ShellQuote(qpdf)));
    EXPECT_TRUE(ReadAll(out) == ReadAll(qpdf));
  }
}

// A one-page PDF with one attachment, Flate-compressed zeros that inflate
// to `inflated` bytes; /Params /Size `declared` when not negative.
std::string ZeroBombFile(const std::string& name, size_t inflated, long long declared) {
  z_stream z = {};
  deflateInit(&z, 9);
  std::string stored;
  std::vector<unsigned char> zeros(1 << 20, 0), buf(1 << 16);
  size_t left = inflated;
  int flush = Z_NO_FLUSH;
  do {
    size_t n = left < zeros.size() ? left : zeros.size();
    left -= n;
    flush = left ? Z_NO_FLUSH : Z_FINISH;
    z.next_in = zeros.data();
    z.avail_in = (uInt)n;
    do {
      z.next_out = buf.data();
      z.avail_out = (uInt)buf.size();
      deflate(&z, flush);
      stored.append((const char*)buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  std::string params = declared >= 0 ? " /Params << /Size " + std::to_string(declared) + " >>" : "";
  return docfix::WriteDoc(
      name, {""},
      {"<< /Type /Filespec /F (big.bin) /UF (big.bin) /EF << /F 5 0 R >> >>",
       "<< /Type /EmbeddedFile /Filter /FlateDecode" + params + " /Length " +
           std::to_string(stored.size()) + " >>\nstream\n" + stored + "\nendstream"},
      "/Names << /EmbeddedFiles << /Names [(big.bin) 4 0 R] >> >>");
}

// The stream of the only attachment of the file `parser` reads; null when
// it does not read or has another number of attachments.
pdf_stream* OnlyAttachment(pdf_parser& parser, const std::string& pdf) {
  if (parser.StartParse(pdf.c_str()) != PDFPARSE_ERROR_SUCCESS) return nullptr;
  vx_array_tmpl<pdf_object*> list;
  CRF_FileAttachment(parser.GetDocument()).GetFileAttachments(list);
  if (list.GetSize() != 1 || !list[0]->GetDirect()) return nullptr;
  return CRF_FileSpec(list[0]->GetDirect()->GetDict()).GetFileStream();
}

// A small tmpfs, mounted for the test's life (the tests run as root).
struct small_disk {
  explicit small_disk(const std::string& size) {
    path = vxtest::ScratchDir() + "/small_disk";
    mkdir(path.c_str(), 0700);
    std::string options = "size=" + size;
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted) why = strerror(errno);
  }
  ~small_disk() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(path)).entryList(QDir::Files))
      names.insert(n.toStdString());
    return names;
  }
  std::string path;
  bool mounted = false;
  std::string why;
};

// What an extraction writes is bounded by what the file declares, by the
// limit and by the disk's free space: the first one reached stops it, is
// named, and nothing is left behind. A 200 KB form whose attachment
// declares 10 bytes and inflates to 200 MiB filled a 64 MiB disk and then
// said only "Writing canceled by application".
TEST(DocumentAttachments, ExtractionStopsAtItsBoundsAndSaysWhich) {
  small_disk disk("64m");
  ASSERT_TRUE(disk.mounted) << "mounting a tmpfs (as root): " << disk.why;
  const size_t MiB = 1 << 20;
  struct row {
    const char* name;
    size_t inflated;
    long long declared;
    bool onSmallDisk;
    qint64 limit;
    const char* says;  // null: saved whole
  } rows[] = {
      {"declares-10.pdf", 200 * MiB, 10, true, RF_EMBEDDED_FILE_MAX_BYTES,
       "more than the 10 bytes it declares"},
      {"declares-nothing.pdf", 200 * MiB, -1, true, RF_EMBEDDED_FILE_MAX_BYTES, "is full"},
      {"declares-all.pdf", 200 * MiB, 200 * MiB, true, RF_EMBEDDED_FILE_MAX_BYTES, "is full"},
      {"past-limit.pdf", 3 * MiB, -1, false, 1 * MiB, "the limit of 1048576 bytes"},
      {"fits.pdf", 3 * MiB, 3 * MiB, true, RF_EMBEDDED_FILE_MAX_BYTES, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pdf_parser parser;
    pdf_stream* stream = OnlyAttachment(parser, ZeroBombFile(r.name, r.inflated, r.declared));
    ASSERT_NE(nullptr, stream);
    std::string folder = r.onSmallDisk ? disk.path : vxtest::ScratchDir();
    std::string out = folder + "/" + r.name + ".bin";
    QString error;
    int saved =
        RF_SaveEmbeddedFile(stream, QString::fromStdString(out), &error, PDF_CHUNK_SIZE, r.limit);
    if (r.says) {
      EXPECT_EQ(0, saved);
      EXPECT_TRUE(error.contains(QString::fromUtf8(r.says))) << error.toStdString();
      EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    } else {
      ASSERT_EQ(1, saved) << error.toStdString();
      EXPECT_EQ((qint64)r.inflated, QFileInfo(QString::fromStdString(out)).size());
      QFile::remove(QString::fromStdString(out));
    }
    EXPECT_TRUE(disk.Files().empty()) << "nothing is left on the disk";
  }
  // A disk already full (less free than the reserve) takes not even a
  // small file, and says so.
  std::string filler = disk.path + "/filler";
  {
    QFile f(QString::fromStdString(filler));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string block(MiB, 'x');
    while (f.write(block.data(), (qint64)block.size()) == (qint64)block.size() && f.flush()) {
    }
  }
  pdf_parser parser;
  pdf_stream* stream = OnlyAttachment(parser, ZeroBombFile("small.pdf", 1000, 1000));
  ASSERT_NE(nullptr, stream);
  QString error;
  std::string out = disk.path + "/small.bin";
  EXPECT_EQ(0, RF_SaveEmbeddedFile(stream, QString::fromStdString(out), &error));
  EXPECT_TRUE(error.contains("is full")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

}  // namespace
