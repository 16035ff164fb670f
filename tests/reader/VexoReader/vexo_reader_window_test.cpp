// The reader window offscreen: opening, frame lookups, the active frame
// and titles, the posted events, drag and drop, and closing documents and
// the window with the save question.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <thread>

#include "VexoReaderEvents.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_setting.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "vexo_window_fixture.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"

namespace {

using namespace vexofix;

// Gives the path of a file in a folder of its own under base. mkpath makes the folder and its
// missing parents, but only for the folder argument: with the name "gone/new.pdf" the folder
// "gone" stays missing, which QuestionMatrix uses to make a save fail.
std::string Sub(const std::string& base, const std::string& folder, const std::string& name) {
  std::string dir = base + "/" + folder;
  QDir().mkpath(QString::fromStdString(dir));
  return dir + "/" + name;
}

// Returns the target path, so the call can stand where a path is wanted. With Sub as the second
// argument the folder exists before the bytes are written, as arguments are evaluated before the
// call.
std::string Copy(const std::string& from, const std::string& to) {
  std::string data;
  vxtest::ReadFile(from, &data);
  vxtest::WriteFile(to, data);
  return to;
}

TEST(VexoReaderOpen, MissingBadAndAlreadyOpenFiles) {
  shown_window s;
  const std::string missing = vxtest::ScratchDir() + "/missing.pdf";
  // A failed open returns 0 and adds its prompt to the window's journal. Both failures run before
  // the journal is compared, so their order is checked too.
  EXPECT_EQ(s.window->OpenFile(docfix::W(missing).c_str(), 0), 0);
  const std::string bad = vxtest::ScratchDir() + "/bad.pdf";
  vxtest::WriteFile(bad, "not a PDF file");
  EXPECT_EQ(s.window->OpenFile(docfix::W(bad).c_str(), 0), 0);
  // The failure names the file and says why, as the command line does.
  EXPECT_EQ(s.window->asked, (journal{"Prompt|File not exist!",
                                      "Prompt|Open file failed!\nbad.pdf: not a PDF file"}));
  EXPECT_EQ(s.window->CountDocuments(), 0);

  const std::string path = FormFile("open.pdf");
  VexoPDFViewer* f = s.Open(path);
  ASSERT_TRUE(f);
  EXPECT_TRUE(s.Doc()->IsInitialized());
  // Counted before other.pdf is opened, so that the events of a second document cannot blur the
  // number.
  EXPECT_EQ(std::count(s.window->events.begin(), s.window->events.end(), "documentReady"), 1);
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("open.pdf"));
  // The same path again brings the open frame forward.
  VexoPDFViewer* other = s.Open(FormFile("other.pdf"));
  // With other.pdf opened in between, f is no longer the last one opened, so finding it active
  // below shows that it was brought forward.
  ASSERT_TRUE(other);
  // An already open file counts as a success and returns 1, though the number of documents stays
  // at 2.
  EXPECT_EQ(s.window->OpenFile(docfix::W(path).c_str(), 0), 1);
  Flush();
  EXPECT_EQ(s.window->GetActivePDFViewer(), f);
  EXPECT_EQ(s.window->CountDocuments(), 2);
}

// A document from a stream: shown and started like a file, under the
// name given, which also finds it again; nothing for the recent files.
TEST(VexoReaderOpen, StreamsShowUnderTheirName) {
  shown_window s;
  // A null stream is refused without a prompt: the journal compared further down holds the warning
  // for the bad bytes alone.
  EXPECT_FALSE(s.window->OpenStream(nullptr, vx_wstring(L"none.pdf"), 0));
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(FormFile("stream.pdf"), &bytes));
  // Each call copies the bytes into a new block and makes a new stream over it, so no two opens
  // share a stream and none points into the std::string. Nothing in this test frees the block or
  // the stream.
  auto streamOf = [](const std::string& data) {
    unsigned char* copy = static_cast<unsigned char*>(VX_AllocMemory(data.size()));
    memcpy(copy, data.data(), data.size());
    return vxi_stream_reader::CreateMemoryStreamReader(copy, data.size(), 1);
  };
  // Collects the paths the menu shows now. Hidden entries are skipped, as the window keeps actions
  // that have no file to show.
  auto recentShown = [&] {
    QStringList shown;
    for (QAction* a : s.window->GetRecentFileActions())
      if (a->isVisible()) shown << a->data().toString();
    return shown;
  };
  const QStringList recentBefore = recentShown();
  // Bytes that are no PDF: the warning, no frame (the stream is released).
  EXPECT_FALSE(s.window->OpenStream(streamOf("not a PDF file"), vx_wstring(L"bad.pdf"), 0));
  EXPECT_EQ(s.window->asked, (journal{"Prompt|Open file failed!"}));
  EXPECT_EQ(s.window->CountDocuments(), 0);

  // The last argument, 1, comes back as the document's m_bTempFile below.
  ASSERT_TRUE(s.window->OpenStream(streamOf(bytes), vx_wstring(L"from-stream.pdf"), 1));
  Flush();
  ASSERT_EQ(s.window->CountDocuments(), 1);
  CRF_Document* doc = s.window->GetDocument(0);
  EXPECT_EQ(vx_wstring(L"from-stream.pdf"), doc->m_wsTitle);
  EXPECT_EQ(1, doc->m_bTempFile);
  EXPECT_TRUE(doc->IsInitialized());
  EXPECT_EQ(std::count(s.window->events.begin(), s.window->events.end(), "documentReady"), 1);
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("from-stream.pdf"));
  EXPECT_GT(doc->GetPageCount(), 0);
  // Compared before other.pdf is opened, because opening an ordinary file may change the list
  // itself.
  EXPECT_EQ(recentShown(), recentBefore);
  // The same name again brings that frame forward; no second document.
  ASSERT_TRUE(s.Open(FormFile("other.pdf")));
  // A fresh stream under a known name: the lookup goes by the name, so the call succeeds while the
  // count stays at 2 and the first document object is kept.
  ASSERT_TRUE(s.window->OpenStream(streamOf(bytes), vx_wstring(L"from-stream.pdf"), 0));
  Flush();
  EXPECT_EQ(s.window->CountDocuments(), 2);
  EXPECT_EQ(s.window->GetActivePDFViewer()->GetDocument(), doc);
}

TEST(VexoReaderFrames, LookupsByDocumentPathTitleAndUrl) {
  shown_window s;
  // two.pdf has the same bytes as one.pdf, so the lookups below cannot tell the frames apart by
  // content.
  const std::string p1 = FormFile("one.pdf"), p2 = Copy(p1, vxtest::ScratchDir() + "/two.pdf");
  VexoPDFViewer* f1 = s.Open(p1);
  VexoPDFViewer* f2 = s.Open(p2);
  ASSERT_TRUE(f1 && f2);
  CRF_Document* d1 = f1->GetDocument();
  CRF_Document* d2 = f2->GetDocument();
  // The same document URL saved to two places: two frames.
  d1->m_wsSourceURL = d2->m_wsSourceURL = L"https://127.0.0.1/form.pdf";
  d1->m_wsSURL = L"https://127.0.0.1/save/1";
  d2->m_wsSURL = L"https://127.0.0.1/save/2";
  const QString url = QStringLiteral("https://127.0.0.1/form.pdf");
  // Both documents carry the same source URL, so m_wsSURL decides. Asking for the second one first
  // shows that the search does not stop at the first frame whose source URL fits.
  EXPECT_EQ(s.window->findMdiSubWindow(url, QStringLiteral("https://127.0.0.1/save/2"))->GetFrame(),
            f2);
  EXPECT_EQ(s.window->findMdiSubWindow(url, QStringLiteral("https://127.0.0.1/save/1"))->GetFrame(),
            f1);
  // Both keys must fit: the source URL matches two frames here, but neither has this second URL,
  // so the result is null and not a near match.
  EXPECT_EQ(s.window->findMdiSubWindow(url, QStringLiteral("https://127.0.0.1/save/3")), nullptr);
  EXPECT_EQ(s.window->findMdiSubWindow(d2)->GetFrame(), f2);
  EXPECT_EQ(s.window->findMdiSubWindowByFilePath(QString::fromStdString(p1))->GetFrame(), f1);
  // Paths are compared exactly.
  EXPECT_EQ(s.window->findMdiSubWindowByFilePath(QString::fromStdString(p1).toUpper()), nullptr);
  EXPECT_EQ(s.window->findMdiSubWindowByTitle(QStringLiteral("two.pdf"))->GetFrame(), f2);
  EXPECT_EQ(s.window->findMdiSubWindowByTitle(QStringLiteral("three.pdf")), nullptr);
  // Null keys find no frame, though two are open.
  EXPECT_EQ(s.window->findMdiSubWindow(nullptr, nullptr), nullptr);
  EXPECT_EQ(s.window->findMdiSubWindowByVersion(d1), nullptr);

  // A document without a frame: nothing changes.
  CRF_Document* loose = CRF_Document::ParseFile(s.window.get(), docfix::W(p1).c_str(), 0);
  // Parsed directly from p1, so it has the same path as d1 but no frame. That SetDocumentActive
  // then returns false and f2 stays active shows that the frame is looked up by the document
  // object, not by its path.
  ASSERT_TRUE(loose);
  // Taken after the parse, so the comparison covers SetDocumentActive alone.
  const int before = s.window->CountEnableUI();
  EXPECT_FALSE(s.window->SetDocumentActive(loose));
  EXPECT_EQ(s.window->GetActivePDFViewer(), f2);
  EXPECT_EQ(s.window->CountEnableUI(), before);
  // The window has no frame for this document, so closing frames would not release it and the test
  // closes it itself.
  CRF_Document::CloseDocument(s.window.get(), loose);
}

TEST(VexoReaderFrames, ActivationTitlesAndTheLastClose) {
  shown_window s;
  VexoPDFViewer* f1 = s.Open(FormFile("first.pdf"));
  VexoPDFViewer* f2 = s.Open(FormFile("second.pdf"));
  ASSERT_TRUE(f1 && f2);
  EXPECT_EQ(s.window->GetActivePDFViewer(), f2);
  // The active tab again: nothing changes.
  int before = s.window->CountEnableUI();
  // Calls the slot directly with the frame that is already active, as a repeated signal would.
  s.window->subWindowActivated(s.window->findMdiSubWindow(f2->GetDocument()));
  EXPECT_EQ(s.window->GetActivePDFViewer(), f2);
  EXPECT_EQ(s.window->CountEnableUI(), before);
  // Another one: it becomes active, the title follows.
  EXPECT_TRUE(s.window->SetDocumentActive(f1->GetDocument()));
  Flush();
  EXPECT_EQ(s.window->GetActivePDFViewer(), f1);
  // Activation enables the commands; the refreshes of the views that
  // follow it do so again.
  EXPECT_GT(s.window->CountEnableUI(), before);
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("first.pdf"));
  EXPECT_EQ(s.window->GetCurrentDocument(), f1->GetDocument());

  // Modified twice: one "*"; saved: none; never starred: left alone.
  CRF_Document* d1 = f1->GetDocument();
  VexoMdiSubWindow* sub1 = s.window->findMdiSubWindow(d1);
  d1->SetModified(1, 1);
  d1->SetModified(1, 1);
  EXPECT_EQ(sub1->windowTitle(), QStringLiteral("first.pdf*"));
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("first.pdf*"));
  d1->SetModified(0, 1);
  EXPECT_EQ(sub1->windowTitle(), QStringLiteral("first.pdf"));
  // Clearing the mark on a title without a star must not shorten it: cutting the last character
  // unchecked would turn "first.pdf" into "first.pd".
  s.window->OnUpdateTitle(d1, 0);
  EXPECT_EQ(sub1->windowTitle(), QStringLiteral("first.pdf"));
  // Upload pending counts as modified.
  d1->SetUploadNeeded(1);
  EXPECT_EQ(sub1->windowTitle(), QStringLiteral("first.pdf*"));
  d1->SetUploadNeeded(0);
  EXPECT_EQ(sub1->windowTitle(), QStringLiteral("first.pdf"));

  // Closing both: no active frame and the product title.
  s.window->answer = QMessageBox::No;
  EXPECT_EQ(s.window->Close(f1->GetDocument()), 1);
  Flush();
  // The remaining document is fetched anew through the fixture, since the first one and its frame
  // are gone by now.
  EXPECT_EQ(s.window->Close(s.Doc()), 1);
  Flush();
  EXPECT_EQ(s.window->GetActivePDFViewer(), nullptr);
  EXPECT_EQ(s.window->CountDocuments(), 0);
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("Tabrix VexoReader"));
}

TEST(VexoReaderEvents, PostedFromAThreadHandledInOrder) {
  shown_window s;
  recording_window* w = s.window.get();
  // postEvent may be called from another thread and takes ownership of the event, hence the plain
  // new. All four events have the same priority, so Qt delivers them in the order posted.
  std::thread poster([w]() {
    QCoreApplication::postEvent(
        w, new CRF_MessageBoxEvent(QStringLiteral("Title"), QStringLiteral("<b>one</b>"), 0, 3),
        Qt::LowEventPriority);
    QCoreApplication::postEvent(w, new CRF_UpdateUIEvent, Qt::LowEventPriority);
    // A command name the window does not know leaves no entry: four events are posted, three lines
    // are expected in the log.
    QCoreApplication::postEvent(w, new CRF_CommandEvent(QStringLiteral("no_such_command")),
                                Qt::LowEventPriority);
    QCoreApplication::postEvent(
        w, new CRF_MessageBoxEvent(QStringLiteral("T2"), QStringLiteral("two"), 1, 1),
        Qt::LowEventPriority);
  });
  poster.join();
  // Drops what opening the window logged. The posted events are not lost, as they wait in the
  // queue until Flush runs on this thread.
  w->log.clear();
  Flush();
  EXPECT_EQ(w->log, (journal{"alert Title|<b>one</b>|0|3", "enableUI", "alert T2|two|1|1"}));

  std::thread progress([w]() {
    // The numbers are minimum 0, maximum 4 and value 1. Qt replaces %p with the percentage, (1 -
    // 0) / (4 - 0) = 25, and the last % stays as text, which gives "...25%".
    QCoreApplication::postEvent(
        w, new CRF_ShowProgressEvent(QStringLiteral("Loading global data ...%p%"), 0, 4, 1),
        Qt::LowEventPriority);
  });
  progress.join();
  Flush();
  QProgressBar* bar = w->GetProgressBar();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->format(), QStringLiteral("Loading global data ...%p%"));
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->text(), QStringLiteral("Loading global data ...25%"));
  std::thread hide(
      [w]() { QCoreApplication::postEvent(w, new CRF_HideProgressEvent, Qt::LowEventPriority); });
  hide.join();
  Flush();
  EXPECT_TRUE(bar->isHidden());
  // One below the minimum, here -1, is the value QProgressBar has after a reset, so the next
  // progress does not start from an old value.
  EXPECT_EQ(bar->value(), bar->minimum() - 1);
}

TEST(VexoReaderEvents, ScriptAlertsShowPlainText) {
  shown_window s;
  // Starts as something other than PlainText, so the check below fails if the timer never reaches
  // the label.
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  // Must be set up before the alert: AppAlert blocks in the message box's own event loop, and the
  // timer fires inside that loop, reads the label and ends the box.
  QTimer::singleShot(0, [&]() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The title is the box's text, the script's message its informative text.
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label) return;
    format = label->textFormat();
    text = label->text();
    box->done(QMessageBox::Ok);
  });
  // The qualified name calls the base class version and so shows a real box; the recording
  // window's own version would be called otherwise.
  s.window->VexoReader::AppAlert(QStringLiteral("<img src=\"file:///etc/hostname\"><b>x</b>"),
                                 QStringLiteral("Alert"), 0, 3);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(text, QStringLiteral("<img src=\"file:///etc/hostname\"><b>x</b>"));
}

TEST(VexoReaderEvents, FileDragAcceptedDropDoesNothing) {
  shown_window s;
  const std::string path = FormFile("dropped.pdf");
  QMimeData files;
  // The drag and drop events keep a pointer to this object and do not own it, so it has to outlive
  // both of them.
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so that an accepted event can only come from the window's handler.
  enter.setAccepted(false);
  QApplication::sendEvent(s.window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QMimeData text;
  text.setText(QStringLiteral("words"));
  QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  other.setAccepted(false);
  QApplication::sendEvent(s.window.get(), &other);
  EXPECT_FALSE(other.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(s.window.get(), &drop);
  Flush();
  // The drop carries the same file as the accepted drag, yet no document is opened.
  EXPECT_EQ(s.window->CountDocuments(), 0);
}

// ---- closing

enum state_kind : int { MODIFIED, UPLOAD_NEEDED, NEW_TEMPORARY };
enum mode_kind : int { NORMAL, CLIENT, READ_ONLY_READER, READ_ONLY_FILE };
// YES_FAILING answers Yes like YES, but the place to save to cannot be written. Labels show the
// answer as its number, so "modified/normal/3" is a failing save.
enum answer_kind : int { YES, NO, CANCEL, YES_FAILING };

// Fills field "a" as the user would.
void SetValue(CRF_Document* doc, const wchar_t* value) {
  // A failed ASSERT in this helper records the failure and leaves the helper only; the calling
  // test goes on.
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  ASSERT_TRUE(form);
  // The annotations of the first page are loaded before the field's widgets are asked for; at
  // least one must be found, and the first takes the value.
  doc->GetPage(0)->LoadAnnots();
  vx_array_tmpl<void*> widgets;
  form->GetWidgets(vx_wstring(L"a"), widgets);
  ASSERT_GT(widgets.GetSize(), 0);
  static_cast<CRF_Widget*>(widgets[0])->SetWidgetValue(vx_wstring(value));
}

// The last name is the fallback, so a new state would be labelled "temporary" until it is added
// here; the same goes for the modes below.
const char* Name(state_kind s) {
  return s == MODIFIED ? "modified" : s == UPLOAD_NEEDED ? "upload" : "temporary";
}
const char* Name(mode_kind m) {
  return m == NORMAL             ? "normal"
         : m == CLIENT           ? "client"
         : m == READ_ONLY_READER ? "ro-reader"
                                 : "ro-file";
}

// Runs 3 states by 4 modes by 4 answers, 48 closes, each with its own window and folder. The
// expected prompts and result are worked out from the three values, then the files on disk are
// checked.
TEST(VexoReaderClose, QuestionMatrix) {
  if (!vxtest::RequireTool("qpdf")) return;
  int row = 0;
  for (state_kind state : {MODIFIED, UPLOAD_NEEDED, NEW_TEMPORARY})
    for (mode_kind mode : {NORMAL, CLIENT, READ_ONLY_READER, READ_ONLY_FILE})
      for (answer_kind answer : {YES, NO, CANCEL, YES_FAILING}) {
        const std::string label =
            std::string(Name(state)) + "/" + Name(mode) + "/" + std::to_string((int)answer);
        // Declared before the window, so that the window is destroyed first on every way out of
        // the row.
        app_scope app;
        shown_window s;
        const std::string base = vxtest::ScratchDir();
        // A folder per row, "close0" to "close47", because failing rows put a file in its place
        // and a shared folder would spoil the rows after them.
        const std::string folder = "close" + std::to_string(row++);
        const std::string path = FormFile(folder + ".pdf");
        const std::string work = Copy(path, Sub(base, folder, "form.pdf"));
        std::string original;
        vxtest::ReadFile(work, &original);
        VexoPDFViewer* f = s.Open(work, state == NEW_TEMPORARY ? 1 : 0);
        ASSERT_TRUE(f) << label;
        CRF_Document* doc = f->GetDocument();
        // The value changes the content and the flag marks the document. The upload state sets
        // just its flag, which is why changed bytes are demanded only for the modified state
        // further down.
        if (state == MODIFIED) {
          SetValue(doc, L"changed");
          doc->SetModified(1, 1);
        }
        if (state == UPLOAD_NEEDED) doc->SetUploadNeeded(1);
        // The modes are set after opening and editing, so they bear on the close alone.
        if (mode == CLIENT) CRF_App::Get()->m_bClientMode = 1;
        if (mode == READ_ONLY_READER) s.window->SetReadOnlyMode(1);
        if (mode == READ_ONLY_FILE)
          doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NA, vx_wstring(L"n/a"));
        const std::string save_as =
            Sub(base, "saved", answer == YES_FAILING ? "gone/new.pdf" : "new.pdf");
        s.window->save_as = QString::fromStdString(save_as);
        // A temporary document is saved to the save_as path, whose missing "gone" folder already
        // makes it fail, so its own folder can stay.
        if (answer == YES_FAILING && state != NEW_TEMPORARY) {
          // A file takes the folder's place: nothing can be written beside
          // the document's file.
          const std::string dir = base + "/" + folder;
          QDir(QString::fromStdString(dir)).removeRecursively();
          vxtest::WriteFile(dir, "in the folder's place");
        }
        s.window->answer = answer == NO       ? QMessageBox::No
                           : answer == CANCEL ? QMessageBox::Cancel
                                              : QMessageBox::Yes;
        const int closed = s.window->Close(doc);
        Flush();

        const std::string question =
            state == NEW_TEMPORARY ? "Prompt|Save file as a new file"
                                   : "Prompt|Do you want to save \"form.pdf\" before closing?";
        journal expect_asked;
        bool expect_closed;
        if (mode == CLIENT) {
          // No question; unsaved changes kept as a local copy.
          expect_closed = true;
        } else {
          // Both read-only modes expect the same question and outcome as the normal mode; only
          // client mode differs.
          expect_asked.push_back(question);
          if (answer == YES_FAILING && state == NEW_TEMPORARY)
            expect_asked.push_back("Prompt|Save file failed!");
          // A file of its own that failed: the reason, and another place
          // offered at once (here it cannot be written either, which is
          // said with its own reason).
          if (answer == YES_FAILING && state != NEW_TEMPORARY) {
            expect_asked.push_back("Prompt|The document could not be saved: the folder " + base +
                                   "/" + folder +
                                   " that should hold form.pdf is not there (it was removed, "
                                   "renamed or moved).\n\nYour changes are still here. Save "
                                   "them in another place?");
            expect_asked.push_back("Prompt|The document could not be saved: the folder " + base +
                                   "/saved/gone" +
                                   " that should hold new.pdf is not there (it was removed, "
                                   "renamed or moved).");
          }
          // A failed save keeps the document open just as Cancel does, so no change is lost.
          expect_closed = answer == YES || answer == NO;
        }
        EXPECT_EQ(s.window->asked, expect_asked) << label;
        EXPECT_EQ(closed, expect_closed ? 1 : 0) << label;
        EXPECT_EQ(s.window->CountDocuments(), expect_closed ? 0 : 1) << label;
        if (mode != CLIENT && answer == YES) {
          // A temporary document goes to the new path, the others back to their own file.
          const std::string saved = state == NEW_TEMPORARY ? save_as : work;
          std::string now;
          ASSERT_TRUE(vxtest::ReadFile(saved, &now)) << label;
          if (state == NEW_TEMPORARY) {
            EXPECT_FALSE(now.empty()) << label;
          } else if (state == MODIFIED) {
            EXPECT_NE(now, original) << label;
          }
          // qpdf --check exits with 0 only if it finds neither errors nor warnings.
          EXPECT_EQ(
              vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null 2>&1"),
              0)
              << label;
        }
        // Without a save the file must keep its bytes, in client mode even when the answer is Yes.
        // Failing rows are left out because the folder with the file may have been removed above.
        if ((answer == NO || answer == CANCEL || mode == CLIENT) && answer != YES_FAILING) {
          std::string now;
          vxtest::ReadFile(work, &now);
          EXPECT_EQ(now, original) << label;
        }
        // Rows that refused to close still have a document here, and the window goes while the app
        // is still there.
        s.window.reset();
      }
}

TEST(VexoReaderClose, ClientModeKeepsALocalCopy) {
  if (!vxtest::RequireTool("qpdf") || !vxtest::RequireTool("jq")) return;
  app_scope app;
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("client.pdf"));
  ASSERT_TRUE(f);
  CRF_Document* doc = f->GetDocument();
  CRF_App::Get()->m_bClientMode = 1;
  SetValue(doc, L"kept in client mode");
  doc->SetModified(1, 1);
  EXPECT_EQ(s.window->Close(doc), 1);
  EXPECT_TRUE(s.window->asked.empty());
  const QString autosave = RF_GetAutoSavePath();
  const QString local = autosave + "/local";
  const QStringList copies = QDir(local).entryList({QStringLiteral("client-*.pdf")}, QDir::Files);
  // Exactly one copy, as the name pattern could match more and the next step reads the first.
  ASSERT_EQ(copies.size(), 1) << local.toStdString();
  const std::string copy = (local + "/" + copies[0]).toStdString();
  std::string value;
  // qpdf writes text strings in its JSON with the prefix "u:", and jq -r ends its output with a
  // line break; both are part of the expected value.
  ASSERT_EQ(vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(copy) +
                                   " | jq -r '.acroform.fields[] | select(.fullname==\"a\") | "
                                   ".value'",
                               &value),
            0);
  EXPECT_EQ(value, "u:kept in client mode\n");

  // A copy that cannot be written keeps the document, with the warning.
  VexoPDFViewer* g = s.Open(FormFile("client2.pdf"));
  ASSERT_TRUE(g);
  // The flag alone is enough to require a copy; no field is changed here.
  g->GetDocument()->SetModified(1, 1);
  QDir(local).removeRecursively();
  QDir(autosave).removeRecursively();
  // A file with the folder's name keeps the folder from being made again, so the copy has nowhere
  // to go.
  vxtest::WriteFile(autosave.toStdString(), "a file where the folder goes");
  EXPECT_EQ(s.window->Close(g->GetDocument()), 0);
  // The journal covers the whole test, so this also shows that the first close asked nothing.
  EXPECT_EQ(s.window->asked, (journal{"Prompt|Save file failed!"}));
  EXPECT_EQ(s.window->CountDocuments(), 1);
  // Clears the blocking file, then leaves client mode with the answer No, so that the window can
  // go with its modified document still open.
  QFile::remove(autosave);
  s.window->answer = QMessageBox::No;
  CRF_App::Get()->m_bClientMode = 0;
  s.window.reset();
}

TEST(VexoReaderClose, WindowStaysWhileADocumentRefuses) {
  shown_window s;
  VexoPDFViewer* keep = s.Open(FormFile("keep.pdf"));
  VexoPDFViewer* go = s.Open(FormFile("go.pdf"));
  ASSERT_TRUE(keep && go);
  CRF_Document* kept = keep->GetDocument();
  // Only this document is modified; go.pdf can close without a question.
  kept->SetModified(1, 1);
  s.window->answer = QMessageBox::Cancel;
  // QWidget::close returns false when the close event is refused.
  EXPECT_FALSE(s.window->close());
  Flush();
  EXPECT_TRUE(s.window->isVisible());
  // Documents are closed one at a time and a refusal brings none back: of two, the refusing one is
  // left.
  ASSERT_EQ(s.window->CountDocuments(), 1);
  EXPECT_EQ(s.window->GetDocument(0), kept);
  EXPECT_TRUE(s.window->findMdiSubWindow(kept));
  // The one that goes first (the last made) was closed before the refusal.
  s.window->answer = QMessageBox::No;
  // The same document now gets No as its answer, so the second attempt closes it and the window.
  EXPECT_TRUE(s.window->close());
  EXPECT_EQ(s.window->CountDocuments(), 0);
}

}  // namespace
