// vxview: shows a PDF file in a window.
//
//   vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] file.pdf
//
// -g is the first page shown (1-based; past either end, the first or last
// page, said on stderr), -z a zoom factor (1 is 100 %; the default fits the
// page width), -s the window's size in pixels, -q closes the window once the
// first screen is complete (for timing); -h or --help lists these. Keys:
// PgUp/PgDn page, Home/End first and last page, arrows and wheel scroll,
// + and - zoom, A actual size, W fit width, P fit page, H fit height, M the
// next show mode, R turn clockwise (Shift+R back), Alt+Left/Right back and
// forward through the places visited, Ctrl+Q, Ctrl+W or Escape close.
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

#include <QAccessible>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "../vxrender/open_problem.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_viewer_docview.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"

namespace {

// Hands control back to the event loop after a slice of drawing.
class time_slice : public vxi_pause {
 public:
  explicit time_slice(int ms) : m_nBudget(ms) { m_Timer.start(); }
  VX_BOOL NeedToPauseNow() override { return m_Timer.elapsed() >= m_nBudget; }

 private:
  QElapsedTimer m_Timer;
  int m_nBudget;
};

// Qt connects to the accessibility bus as its event loop starts, over D-Bus,
// launching a session bus when there is none, and waits for it: that comes
// after the first screen instead.
void HoldAccessibility(QObject*) {}
void StartAccessibility() {
  QAccessible::installRootObjectHandler(nullptr);
  QAccessible::setRootObject(qApp);
}

// A plain window with a raster backing store rather than a widget: the
// first widget or painter of a process loads the style and the whole font
// database (fontconfig), which cost about as much as drawing a page. The
// window only copies our bitmap into its store.
class view_window : public QWindow, public CRF_ViewerDocView {
 public:
  view_window(CRF_Reader* reader, CRF_Document* doc, const QString& name, bool quit)
      : CRF_ViewerDocView(reader, doc), m_Store(this), m_Name(name), m_bQuitWhenShown(quit) {
    setSurfaceType(QSurface::RasterSurface);
    doc->SetCurrentDocView(this);
    m_Timer.setSingleShot(true);
    QObject::connect(&m_Timer, &QTimer::timeout, [this]() { RenderSlice(); });
  }

  // Stops the render before the viewer and the document go.
  ~view_window() override { m_Timer.stop(); }

  // Draws as much of the first screen as a slice allows before the window
  // is shown, so that its first exposure shows the page rather than grey.
  void RenderBeforeShow() {
    RenderSlice();
    if (m_bComplete) m_Timer.stop();
  }

  void InvalidateView(const vx_rect*) override {
    if (!m_Timer.isActive()) m_Timer.start(0);
    UpdateTitle();
  }
  void OnRenderError(int index) override {
    fprintf(stderr, "vxview: page %d could not be rendered; it shows blank\n", index + 1);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) {
      Paint();
      return true;
    }
    return QWindow::event(event);
  }

  void exposeEvent(QExposeEvent*) override { Paint(); }

  void resizeEvent(QResizeEvent*) override {
    m_Store.resize(size());
    // Showing the window reports the size it already has: nothing to redo.
    if (m_pViewer && (width() != m_nWidth || height() != m_nHeight)) Resize(width(), height());
  }

  void wheelEvent(QWheelEvent* event) override {
    int steps = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
      if (steps > 0) ZoomIn();
      if (steps < 0) ZoomOut();
    } else {
      ScrollBy(-event->angleDelta().x() / 2, -steps / 2);
    }
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int step = 60;
    switch (event->key()) {
      case Qt::Key_PageDown:
        GotoNextPage();
        break;
      case Qt::Key_PageUp:
        GotoPrevPage();
        break;
      case Qt::Key_Home:
        GotoFirstPage();
        break;
      case Qt::Key_End:
        GotoLastPage();
        break;
      case Qt::Key_Down:
        ScrollBy(0, step);
        break;
      case Qt::Key_Up:
        ScrollBy(0, -step);
        break;
      case Qt::Key_Left:
        if (mods & Qt::AltModifier) {
          GotoPreviousView();
        } else {
          ScrollBy(-step, 0);
        }
        break;
      case Qt::Key_Right:
        if (mods & Qt::AltModifier) {
          GotoNextView();
        } else {
          ScrollBy(step, 0);
        }
        break;
      case Qt::Key_Plus:
      case Qt::Key_Equal:
        ZoomIn();
        break;
      case Qt::Key_Minus:
        ZoomOut();
        break;
      case Qt::Key_A:
        SwitchFitMode(RF_ZOOM_ACTUAL);
        break;
      case Qt::Key_W:
        if (mods & Qt::ControlModifier) {
          close();
        } else {
          SwitchFitMode(RF_ZOOM_FITWIDTH);
        }
        break;
      case Qt::Key_P:
        SwitchFitMode(RF_ZOOM_FITPAGE);
        break;
      case Qt::Key_H:
        SwitchFitMode(RF_ZOOM_FITHEIGHT);
        break;
      case Qt::Key_M:
        SwitchLayout((GetShowMode() + 1) % 4);
        break;
      case Qt::Key_R:
        if (mods & Qt::ShiftModifier) {
          RotateInverseClockwise();
        } else {
          RotateClockwise();
        }
        break;
      case Qt::Key_Q:
        if (mods & Qt::ControlModifier) close();
        break;
      case Qt::Key_Escape:
        close();
        break;
      default:
        QWindow::keyPressEvent(event);
        return;
    }
    event->accept();
  }

 private:
  void RenderSlice() {
    if (!m_pViewer) return;
    time_slice pause(25);
    int status = m_pViewer->ContinueRendering(&pause);
    if (status == RF_RENDER_TOBECONTINUED) {
      requestUpdate();
      m_Timer.start(0);
      return;
    }

    m_bComplete = true;
    Paint();
  }

  // Copies the view's bitmap into the store and puts it on screen; grey
  // while there is no bitmap of the window's size.
  void Paint() {
    if (!isExposed()) return;
    const QRect all(0, 0, width(), height());
    if (m_Store.size() != all.size()) m_Store.resize(all.size());
    m_Store.beginPaint(all);
    QPaintDevice* device = m_Store.paintDevice();
    vx_dib* canvas = m_pViewer ? m_pViewer->GetRenderData(0) : nullptr;
    const bool fits = canvas && canvas->GetWidth() == width() && canvas->GetHeight() == height();
    if (device && device->devType() == QInternal::Image) {
      QImage* image = static_cast<QImage*>(device);
      const int rows = std::min(image->height(), height()),
                cols = std::min(image->width(), width());
      for (int y = 0; y < rows; y++) {
        uint32_t* line = reinterpret_cast<uint32_t*>(image->scanLine(y));
        if (fits) {
          memcpy(line, canvas->GetBuffer() + (size_t)y * canvas->GetPitch(), (size_t)cols * 4);
        } else {
          std::fill(line, line + cols, 0xFF808080u);
        }
      }
    } else if (device) {
      // Another kind of store: the painter's way.
      QPainter painter(device);
      if (fits) {
        painter.drawImage(0, 0,
                          QImage(canvas->GetBuffer(), canvas->GetWidth(), canvas->GetHeight(),
                                 (int)canvas->GetPitch(), QImage::Format_RGB32));
      } else {
        painter.fillRect(all, QColor(0x80, 0x80, 0x80));
      }
    }
    m_Store.endPaint();
    m_Store.flush(all);
    if (!m_bComplete || m_bShown) return;
    m_bShown = true;
    if (m_bQuitWhenShown) {
      // A complete screen is on the display: -q is done. The process ends
      // once the server has it, without Qt's own teardown (which reads the
      // whole font configuration only to drop it).
      QGuiApplication::sync();
      m_bFastExit = true;
      QTimer::singleShot(0, this, [this]() { close(); });
      return;
    }
    // Screen readers are told of the window once its first screen is up.
    QTimer::singleShot(0, []() { StartAccessibility(); });
  }

 public:
  bool FastExit() const { return m_bFastExit; }

 private:
  void UpdateTitle() {
    const int count = m_pDocument ? m_pDocument->GetPageCount() : 0;
    setTitle(QString("%1 — page %2/%3 — %4%")
                 .arg(m_Name)
                 .arg(GetCurrentPageIndex() + 1)
                 .arg(count)
                 .arg(qRound(GetZoom() * 100)));
  }

  QBackingStore m_Store;
  QString m_Name;
  bool m_bQuitWhenShown;
  bool m_bComplete = false;
  bool m_bShown = false;
  bool m_bFastExit = false;
  QTimer m_Timer;
};

const char kUsage[] =
    "usage: vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] file.pdf\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  fputs(
      "Shows a PDF file in a window.\n"
      "  -p password  password of an encrypted file\n"
      "  -g page      first page shown (default 1; past either end: the first or last)\n"
      "  -z zoom      zoom factor from 0.01 to 64, 1 is 100 % (default: fit width)\n"
      "  -s WxH       window size in pixels, 100 to 10000 each (default 900x1000)\n"
      "  -q           close once the first screen is complete (for timing)\n"
      "  -h, --help   this text\n"
      "Keys in the window:\n"
      "  PgUp, PgDn         previous, next page\n"
      "  Home, End          first, last page\n"
      "  arrows, wheel      scroll (Ctrl+wheel zooms)\n"
      "  +, -               zoom in, out\n"
      "  A, W, P, H         actual size, fit width, fit page, fit height\n"
      "  M                  next show mode (single, continuous, two-up, two-up continuous)\n"
      "  R, Shift+R         turn clockwise, back\n"
      "  Alt+Left/Right     back, forward through the places visited\n"
      "  Ctrl+Q, Ctrl+W, Esc  close\n"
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
  bool quit = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool is_option = arg[0] == '-' && arg[1];
    if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
      Help();
      return 0;
    }
    if (is_option && strchr("pgzs", arg[1]) && !arg[2] && i + 1 >= argc) {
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
  bool fast_exit = false;
  {
    QGuiApplication app(argc, argv);
    std::unique_ptr<CRF_Reader> reader_owner(new CRF_Reader);
    CRF_Reader& reader = *reader_owner;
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
      {
        view_window window(&reader, doc,
                           QFileInfo(QString::fromLocal8Bit(input.c_str())).fileName(), quit);
        QSize size(width, height);
        if (width <= 0) {
          QRect screen = app.primaryScreen() ? app.primaryScreen()->availableGeometry()
                                             : QRect(0, 0, 1024, 768);
          size = QSize(std::min(900, screen.width()), std::min(1000, screen.height()));
        }
        window.resize(size);
        RF_LayoutParam layout;
        if (zoom > 0) {
          layout.m_nFitMode = RF_ZOOM_VALUE;
          layout.m_dbZoom = zoom;
        }
        QScreen* screen = window.screen();
        const int dpi_x = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
        const int dpi_y = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        window.Bind(size.width(), size.height(), dpi_x, dpi_y, &layout);
        const int count = doc->GetPageCount();
        if (page < 1 || page > count) {
          const int clamped = page < 1 ? 1 : count;
          fprintf(stderr,
                  "vxview: page %d is out of range (the file has %d page%s); showing page %d\n",
                  page, count, count == 1 ? "" : "s", clamped);
          page = clamped;
        }
        if (page > 1) window.GotoPage(page - 1);
        window.RenderBeforeShow();
        window.show();
        result = app.exec();
        fast_exit = window.FastExit();
      }
      CRF_Document::CloseDocument(&reader, doc);
    }
    if (fast_exit) {
      // Everything of ours goes as usual; only Qt's platform stays.
      reader_owner.reset();
      vx_context::Destroy();
      fflush(stdout);
      fflush(stderr);
      _exit(result);
    }
  }
  vx_context::Destroy();
  return result;
}
