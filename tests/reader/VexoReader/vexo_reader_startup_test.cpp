// The reader window's start-up pictures (field marks, watermarks, the mask)
// as the framework reader holds them and as a voided form shows them, the
// auto-save upload reports from the window's own upload thread, and File →
// Open's dialog as a user answers it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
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

// A picture's ink (its alpha, or a mask's white, above a quarter of the
// largest) as a white-on-black mask cropped to its bounds.
QImage Ink(const QImage& picture) {
  const bool alpha = picture.hasAlphaChannel();
  QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  auto strength = [&](int x, int y) {
    const QRgb p = argb.pixel(x, y);
    return alpha ? qAlpha(p) : qGray(p);
  };
  int most = 0;
  for (int y = 0; y < argb.height(); y++)
    for (int x = 0; x < argb.width(); x++) most = std::max(most, strength(x, y));
  QImage mask(argb.size(), QImage::Format_Grayscale8);
  mask.fill(0);
  QRect bounds;
  for (int y = 0; y < argb.height(); y++)
    for (int x = 0; x < argb.width(); x++)
      if (most > 0 && strength(x, y) * 4 > most) {
        mask.setPixel(x, y, qRgb(255, 255, 255));
        bounds |= QRect(x, y, 1, 1);
      }
  return bounds.isEmpty() ? QImage() : mask.copy(bounds);
}

// The word of a watermark: the picture turned upright (the way that makes
// its frame smallest), without its frame.
QImage FramedWord(const vx_dib* dib) {
  QImage picture(dib->GetBuffer(), dib->GetWidth(), dib->GetHeight(), dib->GetPitch(),
                 QImage::Format_ARGB32);
  QImage best;
  for (int angle : {30, -30}) {
    QImage turned = Ink(picture.transformed(QTransform().rotate(angle), Qt::SmoothTransformation));
    if (best.isNull() || turned.width() * turned.height() < best.width() * best.height())
      best = turned;
  }
  // The frame is 10 pixels wide; the word starts 16 pixels in.
  return Ink(best.copy(best.rect().adjusted(13, 13, -13, -13)));
}

// A small blurred version to compare shapes by.
QImage Thumb(const QImage& ink) {
  return ink.scaled(48, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_Grayscale8);
}

// Normalised correlation of two thumbs (1: the same shape).
double Likeness(const QImage& a, const QImage& b) {
  double ma = 0, mb = 0;
  const int n = a.width() * a.height();
  for (int y = 0; y < a.height(); y++)
    for (int x = 0; x < a.width(); x++) {
      ma += qGray(a.pixel(x, y));
      mb += qGray(b.pixel(x, y));
    }
  ma /= n;
  mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (int y = 0; y < a.height(); y++)
    for (int x = 0; x < a.width(); x++) {
      const double da = qGray(a.pixel(x, y)) - ma, db = qGray(b.pixel(x, y)) - mb;
      ab += da * db;
      aa += da * da;
      bb += db * db;
    }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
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

// Both languages have their void watermark, and each reads in its own
// language: the word inside the frame, turned upright, looks more like the
// language's word set in a CJK font (the oracle) than like the other's.
TEST(VexoReaderStartUp, VoidWatermarkOfEachLanguage) {
  const QString words[] = {QStringLiteral("VOID"), QStringLiteral("\u4f5c\u5e9f")};
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setBold(true);
  font.setPixelSize(120);
  ASSERT_TRUE(QFontInfo(font).family().startsWith(QStringLiteral("Noto Sans CJK")))
      << "the fonts-noto-cjk package is needed";
  QImage set[2];
  for (int i = 0; i < 2; i++) {
    QImage canvas(800, 240, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(canvas.rect(), Qt::AlignCenter, words[i]);
    painter.end();
    set[i] = Thumb(Ink(canvas));
  }
  const struct {
    const char* lang;
    int word;
  } cases[] = {{"en", 0}, {"zh_CN", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    app_scope app;
    const QString before = CRF_App::Get()->GetLang();
    CRF_App::Get()->SetLang(QString::fromLatin1(c.lang));
    {
      shown_window s;
      const vx_dib* dib = s.window->GetFileVoidImage();
      ASSERT_NE(dib, nullptr);
      const QImage word = Thumb(FramedWord(dib));
      const double own = Likeness(word, set[c.word]), other = Likeness(word, set[1 - c.word]);
      EXPECT_GT(own, other + 0.1) << "like its word " << own << ", like the other " << other;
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
