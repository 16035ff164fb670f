// The page's calls that close or replace the document, made while one of
// its handlers waits in a nested loop (a file-select field's dialog): they
// answer false, the handler goes on with its document, and the call runs
// once the handler is done, as it would have run on its own.
#include <gtest/gtest.h>

#include <QThread>

#include <functional>

#include "FileSelect/FS_Hooks.h"
#include "FileSelect/FS_Module.h"
#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "vexo_activex_fixture.h"

namespace {

using namespace vexoax;

std::string FileSelectForm(const std::string& file) {
  return docfix::WriteDoc(file, {"4 0 R"},
                          {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (attach) /Ff 1048576 "
                           "/Rect [10 40 90 60] >>"},
                          "/AcroForm << /Fields [4 0 R] >>",
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// A click on the field "attach" of the window's document, as the view
// delivers it.
void ClickAttach(facade_scope& s) {
  VexoPDFViewer* frame = s.Reader()->GetActivePDFViewer();
  ASSERT_TRUE(frame && frame->GetCurrentPDFView());
  CRF_PageView* pv = frame->GetCurrentPDFView()->GetPageView(0);
  ASSERT_TRUE(pv);
  const vx_point at = pv->ViewPointFromDocPoint(vx_gpoint(50, 50));
  _RF_PointerInfo info;
  s.Doc()->OnLButtonDown(pv, info, at);
  s.Doc()->OnLButtonUp(pv, info, at);
}

// Runs the event loop until `done` holds, a bounded number of rounds.
bool Settles(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); i++) {
    Flush();
    QThread::msleep(5);
  }
  return done();
}

TEST(VexoReaderActiveXBusy, ClosingCallsWaitForTheFileDialog) {
  const std::string chosen = vxtest::ScratchDir() + "/busy_notes.txt";
  vxtest::WriteFile(chosen, "notes\n");
  const std::string other = FileSelectForm("busy_other.pdf");
  struct road {
    const char* what;
    const char* log;
    std::function<bool(VexoReaderActiveX*)> call;
    std::string answer;  // the dialog's
    int documents;       // once the call has run
    bool kept;           // the chosen file was kept as unsaved changes
  } roads[] = {
      {"CloseFile", "CloseFile(): a handler of a document is busy; it runs after",
       [](VexoReaderActiveX* f) { return f->CloseFile(); }, chosen, 0, true},
      {"OpenFile", "OpenFile(): a handler of a document is busy; it runs after",
       [other](VexoReaderActiveX* f) { return f->OpenFile(QString::fromStdString(other)); }, "", 2,
       false},
  };
  FS_InstallModule();
  for (const road& r : roads) {
    SCOPED_TRACE(r.what);
    facade_scope s;
    ASSERT_TRUE(s.Open(FileSelectForm(std::string("busy_") + r.what + ".pdf")));
    CRF_Document* doc = s.Doc();
    ASSERT_TRUE(doc);
    log_mark mark;
    int answered = -1, during = -1, dialogs = 0;
    FS_Hooks hooks = FS_GetHooks();
    hooks.openFile = [&](CRF_Reader*, const QString&, const QString&) {
      dialogs++;
      // The page's call and the timers run inside the dialog's loop.
      answered = r.call(s.facade.get()) ? 1 : 0;
      Flush();
      during = s.Reader()->CountDocuments();
      return QString::fromStdString(r.answer);
    };
    FS_SetHooks(hooks);
    ClickAttach(s);
    FS_SetHooks(FS_DesktopHooks());
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ(0, answered);
    EXPECT_EQ(1, during);
    // The handler went on with its document: the chosen file is in the field.
    ASSERT_EQ(1, s.Reader()->CountDocuments());
    ASSERT_EQ(doc, s.Reader()->GetDocument(0));
    CRF_InterForm* form = RF_GetInterForm(doc);
    ASSERT_TRUE(form);
    EXPECT_EQ(!r.answer.empty(), doc->m_bUserModified != 0);
    // Then the call runs by itself, as it would have.
    EXPECT_TRUE(Settles([&]() { return s.Reader()->CountDocuments() == r.documents; }))
        << s.Reader()->CountDocuments();
    const std::string log = mark.Since();
    EXPECT_EQ(1u, Count(log, r.log)) << log;
    EXPECT_EQ(r.kept ? 1u : 0u, Count(log, "closing in client mode: unsaved changes kept in"))
        << log;
  }
}

// Without a handler at work the calls run at once, as before.
TEST(VexoReaderActiveXBusy, OutsideAHandlerTheCallsRunAtOnce) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FileSelectForm("busy_idle.pdf")));
  log_mark mark;
  EXPECT_TRUE(s.facade->CloseFile());
  EXPECT_EQ(0, s.Reader()->CountDocuments());
  EXPECT_EQ(0u, Count(mark.Since(), "is busy"));
}

// A busy handler of any open document holds a close of the document's
// frame, whichever road asks for it (the window's own Close included),
// until the handler has left.
TEST(VexoReaderActiveXBusy, AFrameClosesOnlyOnceItsHandlerHasLeft) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FileSelectForm("busy_frame.pdf")));
  CRF_Document* doc = s.Doc();
  ASSERT_TRUE(doc);
  {
    CRF_BusyHandler busy(doc);
    EXPECT_EQ(0, s.Reader()->Close(doc));
    Flush();
    EXPECT_EQ(1, s.Reader()->CountDocuments());
    EXPECT_EQ(1, doc->CountBusyHandlers());
  }
  EXPECT_TRUE(Settles([&]() { return s.Reader()->CountDocuments() == 0; }));
}

}  // namespace
