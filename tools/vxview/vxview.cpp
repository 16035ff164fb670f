// vxview: shows a PDF file in a window, and lets its form be used.
//
//   vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] file.pdf
//
// -g is the first page shown (1-based; past either end, the first or last
// page, said on stderr), -z a zoom factor (1 is 100 %; the default fits the
// page width), -s the window's size in pixels, -q closes the window once the
// first screen is complete (for timing); -h or --help lists these. Keys:
// PgUp/PgDn page, Home/End first and last page, arrows and wheel scroll,
// + and - zoom, A actual size, W fit width, P fit page, H fit height, M the
// next show mode, R turn clockwise (Shift+R back), Alt+Left/Right back and
// forward through the places visited, Ctrl+Q, Ctrl+W or Escape close.
// Clicks and keys go to the document first (a click focuses a field; Tab
// and Shift+Tab move between fields; Escape leaves a field); keys it
// leaves are the viewer's. Ctrl+S saves incrementally. -E prints every
// page event the document fires as a line on stdout.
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
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "../vxrender/open_problem.h"
#include "PFF_Module.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_viewer_docview.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vxview_fill.h"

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

void EnsureApp();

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

  // A rectangle is drawn again alone (a widget that changed); null, the
  // whole view.
  void InvalidateView(const vx_rect* rect) override {
    if (m_pViewer) m_pViewer->InvalidateRect(rect ? *rect : vx_rect(0, 0, width(), height()));
    if (rect)
      m_Dirty |= QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    else
      m_bWholeDirty = true;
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

  // The page view under a view point, null outside the pages.
  CRF_PageView* PageViewAt(const QPoint& point) {
    if (!m_pViewer || !m_pDocument) return nullptr;
    for (int i = 0; i < m_pDocument->GetPageCount(); i++) {
      vx_rect rect = GetPageRect(i);
      if (rect.IsEmpty() || point.x() < rect.left || point.x() >= rect.right ||
          point.y() < rect.top || point.y() >= rect.bottom)
        continue;
      CRF_PageView* view = GetPageView(i);
      if (view) view->SetPageViewRect(rect);
      return view;
    }
    return nullptr;
  }

  static unsigned Flags(Qt::KeyboardModifiers mods) {
    return (mods & Qt::ShiftModifier ? 0x01u : 0) | (mods & Qt::ControlModifier ? 0x02u : 0) |
           (mods & Qt::AltModifier ? 0x04u : 0);
  }

  // Pointer events go to the document through the page view under them;
  // a press outside every page leaves the focused field.
  void Pointer(QMouseEvent* event, int kind) {
    if (!m_pDocument) return;
    EnsureApp();
    VXV_EnableScripts();
    CRF_PageView* view = PageViewAt(event->pos());
    _RF_PointerInfo info;
    info.m_nFlag = (int)Flags(event->modifiers());
    const vx_point point(event->pos().x(), event->pos().y());
    if (!view) {
      if (kind == 0 || kind == 3) m_pDocument->SetFocusAnnot(nullptr);
      return;
    }
    const bool right = event->button() == Qt::RightButton;
    switch (kind) {
      case 0:
        right ? m_pDocument->OnRButtonDown(view, info, point)
              : m_pDocument->OnLButtonDown(view, info, point);
        break;
      case 1:
        right ? m_pDocument->OnRButtonUp(view, info, point)
              : m_pDocument->OnLButtonUp(view, info, point);
        break;
      case 2:
        m_pDocument->OnMouseMove(view, info, point);
        break;
      default:
        m_pDocument->OnLButtonDblClk(view, info, point);
        break;
    }
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override { Pointer(event, 0); }
  void mouseReleaseEvent(QMouseEvent* event) override { Pointer(event, 1); }
  void mouseMoveEvent(QMouseEvent* event) override { Pointer(event, 2); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Pointer(event, 3); }

  // Tab and Shift+Tab: the next or previous field in reading order.
  void MoveFocus(bool back) {
    CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
    if (!form) return;
    form->InitTabOrder();
    CRF_Widget* current = dynamic_cast<CRF_Widget*>(m_pDocument->GetFocusAnnot());
    CRF_Widget* next = back ? form->FindPrevTabWidget(current) : form->FindNextTabWidget(current);
    if (next) m_pDocument->FocusWidget(next);
  }

  // Keys the document takes while a field has the focus: text as code
  // points, the form's keys (vxview_fill.h), editing keys as key codes.
  // Tab stays the viewer's: it moves between fields.
  bool KeyToDocument(QKeyEvent* event) {
    if (!m_pDocument) return false;
    const unsigned flags = Flags(event->modifiers());
    if (!m_pDocument->GetFocusAnnot() && !(event->key() == Qt::Key_Z && (flags & 0x2)))
      return false;
    const int key = event->key();
    if (VXV_FormKey(m_pDocument, key, flags)) return true;
    if (key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
        key == Qt::Key_Home || key == Qt::Key_End) {
      return m_pDocument->OnKeyDown((unsigned)key, 1, flags) != 0;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    bool taken = false;
    for (uint ch : text.toUcs4()) {
      if (ch < 0x20 || ch == 0x7F) continue;
      taken = m_pDocument->OnChar(ch, 1, flags) != 0 || taken;
    }
    return taken;
  }

  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int step = 60;
    EnsureApp();
    VXV_EnableScripts();
    // VXVIEW_KEY_TIMES: each key's time to the repainted screen, on stderr.
    if (m_bKeyTimes) m_KeyClock.start();
    if (KeyToDocument(event)) {
      event->accept();
      return;
    }
    switch (event->key()) {
      case Qt::Key_Tab:
        MoveFocus(false);
        break;
      case Qt::Key_Backtab:
        MoveFocus(true);
        break;
      case Qt::Key_S:
        if (mods & Qt::ControlModifier) SaveDocument();
        break;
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
        // Escape leaves a field first; without one it closes.
        if (m_pDocument && m_pDocument->GetFocusAnnot())
          m_pDocument->SetFocusAnnot(nullptr);
        else
          close();
        break;
      default:
        QWindow::keyPressEvent(event);
        return;
    }
    event->accept();
  }

 private:
  void SaveDocument() {
    if (!m_pDocument) return;
    // The field being edited is committed first, as leaving it would.
    const bool saved = VXV_Save(m_pDocument);
    fprintf(stderr, saved ? "vxview: saved %s\n" : "vxview: could not save %s\n",
            m_Name.toLocal8Bit().constData());
  }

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
    const QRect part = m_bWholeDirty ? QRect() : m_Dirty;
    m_Dirty = QRect();
    m_bWholeDirty = false;
    Paint(part);
    if (m_KeyClock.isValid()) {
      fprintf(stderr, "vxview: key to screen %lld us\n",
              (long long)m_KeyClock.nsecsElapsed() / 1000);
      m_KeyClock.invalidate();
    }
  }

  // Copies the view's bitmap into the store and puts it on screen; grey
  // while there is no bitmap of the window's size.
  // `part` (view pixels) limits the copy to what changed, when the store
  // already holds the rest; empty: everything.
  void Paint(const QRect& part = QRect()) {
    if (!isExposed()) return;
    QRect all(0, 0, width(), height());
    if (m_Store.size() != all.size()) {
      m_Store.resize(all.size());
    } else if (!part.isEmpty() && m_bShown) {
      all = part.intersected(all);
      if (all.isEmpty()) return;
    }
    m_Store.beginPaint(all);
    QPaintDevice* device = m_Store.paintDevice();
    vx_dib* canvas = m_pViewer ? m_pViewer->GetRenderData(0) : nullptr;
    const bool fits = canvas && canvas->GetWidth() == width() && canvas->GetHeight() == height();
    if (device && device->devType() == QInternal::Image) {
      QImage* image = static_cast<QImage*>(device);
      const int bottom = std::min({image->height(), height(), all.bottom() + 1}),
                right = std::min({image->width(), width(), all.right() + 1});
      const int left = all.left(), cols = right - left;
      for (int y = all.top(); y < bottom && cols > 0; y++) {
        uint32_t* line = reinterpret_cast<uint32_t*>(image->scanLine(y)) + left;
        if (fits) {
          memcpy(line, canvas->GetBuffer() + (size_t)y * canvas->GetPitch() + (size_t)left * 4,
                 (size_t)cols * 4);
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
    if (m_nBenchRuns > 0) {
      QTimer::singleShot(0, this, [this]() {
        RunBenchmark();
        close();
      });
      return;
    }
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
    QTimer::singleShot(0, []() {
      StartAccessibility();
      EnsureApp();
    });
  }

 public:
  bool FastExit() const { return m_bFastExit; }
  void SetBenchRuns(int runs) { m_nBenchRuns = runs; }

 private:
  // -B: the median time of repainting the first widget of the current
  // page alone (its box re-rendered and put on the screen) and of
  // rendering the whole view again, each run to completion.
  void RunBenchmark() {
    CRF_PageView* view = GetCurrentPageView();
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
      m_pViewer->InvalidateRect(box);
      while (m_pViewer->ContinueRendering(nullptr) == RF_RENDER_TOBECONTINUED) {
      }
      Paint(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
      one.push_back(timer.nsecsElapsed() / 1e6);
      timer.restart();
      m_pViewer->SetViewerChanged();
      while (m_pViewer->ContinueRendering(nullptr) == RF_RENDER_TOBECONTINUED) {
      }
      Paint();
      full.push_back(timer.nsecsElapsed() / 1e6);
    }
    printf("widget %d x %d px: %.3f ms\nview %d x %d px: %.3f ms\n", box.Width(), box.Height(),
           median(one), width(), height(), median(full));
    fflush(stdout);
  }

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
  const bool m_bKeyTimes = qEnvironmentVariableIsSet("VXVIEW_KEY_TIMES");
  QElapsedTimer m_KeyClock;
  bool m_bFastExit = false;
  int m_nBenchRuns = 0;
  // What changed since the screen was last complete: a rectangle, or all.
  QRect m_Dirty;
  bool m_bWholeDirty = true;
  QTimer m_Timer;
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
      "  -s WxH       window size in pixels, 100 to 10000 each (default 900x1000)\n"
      "  -q           close once the first screen is complete (for timing)\n"
      "  -E           print each page event of the document as a line\n"
      "  -B runs      once shown, time repainting the page's first widget and the\n"
      "               whole view (medians of the runs), print them and close\n"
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
  bool fast_exit = false;
  {
    QGuiApplication app(argc, argv);
    PFF_InstallModule();
    std::unique_ptr<CRF_Reader> reader_owner(new CRF_Reader);
    CRF_Reader& reader = *reader_owner;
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
        window.SetBenchRuns(bench);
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
      DropApp();
      vx_context::Destroy();
      fflush(stdout);
      fflush(stderr);
      _exit(result);
    }
    reader_owner.reset();
    DropApp();
  }
  vx_context::Destroy();
  return result;
}
