// The page's view, navigation, window and printing methods of the reader
// object, against the window they drive and outside tools.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <memory>

#include "VexoReaderActiveX.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

const char* const kSampleForm = VX_SAMPLE_FORM;  // three Letter pages

std::string LogText() {
  QFile file(CRF_App::Get()->GetLogDir() + QStringLiteral("/log.txt"));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  return file.readAll().toStdString();
}

struct geometry_record {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0, calls = 0;
};

// The context pointer is the record registered along with this callback. The right side is
// evaluated before the assignment, so calls is read from the old record and raised by one while
// everything else is replaced.
void RecordGeometry(void* ctx, const char* name, int x, int y, int w, int h) {
  geometry_record* r = static_cast<geometry_record*>(ctx);
  *r = {name, x, y, w, h, r->calls + 1};
}

// The constructor body runs after all members are built, so the window is sized and shown with the
// application and context in place, before a test takes its first step.
struct view_scope {
  view_scope() : facade(new VexoReaderActiveX(false, nullptr)) {
    facade->resize(900, 640);
    facade->show();
    Flush();
  }
  app_scope app;
  pdfopen::context_scope ctx;
  std::unique_ptr<VexoReaderActiveX> facade;
};

TEST(VexoReaderActiveXView, GeometryScalesByTheBrowserZoom) {
  view_scope s;
  geometry_record got;
  // The application keeps the address of a local variable, so the callback has to be taken back at
  // the end of the test. The record is destroyed before the scope that holds the facade, and a
  // later geometry call would otherwise write into dead memory.
  CRF_App::Get()->SetPluginGeometryFuncCallback(&RecordGeometry, &got);
  // Scaled values are rounded to the nearest whole number with halves going away from zero. At
  // 1.25 the input 3 gives 3.75 and so 4, 2 gives 2.5 and so 3, and -2 gives -3. Plain truncation
  // would give 3, 2 and -2.
  struct row {
    float zoom;
    int in[4];
    int out[4];
  } rows[] = {
      {1.5f, {10, 20, 300, 200}, {15, 30, 450, 300}},
      {1.25f, {3, -3, 2, -2}, {4, -4, 3, -3}},
      {1.0f, {0, 7, 1, 1}, {0, 7, 1, 1}},
  };
  for (const row& r : rows) {
    CRF_App::Get()->m_fZoomFactor = r.zoom;
    s.facade->SetGeometry(r.in[0], r.in[1], r.in[2], r.in[3]);
    EXPECT_EQ(got.name, "reader");
    EXPECT_EQ((std::vector<int>{got.x, got.y, got.w, got.h}),
              (std::vector<int>{r.out[0], r.out[1], r.out[2], r.out[3]}))
        << r.zoom;
  }
  CRF_App::Get()->SetPluginGeometryFuncCallback(nullptr, nullptr);
}

TEST(VexoReaderActiveXView, NavigationAgreesWithPdfinfo) {
  ASSERT_TRUE(vxtest::RequireTool("pdfinfo"));
  std::string info;
  ASSERT_EQ(vxtest::RunCommand("pdfinfo " + vxtest::ShellQuote(kSampleForm), &info), 0);
  size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  // Six is the length of "Pages:". The conversion skips the blanks that follow and stops at the
  // end of the number.
  const int pages = std::stoi(info.substr(at + 6));
  // With a single page the first and the last would be the same, and the steps below would show
  // nothing.
  ASSERT_GT(pages, 1);

  view_scope s;
  ASSERT_TRUE(s.facade->OpenFile(QString::fromLatin1(kSampleForm)));
  Flush();
  EXPECT_EQ(s.facade->get_PageCount(), pages);
  s.facade->SetPageMode(0);  // single page: one page is current at a time
  Flush();
  s.facade->GotoLastPage();
  Flush();
  // Page numbers of the facade start at 0, so the last of three pages is 2.
  EXPECT_EQ(s.facade->get_CurrentPage(), pages - 1);
  // Going on from the last page stays there instead of wrapping round or failing.
  s.facade->GotoNextPage();
  Flush();
  EXPECT_EQ(s.facade->get_CurrentPage(), pages - 1);
  s.facade->GotoPreviousPage();
  Flush();
  EXPECT_EQ(s.facade->get_CurrentPage(), pages - 2);
  s.facade->GotoFirstPage();
  Flush();
  EXPECT_EQ(s.facade->get_CurrentPage(), 0);
  // A field's page by its name; an unknown name moves nothing.
  EXPECT_TRUE(s.facade->GotoField(QStringLiteral("visit.weight")));
  Flush();
  EXPECT_EQ(s.facade->get_CurrentPage(), 1);
  EXPECT_FALSE(s.facade->GotoField(QStringLiteral("no.such.field")));
  Flush();
  EXPECT_EQ(s.facade->get_CurrentPage(), 1);
  s.facade->GotoFirstPage();
  Flush();

  // Zoom in percent; without a document nothing is asked and false comes back.
  EXPECT_TRUE(s.facade->SetZoom(150));
  Flush();
  // The same view is kept for the zoom, fit and page mode checks, so the facade's calls are
  // compared with the state of the view they drive.
  CRF_DocView* view = s.facade->GetReader()->ModeView();
  ASSERT_TRUE(view);
  EXPECT_FLOAT_EQ(view->GetZoom(), 1.5f);
  s.facade->SetFitMode(2);
  EXPECT_EQ(view->GetFitMode(), RF_ZOOM_FITWIDTH);
  s.facade->SetPageMode(2);
  EXPECT_EQ(view->GetShowMode(), RF_SHOW_FACING);

  // The navigate-panel getters agree.
  for (int mode : {0, 1, 5, 0}) {
    // The list ends with 0 again, so the panel is also seen going away after it was shown. Any
    // mode other than 0 counts as a visible panel.
    s.facade->GetReader()->SetNavigateMode(mode, true);
    EXPECT_EQ(s.facade->get_NavigateMode(), mode);
    EXPECT_EQ(s.facade->get_ShowNavigatePanel(), mode != 0);
  }
}

TEST(VexoReaderActiveXView, CloseFileLeavesNoneAndPrintsOnlyLog) {
  view_scope s;
  std::vector<std::string> emitted;
  QObject::connect(s.facade.get(), &VexoReaderActiveX::pageCountChanged, s.facade.get(),
                   [&](int n) { emitted.push_back("pages " + std::to_string(n)); });
  // With nothing open there is nothing to close, and the call says so by returning false.
  EXPECT_FALSE(s.facade->CloseFile());
  for (const char* name : {"c1.pdf", "c2.pdf", "c3.pdf"})
    ASSERT_TRUE(s.facade->OpenFile(QString::fromStdString(FormFile(name))));
  Flush();
  EXPECT_EQ(s.facade->GetReader()->CountDocuments(), 3);
  EXPECT_EQ(s.facade->GetCurrentFileName(), QString("c3.pdf"));
  s.facade->ActiveDocument(QStringLiteral("c1.pdf"));
  Flush();
  EXPECT_EQ(s.facade->GetCurrentFileName(), QString("c1.pdf"));
  emitted.clear();
  // One call closes all three documents, not just the current one.
  EXPECT_TRUE(s.facade->CloseFile());
  Flush();
  EXPECT_EQ(s.facade->GetReader()->CountDocuments(), 0);
  ASSERT_FALSE(emitted.empty());
  // Only the last report is compared, since closing several documents may emit other page counts
  // on the way.
  EXPECT_EQ(emitted.back(), "pages 0");
  EXPECT_EQ(s.facade->GetCurrentFileName(), QString());

  // No document is open at this point; both print calls are still expected to leave their line in
  // the log.
  s.facade->PrintPages(1, 3);
  s.facade->PrintAll();
  s.facade->SetDomainMapping(QStringLiteral("ocsp.example"), QStringLiteral("10.0.0.9"));
  const std::string log = LogText();
  EXPECT_NE(log.find("PrintPages(1, 3)"), std::string::npos);
  EXPECT_NE(log.find("PrintAll()"), std::string::npos);
  EXPECT_EQ(s.facade->GetDomainMapping(QStringLiteral("ocsp.example")), QString("10.0.0.9"));
  EXPECT_EQ(s.facade->GetDomainMapping(QStringLiteral("never.example")), QString());
  // Tool visibility: the query writes no line, the change one.
  s.facade->IsToolVisible(QStringLiteral("save"));
  EXPECT_EQ(LogText().find("IsToolVisible"), std::string::npos);
  s.facade->SetToolVisible(QStringLiteral("save"), false);
  EXPECT_NE(LogText().find("SetToolVisible(save, false)"), std::string::npos);
  EXPECT_FALSE(s.facade->IsToolVisible(QStringLiteral("save")));
}

TEST(VexoReaderActiveXView, ThumbnailDecodesToTheFacadeSize) {
  ASSERT_TRUE(vxtest::RequireTool("python3"));
  ASSERT_TRUE(vxtest::RequireTool("identify"));
  view_scope s;
  s.facade->resize(420, 310);
  Flush();
  const QString text = s.facade->GetThumbnail();
  ASSERT_FALSE(text.isEmpty());
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/thumb.b64", text.toStdString()));
  const std::string png = dir + "/thumb.png";
  // Strict validation makes Python reject any character outside the base64 alphabet, so a prefix
  // or a line break in the text would fail the test.
  ASSERT_EQ(
      vxtest::RunCommand("python3 -c 'import base64,sys; open(sys.argv[2],\"wb\").write("
                         "base64.b64decode(open(sys.argv[1]).read(), validate=True))' " +
                         vxtest::ShellQuote(dir + "/thumb.b64") + " " + vxtest::ShellQuote(png)),
      0);
  std::string size;
  ASSERT_EQ(vxtest::RunCommand("identify -format '%w %h %m' " + vxtest::ShellQuote(png), &size), 0);
  // The picture is in device pixels: at a ratio of 2 a window of 420 by 310 gives 840 by 620. The
  // cast drops any fraction.
  const qreal ratio = s.facade->devicePixelRatioF();
  EXPECT_EQ(size, std::to_string(static_cast<int>(420 * ratio)) + " " +
                      std::to_string(static_cast<int>(310 * ratio)) + " PNG");
}

}  // namespace
