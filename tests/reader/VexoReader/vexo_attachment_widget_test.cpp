// The attachments panel against pdfdetach, qpdf, md5sum and cmp: rows,
// sizes, adding (up to 64 MiB), saving, deleting and opening, the
// buttons' states, and the safety of names and of what is opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <set>

#include "FileAttachment/FA_Module.h"
#include "VexoAttachmentWidget.h"
#include "pdf/pdf_objects.h"
#include "test_source.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

// Paths go through the shell, and names such as "data one.csv" would fall apart there without
// quoting.
std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Stands in for the panel's dialogs and for opening files outside the reader: questions, warnings
// and opened paths are recorded, and the answers come from the fields. The installed hooks capture
// `this`, so the object must stay where it is while they are in use. The tests declare it before
// the window and the panels, so it is destroyed after them.
struct hooks_log {
  std::vector<std::string> warned, asked, opened;
  QString file, folder;
  bool answer = true;
  bool openOk = true;
  hooks_log() {
    VexoAttachmentHooks h;
    // The fields are read when a hook runs, not when it is installed, so a test can change the
    // next answer by assigning to `file`, `folder`, `answer` or `openOk`.
    h.openFile = [this](CRF_Reader*, const QString&) { return file; };
    h.chooseFolder = [this](CRF_Reader*) { return folder; };
    h.ask = [this](CRF_Reader*, const QString& t) {
      asked.push_back(t.toStdString());
      return answer;
    };
    h.warn = [this](CRF_Reader*, const QString& title, const QString& t) {
      // Title and text are joined by a bar, so one comparison covers both, as in "Warning|The file
      // is too huge to add!".
      warned.push_back(title.toStdString() + "|" + t.toStdString());
    };
    h.openExternal = [this](const QString& p) {
      opened.push_back(p.toStdString());
      return openOk;
    };
    VexoAttachmentSetHooks(h);
  }
  // Hooks are global to the program; putting the desktop ones back keeps later code from calling
  // into a destroyed object.
  ~hooks_log() { VexoAttachmentSetHooks(VexoAttachmentDesktopHooks()); }
};

// Returns the attachment names that pdfdetach finds in the saved file. Being a set, it ignores
// order and merges equal names.
std::set<std::string> DetachList(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("pdfdetach -list " + Q(pdf) + " 2>&1", &out)) << out;
  std::set<std::string> names;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(": ");
    // An entry such as "1: alpha.txt" gives "alpha.txt". Only the first ": " splits the line, so a
    // name containing another one stays whole. The line with the count of embedded files is
    // skipped.
    if (colon != std::string::npos && line.find("embedded files") == std::string::npos)
      names.insert(line.substr(colon + 2));
  }
  return names;
}

// Collects the names in column 0 in the same form as DetachList, so the two can be compared
// directly. Rows with equal names merge, which is why the tests check the row count separately.
std::set<std::string> Rows(VexoAttachmentWidget* w) {
  std::set<std::string> names;
  for (int r = 0; r < w->GetTable()->rowCount(); r++)
    names.insert(w->GetTable()->item(r, 0)->text().toStdString());
  return names;
}

std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

std::string Write(const std::string& name, const std::string& body) {
  std::string path = Scratch(name);
  vxtest::WriteFile(path, body);
  return path;
}

TEST(VexoAttachmentWidget, SizeAndDateTexts) {
  // Sizes are rounded to the nearest KB with an exact half going down, but a file that is not
  // empty shows at least 1 KB. So 1536 bytes, 1.5 KB, reads "1 KB" and 1537 reads "2 KB", while
  // 512 reads "1 KB" and only 0 reads "0 KB". A negative size is "unknown".
  struct row {
    const char* size;  // null: no Size
    const char* want;
  };
  const row rows[] = {{"512", "1 KB"},   {"513", "1 KB"},     {"1536", "1 KB"},
                      {"1537", "2 KB"},  {"0", "0 KB"},       {"1", "1 KB"},
                      {"-1", "unknown"}, {"(12)", "unknown"}, {nullptr, "unknown"}};
  for (const row& r : rows) {
    pdf_dictionary params;
    if (r.size) {
      std::string s = r.size;
      // A leading parenthesis marks the case where Size is stored as a string instead of an
      // integer; even with digits in it, it must read "unknown".
      if (s[0] == '(')
        params.SetAtString("Size", "12");
      else
        params.SetAtInteger("Size", std::stoi(s));
    }
    EXPECT_EQ(r.want, VexoAttachmentSizeText(&params).toStdString()) << (r.size ? r.size : "none");
  }
  EXPECT_EQ("unknown", VexoAttachmentSizeText(nullptr).toStdString());
  EXPECT_EQ("unknown", VexoAttachmentDateText(nullptr).toStdString());
  pdf_dictionary dated;
  dated.SetAtString("CreationDate", "D:20240102030405Z");
  EXPECT_NE("unknown", VexoAttachmentDateText(&dated).toStdString());
  // Only the year is looked for, so the test does not depend on how the date is laid out.
  EXPECT_NE(std::string::npos, VexoAttachmentDateText(&dated).toStdString().find("2024"));
}

// Rows equal pdfdetach's list both ways, with files qpdf attached and
// annotation attachments; a missing Params reads "unknown".
TEST(VexoAttachmentWidget, RowsEqualPdfdetach) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfdetach");
  FA_InstallModule();
  std::string base = FormFile("att_base.pdf");
  // The 3000 bytes of beta.bin are about 2.93 KB, which the size column must show as "3 KB".
  std::string a = Write("alpha.txt", "alpha\n"), b = Write("beta.bin", std::string(3000, 'b'));
  std::string withFiles = Scratch("att_qpdf.pdf");
  ASSERT_EQ(0, vxtest::RunCommand("qpdf " + Q(base) + " --add-attachment " + Q(a) + " --" +
                                      " --add-attachment " + Q(b) + " -- " + Q(withFiles) + " 2>&1",
                                  nullptr));
  hooks_log hooks;
  shown_window s;
  VexoPDFViewer* f = s.Open(withFiles);
  ASSERT_TRUE(f);
  CRF_Document* doc = s.Doc();
  {
    // The first argument chooses what the panel lists: 0 for the document's own embedded files, 1
    // for the files attached through annotations on its pages.
    VexoAttachmentWidget common(0, nullptr, doc);
    EXPECT_EQ(Rows(&common), DetachList(withFiles));
    EXPECT_EQ(common.GetTable()->rowCount(), 2);
    // The row is looked up by name, because the order of the rows is not part of what is tested.
    for (int r = 0; r < 2; r++)
      if (common.GetTable()->item(r, 0)->text() == QStringLiteral("beta.bin")) {
        EXPECT_EQ(common.GetTable()->item(r, 2)->text(), QStringLiteral("3 KB"));
      }
    // An annotation attachment of ours joins pdfdetach's list.
    VexoAttachmentWidget annots(1, nullptr, doc);
    hooks.file = QString::fromStdString(Write("gamma.txt", "gamma\n"));
    ASSERT_TRUE(annots.AddAnnotFile(hooks.file));
    ASSERT_EQ(annots.GetTable()->rowCount(), 1);
    // Page indexes start at 0 and the column counts from 1, so the annotation on page 0 reads
    // "Page 1".
    EXPECT_EQ(annots.GetTable()->item(0, 4)->text(), QStringLiteral("Page 1"));
    // Hidden, on the current page.
    CRF_Page* page = doc->GetPage(0);
    pdf_array* list = page->GetPageDict()->GetArray("Annots");
    // A new annotation is appended, so the last entry of Annots is the one just made.
    pdf_dictionary* made = list->GetDict(list->GetCount() - 1);
    // 26 is 2 + 8 + 16, the PDF annotation flags Hidden, NoZoom and NoRotate.
    EXPECT_EQ(26, made->GetInteger("F"));
    // pdfdetach reads the file on disk, so the added annotation has to be saved before the lists
    // are compared.
    ASSERT_TRUE(doc->Save(nullptr, 0));
    std::set<std::string> ours = Rows(&common), more = Rows(&annots);
    // pdfdetach lists both kinds of attachment together, so the rows of the two panels are merged
    // before the comparison.
    ours.insert(more.begin(), more.end());
    EXPECT_EQ(ours, DetachList(withFiles));
  }
}

TEST(VexoAttachmentWidget, AddSaveAndSizeLimit) {
  VX_REQUIRE_TOOL("pdfdetach");
  VX_REQUIRE_TOOL("md5sum");
  VX_REQUIRE_TOOL("cmp");
  VX_REQUIRE_TOOL("truncate");
  hooks_log hooks;
  shown_window s;
  std::string pdf = FormFile("att_add.pdf");
  ASSERT_TRUE(s.Open(pdf));
  CRF_Document* doc = s.Doc();
  VexoAttachmentWidget panel(0, nullptr, doc);
  std::string data = Write("data one.csv", "a,b\n1,2\n");
  ASSERT_TRUE(panel.AddFile(QString::fromStdString(data)));
  EXPECT_TRUE(doc->IsModified());
  ASSERT_TRUE(doc->Save(nullptr, 0));
  EXPECT_EQ(DetachList(pdf), (std::set<std::string>{"data one.csv"}));
  std::string out = Scratch("detached");
  // The folder is emptied first, so a file detached by an earlier run cannot pass for this one's
  // result.
  vxtest::RunCommand("rm -rf " + Q(out) + " && mkdir -p " + Q(out), nullptr);
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -saveall -o " + Q(out) + " " + Q(pdf), nullptr));
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + Q(data) + " " + Q(out + "/data one.csv"), nullptr));
  // The check sum is the file's MD5.
  std::string md5;
  vxtest::RunCommand("md5sum " + Q(data), &md5);
  pdf_dictionary* listed = nullptr;
  {
    vx_array_tmpl<pdf_object*> list;
    CRF_FileAttachment(doc->GetPDFDocument()).GetFileAttachments(list);
    ASSERT_EQ(1, list.GetSize());
    // The list entry may be a reference to the file specification, so it is resolved before its
    // dictionary is taken.
    listed = list[0]->GetDirect()->GetDict();
  }
  vx_string sum = FileSpec_Get_EF_F(listed)->GetString("CheckSum");
  std::string hex;
  for (int i = 0; i < sum.GetLength(); i++) {
    char b[3];
    // The check sum is stored as raw bytes and printed as two hex digits each. Without the cast, a
    // byte above 0x7f could be negative as a plain char and print as "ff" after the cut to two
    // digits.
    snprintf(b, sizeof b, "%02x", (unsigned char)sum[i]);
    hex += b;
  }
  // md5sum prints the 32 hex digits first and the file name after them.
  EXPECT_EQ(md5.substr(0, 32), hex);

  // Our save beside pdfdetach's: saving the selection writes the same bytes.
  panel.GetTable()->selectRow(0);
  // SaveSelected asks the chooseFolder hook for its target, so the folder must be set before the
  // call.
  hooks.folder = QString::fromStdString(Scratch("saved_here"));
  QDir().mkpath(hooks.folder);
  ASSERT_TRUE(panel.SaveSelected());
  EXPECT_EQ(0,
            vxtest::RunCommand(
                "cmp " + Q(data) + " " + Q(hooks.folder.toStdString() + "/data one.csv"), nullptr));
  // Saving again asks before replacing; "no" leaves the file.
  vxtest::WriteFile(hooks.folder.toStdString() + "/data one.csv", "mine");
  hooks.answer = false;
  // The result is left unchecked; what counts is that one question was asked and that the file
  // still holds "mine".
  panel.SaveSelected();
  EXPECT_EQ(1u, hooks.asked.size());
  EXPECT_EQ(
      0, vxtest::RunCommand(
             "echo -n mine | cmp - " + Q(hooks.folder.toStdString() + "/data one.csv"), nullptr));
  // A folder that cannot be written is told.
  hooks.folder = QStringLiteral("/proc/no_such_folder");
  hooks.warned.clear();
  // Nothing can be created under /proc, so the save fails whatever rights the test runs with, and
  // the failure is told in one warning.
  EXPECT_FALSE(panel.SaveSelected());
  EXPECT_EQ(1u, hooks.warned.size());

  // Exactly 64 MiB is added; one byte more is refused and changes nothing.
  std::string big = Scratch("big.bin"), bigger = Scratch("bigger.bin");
  // 67108864 is 64 * 1024 * 1024, the largest size accepted. truncate sets the length without
  // writing the content, so the two files are made quickly.
  ASSERT_EQ(
      0, vxtest::RunCommand(
             "truncate -s 67108864 " + Q(big) + " && truncate -s 67108865 " + Q(bigger), nullptr));
  hooks.warned.clear();
  // Saving clears the modified mark left by earlier steps. Without this, the check after the
  // refused file could not show that the refusal leaves the document unmodified.
  ASSERT_TRUE(doc->Save(nullptr, 0));
  std::string before = Scratch("before_refusal.pdf");
  // A copy taken before the refusal, to compare the document's file with afterwards.
  vxtest::RunCommand("cp " + Q(pdf) + " " + Q(before), nullptr);
  const int rowsBefore = panel.GetTable()->rowCount();
  EXPECT_FALSE(panel.AddFile(QString::fromStdString(bigger)));
  EXPECT_EQ(hooks.warned, (std::vector<std::string>{"Warning|The file is too huge to add!"}));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(rowsBefore, panel.GetTable()->rowCount());
  // Nothing to write: a save as of the untouched document equals the file.
  const std::string again = Scratch("after_refusal.pdf");
  ASSERT_TRUE(doc->SaveAs(docfix::W(again).c_str(), 0));
  EXPECT_EQ(DetachList(before), DetachList(again));
  // The bytes of the document's own file must have survived both the refusal and the save under
  // another name.
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + Q(before) + " " + Q(pdf), nullptr));
  EXPECT_TRUE(panel.AddFile(QString::fromStdString(big)));
  EXPECT_EQ(panel.GetTable()->rowCount(), 2);
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // The big file turns up in the first path, so the earlier SaveAs must leave the document tied to
  // that file.
  EXPECT_EQ(DetachList(pdf), (std::set<std::string>{"data one.csv", "big.bin"}));
  vxtest::RunCommand("rm -f " + Q(big) + " " + Q(bigger), nullptr);
}

TEST(VexoAttachmentWidget, DeletionsAndVanishedRows) {
  VX_REQUIRE_TOOL("pdfdetach");
  FA_InstallModule();
  hooks_log hooks;
  shown_window s;
  std::string pdf = FormFile("att_del.pdf");
  ASSERT_TRUE(s.Open(pdf));
  CRF_Document* doc = s.Doc();
  VexoAttachmentWidget common(0, nullptr, doc), annots(1, nullptr, doc);
  ASSERT_TRUE(common.AddFile(QString::fromStdString(Write("one.txt", "1"))));
  ASSERT_TRUE(common.AddFile(QString::fromStdString(Write("two.txt", "2"))));
  ASSERT_TRUE(annots.AddAnnotFile(QString::fromStdString(Write("three.txt", "3"))));
  ASSERT_TRUE(doc->Save(nullptr, 0));
  EXPECT_EQ(DetachList(pdf), (std::set<std::string>{"one.txt", "two.txt", "three.txt"}));

  // Deleting "one" and the annotation: gone after a save.
  for (int r = 0; r < common.GetTable()->rowCount(); r++)
    if (common.GetTable()->item(r, 0)->text() == QStringLiteral("one.txt"))
      common.GetTable()->selectRow(r);
  // Deleting takes the entry out of the open document; the file on disk follows with the save
  // below.
  EXPECT_TRUE(common.DeleteSelected());
  annots.GetTable()->selectRow(0);
  EXPECT_TRUE(annots.DeleteSelected());
  EXPECT_EQ(annots.GetTable()->rowCount(), 0);
  ASSERT_TRUE(doc->Save(nullptr, 0));
  EXPECT_EQ(DetachList(pdf), (std::set<std::string>{"two.txt"}));

  // "two" taken out behind the panel's back: its row drops on use, the
  // document is not marked modified, nothing is read from the old object.
  vx_array_tmpl<pdf_object*> list;
  // The list is read again from the document, since the entry to remove must be the one that is
  // left there now.
  CRF_FileAttachment(doc->GetPDFDocument()).GetFileAttachments(list);
  ASSERT_EQ(1, list.GetSize());
  CRF_FileAttachment(doc->GetPDFDocument()).DelFileAttachment(list[0]);
  // Clears the modified mark after the direct removal, so that a mark found at the end could only
  // come from the panel's own delete.
  doc->SetModified(0, 0);
  common.GetTable()->selectRow(0);
  // The row still points to an attachment the document no longer has. The panel has to notice
  // this, drop the row and report that nothing was deleted.
  EXPECT_FALSE(common.DeleteSelected());
  EXPECT_EQ(common.GetTable()->rowCount(), 0);
  EXPECT_FALSE(doc->IsModified());
  // Acting on the panel's document, not the reader's current one.
  EXPECT_EQ(common.GetDocument(), doc);
}

TEST(VexoAttachmentWidget, OpeningIsSafe) {
  FA_InstallModule();
  hooks_log hooks;
  shown_window s;
  ASSERT_TRUE(s.Open(FormFile("att_open.pdf")));
  CRF_Document* doc = s.Doc();
  pdf_document* pdf = doc->GetPDFDocument();
  // Files with hostile names, made straight in the document.
  struct row {
    const char* name;
    const char* body;
    const char* written;  // the base name expected in the private folder; null: not written
    bool asks, opens;
  };
  // Path parts and control characters are stripped from a name, but the file still opens after a
  // question. The last three rows are refused without one: notes.txt has a harmless name but
  // starts with "#!", while run.sh has no such line and is refused by its name.
  const row rows[] = {
      {"../../x.txt", "text", "x.txt", true, true},
      {"/etc/passwd", "root:x:0:0", "passwd", true, true},
      {"bad\x01\x02name.txt", "text", "badname.txt", true, true},
      {"notes.txt", "#!/bin/sh\necho hi\n", "notes.txt", false, false},
      {"tool.desktop", "[Desktop Entry]\nExec=x\n", "tool.desktop", false, false},
      {"run.sh", "echo hi\n", "run.sh", false, false},
  };
  VexoAttachmentWidget panel(0, nullptr, doc);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tmp = Write("payload.bin", r.body);
    CRF_FileSpec attached(nullptr);
    ASSERT_TRUE(attached.CreateFileSpecObj(pdf));
    ASSERT_TRUE(attached.AttachFile(docfix::W(tmp).c_str()));
    // The file is attached under a plain name and renamed afterwards. Both UF and F are
    // overwritten, so neither entry still gives the name payload.bin.
    attached.GetDict()->SetAtString("UF", r.name);
    attached.GetDict()->SetAtString("F", r.name);
    ASSERT_TRUE(CRF_FileAttachment(pdf).AddFileAttachment(attached.GetDict()));
  }
  // The panel was built while the document had no attachments and these were added without it, so
  // its rows are cleared and loaded anew.
  panel.GetTable()->setRowCount(0);
  panel.LoadAttachmentsFromDocument(doc);
  ASSERT_EQ(panel.GetTable()->rowCount(), (int)(sizeof rows / sizeof rows[0]));
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    hooks.asked.clear();
    hooks.opened.clear();
    int at = -1;
    // The row is searched for by the name without the two control characters and, failing that, by
    // the raw name, so either way of displaying it is accepted.
    for (int i = 0; i < panel.GetTable()->rowCount(); i++)
      if (panel.GetTable()->item(i, 0)->text() ==
          QString::fromLatin1(r.name).remove(QRegExp(QStringLiteral("[\\x01\\x02]"))))
        at = i;
    if (at < 0)
      for (int i = 0; i < panel.GetTable()->rowCount(); i++)
        if (panel.GetTable()->item(i, 0)->text().toLatin1() == QByteArray(r.name)) at = i;
    ASSERT_GE(at, 0);
    // OpenCurrent works on the current cell, so the cell is set here instead of selecting a row.
    panel.GetTable()->setCurrentCell(at, 0);
    EXPECT_EQ(r.opens, panel.OpenCurrent());
    EXPECT_EQ(r.asks, !hooks.asked.empty());
    EXPECT_EQ(r.opens, !hooks.opened.empty());
    if (r.opens) {
      const QString path = QString::fromStdString(hooks.opened[0]);
      // The copy must lie directly in the panel's private folder: "../../x.txt" becomes x.txt in
      // it and does not climb out.
      EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(panel.TempFolder()).absolutePath());
      EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(r.written));
    }
  }
  // The private folder: only its owner may enter; removed with the panel.
  const QString folder = panel.TempFolder();
  ASSERT_FALSE(folder.isEmpty());
  const QFileDevice::Permissions perms = QFileInfo(folder).permissions();
  EXPECT_TRUE(perms & QFileDevice::ReadOwner && perms & QFileDevice::WriteOwner &&
              perms & QFileDevice::ExeOwner);
  // Opened attachments are written to this folder, so no right may be left for the group or for
  // others.
  EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
  {
    // Made on the heap so it can be deleted at a chosen moment and its folder looked for
    // afterwards.
    VexoAttachmentWidget* other = new VexoAttachmentWidget(0, nullptr, doc);
    other->GetTable()->setCurrentCell(0, 0);
    other->OpenCurrent();
    // The path is copied out before the panel goes, since it cannot be asked for it later.
    const QString gone = other->TempFolder();
    EXPECT_TRUE(QFileInfo::exists(gone));
    delete other;
    EXPECT_FALSE(QFileInfo::exists(gone));
  }
  // A failed open is told.
  hooks.openOk = false;
  hooks.warned.clear();
  panel.GetTable()->setCurrentCell(0, 0);
  EXPECT_FALSE(panel.OpenCurrent());
  // One warning and a false result are expected when the external open fails, even though the copy
  // was written.
  EXPECT_EQ(1u, hooks.warned.size());
}

TEST(VexoAttachmentWidget, PdfAttachmentOpenedOnceThenMadeCurrent) {
  hooks_log hooks;
  shown_window s;
  ASSERT_TRUE(s.Open(FormFile("att_parent.pdf")));
  CRF_Document* doc = s.Doc();
  std::string inner = FormFile("report.pdf");
  CRF_FileSpec attached(nullptr);
  ASSERT_TRUE(attached.CreateFileSpecObj(doc->GetPDFDocument()));
  ASSERT_TRUE(attached.AttachFile(docfix::W(inner).c_str()));
  ASSERT_TRUE(CRF_FileAttachment(doc->GetPDFDocument()).AddFileAttachment(attached.GetDict()));
  VexoAttachmentWidget panel(0, nullptr, doc);
  panel.GetTable()->setCurrentCell(0, 0);
  CRF_Reader* reader = s.window.get();
  // Later counts are relative to this one: one more after the attachment opens, still one more
  // after the second open, one fewer once the parent is closed.
  const int before = reader->CountDocuments();
  ASSERT_TRUE(panel.OpenCurrent());
  ASSERT_EQ(reader->CountDocuments(), before + 1);
  // A newly opened document is added at the end of the reader's list.
  CRF_Document* opened = reader->GetDocument(reader->CountDocuments() - 1);
  // The opened document keeps the file specification it came from and its parent. These tie it to
  // its row in the panel.
  EXPECT_EQ(opened->GetFSDict(), attached.GetDict());
  EXPECT_EQ(opened->GetParentDocument(), doc);
  EXPECT_TRUE(QFileInfo::exists(panel.TempFolder() + QStringLiteral("/report.pdf")));
  // Back to the parent, then the same row again: the open document is
  // made current, nothing is written.
  ASSERT_TRUE(s.window->SetDocumentActive(doc));
  // Activation is finished by pending events, so they are run before the current document is
  // checked.
  Flush();
  EXPECT_EQ(reader->GetCurrentDocument(), doc);
  ASSERT_TRUE(panel.OpenCurrent());
  Flush();
  EXPECT_EQ(reader->CountDocuments(), before + 1);
  EXPECT_EQ(reader->GetCurrentDocument(), opened);
  // Looks for 0report.pdf, a second copy beside the first one. Opening the same row again must
  // write none.
  EXPECT_FALSE(QFileInfo::exists(panel.TempFolder() + QStringLiteral("/0report.pdf")));
  // Deleting it while it is open does nothing.
  panel.GetTable()->selectRow(0);
  // The attachment is still in use by the open document, so its row and the entry behind it stay.
  EXPECT_FALSE(panel.DeleteSelected());
  EXPECT_EQ(panel.GetTable()->rowCount(), 1);
  // It has a frame of its own, which goes first when its parent closes.
  ASSERT_NE(s.window->findMdiSubWindow(opened), nullptr);
  EXPECT_EQ(1, s.window->Close(doc));
  Flush();
  // Closing the parent takes two documents away, itself and the opened attachment: with one
  // document at the start, the count went to 2 and ends at 0.
  EXPECT_EQ(reader->CountDocuments(), before - 1);
  EXPECT_EQ(reader->GetDocumentIndex(opened), -1);
}

// Buttons by the reader's read-only mode, the file, the permission bits
// 0x08 and 0x20 and the number of selected rows.
TEST(VexoAttachmentWidget, ButtonStates) {
  FA_InstallModule();
  hooks_log hooks;
  shown_window s;
  ASSERT_TRUE(s.Open(FormFile("att_buttons.pdf")));
  CRF_Document* doc = s.Doc();
  VexoAttachmentWidget common(0, nullptr, doc), annots(1, nullptr, doc);
  ASSERT_TRUE(common.AddFile(QString::fromStdString(Write("b1.txt", "1"))));
  ASSERT_TRUE(common.AddFile(QString::fromStdString(Write("b2.txt", "2"))));
  // Each row gives the reader's mode, the permission bits and the number of selected rows, then
  // the expected state of each button. Delete has two columns because its state depends on which
  // panel it belongs to.
  struct row {
    bool readOnly;
    unsigned perms;
    int selected;
    bool add, addAnnot, open, save, delCommon, delAnnot;
  };
  // Open needs exactly one selected row and Save at least one; neither depends on permissions or
  // read-only mode. Clearing 0x08 turns off adding and deleting the document's files, clearing
  // 0x20 does the same for annotation attachments, and read-only mode turns off both.
  const row rows[] = {
      {false, 0xFFFFFFFF, 0, true, true, false, false, false, false},
      {false, 0xFFFFFFFF, 1, true, true, true, true, true, true},
      {false, 0xFFFFFFFF, 2, true, true, false, true, true, true},
      {false, ~0x08u, 1, false, true, true, true, false, true},
      {false, ~0x20u, 1, true, false, true, true, true, false},
      {true, 0xFFFFFFFF, 1, false, false, true, true, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.readOnly) + " " + std::to_string(r.perms) + " " +
                 std::to_string(r.selected));
    s.window->SetReadOnlyMode(r.readOnly);
    doc->SetPermissions(r.perms);
    for (VexoAttachmentWidget* w : {&common, &annots}) {
      w->GetTable()->clearSelection();
      // Clearing the selection leaves the current cell in place, so that is reset as well and no
      // case starts with a row from the one before.
      w->GetTable()->setCurrentCell(-1, -1);
      // The annotation panel shows the common files' rows for the count.
      if (w == &annots && annots.GetTable()->rowCount() < 2) {
        annots.AddAnnotFile(QString::fromStdString(Write("c.txt", "c")));
        annots.AddAnnotFile(QString::fromStdString(Write("d.txt", "d")));
        // Mode and permissions are set again after adding, so the buttons are judged by this
        // case's values.
        s.window->SetReadOnlyMode(r.readOnly);
        doc->SetPermissions(r.perms);
      }
      if (r.selected >= 1) w->GetTable()->selectRow(0);
      if (r.selected >= 2) {
        // In this mode a second selectRow adds to the selection instead of replacing it. The usual
        // mode is put back right after.
        w->GetTable()->setSelectionMode(QAbstractItemView::MultiSelection);
        w->GetTable()->selectRow(1);
        w->GetTable()->setSelectionMode(QAbstractItemView::ExtendedSelection);
      }
      // Called directly so that the buttons are worked out anew from the mode, permissions and
      // selection just set.
      w->OnDocPermissionsDidChange(doc);
      VexoAttachmentToolbar* t = w->GetToolbar();
      EXPECT_EQ(r.add, t->m_pAdd->isEnabled());
      EXPECT_EQ(r.addAnnot, t->m_pAddAnnot->isEnabled());
      EXPECT_EQ(r.open, t->m_pOpen->isEnabled());
      EXPECT_EQ(r.save, t->m_pSave->isEnabled());
      EXPECT_EQ(w == &common ? r.delCommon : r.delAnnot, t->m_pDelete->isEnabled());
    }
  }
  // Read-only mode is switched off again before the window is torn down.
  s.window->SetReadOnlyMode(0);
}

}  // namespace

namespace {

// A file whose only attachment "data.bin" does not decode whole, or
// inflates past the size it declares, is neither saved nor opened (Open
// writes its copy before it asks): the user is told why, nothing is asked,
// and no cut-short copy is left where the whole file was asked for.
TEST(VexoAttachmentWidget, DamagedAttachmentIsNotSaved) {
  std::string script = vxtest::TestSource("reader/framework/document/attach_fixture.py");
  // `args` is appended to the script's command line, and `says` is a part of the warning the case
  // must produce.
  const struct {
    const char* spoil;
    const char* args;
    const char* says;
  } cases[] = {
      {"damage", " 200000 flate damage", "damaged"},
      {"short", " 200000 flate short", "damaged"},
      // The declared size is overwritten in place: the offsets stay.
      {"declared", " 3000000 flate && sed -i 's|/Size 3000000|/Size 10     |' ",
       "more than the 10 bytes it declares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spoil);
    std::string pdf = Scratch(std::string("att_") + c.spoil + ".pdf");
    std::string command = "python3 " + Q(script) + " " + Q(pdf) + c.args;
    // The arguments of this case end in a sed command that still needs its file, so the path is
    // appended once more. The replacement is padded with spaces to the 13 characters of "/Size
    // 3000000", which keeps the length of the PDF unchanged.
    if (std::string(c.spoil) == "declared") command += Q(pdf);
    ASSERT_EQ(0, vxtest::RunCommand(command, nullptr));
    hooks_log hooks;
    shown_window s;
    ASSERT_TRUE(s.Open(pdf));
    VexoAttachmentWidget panel(0, nullptr, s.Doc());
    ASSERT_EQ(1, panel.GetTable()->rowCount());
    panel.GetTable()->selectRow(0);
    // Each case has a folder of its own, so a file left behind by one cannot be blamed on another.
    hooks.folder = QString::fromStdString(Scratch(std::string("saved_") + c.spoil));
    QDir().mkpath(hooks.folder);
    EXPECT_FALSE(panel.SaveSelected());
    EXPECT_EQ(1u, hooks.warned.size());
    for (const std::string& w : hooks.warned) EXPECT_NE(std::string::npos, w.find(c.says)) << w;
    // Hidden files are listed too, so a partial copy under a name starting with a dot would also
    // be found.
    EXPECT_TRUE(QDir(hooks.folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Emptied so that the single warning counted next belongs to OpenCurrent and not to the failed
    // save.
    hooks.warned.clear();
    EXPECT_FALSE(panel.OpenCurrent());
    EXPECT_EQ(1u, hooks.warned.size());
    for (const std::string& w : hooks.warned) EXPECT_NE(std::string::npos, w.find(c.says)) << w;
    // The copy fails before any question is put, so both lists stay empty.
    EXPECT_TRUE(hooks.asked.empty());
    EXPECT_TRUE(hooks.opened.empty());
  }
}

}  // namespace
