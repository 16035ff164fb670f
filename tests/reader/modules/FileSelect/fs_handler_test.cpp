// File-select fields driven through the document as a person drives
// them, with the desktop's dialogs, menu, question and opener injected:
// embedding a file (checked in the saved file with qpdf and md5sum), a
// second file into the same Filespec dictionary, CSV cells into the
// fields the FNS names, the context menu's entries, Save As, Clean, and
// opening an embedded file only from a private folder and never what the
// desktop would run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <string>
#include <vector>

#include "../FormFiller/fill/pff_pick_fixture.h"
#include "FileSelect/FS_AnnotHandler.h"
#include "FileSelect/FS_CSV.h"
#include "FileSelect/FS_Hooks.h"
#include "FileSelect/FS_Module.h"
#include "framework/document/rf_modrecords.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "test_support.h"

namespace {

using pickfix::U8;
using pickfix::Widget;

// ------------------------------------------------------------ CSV cells

TEST(FileSelectCSV, CellsOfEveryLineInOneRun) {
  struct csv_case {
    const char* what;
    std::string content;
    bool ok;
    QStringList cells;
  } cases[] = {
      {"one line", "1,2,3", true, {"1", "2", "3"}},
      {"two lines", "1,2\n3,4\n", true, {"1", "2", "3", "4"}},
      {"a tab separates", "1\t2,3", true, {"1", "2", "3"}},
      {"quoted comma", "x,\"2,5\",3", true, {"x", "2,5", "3"}},
      {"doubled quotes", "\"say \"\"hi\"\"\",x", true, {"say \"hi\"", "x"}},
      {"quoted tab and line break",
       "\"a\tb\",\"two\r\nlines\",z",
       true,
       {"a\tb", "two\r\nlines", "z"}},
      {"empty cells", "a,,b,\n", true, {"a", "", "b", ""}},
      {"blank lines", "\r\n1,2\r\n\r\n3", true, {"1", "2", "", "3"}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "7,8",
       true,
       {"7", "8"}},
      {"quote inside a plain cell", "5\"6,7", true, {"5\"6", "7"}},
      {"never closed", "1,\"2,3\n4", false, {}},
  };
  for (const csv_case& c : cases) {
    const std::string path = vxtest::ScratchDir() + "/cells.csv";
    vxtest::WriteFile(path, c.content);
    QStringList cells;
    QString error;
    EXPECT_EQ(RF_ReadCSVCells(QString::fromStdString(path), cells, &error), c.ok) << c.what;
    EXPECT_EQ(cells, c.cells) << c.what;
    EXPECT_EQ(error.isEmpty(), c.ok) << c.what << ": " << error.toStdString();
    if (!c.ok) {
      EXPECT_TRUE(error.contains("line 1")) << error.toStdString();
    }
  }
  QStringList cells;
  QString error;
  EXPECT_FALSE(RF_ReadCSVCells("/nonexistent/none.csv", cells, &error));
  EXPECT_TRUE(error.contains("none.csv")) << error.toStdString();
  EXPECT_TRUE(RF_ReadCSVFile("/nonexistent/none.csv").isEmpty());
}

// ------------------------------------------------------------ the handler

struct fs_log {
  QString nextFile;     // what the open dialog answers
  QString nextSave;     // what the save dialog answers
  QString proposed;     // what the save dialog was offered
  QString chosenEntry;  // what the menu answers
  QStringList menus;    // the entries each menu offered, joined by "|"
  bool confirm = true;  // the question's answer
  QStringList opened;   // what the opener was given
  QStringList asked;    // what the question named
  QStringList notices;
  QString filter;
  int openDialogs = 0;
  // Run inside every dialog, menu, question and notice, as their event
  // loop would run a timer.
  std::function<void()> during;
};
fs_log g_Log;

void InstallHooks() {
  g_Log = fs_log();
  FS_Hooks h;
  h.openFile = [](CRF_Reader*, const QString&, const QString& filter) {
    g_Log.openDialogs++;
    if (g_Log.during) g_Log.during();
    g_Log.filter = filter;
    return g_Log.nextFile;
  };
  h.saveFile = [](CRF_Reader*, const QString&, const QString& proposed, const QString&) {
    g_Log.proposed = proposed;
    if (g_Log.during) g_Log.during();
    return g_Log.nextSave;
  };
  h.chooseMenu = [](CRF_Reader*, const QStringList& entries) {
    g_Log.menus << entries.join("|");
    if (g_Log.during) g_Log.during();
    return g_Log.chosenEntry;
  };
  h.confirmOpen = [](CRF_Reader*, const QString& name) {
    g_Log.asked << name;
    if (g_Log.during) g_Log.during();
    return g_Log.confirm;
  };
  h.openExternal = [](const QString& path) {
    g_Log.opened << path;
    return true;
  };
  h.notice = [](CRF_Reader*, const QString& text) {
    g_Log.notices << text;
    if (g_Log.during) g_Log.during();
  };
  FS_SetHooks(h);
}

const char kFileSelect[] = "/Ff 1048576 ";

struct fs_doc : pickfix::pick_doc {
  fs_doc(const std::string& file, const std::vector<std::string>& widgets)
      : pickfix::pick_doc((Prepare(), file), widgets) {}
  static void Prepare() {
    FS_InstallModule();
    InstallHooks();
  }
  void Click(const std::string& name, bool right = false) {
    _RF_PointerInfo info;
    CRF_Widget* w = W(name);
    pdf_rect r = w->GetRect();
    r.Normalize();
    vx_point at((int)((r.left + r.right) / 2), (int)(100 - (r.bottom + r.top) / 2));
    if (right) {
      doc->OnRButtonDown(pv, info, at);
      doc->OnRButtonUp(pv, info, at);
    } else {
      doc->OnLButtonDown(pv, info, at);
      doc->OnLButtonUp(pv, info, at);
    }
  }
  pdf_dictionary* Filespec(const std::string& name) {
    pdf_object* v = W(name)->GetFormField()->GetFieldObjectValue();
    return v && v->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(v) : nullptr;
  }
  std::string Embedded(const std::string& name) {
    pdf_dictionary* filespec = Filespec(name);
    pdf_stream* stream = filespec ? CRF_FileSpec(filespec).GetFileStream() : nullptr;
    pdf_stream_acc acc;
    if (!stream || !acc.LoadAllData(stream)) return "<none>";
    return std::string((const char*)acc.GetData(), acc.GetSize());
  }
  CFS_AnnotHandler* Handler() {
    CFS_Module* m = dynamic_cast<CFS_Module*>(reader.GetModuleByName("module_file_select"));
    return m ? m->GetHandler() : nullptr;
  }
};

std::string Write(const std::string& name, const std::string& data) {
  const std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, data);
  return path;
}

TEST(FileSelectField, EmbedsASecondFileInTheSameSpecification) {
  fs_doc d("attach.pdf", {Widget("Tx", "file", "10 40 90 60", kFileSelect)});
  ASSERT_TRUE(d.doc && d.Handler());
  const std::string first = Write("first.txt", "first bytes\n");
  const std::string second = Write("second.bin", std::string("\x00\x01\x02 second", 10));
  CRF_ModifyRecords& records = d.doc->GetModifyRecords();

  // Cancelled: nothing.
  d.Click("file");
  EXPECT_EQ(g_Log.openDialogs, 1);
  EXPECT_EQ(g_Log.filter, "All Files(*.*)");
  EXPECT_EQ(d.Filespec("file"), nullptr);
  EXPECT_FALSE(d.doc->IsModified());

  g_Log.nextFile = QString::fromStdString(first);
  d.Click("file");
  ASSERT_TRUE(d.Filespec("file"));
  const uint32_t objnum = d.Filespec("file")->GetObjNum();
  EXPECT_NE(objnum, 0u);
  EXPECT_EQ(d.Embedded("file"), "first bytes\n");
  EXPECT_EQ(U8(CRF_FileSpec(d.Filespec("file")).GetDA_F()), "first.txt");
  EXPECT_TRUE(d.doc->IsModified());
  ASSERT_GE(records.GetCount(), 1);
  EXPECT_EQ(U8(records.GetLastModifyRecord()->m_wsNewVal), "first.txt");

  g_Log.nextFile = QString::fromStdString(second);
  d.Click("file");
  EXPECT_EQ(d.Filespec("file")->GetObjNum(), objnum);
  EXPECT_EQ(d.Embedded("file"), std::string("\x00\x01\x02 second", 10));
  // The field's record of this session keeps its first old value.
  EXPECT_EQ(U8(records.GetLastModifyRecord()->m_wsOldVal), "");
  EXPECT_EQ(U8(records.GetLastModifyRecord()->m_wsNewVal), "second.bin");

  // A file that cannot be read: told, and the field keeps its file.
  g_Log.nextFile = "/nonexistent/gone.txt";
  d.Click("file");
  EXPECT_EQ(g_Log.notices.size(), 1);
  EXPECT_EQ(d.Embedded("file"), std::string("\x00\x01\x02 second", 10));

  // Saved: qpdf shows the stream's bytes and md5sum its CheckSum.
  if (!vxtest::RequireTool("qpdf") || !vxtest::RequireTool("md5sum")) return;
  const std::string saved = vxtest::ScratchDir() + "/attach_saved.pdf";
  ASSERT_TRUE(d.doc->SaveAs(docfix::W(saved).c_str(), 0));
  pdf_object* ef = CRF_FileSpec(d.Filespec("file")).GetFileStream();
  ASSERT_TRUE(ef);
  const std::string num = std::to_string(ef->GetObjNum());
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --show-object=" + num + " --filtered-stream-data " +
                                      vxtest::ShellQuote(saved) + " | cmp - " +
                                      vxtest::ShellQuote(second),
                                  &out))
      << out;
  std::string md5, json;
  vxtest::RunCommand("md5sum " + vxtest::ShellQuote(second) + " | cut -c1-32", &md5);
  vxtest::RunCommand("qpdf --show-object=" + num + " " + vxtest::ShellQuote(saved), &json);
  md5 = md5.substr(0, 32);
  EXPECT_NE(json.find("/CheckSum <" + md5 + ">"), std::string::npos) << json;
}

TEST(FileSelectField, PictureFilterAndReadOnlyFields) {
  fs_doc d("picture.pdf", {Widget("Tx", "pic", "10 40 90 60",
                                  std::string(kFileSelect) + "/Tabrix << /FI (Picture) >>"),
                           Widget("Tx", "ro", "10 10 90 30", "/Ff 1048577")});
  ASSERT_TRUE(d.doc);
  d.Click("pic");
  EXPECT_TRUE(g_Log.filter.startsWith("All Picture Files(*.bmp")) << g_Log.filter.toStdString();
  EXPECT_TRUE(g_Log.filter.endsWith(";;All Files(*.*)"));
  const int dialogs = g_Log.openDialogs;
  d.Click("ro");
  EXPECT_EQ(g_Log.openDialogs, dialogs);
  EXPECT_EQ(d.doc->GetFocusAnnot(), nullptr);
}

TEST(FileSelectField, CsvFillsTheFieldsItsListNames) {
  struct import_case {
    const char* what;
    const char* file;
    std::string content;
    const char* a;
    const char* b;
    const char* c;
    int notices;
  } cases[] = {
      {"one line", "one.csv", "1,2,3", "", "2", "3", 0},
      {"two lines", "two.csv", "1,2\n3,4", "", "2", "3", 0},
      {"quoted comma", "q.csv", "1,\"2,5\",3", "", "2,5", "3", 0},
      {"upper-case suffix", "UP.CSV", "1,2,3", "", "2", "3", 0},
      {"fewer cells than names", "short.csv", "1,2", "", "2", "", 0},
      {"not CSV", "plain.txt", "1,2,3", "", "", "", 0},
      {"broken quotes: told, nothing filled", "bad.csv", "1,\"2,3", "", "", "", 1},
  };
  for (const import_case& c : cases) {
    fs_doc d("csv.pdf", {Widget("Tx", "data", "10 70 90 90",
                                std::string(kFileSelect) + "/Tabrix << /FI (Data) /FNS (a;b;c) >>"),
                         Widget("Tx", "a", "10 50 90 60", ""), Widget("Tx", "b", "10 30 90 40", ""),
                         Widget("Tx", "c", "10 10 90 20", "")});
    ASSERT_TRUE(d.doc);
    g_Log.nextFile = QString::fromStdString(Write(c.file, c.content));
    d.Click("data");
    EXPECT_EQ(d.Value("a"), c.a) << c.what;
    EXPECT_EQ(d.Value("b"), c.b) << c.what;
    EXPECT_EQ(d.Value("c"), c.c) << c.what;
    EXPECT_EQ(g_Log.notices.size(), c.notices) << c.what;
    // The file is embedded whatever its cells.
    EXPECT_EQ(d.Embedded("data"), c.content) << c.what;
  }
}

TEST(FileSelectField, MenuSaveAsAndClean) {
  fs_doc d("menu.pdf", {Widget("Tx", "file", "10 40 90 60", kFileSelect),
                        Widget("Tx", "ro", "10 10 90 30", "/Ff 1048577")});
  ASSERT_TRUE(d.doc);
  // No file: no menu at all.
  d.Click("file", true);
  EXPECT_TRUE(g_Log.menus.isEmpty());
  g_Log.nextFile = QString::fromStdString(Write("report.txt", "report"));
  d.Click("file");
  ASSERT_TRUE(d.Filespec("file"));
  // The read-only field shares the file: Open and Save As, no Clean.
  d.W("ro")->GetFormField()->SetFieldFileObjectValue(d.Filespec("file"), 0);
  d.Click("file", true);
  d.Click("ro", true);
  ASSERT_EQ(g_Log.menus.size(), 2);
  EXPECT_EQ(g_Log.menus[0], "Open|Save As||Clean");
  EXPECT_EQ(g_Log.menus[1], "Open|Save As");

  // Save As proposes the PDF's folder; a failure is told.
  g_Log.chosenEntry = "Save As";
  g_Log.nextSave = "/nonexistent/folder/report.txt";
  d.Click("file", true);
  EXPECT_EQ(g_Log.proposed.toStdString(),
            QFileInfo(QString::fromStdString(d.path)).absolutePath().toStdString() + "/report.txt");
  EXPECT_EQ(g_Log.notices.size(), 1);
  const std::string target = vxtest::ScratchDir() + "/saved_copy.txt";
  g_Log.nextSave = QString::fromStdString(target);
  d.Click("file", true);
  std::string copy;
  ASSERT_TRUE(vxtest::ReadFile(target, &copy));
  EXPECT_EQ(copy, "report");

  // Clean while another field still shows the file: the Filespec dictionary
  // stays; once no field does, it goes.
  const uint32_t objnum = d.Filespec("file")->GetObjNum();
  pdf_document* pdf = d.doc->GetPDFDocument();
  g_Log.chosenEntry = "Clean";
  // As after a save: the attaching is on record already.
  d.doc->GetModifyRecords().ClearModifyRecords();
  d.doc->SetModified(0, 0);
  d.Click("file", true);
  EXPECT_EQ(d.Filespec("file"), nullptr);
  EXPECT_TRUE(d.doc->IsModified());
  CRF_ModifyRecord* record = d.doc->GetModifyRecords().GetLastModifyRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(U8(record->m_wsOldVal), "report.txt");
  EXPECT_EQ(U8(record->m_wsNewVal), "");
  EXPECT_NE(pdf->GetIndirectObject(objnum), nullptr);
  d.W("ro")->SetReadOnly(0);
  d.Click("ro", true);
  EXPECT_EQ(pdf->GetIndirectObject(objnum), nullptr);
}

// Each road of the handler that waits on the person (the file dialog, the
// menu, Save As's dialog, the open question, a notice) keeps the field and
// its widget across the wait; a script timer that fires meanwhile and
// removes the field is refused with a message, and the road ends on the
// field it started with.
TEST(FileSelectField, AFieldIsNotRemovedWhileItsDialogIsOpen) {
  const std::string report = Write("held.txt", "held");
  struct road {
    const char* what;
    bool right;
    const char* entry;     // the menu's answer
    std::string openFile;  // the open dialog's answer
    bool embedded;         // the field holds the file afterwards
  } roads[] = {
      {"the file dialog", false, "", report, true},
      {"a notice of a file that cannot be read", false, "", "/nonexistent/gone.txt", true},
      {"the menu, then Clean", true, "Clean", "", false},
      {"Save As's dialog", true, "Save As", "", true},
      {"the open question", true, "Open", "", true},
  };
  for (const road& r : roads) {
    SCOPED_TRACE(r.what);
    fs_doc d("held.pdf", {Widget("Tx", "file", "10 40 90 60", kFileSelect)});
    ASSERT_TRUE(d.doc && d.Handler());
    // A file first for the roads that start from one; no removal then.
    g_Log.nextFile = QString::fromStdString(report);
    if (r.openFile != report) d.Click("file");
    g_Log.nextFile = QString::fromStdString(r.openFile);
    g_Log.chosenEntry = r.entry;
    g_Log.nextSave = QString::fromStdString(vxtest::ScratchDir() + "/held_copy.txt");
    std::vector<std::string> heard;
    g_Log.during = [&]() { heard.push_back(d.RemoveAsATimer("file")); };
    d.Click("file", r.right);
    g_Log.during = nullptr;
    ASSERT_FALSE(heard.empty());
    for (const std::string& h : heard)
      EXPECT_NE(h.find("removeField: nothing is removed while the form waits on a dialog"),
                std::string::npos)
          << h;
    ASSERT_NE(d.W("file"), nullptr);
    EXPECT_EQ(d.Embedded("file") == "held", r.embedded) << d.Embedded("file");
    // Once the road has ended the field may go.
    EXPECT_EQ(d.RemoveAsATimer("file"), "removed");
    EXPECT_EQ(d.W("file"), nullptr);
  }
}

TEST(FileSelectField, OpensOnlyFromAPrivateFolderAndNeverRunsPrograms) {
  fs_doc d("open.pdf", {Widget("Tx", "file", "10 40 90 60", kFileSelect)});
  ASSERT_TRUE(d.doc && d.Handler());
  struct open_case {
    const char* what;
    const char* file;
    std::string content;
    const char* storedName;  // the UF the file says, "" for the file's own
    bool confirm;
    const char* landsAs;  // name in the private folder
    bool opened;
    bool asked;
  } cases[] = {
      {"a text file, confirmed", "notes.txt", "hello", "", true, "notes.txt", true, true},
      {"the same name again", "notes.txt", "hello", "", true, "0notes.txt", true, true},
      {"declined", "notes.txt", "hello", "", false, "1notes.txt", false, true},
      {"a desktop entry climbing out", "x.txt", "[Desktop Entry]\nExec=sh\n", "../../x.desktop",
       true, "x.desktop", false, false},
      {"a script by its content", "run.txt", "#!/bin/sh\necho\n", "", true, "run.txt", false,
       false},
      {"a program by its content", "prog.txt",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7),
       "", true, "prog.txt", false, false},
  };
  for (const open_case& c : cases) {
    g_Log.opened.clear();
    g_Log.asked.clear();
    g_Log.confirm = c.confirm;
    g_Log.nextFile = QString::fromStdString(Write(c.file, c.content));
    d.Click("file");
    if (*c.storedName) {
      pdf_dictionary* filespec = d.Filespec("file");
      filespec->SetAt("UF", new pdf_string(vx_string(c.storedName)));
      filespec->SetAt("F", new pdf_string(vx_string(c.storedName)));
    }
    const int result = d.Handler()->OpenFileForEdit(d.pv, d.W("file"));
    const QString folder = d.Handler()->GetExtractFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + "/x")) << folder.toStdString();
    const QString landed = folder + "/" + c.landsAs;
    EXPECT_TRUE(QFileInfo::exists(landed)) << c.what << ": " << landed.toStdString();
    std::string bytes;
    vxtest::ReadFile(landed.toStdString(), &bytes);
    EXPECT_EQ(bytes, c.content) << c.what;
    EXPECT_EQ(result == 1, c.opened) << c.what;
    EXPECT_EQ(g_Log.opened.size() == 1, c.opened) << c.what;
    if (c.opened) {
      EXPECT_EQ(g_Log.opened[0], landed) << c.what;
    }
    EXPECT_EQ(!g_Log.asked.isEmpty(), c.asked) << c.what;
    // Nothing written outside the private folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/" + c.landsAs)) << c.what;
  }
  EXPECT_FALSE(QFileInfo::exists(
      QFileInfo(d.Handler()->GetExtractFolder() + "/../../x.desktop").absoluteFilePath()));
}

// An attachment that inflates past the size it declares is never written
// out, by Open or by Save As: each tells why, leaves no copy in the private
// folder and keeps a file already at the chosen place as it was.
TEST(FileSelectField, AttachmentLargerThanItDeclaresIsNotWritten) {
  fs_doc d("bomb.pdf", {Widget("Tx", "file", "10 40 90 60", kFileSelect)});
  ASSERT_TRUE(d.doc && d.Handler());
  g_Log.nextFile = QString::fromStdString(Write("small.txt", "0123456789"));
  d.Click("file");
  pdf_dictionary* filespec = d.Filespec("file");
  ASSERT_TRUE(filespec);
  pdf_stream* stream = CRF_FileSpec(filespec).GetFileStream();
  ASSERT_TRUE(stream);
  // 16 MiB of zeros in a few kilobytes, declaring 10 bytes.
  const std::vector<unsigned char> zeros(16u << 20, 0);
  std::vector<unsigned char> packed(compressBound(zeros.size()));
  uLongf packedSize = packed.size();
  ASSERT_EQ(Z_OK, compress2(packed.data(), &packedSize, zeros.data(), zeros.size(), 9));
  stream->GetDict()->SetAtName("Filter", "FlateDecode");
  pdf_dictionary* params = new pdf_dictionary;
  params->SetAtInteger("Size", 10);
  stream->GetDict()->SetAt("Params", params);
  stream->SetData(packed.data(), static_cast<uint32_t>(packedSize), TRUE, FALSE);

  g_Log.notices.clear();
  g_Log.confirm = true;
  g_Log.opened.clear();
  EXPECT_EQ(0, d.Handler()->OpenFileForEdit(d.pv, d.W("file")));
  EXPECT_TRUE(g_Log.opened.isEmpty());
  ASSERT_EQ(1, g_Log.notices.size());
  EXPECT_TRUE(g_Log.notices[0].contains("declares")) << g_Log.notices[0].toStdString();
  EXPECT_TRUE(QDir(d.Handler()->GetExtractFolder()).entryList(QDir::Files).isEmpty());

  const std::string target = Write("kept.txt", "kept");
  g_Log.chosenEntry = "Save As";
  g_Log.nextSave = QString::fromStdString(target);
  d.Click("file", true);
  ASSERT_EQ(2, g_Log.notices.size());
  EXPECT_TRUE(g_Log.notices[1].contains("declares")) << g_Log.notices[1].toStdString();
  std::string kept;
  ASSERT_TRUE(vxtest::ReadFile(target, &kept));
  EXPECT_EQ("kept", kept);
}

}  // namespace
