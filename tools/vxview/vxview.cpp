// vxview: shows a PDF file in the reader window (vxview-reader, beside this
// program), with the first screen of the file on the display before the
// window is made.
//
//   vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] [-b] file.pdf
//
// Starting Qt and making the reader window with its menus and tool bar
// takes several times as long as drawing a page. On an X display vxview
// therefore lays the page out as the window's page view will, draws it with
// the engine alone and shows it in a plain window of the reader window's
// size; then it becomes the reader window, which takes that window's place
// once it has drawn its own first screen. With -q vxview leaves once that
// first screen is on the display (for timing). Anything else (another
// display platform, -B, -C, -V, -T, --help, an option or a file the reader
// window has words for, VXVIEW_FIRST_SCREEN=0) goes to the reader window
// straight away, as do all of the reader window's messages.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../vxrender/open_problem.h"
#include "framework/base/rf_draw.h"
#include "framework/viewer/rf_pdfviewer.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_render_device.h"
#include "vxview_layout.h"
#include "vxview_options.h"
#include "vxview_screen.h"

namespace {

// The reader window's colour around its page view (its style's window
// colour).
const uint32_t kWindowColour = 0xEFEFEF;

struct options {
  std::string password, input;
  int page = 1, width = 0, height = 0;
  double zoom = 0;
  bool quit = false, bare = false;
  // Where -g's and -s's values are in argv, to pass a clamped page and a
  // cut size on.
  int pageArg = 0, sizeArg = 0;
};

// The options as the reader window reads them. False for anything this
// program leaves to the reader window: help, the timing and signature
// options, and every value the window would refuse (it says why).
bool ParseOptions(int argc, char** argv, options* o) {
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool option = arg[0] == '-' && arg[1];
    if (option && strchr("pgzs", arg[1]) && !arg[2]) {
      if (i + 1 >= argc) return false;
      const char* value = argv[++i];
      if (arg[1] == 'p') {
        o->password = value;
      } else if (arg[1] == 'g') {
        if (!VXV_ParsePage(value, &o->page)) return false;
        o->pageArg = i;
      } else if (arg[1] == 'z') {
        if (!VXV_ParseZoom(value, &o->zoom)) return false;
      } else if (!VXV_ParseSize(value, &o->width, &o->height)) {
        return false;
      } else {
        o->sizeArg = i;
      }
    } else if (!strcmp(arg, "-q")) {
      o->quit = true;
    } else if (!strcmp(arg, "-b")) {
      o->bare = true;
    } else if (!strcmp(arg, "-E")) {
      // Page events come from the reader window's document.
    } else if (option) {
      return false;
    } else if (o->input.empty()) {
      o->input = arg;
    } else {
      return false;
    }
  }
  return !o->input.empty();
}

bool Set(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

// Only where the reader window will stand on the same X display at one
// device pixel a pixel can its first screen be drawn beforehand.
bool FirstScreenWanted() {
  const char* wanted = getenv("VXVIEW_FIRST_SCREEN");
  if (wanted && !strcmp(wanted, "0")) return false;
  const char* platform = getenv("QT_QPA_PLATFORM");
  if (platform && *platform && strcmp(platform, "xcb") != 0 && strncmp(platform, "xcb:", 4) != 0)
    return false;
  if (!Set("DISPLAY")) return false;
  if (Set("QT_SCALE_FACTOR") || Set("QT_SCREEN_SCALE_FACTORS") || Set("QT_DEVICE_PIXEL_RATIO"))
    return false;
  const char* automatic = getenv("QT_AUTO_SCREEN_SCALE_FACTOR");
  const char* highdpi = getenv("QT_ENABLE_HIGHDPI_SCALING");
  return !(automatic && !strcmp(automatic, "1")) && !(highdpi && !strcmp(highdpi, "1"));
}

std::string ReaderPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vxview-reader";
  self[n] = 0;
  std::string path(self);
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/vxview-reader";
}

// Becomes the reader window with the given arguments; returns only when
// that program cannot be started.
int ExecReader(const std::vector<std::string>& args) {
  const std::string path = ReaderPath();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  fprintf(stderr, "vxview: cannot start the reader window %s: %s\n", path.c_str(), strerror(errno));
  return 1;
}

// The page viewer's pages from the engine alone: the page content and the
// annotations' appearances, as the reader window's document draws them.
class page_source : public IRF_PDFViewerContentProvider {
 public:
  explicit page_source(pdf_document* doc) : m_pDoc(doc) {}
  ~page_source() override { DetachViewers(); }

  int CountPages() override { return m_pDoc->GetPageCount(); }
  int GetPageSize(int index, float* width, float* height) override {
    *width = *height = 0;
    pdf_page* page = Page(index);
    if (!page) return 0;
    *width = page->GetPageWidth();
    *height = page->GetPageHeight();
    return *width > 0 && *height > 0;
  }
  IRF_PDFViewerRenderJob* StartRenderPage(int index, vx_dib* bitmap,
                                          const pdf_page_render_params& params) override {
    pdf_page* page = Page(index);
    return page && bitmap ? new job(page, bitmap, params) : nullptr;
  }

 private:
  class job : public IRF_PDFViewerRenderJob {
   public:
    job(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params)
        : m_pPage(page), m_pBitmap(bitmap), m_Params(params) {
      m_Params.m_bAnnotations = TRUE;
    }
    int Continue(vxi_pause* pause) override {
      const int status = m_bStarted ? m_Renderer.Continue(pause)
                                    : m_Renderer.Start(m_pPage, m_pBitmap, m_Params, pause);
      m_bStarted = true;
      return status;
    }

   private:
    pdf_page* m_pPage;
    vx_dib* m_pBitmap;
    pdf_page_render_params m_Params;
    pdf_page_renderer m_Renderer;
    bool m_bStarted = false;
  };

  pdf_page* Page(int index) {
    if (index < 0 || index >= m_pDoc->GetPageCount()) return nullptr;
    if ((int)m_Pages.size() <= index) m_Pages.resize(index + 1);
    if (!m_Pages[index]) {
      pdf_dictionary* dict = m_pDoc->GetPage(index);
      if (!dict) return nullptr;
      m_Pages[index].reset(new pdf_page);
      m_Pages[index]->Load(m_pDoc, dict, TRUE);
    }
    return m_Pages[index].get();
  }

  pdf_document* m_pDoc;
  std::vector<std::unique_ptr<pdf_page>> m_Pages;
};

// The page view's frame lines and shadow, as the reader window draws them.
class page_frames : public IRF_PDFViewerEventHandler {
 public:
  void OnDrawPageShawdow(vx_dib* canvas, CRF_PDFViewerPage* page) override {
    vx_device device;
    if (!device.Attach(canvas)) return;
    vx_rect r = page->GetPageRect(0);
    vx_rect c(0, 0, canvas->GetWidth(), canvas->GetHeight());
    for (int side = RF_DRAWLINE_LEFT; side <= RF_DRAWLINE_BOTTOM; side++)
      RF_DrawLine(&device, r, c, (RF_DrawLineType)side);
    RF_DrawShawdow(&device, r);
  }
};

// Lays the first screen's pages out and draws them as the window's page
// view will. Null when they could not be drawn.
std::unique_ptr<CRF_PDFViewer> DrawFirstScreen(page_source* source, page_frames* frames,
                                               pdf_document* doc, const options& o, int viewW,
                                               int viewH) {
  std::unique_ptr<CRF_PDFViewer> viewer(CRF_PDFViewer::Create(source, 0, 1, 400));
  viewer->SetDPI(96, 96);
  viewer->SetSize(viewW, viewH);
  RF_LayoutParam param;
  if (o.zoom > 0) {
    param.m_nFitMode = RF_ZOOM_VALUE;
    param.m_dbZoom = o.zoom;
  }
  viewer->InitLayout(param);
  viewer->m_pEventHandler = frames;
  viewer->m_RenderOptions.m_dwBackColor = RF_VIEWER_CANVAS_GREY;
  if (doc->GetPageCount() <= 1) viewer->SetShowMode(0, viewer->m_Layout.m_nShowOption);
  viewer->GotoPage(o.page - 1, 1);
  if (viewer->ContinueRendering(nullptr) != RF_RENDER_DONE || !viewer->GetRenderData())
    viewer.reset();
  return viewer;
}

// Keeps the first screen standing in a process of its own until the reader
// window says (through `ready`) that its own first screen is up, or ends;
// the window goes from the display then and is destroyed when the reader
// window ends. The process is made an orphan at
// once so that nobody has to wait for it.
bool HandOver(vxv_screen* screen, int* ready) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return false;
  }
  if (child == 0) {
    if (fork() != 0) _exit(0);
    close(pipe_fds[1]);
    signal(SIGINT, SIG_IGN);
    char byte;
    ssize_t n;
    while ((n = read(pipe_fds[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) {
      // The reader window is up: the first screen leaves the display now,
      // but the window itself only when the reader window ends, so that a
      // program walking the window tree meanwhile never meets a window
      // vanishing under it.
      screen->Hide();
      while ((n = read(pipe_fds[0], &byte, 1)) != 0 && (n > 0 || errno == EINTR)) {
      }
    }
    screen->Close();
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  close(pipe_fds[0]);
  // The reader window has no use for the connection; the window stays as
  // long as the other process holds it.
  fcntl(screen->Fd(), F_SETFD, FD_CLOEXEC);
  screen->Abandon();
  *ready = pipe_fds[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  options o;
  if (!ParseOptions(argc, argv, &o) || !FirstScreenWanted() ||
      !vxtool::FileProblem(o.input).empty())
    return ExecReader(args);
  vxv_screen screen;
  if (!screen.Connect()) return ExecReader(args);
  vx_context::Create();
  int ready = -1;
  {
    pdf_parser parser;
    if (!o.password.empty()) parser.SetPassword(o.password.c_str());
    pdf_document* doc = parser.StartParse(o.input.c_str()) == PDFPARSE_ERROR_SUCCESS
                            ? parser.GetDocument()
                            : nullptr;
    const int count = doc ? doc->GetPageCount() : 0;
    if (count <= 0) {
      // The reader window says why the file does not open.
      screen.Disconnect();
      vx_context::Destroy();
      return ExecReader(args);
    }
    const int page = VXV_ClampPage(o.page, count);
    // The reader window then shows that page without a word.
    if (page != o.page) args[o.pageArg] = std::to_string(page);
    o.page = page;
    const vxv_window_layout layout = VXV_ReadWindowLayout(o.bare);
    // The page area the reader window will take: the whole window on the
    // screen's available part, as the reader window makes it.
    int availW = 0, availH = 0;
    screen.AvailableArea(&availW, &availH);
    // The window manager's frame stands on that part too.
    const vxv_frame frame = screen.AskFrame(kFrameWaitMs);
    int areaW = o.width, areaH = o.height;
    VXV_FitArea(&areaW, &areaH, availW - layout.extraW - frame.Width(),
                availH - layout.extraH - frame.Height());
    // The reader window is asked for that area and says nothing more.
    if (o.sizeArg > 0) args[o.sizeArg] = std::to_string(areaW) + "x" + std::to_string(areaH);
    const size_t slash = o.input.rfind('/');
    const std::string name = slash == std::string::npos ? o.input : o.input.substr(slash + 1);
    page_source source(doc);
    page_frames frames;
    const int viewW = areaW + layout.viewW, viewH = areaH + layout.viewH;
    std::unique_ptr<CRF_PDFViewer> viewer =
        viewW > 0 && viewH > 0 ? DrawFirstScreen(&source, &frames, doc, o, viewW, viewH) : nullptr;
    const vx_dib* canvas = viewer ? viewer->GetRenderData() : nullptr;
    const int winW = areaW + layout.extraW, winH = areaH + layout.extraH;
    // The view as far as it lies inside the window.
    const int pw = canvas ? std::min(canvas->GetWidth(), winW - layout.left) : 0;
    const int ph = canvas ? std::min(canvas->GetHeight(), winH - layout.top) : 0;
    if (canvas && pw > 0 && ph > 0 &&
        screen.Show(winW, winH, kWindowColour, canvas->GetBuffer(), pw, ph, canvas->GetPitch(),
                    layout.left, layout.top, name + " \xE2\x80\x94 opening", 5000)) {
      if (o.quit) {
        vx_context::Destroy();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
      }
      HandOver(&screen, &ready);
    }
  }
  // Without a hand-over the first screen goes before the reader window
  // comes (the socket would otherwise stay open in it).
  if (ready < 0) screen.Disconnect();
  vx_context::Destroy();
  if (ready >= 0) setenv("VXVIEW_SHOWN_FD", std::to_string(ready).c_str(), 1);
  return ExecReader(args);
}
