// vxview: shows a PDF file in a window, and lets its form be used.
//
//   vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] file.pdf
//
// The file shows in the reader's page view inside a small frame with two
// scroll bars. -g is the first page shown (1-based; past either end, the
// first or last page, said on stderr), -z a zoom factor (1 is 100 %; the
// default fits the page width), -s the page area's size in pixels (the
// scroll bars come beside it), -q closes the window once the first screen
// is complete (for timing); -h or --help lists these. vxview's own keys:
// PgUp/PgDn page, Home/End first and last page, A actual size, W fit
// width, P fit page, H fit height, M the next show mode, R turn clockwise
// (Shift+R back), Alt+Left/Right back and forward through the places
// visited, Ctrl+Q, Ctrl+W or Escape close. Everything else is the page
// view's: clicks, drags, wheel (Ctrl+wheel zooms), arrows, Space, + and -,
// F11 full screen, Tab and Shift+Tab between fields, keys to the focused
// field. Ctrl+S saves incrementally. -E prints every page event the
// document fires as a line on stdout.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <algorithm>
#include <memory>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "../vxrender/open_problem.h"
#include "FileSelect/FS_Module.h"
#include "PFF_Module.h"
#include "VexoPDFView.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vxview_fill.h"

namespace {

// Qt connects to the accessibility bus as its event loop starts, over D-Bus,
// launching a session bus when there is none, and waits for it: that comes
// after the first screen instead.
void HoldAccessibility(QObject*) {}
void StartAccessibility() {
  QAccessible::installRootObjectHandler(nullptr);
  QAccessible::setRootObject(qApp);
}

void EnsureApp();

// The view vxview shows: the reader's page view, with the edit-command
// keys taken first.
class vxview_view : public VexoPDFView {
 public:
  vxview_view(QWidget* parent, const QString& name) : VexoPDFView(parent), m_Name(name) {}

 protected:
  // Ctrl+S saves with the field being edited committed first, as leaving
  // it would; the field's edit commands come next. The first key or click
  // also brings the application object.
  int EditCommandKeyPress(QKeyEvent* event) override {
    EnsureApp();
    CRF_Document* doc = GetDocument();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_S && mods == Qt::ControlModifier) {
      SaveDocument(doc, m_Name);
      return 1;
    }
    // Undo and redo (the open field's typing first, then the document's
    // steps), the field's clipboard keys and its Return, Escape and
    // Backspace (vxview_fill.h).
    const unsigned flags = (mods & Qt::ShiftModifier ? 0x01u : 0) |
                           (mods & Qt::ControlModifier ? 0x02u : 0) |
                           (mods & Qt::AltModifier ? 0x04u : 0);
    const bool undo = event->key() == Qt::Key_Z && (flags & 0x2);
    if (doc && (doc->GetFocusAnnot() || undo) && VXV_FormKey(doc, event->key(), flags)) return 1;
    return 0;
  }

 public:
  static void SaveDocument(CRF_Document* doc, const QString& name) {
    if (!doc) return;
    // The field being edited is committed first, as leaving it would.
    const bool saved = VXV_Save(doc);
    fprintf(stderr, saved ? "vxview: saved %s\n" : "vxview: could not save %s\n",
            name.toLocal8Bit().constData());
  }

 private:
  QString m_Name;
};

// The reader of vxview: saving is the one document's.
class vxview_reader : public CRF_Reader {
 public:
  CRF_Document* m_pShown = nullptr;
  QString m_Name;
  int Save() override {
    vxview_view::SaveDocument(m_pShown, m_Name);
    return 1;
  }
};

// A small frame around the page view with its two scroll bars, until the
// reader's own document frame hosts it. It keeps vxview's own keys (fit
// modes, show modes, turns, history, page turns, close) in front of the
// view's; everything else is the view's.
class view_frame : public QWidget, public CRF_PdfFrame {
 public:
  view_frame(CRF_Reader* reader, CRF_Document* doc, const QString& name, bool quit)
      : CRF_PdfFrame(doc), m_pReader(reader), m_Name(name), m_bQuitWhenShown(quit) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    QGridLayout* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_pView = new vxview_view(this, name);
    m_pVBar = new QScrollBar(Qt::Vertical, this);
    m_pHBar = new QScrollBar(Qt::Horizontal, this);
    grid->addWidget(m_pView, 0, 0);
    grid->addWidget(m_pVBar, 0, 1);
    grid->addWidget(m_pHBar, 1, 0);
    QObject::connect(m_pVBar, &QScrollBar::actionTriggered, m_pView,
                     &VexoPDFView::OnViewer_VScroll);
    QObject::connect(m_pHBar, &QScrollBar::actionTriggered, m_pView,
                     &VexoPDFView::OnViewer_HScroll);
  }

  // Stops the render and unbinds before the document goes.
  ~view_frame() override { m_pView->ClosePDFView(); }

  VexoPDFView* View() const { return m_pView; }
  // The frame's size for a page area of `size`.
  QSize SizeFor(const QSize& size) const {
    return size + QSize(m_pVBar->sizeHint().width(), m_pHBar->sizeHint().height());
  }

  void Bind(const RF_LayoutParam& layout) {
    layout_now();
    RF_LayoutScroll saved;
    saved.m_Layout = layout;
    m_pView->InitPDFView(this, m_pDocument, &saved);
    m_pDocument->SetCurrentDocView(m_pView);
    m_pView->SetScrolls();
    // Keys reach the view from the start, before any click.
    m_pView->setFocus(Qt::OtherFocusReason);
  }

  // ---- CRF_PdfFrame
  QWidget* GetViewWnd() const override { return m_pView; }
  int GetScrollBarPos(int bar) override {
    return bar == 0 ? m_pHBar->sliderPosition() : m_pVBar->sliderPosition();
  }
  void SetScrollBarPos(int bar, int pos) override {
    QScrollBar* b = bar == 0 ? m_pHBar : m_pVBar;
    const QSignalBlocker block(b);
    b->setValue(pos);
  }
  void SetScrollBarSizes() override {
    CRF_PDFViewer* viewer = m_pView->GetViewer();
    if (!viewer) return;
    const QSignalBlocker h(m_pHBar), v(m_pVBar);
    m_pHBar->setRange(0, std::max(0, viewer->GetCanvasWidth() - m_pView->width()));
    m_pHBar->setPageStep(std::max(1, m_pView->width()));
    m_pHBar->setSingleStep(std::max(1, m_pView->GetLineStepX()));
    m_pHBar->setValue(viewer->GetScrollPosX());
    m_pVBar->setRange(0, std::max(0, viewer->GetCanvasHeight() - m_pView->height()));
    m_pVBar->setPageStep(std::max(1, m_pView->height()));
    m_pVBar->setSingleStep(std::max(1, m_pView->GetLineStepY()));
    m_pVBar->setValue(viewer->GetScrollPosY());
  }
  void UpdateUI() override {
    const int count = m_pDocument ? m_pDocument->GetPageCount() : 0;
    setWindowTitle(QString("%1 — page %2/%3 — %4%")
                       .arg(m_Name)
                       .arg(m_pView->GetCurrentPageIndex() + 1)
                       .arg(count)
                       .arg(qRound(m_pView->GetZoom() * 100)));
  }
  void ShowFullScreen(int show) override {
    m_pReader->m_bFullScreen = show ? 1 : 0;
    m_pVBar->setVisible(!show);
    m_pHBar->setVisible(!show);
    if (show)
      showFullScreen();
    else
      showNormal();
    m_pView->InvalidateView(nullptr);
  }
  int IsFullScreen() const override { return m_pReader->m_bFullScreen; }

  bool FastExit() const { return m_bFastExit; }
  void SetBenchRuns(int runs) { m_nBenchRuns = runs; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != m_pView) return false;
    if (event->type() == QEvent::KeyPress) return OwnKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Paint && !m_bShown && m_pView->IsRenderComplete()) {
      m_bShown = true;
      // After this paint reaches the screen.
      QTimer::singleShot(0, this, [this]() { FirstScreenShown(); });
    }
    if (event->type() == QEvent::MouseButtonPress) {
      EnsureApp();
    }
    return false;
  }

 protected:
  // Keys the frame gets itself (the view lost the focus to a scroll bar):
  // the same as the view's.
  void keyPressEvent(QKeyEvent* event) override {
    if (!OwnKey(event)) QCoreApplication::sendEvent(m_pView, event);
  }

 private:
  void layout_now() {
    if (layout()) layout()->activate();
  }

  // vxview's keys; true when taken.
  bool OwnKey(QKeyEvent* event) {
    EnsureApp();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool field = m_pDocument && m_pDocument->GetFocusAnnot();
    switch (event->key()) {
      case Qt::Key_Q:
        if (mods != Qt::ControlModifier) return false;
        close();
        return true;
      case Qt::Key_W:
        if (mods == Qt::ControlModifier) {
          close();
          return true;
        }
        if (field || mods) return false;
        m_pView->SwitchFitMode(RF_ZOOM_FITWIDTH);
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (mods != Qt::AltModifier) return false;
        if (event->key() == Qt::Key_Left)
          m_pView->GotoPreviousView();
        else
          m_pView->GotoNextView();
        return true;
      case Qt::Key_Escape:
        // Escape leaves full screen, else a field; without one it closes.
        if (field || IsFullScreen()) return false;
        close();
        return true;
      default:
        break;
    }
    if (field || (mods & ~Qt::ShiftModifier)) return false;
    switch (event->key()) {
      case Qt::Key_PageDown:
        m_pView->GotoNextPage();
        return true;
      case Qt::Key_PageUp:
        m_pView->GotoPrevPage();
        return true;
      case Qt::Key_Home:
        m_pView->GotoFirstPage();
        return true;
      case Qt::Key_End:
        m_pView->GotoLastPage();
        return true;
      case Qt::Key_A:
        m_pView->SwitchFitMode(RF_ZOOM_ACTUAL);
        return true;
      case Qt::Key_P:
        m_pView->SwitchFitMode(RF_ZOOM_FITPAGE);
        return true;
      case Qt::Key_H:
        m_pView->SwitchFitMode(RF_ZOOM_FITHEIGHT);
        return true;
      case Qt::Key_M:
        m_pView->SwitchLayout((m_pView->GetShowMode() + 1) % 4);
        return true;
      case Qt::Key_R:
        if (mods & Qt::ShiftModifier)
          m_pView->RotateInverseClockwise();
        else
          m_pView->RotateClockwise();
        return true;
      default:
        return false;
    }
  }

  void FirstScreenShown() {
    if (m_nBenchRuns > 0) {
      RunBenchmark();
      close();
      return;
    }
    if (m_bQuitWhenShown) {
      // A complete screen is on the display: -q is done. The process ends
      // once the server has it, without Qt's own teardown.
      QGuiApplication::sync();
      m_bFastExit = true;
      close();
      return;
    }
    // Screen readers are told of the window once its first screen is up.
    StartAccessibility();
    EnsureApp();
  }

  // -B: the median time of repainting the first widget of the current
  // page alone (its box rendered again and put on the screen) and of
  // rendering and showing the whole view again, each run to completion.
  void RunBenchmark() {
    CRF_PageView* view = m_pView->GetCurrentPageView();
    CRF_Page* page = view ? view->GetPage() : nullptr;
    CRF_Annot* widget = nullptr;
    if (page) {
      page->LoadAnnots();
      for (int i = 0; i < page->CountAnnots() && !widget; i++)
        if (page->GetAnnotAt(i)->IsWidget()) widget = page->GetAnnotAt(i);
    }
    if (!widget || !widget->GetAnnotHandler()) {
      fprintf(stderr, "vxview: no widget on the page to repaint\n");
      return;
    }
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::vector<double> one, full;
    const vx_rect box = widget->GetAnnotHandler()->GetViewBBox(view, widget);
    for (int i = 0; i < m_nBenchRuns; i++) {
      QElapsedTimer timer;
      timer.start();
      m_pView->InvalidateView(&box);
      m_pView->RenderNow(0);
      m_pView->repaint(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
      one.push_back(timer.nsecsElapsed() / 1e6);
      timer.restart();
      m_pView->InvalidateView(nullptr);
      m_pView->RenderNow(0);
      m_pView->repaint();
      full.push_back(timer.nsecsElapsed() / 1e6);
    }
    printf("widget %d x %d px: %.3f ms\nview %d x %d px: %.3f ms\n", box.Width(), box.Height(),
           median(one), m_pView->width(), m_pView->height(), median(full));
    fflush(stdout);
  }

  CRF_Reader* m_pReader;
  vxview_view* m_pView;
  QScrollBar* m_pVBar;
  QScrollBar* m_pHBar;
  QString m_Name;
  bool m_bQuitWhenShown;
  bool m_bShown = false;
  bool m_bFastExit = false;
  int m_nBenchRuns = 0;
};

const char kUsage[] =
    "usage: vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] [-B runs] "
    "file.pdf\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  fputs(
      "Shows a PDF file in a window.\n"
      "  -p password  password of an encrypted file\n"
      "  -g page      first page shown (default 1; past either end: the first or last)\n"
      "  -z zoom      zoom factor from 0.01 to 64, 1 is 100 % (default: fit width)\n"
      "  -s WxH       page area in pixels, 100 to 10000 each (default 900x1000)\n"
      "  -q           close once the first screen is complete (for timing)\n"
      "  -E           print each page event of the document as a line\n"
      "  -B runs      once shown, time repainting the page's first widget and the\n"
      "               whole view (medians of the runs), print them and close\n"
      "  -h, --help   this text\n"
      "Keys in the window:\n"
      "  PgUp, PgDn         previous, next page\n"
      "  Home, End          first, last page\n"
      "  arrows, wheel      scroll (Ctrl+wheel zooms); Space, Shift+Space a screen\n"
      "  drag               move the pages (a press outside the fields)\n"
      "  +, -               zoom in, out\n"
      "  F11                full screen (Esc leaves it)\n"
      "  A, W, P, H         actual size, fit width, fit page, fit height\n"
      "  M                  next show mode (single, continuous, two-up, two-up continuous)\n"
      "  R, Shift+R         turn clockwise, back\n"
      "  Alt+Left/Right     back, forward through the places visited\n"
      "  click              focus a field (a click elsewhere leaves it)\n"
      "  Tab, Shift+Tab     next, previous field\n"
      "  Ctrl+S             save (incremental update)\n"
      "  Ctrl+Q, Ctrl+W     close\n"
      "  Esc                leave the field; without one, close\n"
      "Keys go to the focused field first; the viewer gets those it leaves.\n"
      "Exit status: 0 closed normally, 1 bad arguments, a file that does not open\n"
      "or no display.\n",
      stdout);
}

// Reports a bad option value and answers 1, the exit status.
int BadValue(const char* option, const char* value, const char* wanted) {
  fprintf(stderr, "vxview: bad value '%s' for %s: %s\n", value, option, wanted);
  Usage();
  return 1;
}

// Prints why the file does not open and answers 1; 0 when it opens.
int ReportUnopenable(const std::string& input, const std::string& password) {
  const std::string problem = vxtool::FileProblem(input);
  if (!problem.empty()) {
    fprintf(stderr, "vxview: cannot open %s: %s\n", input.c_str(), problem.c_str());
    return 1;
  }
  pdf_parser parser;
  if (!password.empty()) parser.SetPassword(password.c_str());
  const int error = parser.StartParse(input.c_str());
  if (error == PDFPARSE_ERROR_SUCCESS) return 0;
  fprintf(stderr, "vxview: cannot open %s: %s\n", input.c_str(),
          vxtool::ParseProblem(error, input, !password.empty()).c_str());
  return 1;
}

// Qt warns at start-up when XDG_RUNTIME_DIR is unset (under su, sudo, in
// containers) and falls back to a folder of its own choosing; a private
// one of ours, owner-only, is set instead. Left unset when that folder is
// not ours or not private, so that nothing is written where others can.
void EnsureRuntimeDir() {
  const char* set = getenv("XDG_RUNTIME_DIR");
  if (set && *set) return;
  const char* tmp = getenv("TMPDIR");
  const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxview-runtime-" +
                          std::to_string((unsigned long)getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
  if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return;
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

// -E: one line per page event, flushed at once for whoever reads it.
void PrintEvent(void*, const QString& event, const QStringList& arguments) {
  QString line = event;
  if (!arguments.isEmpty()) line += " " + arguments.join(" ");
  fprintf(stdout, "%s\n", line.toUtf8().constData());
  fflush(stdout);
}

// The application object runs field actions (their action handler); it
// is made once the first screen is up, or by the first input before that,
// and its folder is private and goes with the process.
std::unique_ptr<QTemporaryDir> g_AppFolder;
void EnsureApp() {
  if (g_AppFolder) return;
  g_AppFolder.reset(new QTemporaryDir);
  QString path = g_AppFolder->path();
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), path);
}
void DropApp() {
  if (!g_AppFolder) return;

  CRF_App::Destroy();
  g_AppFolder.reset();
}

// A reader a click made current leaves the application's list before it
// goes.
void ForgetReader(CRF_Reader* reader) {
  if (reader && CRF_App::Get()) CRF_App::Get()->RemoveReader(reader);
}

bool HasDisplay() {
  const char* platform = getenv("QT_QPA_PLATFORM");
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (platform && *platform) || (display && *display) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  std::string password, input;
  int page = 1, width = 0, height = 0;
  double zoom = 0;
  bool quit = false, events = false;
  int bench = 0;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool is_option = arg[0] == '-' && arg[1];
    if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
      Help();
      return 0;
    }
    if (is_option && strchr("pgzsB", arg[1]) && !arg[2] && i + 1 >= argc) {
      fprintf(stderr, "vxview: %s needs a value\n", arg);
      Usage();
      return 1;
    }
    char* end = nullptr;
    if (!strcmp(arg, "-p")) {
      password = argv[++i];
    } else if (!strcmp(arg, "-g")) {
      const char* value = argv[++i];
      errno = 0;
      long long number = strtoll(value, &end, 10);
      if (!value[0] || *end) return BadValue("-g", value, "a page number");
      // Any number is a page: the window clamps it to the file's pages.
      if (number < 0) number = 0;
      if (number > 1000000000 || errno == ERANGE) number = 1000000000;
      page = (int)number;
    } else if (!strcmp(arg, "-z")) {
      const char* value = argv[++i];
      zoom = strtod(value, &end);
      if (!value[0] || *end || !(zoom >= 0.01 && zoom <= 64))
        return BadValue("-z", value, "a factor from 0.01 to 64 (1 is 100 %)");
    } else if (!strcmp(arg, "-s")) {
      const char* value = argv[++i];
      char rest = 0;
      if (sscanf(value, "%dx%d%c", &width, &height, &rest) != 2 || width < 100 || height < 100 ||
          width > 10000 || height > 10000)
        return BadValue("-s", value, "WIDTHxHEIGHT in pixels, 100 to 10000 each");
    } else if (!strcmp(arg, "-q")) {
      quit = true;
    } else if (!strcmp(arg, "-E")) {
      events = true;
    } else if (!strcmp(arg, "-B")) {
      const char* value = argv[++i];
      bench = (int)strtol(value, &end, 10);
      if (!value[0] || *end || bench < 1 || bench > 100000)
        return BadValue("-B", value, "a number of runs from 1 to 100000");
    } else if (is_option) {
      fprintf(stderr, "vxview: unknown option %s\n", arg);
      return Usage(), 1;
    } else if (input.empty()) {
      input = arg;
    } else {
      fprintf(stderr, "vxview: only one file can be shown; %s is a second\n", arg);
      return Usage(), 1;
    }
  }
  if (input.empty()) {
    fprintf(stderr, "vxview: no file given\n");
    return Usage(), 1;
  }
  // A file that cannot be read is said so before any start-up cost.
  const std::string problem = vxtool::FileProblem(input);
  if (!problem.empty()) {
    fprintf(stderr, "vxview: cannot open %s: %s\n", input.c_str(), problem.c_str());
    return 1;
  }
  vx_context::Create();
  int result = 0;
  // Without a display the file is still tried, so that a bad file or
  // password reads as such.
  if (!HasDisplay()) {
    result = ReportUnopenable(input, password);
    if (!result) fprintf(stderr, "vxview: no display to show %s in\n", input.c_str());
    vx_context::Destroy();
    return 1;
  }
  EnsureRuntimeDir();
  // vxview draws without OpenGL; Qt's GLX integration would load the Mesa
  // driver at start. It takes no text either: no input method is loaded.
  // A choice the user made in the environment stands.
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  setenv("QT_IM_MODULE", "none", 0);
  QAccessible::installRootObjectHandler(HoldAccessibility);
  // The page view's debug lines are for debugging builds of the reader,
  // not for vxview's users.
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
  bool fast_exit = false;
  {
    QApplication app(argc, argv);
    PFF_InstallModule();
    // File-select fields embed and open files in the viewer too.
    FS_InstallModule();
    std::unique_ptr<vxview_reader> reader_owner(new vxview_reader);
    vxview_reader& reader = *reader_owner;
    reader.m_bFillPermission = 1;
    reader.m_bEmbeddedJS = 1;
    if (events) reader.SetFireFunc(PrintEvent, nullptr);
    vx_wstring path = vx_wstring::FromUTF8(input.c_str());
    CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL,
                                                password.empty() ? nullptr : password.c_str());
    if (!doc) {
      // Opened again only to tell a wrong password from a bad file.
      if (!ReportUnopenable(input, password))
        fprintf(stderr, "vxview: cannot open %s: damaged PDF file\n", input.c_str());
      result = 1;
    } else if (doc->GetPageCount() <= 0) {
      fprintf(stderr, "vxview: cannot open %s: it has no pages\n", input.c_str());
      CRF_Document::CloseDocument(&reader, doc);
      result = 1;
    } else {
      doc->SetInitialized(1);
      // The shown file is the reader's current document: the field pickers
      // and the file-select fields act on it.
      reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
      const QString name = QFileInfo(QString::fromLocal8Bit(input.c_str())).fileName();
      reader.m_pShown = doc;
      reader.m_Name = name;
      {
        view_frame frame(&reader, doc, name, quit);
        QSize size(width, height);
        if (width <= 0) {
          QRect screen = app.primaryScreen() ? app.primaryScreen()->availableGeometry()
                                             : QRect(0, 0, 1024, 768);
          size = QSize(std::min(900, screen.width()), std::min(1000, screen.height()));
        }
        frame.resize(frame.SizeFor(size));
        RF_LayoutParam layout;
        if (zoom > 0) {
          layout.m_nFitMode = RF_ZOOM_VALUE;
          layout.m_dbZoom = zoom;
        }
        frame.Bind(layout);
        const int count = doc->GetPageCount();
        if (page < 1 || page > count) {
          const int clamped = page < 1 ? 1 : count;
          fprintf(stderr,
                  "vxview: page %d is out of range (the file has %d page%s); showing page %d\n",
                  page, count, count == 1 ? "" : "s", clamped);
          page = clamped;
        }
        if (page > 1) frame.View()->GotoPage(page - 1);
        frame.SetBenchRuns(bench);
        // As much of the first screen as a slice allows is drawn before
        // the window shows, so that its first exposure shows the page.
        frame.View()->RenderNow(25);
        frame.show();
        result = app.exec();
        fast_exit = frame.FastExit();
      }
      reader.m_pShown = nullptr;
      CRF_Document::CloseDocument(&reader, doc);
    }
    if (fast_exit) {
      // Everything of ours goes as usual; only Qt's platform stays.
      ForgetReader(reader_owner.get());
      reader_owner.reset();
      DropApp();
      vx_context::Destroy();
      fflush(stdout);
      fflush(stderr);
      _exit(result);
    }
    ForgetReader(reader_owner.get());
    reader_owner.reset();
    DropApp();
  }
  vx_context::Destroy();
  return result;
}
