// The reader window's start-up pictures (field marks, watermarks, the mask)
// as the framework reader holds them and as a voided form shows them, the
// auto-save upload reports from the window's own upload thread, and File →
// Open's dialog as a user answers it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "VexoPDFView.h"
#include "framework/storage/rf_autosave.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "pdf/pdf_document.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"
#include "vx/vx_dib.h"

using namespace vexofix;

namespace {

// The largest alpha of a bitmap of format 0x220 (blue, green, red, alpha).
int MaxAlpha(const vx_dib* dib) {
  int most = 0;
  for (int y = 0; y < dib->GetHeight(); y++) {
    const uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    for (int x = 0; x < dib->GetWidth(); x++) most = std::max(most, int(row[x * 4 + 3]));
  }
  return most;
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace

// Each of the seven pictures reaches the framework reader at the size it
// scales it to; the page watermarks at a quarter of their opacity, the
// mask tiled.
TEST(VexoReaderStartUp, SevenPicturesReachTheReader) {
  app_scope app;
  shown_window s;
  CRF_Reader* reader = s.window.get();
  const struct {
    const char* what;
    vx_dib* dib;
    int w, h;
  } cases[] = {
      {"not applicable mark", reader->GetNAMark(), 26, 16},
      {"void mark", reader->GetVoidMark(), 40, 16},
      {"frozen mark", reader->GetFrozenMark(), 18, 18},
      {"externally locked mark", reader->GetExternalLockedMark(), 18, 18},
      {"not applicable watermark", reader->GetFileNAImage(), 384, 384},
      {"void watermark", reader->GetFileVoidImage(), 384, 384},
      // 16 pixels square, repeated int(256 / 16 + 1) = 17 times each way.
      {"mask", reader->GetMaskImage(), 272, 272},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.dib, nullptr) << "the picture is a resource of the reader";
    EXPECT_EQ(c.dib->GetWidth(), c.w);
    EXPECT_EQ(c.dib->GetHeight(), c.h);
    EXPECT_GT(MaxAlpha(c.dib), 0) << "not empty";
  }
  EXPECT_LE(MaxAlpha(reader->GetFileNAImage()), 64);
  EXPECT_LE(MaxAlpha(reader->GetFileVoidImage()), 64);
  EXPECT_EQ(MaxAlpha(reader->GetMaskImage()), 255) << "the mask hides what it covers";
}

// Both languages have their void watermark.
TEST(VexoReaderStartUp, VoidWatermarkOfEachLanguage) {
  for (const char* lang : {"en", "zh_CN"}) {
    SCOPED_TRACE(lang);
    app_scope app;
    const QString before = CRF_App::Get()->GetLang();
    CRF_App::Get()->SetLang(QString::fromLatin1(lang));
    {
      shown_window s;
      EXPECT_NE(s.window->GetFileVoidImage(), nullptr);
    }
    CRF_App::Get()->SetLang(before);
  }
}

// A voided form shows the void watermark over its page: red shows through
// the page's white.
TEST(VexoReaderStartUp, VoidFormShowsTheWatermark) {
  app_scope app;
  shown_window s(900, 700);
  // A letter-size page: the watermark's tile is drawn at three quarters of
  // 384 points, so a page this size shows whole tiles.
  const std::string path = vxtest::ScratchDir() + "/voided.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                             "<< /Type /Page /Parent 2 0 R "
                                             "/MediaBox [0 0 612 792] >>"},
                                            "/Root 1 0 R")
                              .data);
  VexoPDFViewer* frame = s.Open(path);
  ASSERT_TRUE(frame);
  VexoPDFView* view = frame->GetFirstPDFView();
  ASSERT_NE(view, nullptr);
  auto reddish = [](const QImage& shot) {
    int count = 0;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 200 && c.red() - c.green() > 25 && c.red() - c.blue() > 25) count++;
      }
    return count;
  };
  Flush();
  const int plain = reddish(view->grab().toImage());
  EXPECT_EQ(plain, 0) << "a form that is not void shows no watermark";
  s.Doc()->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_VOID, vx_wstring(L"test"));
  view->update();
  Flush();
  EXPECT_GT(reddish(view->grab().toImage()), 50) << "the void watermark shows over the page";
}

// The window's upload thread, run on a copy it cannot read: the store
// marks the record refused (through the window's slot, on its thread), the
// window's progress bar counts the record and hides at the end.
TEST(VexoReaderUpload, ThreadReportsReachTheWindow) {
  app_scope app;
  shown_window s;
  recording_window* w = s.window.get();
  const QString fileId = QStringLiteral("f117a");
  const qint64 id = RF_AddAutoSaveRecord({{"file_id", fileId},
                                          {"file_name", "20260101120000000.pdf"},
                                          {"project_id", "p1"},
                                          {"user_id", "u1"},
                                          {"title", "missing copy.pdf"},
                                          {"file_url", "http://127.0.0.1:9/doc"},
                                          {"save_url", "http://127.0.0.1:9/save"},
                                          {"file_md5", "server-md5"}});
  ASSERT_GT(id, 0);
  RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(fileId);
  ASSERT_EQ(record.value("status").toInt(), RF_AUTOSAVE_PENDING);
  RF_AutoSaveRecordUploadThread* thread = w->GetUploadThread();
  ASSERT_NE(thread, nullptr);
  QProgressBar* bar = w->GetProgressBar();
  ASSERT_NE(bar, nullptr);
  bar->hide();
  int maximum = -1;
  bool shown = false;
  // Seen beside the window's own slot, which ran first (connected first).
  QObject::connect(thread, &RF_AutoSaveRecordUploadThread::syncUploadProgress, w,
                   [&](QString, int, int) {
                     maximum = bar->maximum();
                     shown = shown || bar->isVisible();
                   });
  thread->SetToken(QStringLiteral("t"));
  thread->SetUserID(QStringLiteral("u1"));
  thread->SetProjectID(QStringLiteral("p1"));
  thread->SetRecordList({record});
  thread->start();
  ASSERT_TRUE(WaitFor([&]() { return thread->isFinished(); }));
  Flush();
  EXPECT_EQ(maximum, 1);
  EXPECT_TRUE(shown) << "the window showed its progress";
  EXPECT_FALSE(bar->isVisible()) << "and hid it at the end";
  EXPECT_EQ(thread->GetFailedList(), QStringList({QStringLiteral("missing copy.pdf")}));
  EXPECT_EQ(RF_FindLastAutoSaveRecord(fileId).value("status").toInt(), RF_AUTOSAVE_FAILED);

  // A report from another thread: progress with its text and values, then
  // an uploaded copy whose records go.
  std::thread reporter([thread, fileId]() {
    emit thread->syncUploadProgress(QStringLiteral("Uploading %v/%m"), 0, 3, 2);
    emit thread->clearAutoSaveRecordsByFiledID(fileId);
  });
  reporter.join();
  Flush();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->text(), QStringLiteral("Uploading 2/3"));
  EXPECT_TRUE(RF_FindLastAutoSaveRecord(fileId).isEmpty()) << "the records of the copy went";
}

// File → Open: the dialog titled "Open" offers the five kinds; a path typed
// and accepted opens the form, Escape opens nothing.
TEST(VexoReaderFileOpen, DialogOpensWhatTheUserChooses) {
  app_scope app;
  shown_window s;
  QAction* open = s.window->findChild<QAction*>(QStringLiteral("actionFile_Open"));
  ASSERT_NE(open, nullptr);
  const std::string path = FormFile("chosen.pdf");

  QString title;
  QStringList filters;
  dlgtest::OnNextModal([&](QWidget* modal) {
    QFileDialog* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  open->trigger();
  EXPECT_EQ(title.toStdString(), "Open");
  EXPECT_EQ(
      filters,
      QStringList({QStringLiteral("PDF File(*.pdf)"), QStringLiteral("Word File(*.doc *.docx)"),
                   QStringLiteral("PowerPoint File(*.ppt *.pptx)"),
                   QStringLiteral("Excel File(*.xls *.xlsx)"), QStringLiteral("ENC File(*.enc)")}));
  EXPECT_EQ(s.window->CountDocuments(), 0) << "Escape opens nothing";

  dlgtest::OnNextModal([&](QWidget* modal) {
    QFileDialog* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      modal->close();
      return;
    }
    QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return dialog->reject();
    name->setFocus();
    QTest::keyClicks(name, QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
  });
  open->trigger();
  Flush();
  ASSERT_EQ(s.window->CountDocuments(), 1);
  EXPECT_EQ(s.window->windowTitle(), QStringLiteral("chosen.pdf"));
}
