// The designer window: opening files, what its actions allow, page entry,
// titles, closing, drops and saving, read back with qpdf.
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "template_config_fixture.h"

namespace {

using tcfix::WindowTest;

// Each refusal is checked against the state the first open left behind, so the counts stay at 1 to
// the end.
TEST_F(WindowTest, OpeningFilesOnceAndRefusingOthers) {
  const std::string a = tcfix::WriteTemplate("open_a.pdf");
  ASSERT_TRUE(Open(a));
  EXPECT_EQ(1, Count("documentReady"));
  EXPECT_EQ(QString("open_a.pdf"), window->windowTitle());
  // The same file again: the one sub-window comes forward, nothing is read.
  ASSERT_TRUE(Open(a));
  // The second open also answers true, so its return value cannot tell the two apart. The
  // unchanged counts of sub-windows, documents and documentReady events do.
  EXPECT_EQ(1, SubWindows());
  EXPECT_EQ(1, window->CountDocuments());
  EXPECT_EQ(1, Count("documentReady"));

  const std::string docx = vxtest::ScratchDir() + "/letter.docx";
  // The space after \x04 ends the hex escape; a hex digit there would be read as part of it. The
  // text holds no zero byte, so the whole literal reaches the file.
  vxtest::WriteFile(docx, std::string("PK\x03\x04 not a pdf at all"));
  struct refused {
    std::string path;
    std::string box;
  };
  // A recorded box reads as its kind, its title, a colon and its text, so these strings pin down
  // all three.
  const refused cases[] = {
      {vxtest::ScratchDir() + "/missing.pdf", "warning Prompt: File not exist!"},
      // Named, with the reason, as the reader window says it.
      {docx, "warning Prompt: Open file failed!\nletter.docx: not a PDF file"},
  };
  for (const refused& c : cases) {
    // The window keeps adding to this list. Without clearing it, the second case would count the
    // first one's box as well.
    window->boxes.clear();
    EXPECT_FALSE(Open(c.path)) << c.path;
    // This has to be an ASSERT, because the next line indexes the first box.
    ASSERT_EQ(1u, window->boxes.size()) << c.path;
    EXPECT_EQ(c.box, window->boxes[0]);
    EXPECT_EQ(1, SubWindows());
    EXPECT_EQ(1, window->CountDocuments());
  }
  EXPECT_FALSE(window->OpenFile(L"", 0));
}

TEST_F(WindowTest, ActionsFollowTheDocumentAndItsRights) {
  QList<QAction*> always = {window->actionOpen, window->actionAbout, window->actionSetting};
  // No document: the page fields read 0 and only Open, About and Settings
  // stay usable.
  for (QAction* a : window->findChildren<QAction*>()) {
    // findChildren also returns actions that Qt's own widgets create. The name prefix keeps the
    // check to the window's own.
    if (a->objectName().startsWith("action")) {
      // Comparing the two booleans tests both directions: a listed action that is disabled fails,
      // and so does an unlisted one that is enabled.
      EXPECT_EQ(always.contains(a), a->isEnabled()) << a->objectName().toStdString();
    }
  }
  EXPECT_EQ(QString("0"), window->GetPageNumberEdit()->text());
  EXPECT_EQ(QString("0"), window->GetPageCountLabel()->text());

  // Two pages are needed: on the first of them Next Page has somewhere to go, while First and
  // Previous have not.
  ASSERT_TRUE(Open(tcfix::WriteTemplate("rights.pdf", 2)));
  CRF_Document* doc = Active();
  ASSERT_TRUE(doc);
  // Taken before any row changes the rights, so that each row can start again from the full set.
  const unsigned all = doc->GetPermissions();
  struct row {
    const char* name;
    std::function<void()> set;
    bool writable;
  };
  // Each row takes away one condition for writing. The last clears a single bit and leaves the
  // others: a low byte of 0xFC would become 0xF4.
  const row rows[] = {
      {"writable", [] {}, true},
      {"read-only mode", [&] { window->SetReadOnlyMode(1); }, false},
      {"read-only file",
       [&] { doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_VOID, vx_wstring(L"x")); }, false},
      {"no modify bit", [&] { doc->SetPermissions(all & ~0x08u); }, false},
  };
  for (const row& r : rows) {
    // These four calls undo whatever the previous row set. Without them the read-only mode of the
    // second row would still hold in the later ones, and they would pass without testing their own
    // condition.
    window->SetReadOnlyMode(0);
    window->SetDesignMode(1);
    doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NORMAL, vx_wstring());
    doc->SetPermissions(all);
    r.set();
    // The rows change the document and the mode directly, so the actions are brought up to date
    // here before they are read.
    window->enableUI(1);
    for (QAction* a : {window->actionSave, window->actionImport, window->actionAddDict})
      EXPECT_EQ(r.writable, a->isEnabled()) << r.name << " " << a->objectName().toStdString();
    // These do not write to the open template, so they stay usable in the read-only rows too.
    for (QAction* a : {window->actionSaveAs, window->actionExport, window->actionViewSource,
                       window->actionFieldReplace, window->actionNextPage})
      EXPECT_TRUE(a->isEnabled()) << r.name << " " << a->objectName().toStdString();
    EXPECT_FALSE(window->actionFirstPage->isEnabled()) << r.name;
    EXPECT_FALSE(window->actionPreviousPage->isEnabled()) << r.name;
  }
}

TEST_F(WindowTest, PageEntryAcceptsOnlyPagesOfTheDocument) {
  ASSERT_TRUE(Open(tcfix::WriteTemplate("pages.pdf", 3)));
  window->UpdateUI();
  EXPECT_EQ(QString("3"), window->GetPageCountLabel()->text());
  EXPECT_EQ(QString("1"), window->GetPageNumberEdit()->text());
  // One below the range, one past the last of three pages, and no number at all.
  for (const char* text : {"0", "4", ""}) {
    window->boxes.clear();
    window->GetPageNumberEdit()->setText(text);
    // The slot is called by name, and on the same thread it runs before invokeMethod returns, so
    // its effects can be checked at once. A name that matched no slot would leave the box list
    // empty and fail the next line.
    QMetaObject::invokeMethod(window, "on_pageNumberEdit_returnPressed");
    ASSERT_EQ(1u, window->boxes.size()) << text;
    EXPECT_EQ("warning Prompt: Invalid number", window->boxes[0]);
    // The refused text does not stay in the field: it shows the current page again.
    EXPECT_EQ(QString("1"), window->GetPageNumberEdit()->text()) << text;
  }
  window->boxes.clear();
  window->GetPageNumberEdit()->setText("3");
  QMetaObject::invokeMethod(window, "on_pageNumberEdit_returnPressed");
  EXPECT_TRUE(window->boxes.empty());
  // The field counts from 1 and the frame from 0, so the entry "3" ends at index 2.
  EXPECT_EQ(2, window->GetActivePDFFrame()->GetCurrentPageIndex());
}

TEST_F(WindowTest, ActivationMovesTitleAndCurrentDocument) {
  ASSERT_TRUE(Open(tcfix::WriteTemplate("first.pdf")));
  CRF_Document* first = Active();
  ASSERT_TRUE(Open(tcfix::WriteTemplate("second.pdf")));
  CRF_Document* second = Active();
  ASSERT_NE(first, second);
  struct step {
    CRF_Document* doc;
    const char* title;
  };
  // The second document is active at the start. The steps switch to the first, activate it again
  // while it is already active, then switch back.
  const step steps[] = {{first, "first.pdf"}, {first, "first.pdf"}, {second, "second.pdf"}};
  for (const step& s : steps) {
    EXPECT_TRUE(window->SetDocumentActive(s.doc));
    EXPECT_EQ(s.doc, Active());
    EXPECT_EQ(s.doc, window->GetCurrentDocument());
    EXPECT_EQ(QString(s.title), window->windowTitle());
  }
  EXPECT_TRUE(window->SetCurrentDocument(first));
  EXPECT_EQ(first, window->GetCurrentDocument());
  EXPECT_FALSE(window->SetCurrentDocument(nullptr));
  // The last one gone: no frame, nothing to act on.
  window->answers = {QMessageBox::No, QMessageBox::No};
  // Neither pointer is used after these two closes, since the documents may be gone by then.
  ASSERT_TRUE(window->Close(first));
  ASSERT_TRUE(window->Close(second));
  EXPECT_EQ(nullptr, window->GetActivePDFFrame());
  EXPECT_EQ(QString("VEXO Template Configure"), window->windowTitle());
  EXPECT_FALSE(window->actionSaveAs->isEnabled());
  EXPECT_EQ(QString("0"), window->GetPageNumberEdit()->text());
}

TEST_F(WindowTest, TitleMarksChangesOnceUntilSavedAndUploaded) {
  const std::string path = tcfix::WriteTemplate("title.pdf");
  ASSERT_TRUE(Open(path));
  CRF_Document* doc = Active();
  doc->SetModified(1, 1);
  doc->SetModified(1, 1);
  // Two changes in a row give one asterisk, both on the document's own title and on the window's.
  EXPECT_EQ(QString("title.pdf*"), Title(doc));
  EXPECT_EQ(QString("title.pdf*"), window->windowTitle());
  ASSERT_TRUE(window->Save());
  EXPECT_EQ(QString("title.pdf"), Title(doc));
  // qpdf exits with 0 only if it finds neither errors nor warnings. The path stands in single
  // quotes for the shell, so it must not contain one itself.
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + path + "' >/dev/null"));
  // Still to be uploaded: the mark stays after a save that wrote nothing.
  doc->SetUploadNeeded(1);
  EXPECT_EQ(QString("title.pdf*"), Title(doc));
  doc->SetModified(1, 1);
  // Changed and waiting for upload are two reasons for the mark, yet together they still give a
  // single asterisk.
  EXPECT_EQ(QString("title.pdf*"), Title(doc));
}

TEST_F(WindowTest, ClosingTheWindowStopsAtTheFirstRefusal) {
  for (const char* name : {"c1.pdf", "c2.pdf", "c3.pdf"})
    ASSERT_TRUE(Open(tcfix::WriteTemplate(name)));
  // The index counts from 0, so this is c2.pdf, with one document on either side of it.
  CRF_Document* second = window->GetDocument(1);
  second->SetModified(1, 1);
  // The second asks whether to save; Cancel keeps it and the first.
  window->answers = {QMessageBox::Cancel};
  EXPECT_FALSE(window->close());
  // The result is not used: the wait only gives the closed sub-window time to leave the list, and
  // the checks below decide.
  tcfix::WaitFor([&] { return SubWindows() == 2; }, 5000);
  EXPECT_EQ(2, SubWindows());
  EXPECT_EQ(2, window->CountDocuments());
  EXPECT_TRUE(window->isVisible());
  // One box in all: the unchanged c3.pdf closed without a question, and c1.pdf was never reached.
  ASSERT_EQ(1u, window->boxes.size());
  EXPECT_NE(std::string::npos, window->boxes[0].find("save")) << window->boxes[0];
  EXPECT_EQ(second, window->GetDocument(1));
}

TEST_F(WindowTest, CloseAnswersWhatTheFrameDecided) {
  ASSERT_TRUE(Open(tcfix::WriteTemplate("ask.pdf")));
  CRF_Document* doc = Active();
  doc->SetModified(1, 1);
  // Close must pass on the frame's decision: false with the document still active after Cancel,
  // true with nothing left after No.
  window->answers = {QMessageBox::Cancel};
  EXPECT_FALSE(window->Close(doc));
  EXPECT_EQ(1, window->CountDocuments());
  EXPECT_EQ(doc, Active());
  window->answers = {QMessageBox::No};
  EXPECT_TRUE(window->Close(doc));
  EXPECT_EQ(0, window->CountDocuments());
  EXPECT_EQ(nullptr, window->GetActivePDFFrame());
  EXPECT_FALSE(window->Close(nullptr));
}

TEST_F(WindowTest, DropOpensTheFirstFileWhenItIsAPdf) {
  const std::string upper = tcfix::WriteTemplate("UPPER.PDF");
  const std::string other = tcfix::WriteTemplate("other.pdf");
  const std::string text = vxtest::ScratchDir() + "/notes.txt";
  vxtest::WriteFile(text, "text");
  struct drop {
    std::vector<std::string> files;
    int documents;
  };
  // The rows share one window, so the counts add up and their order matters. In the first the PDF
  // stands second and is not looked for, giving 0. In the second the upper-case suffix is accepted
  // and other.pdf is left alone, giving 1.
  const drop drops[] = {
      {{text, other}, 0},
      {{upper, other}, 1},
  };
  for (const drop& d : drops) {
    // The events only point to this object, so it has to outlive both of them.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : d.files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->DragEnter(&enter);
    // The drag is accepted even when a text file comes first; which file opens is settled at the
    // drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->Drop(&event);
    EXPECT_EQ(d.documents, window->CountDocuments()) << d.files[0];
  }
  EXPECT_EQ(QString("UPPER.PDF"), window->windowTitle());
}

// The framework's replacing open (signing writes a new copy and opens it
// in place of the old one): the copy gets a frame and is returned; the
// old document and its frame go once the event is over.
TEST_F(WindowTest, ReplacingOpenGivesTheCopyAFrameAndClosesTheOld) {
  const std::string first = tcfix::WriteTemplate("replaced_old.pdf");
  const std::string copy = vxtest::ScratchDir() + "/replaced_new.pdf";
  // QFile::copy does not overwrite, so this also fails if the target is already there.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(first), QString::fromStdString(copy)));
  ASSERT_TRUE(Open(first));
  CRF_Document* old = Active();
  ASSERT_NE(old, nullptr);
  // Once the old document is gone its pointer must not be used. The serial, taken while it lives,
  // lets the lookup below show that it went.
  const quint64 serial = old->GetSerial();
  // The cast selects the base class's form of the call, whose last argument is the document to be
  // replaced.
  CRF_Document* doc = static_cast<CRF_Reader*>(window)->openURLStream(
      RF_QString2VXWS(QString::fromStdString(copy)).c_str(), L"https://h/t.pdf", 1, L"https://h/up",
      L"", L"t.pdf", L"", RF_LayoutScroll(), old);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc, Active());
  // Runs the event loop, in which the old document and its frame are removed. The copy was already
  // active before that.
  QTest::qWait(50);
  EXPECT_EQ(nullptr, CRF_Document::FromSerial(serial));
  EXPECT_EQ(1, window->CountDocuments());
  EXPECT_EQ(1, window->GetMdiArea()->subWindowList().size());
  EXPECT_EQ(doc, Active());
}

TEST_F(WindowTest, SavingAWorkingCopyAsksForAPlace) {
  const std::string source = tcfix::WriteTemplate("copy_src.pdf");
  const std::string work = vxtest::ScratchDir() + "/working_copy.pdf";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(work)));
  // An empty URL opens nothing.
  window->openURLStream(RF_QString2VXWS(QString::fromStdString(work)).c_str(), L"", 1,
                        L"working_copy.pdf", L"", QString(), QString());
  EXPECT_EQ(0, window->CountDocuments());
  // A working copy without a source URL, as a download turned local would be.
  ASSERT_TRUE(Open(work));
  CRF_Document* doc = Active();
  // The state of a downloaded working copy is set by hand on a document that was opened as a plain
  // file.
  doc->m_bTempFile = 1;
  doc->SetOpenType(RF_OPEN_DOWNLOAD);
  doc->SetModified(1, 1);

  // Cancelled: nothing moves.
  EXPECT_FALSE(window->Save());
  // No path was queued, which the window takes as a cancelled file dialog. The empty middle part
  // of the text is the suggested name.
  ASSERT_EQ(1u, window->asked.size());
  EXPECT_EQ("save Save |  | PDF File(*.pdf)", window->asked[0]);
  // A place that cannot be written: told, false, the working copy kept.
  window->paths = {QString::fromStdString(vxtest::ScratchDir() + "/no/such/dir/x.pdf")};
  window->boxes.clear();
  EXPECT_FALSE(window->Save());
  ASSERT_EQ(1u, window->boxes.size());
  EXPECT_EQ("warning Prompt: Save file failed!", window->boxes[0]);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(work)));
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + work + "' >/dev/null"));
  // A real place: the file moves there and the title follows.
  const std::string target = vxtest::ScratchDir() + "/kept.pdf";
  // A file left from an earlier run would let the qpdf check below pass without anything having
  // been written.
  QFile::remove(QString::fromStdString(target));
  window->paths = {QString::fromStdString(target)};
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + target + "' >/dev/null"));
  EXPECT_EQ(QString("kept.pdf"), Title(doc));
  // The working copy is gone, so the save moved it and did not leave a second file behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(work)));
}

TEST_F(WindowTest, CommandsReachDialogsAndTheFrame) {
  // Without a document only the frame-free commands act.
  window->actionSaveAs->trigger();
  window->actionImport->trigger();
  EXPECT_TRUE(window->asked.empty());
  window->actionAbout->trigger();
  window->actionSetting->trigger();
  ASSERT_TRUE(Open(tcfix::WriteTemplate("cmd.pdf", 2)));
  window->actionProperties->trigger();
  window->actionFieldReplace->trigger();
  EXPECT_EQ((std::vector<std::string>{"VexoAboutDialog", "VexoFormSettingDialog",
                                      "VexoDocumentPropertiesDlg", "VexoFieldReplaceDialog"}),
            window->dialogs);
  // Save As keeps a pdf suffix in any case and adds one otherwise.
  struct name {
    std::string given, written;
  };
  const std::string dir = vxtest::ScratchDir() + "/";
  // The suffix is added and never swapped: "c.txt" becomes "c.txt.pdf", while "a.PDF" already
  // counts as a PDF name.
  const name names[] = {{"a.PDF", "a.PDF"}, {"b", "b.pdf"}, {"c.txt", "c.txt.pdf"}};
  for (const name& n : names) {
    window->paths = {QString::fromStdString(dir + n.given)};
    window->actionSaveAs->trigger();
    EXPECT_EQ(0, tcfix::RunTool("qpdf --check '" + dir + n.written + "' >/dev/null")) << n.given;
  }
  EXPECT_EQ("save Save As | cmd.pdf | PDF File(*.pdf)", window->asked[0]);
  // Fit and panel commands: only the action toggled on acts.
  window->actionFitPage->setChecked(true);
  // setChecked emits toggled but not triggered, so it is the toggle that has to set the mode.
  EXPECT_EQ(3, window->GetActivePDFFrame()->GetFitMode());
  window->actionDataDefinitions->setChecked(true);
  EXPECT_EQ(2, window->GetActivePDFFrame()->GetRightPanelMode());
  window->actionFieldLabelType->setChecked(true);
  EXPECT_EQ(1, window->GetFieldLabelMode());
  // The refresh sets the check marks from the window's state, so the three choices must survive
  // it.
  window->OnUpdateToolbarsUI();
  EXPECT_TRUE(window->actionFitPage->isChecked());
  EXPECT_TRUE(window->actionDataDefinitions->isChecked());
  EXPECT_TRUE(window->actionFieldLabelType->isChecked());
  EXPECT_FALSE(window->TriggerTool("tool_other"));
  // Field Select: on through the tool name, off again by the action.
  CRF_Document* doc = Active();
  IRF_ToolHandler* select = doc->GetToolHandlerByName("tool_field_select");
  ASSERT_TRUE(select);
  EXPECT_TRUE(window->TriggerTool("tool_field_select"));
  EXPECT_EQ(select, doc->GetCurrentToolHandler());
  window->OnUpdateToolbarsUI();
  EXPECT_TRUE(window->actionFieldSelect->isChecked());
  // trigger flips a checkable action. The refresh above left it checked, so this turns it off and
  // clears the current tool.
  window->actionFieldSelect->trigger();
  EXPECT_EQ(nullptr, doc->GetCurrentToolHandler());
  window->OnUpdateToolbarsUI();
  EXPECT_FALSE(window->actionFieldSelect->isChecked());
  window->actionNextPage->trigger();
  EXPECT_EQ(1, window->GetActivePDFFrame()->GetCurrentPageIndex());
  // The window as drawn, kept where VX_DESIGNER_SHOTS points for a look.
  QImage shot = window->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  const QByteArray shots = qgetenv("VX_DESIGNER_SHOTS");
  // With the variable unset no picture is written, and the test needs no folder for it.
  if (!shots.isEmpty()) {
    EXPECT_TRUE(shot.save(QString::fromUtf8(shots) + "/designer_window.png"));
  }
}

}  // namespace
