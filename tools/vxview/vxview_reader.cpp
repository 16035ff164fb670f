// vxview-reader: shows a PDF file in the reader window, and lets its form be
// used. vxview starts it, after putting the file's first screen on the
// display itself where it can (vxview.cpp).
//
//   vxview-reader [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] [-b] file.pdf
//
// The file opens through the reader window's OpenFile into a document
// frame: the page view with two scroll bars, under the window's menus and
// tool bar (-b: the page area alone, titled with the page and the zoom). -g is the first page shown
// (1-based; past either end, the first or last page, said on stderr), -z a zoom factor (1 is 100 %;
// the default fits the page width), -s the page area's size in pixels (the scroll bars come beside
// it), -q closes the window once the first screen is complete (for timing); -h or --help lists
// these. The reader is the client's: every module it installs, form scripts included.
// vxview's own keys all carry a modifier, so that typing with no field
// focused never changes the view: PgUp/PgDn page, Home/End first and last
// page, Ctrl+0 actual size, Ctrl+1 fit width, Ctrl+2 fit page, Ctrl+3 fit
// height, Ctrl+M the next show mode, Ctrl+R turn clockwise (Ctrl+Shift+R
// back), Ctrl+T split the view in two (and join it again), Alt+Left/Right
// back and forward through the places visited, Ctrl+Q or Ctrl+W close (a
// changed file asks first; Escape leaves a field, a selection or a tool,
// and never closes). Everything else is the page view's:
// clicks, drags, wheel (Ctrl+wheel zooms), arrows, Space, + and -, F11 full
// screen, Tab and Shift+Tab between fields, keys to the focused field.
// Ctrl+S saves incrementally. -E prints every page event the document fires
// as a line on stdout, and where the menus, the tool bar's controls and the
// items of an opened menu stand ("control NAME X Y W H").
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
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
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "../vxrender/open_problem.h"
#include "RM_Modules.h"
#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_file_stamp.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_end_signals.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_rescue.h"
#include "framework/security/rf_cert_pcks11.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vxview_fill.h"
#include "vxview_frame.h"
#include "vxview_layout.h"
#include "vxview_options.h"

namespace {

// Qt connects to the accessibility bus as its event loop starts, over D-Bus,
// launching a session bus when there is none, and waits for it: that comes
// after the first screen instead.
void HoldAccessibility(QObject*) {}
void StartAccessibility() {
  QAccessible::installRootObjectHandler(nullptr);
  QAccessible::setRootObject(qApp);
}

// vxview's first screen leaves the display (once; nothing when there is
// none): this window's own first screen is up, or a question comes first.
void ReleaseFirstScreen() {
  const char* ready = getenv("VXVIEW_SHOWN_FD");
  if (!ready || !*ready) return;
  char* end = nullptr;
  const long fd = strtol(ready, &end, 10);
  unsetenv("VXVIEW_SHOWN_FD");
  if (*end || fd < 3) return;
  QGuiApplication::sync();
  // Left open: the first screen's window is destroyed when this process
  // ends and closes it.
  if (::write((int)fd, "1", 1) < 0) {
    // Closing it at the end tells the same.
  }
}

// The reader window of vxview: the file opens through the window's own
// OpenFile into a document frame; the window title tells the page and the
// zoom. vxview's own keys (fit modes, show modes, turns, history, page
// turns, split, close) and the form's edit keys are taken in front of the
// page view's; everything else is the view's.
class vxview_window : public VexoReader {
 public:
  vxview_window(const std::string& password, const QString& name, bool quit, bool bare)
      : VexoReader(nullptr, 1),
        m_Password(password),
        m_Name(name),
        m_bQuitWhenShown(quit),
        m_bBare(bare) {
    // The page area starts at the corner of the window's area, without a
    // frame line; bare, the window is the page area alone.
    GetMdiArea()->setFrameShape(QFrame::NoFrame);
    // File > Open carries the desktop's key for opening (Ctrl+O).
    if (QAction* open = GetAction("actionFile_Open")) open->setShortcut(QKeySequence::Open);
    // The signing tools stand in sight at the default size: the object
    // view, an inspection tool, is found in Tools alone.
    if (QAction* objects = GetAction("actionObjectView")) GetToolBar()->removeAction(objects);
    if (bare) {
      menuBar()->hide();
      GetToolBar()->hide();
    }
    qApp->installEventFilter(&m_Filter);
  }
  ~vxview_window() override { qApp->removeEventFilter(&m_Filter); }

  VexoPDFView* View() const {
    VexoPDFViewer* frame = GetActivePDFViewer();
    return frame ? frame->GetCurrentPDFView() : nullptr;
  }
  CRF_Document* Doc() const {
    VexoPDFViewer* frame = GetActivePDFViewer();
    return frame ? frame->GetDocument() : nullptr;
  }
  // The window's size for a page area of `size`: the scroll bars beside
  // it, the menus and tool bar above it.
  QSize SizeFor(const QSize& size) const {
    QScrollBar bar(Qt::Vertical);
    const int w = bar.sizeHint().width();
    int chrome = 0;
    if (!m_bBare) chrome = menuBar()->sizeHint().height() + GetToolBar()->sizeHint().height();
    return size + QSize(w, w + chrome);
  }
  bool FastExit() const { return m_bFastExit; }
  // The page area asked for (-s, or the screen's share).
  QSize m_AreaSize;
  void SetBenchRuns(int runs) { m_nBenchRuns = runs; }
  // The kept copies whose changes the window shows as unsaved changes of
  // the form: they go once those are saved, or refused on closing.
  void SetAdoptedCopies(const QVector<RF_KeptCopy>& copies) { m_Adopted = copies; }
  void DropAdoptedCopies() {
    for (const RF_KeptCopy& copy : m_Adopted) {
      QFile::remove(copy.note);
      QFile::remove(copy.copy);
      RF_RemoveStaleKeptTemps(copy.source);
    }
    m_Adopted.clear();
  }
  void SetCycles() { m_bCycles = true; }
  // Set while the file first opens (see MessageBoxWarning).
  bool m_bOpening = false;
  // -E: where the menus, the tool bar's controls and the items of each
  // menu as it opens stand on the screen, as lines on stdout, so that a
  // script driving the window can reach them without guessing.
  bool m_bTellControls = false;
  // The first problem a warning told, for the exit message.
  QString m_Problem;

  // ---- the reader's hooks as vxview has them
  CRF_Document* ParseDocumentFile(const wchar_t* path) override {
    return CRF_Document::ParseFile(this, path, RF_OPEN_LOCAL,
                                   m_Password.empty() ? nullptr : m_Password.c_str());
  }
  void UpdateUI() override {
    VexoReader::UpdateUI();
    VexoPDFView* view = View();
    CRF_Document* doc = Doc();
    // The reader window's title is the file's name; bare, it tells the
    // page and the zoom. Either ends with "*" while there are unsaved
    // changes.
    if (!m_bBare || !view || !doc) return;
    RefreshName(doc);
    const bool changed = doc->IsModified() || doc->m_bUploadNeeded || doc->HasPendingTyping();
    setWindowTitle(QString("%1 — page %2/%3 — %4%%5")
                       .arg(m_Name)
                       .arg(view->GetCurrentPageIndex() + 1)
                       .arg(doc->GetPageCount())
                       .arg(qRound(view->GetZoom() * 100))
                       .arg(changed ? "*" : ""));
  }
  void OnUpdateTitle(CRF_Document* doc, int modified) override {
    VexoReader::OnUpdateTitle(doc, modified);
    // The reader marks the file's name; bare, the whole title is vxview's.
    if (m_bBare) UpdateUI();
  }
  int Save() override {
    SaveDocument();
    return 1;
  }
  // A question (save a changed file before closing?) is the user's: the
  // reader's own dialog, shown; nothing is dropped without their word. Only
  // the timing runs (-q, -B, -C), which close by themselves, answer No.
  // A warning goes to stderr, and to the user in the reader's own dialog.
  int MessageBoxWarning(const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton defaultButton) override {
    const bool timing = m_bQuitWhenShown || m_nBenchRuns > 0 || m_bCycles;
    if (buttons & (QMessageBox::No | QMessageBox::Cancel)) {
      if (!timing) {
        fprintf(stderr, "vxview: %s\n", text.toLocal8Bit().constData());
        return VexoReader::MessageBoxWarning(title, text, buttons, defaultButton);
      }
      fprintf(stderr, "vxview: %s: closed without saving\n", text.toLocal8Bit().constData());
      return QMessageBox::No;
    }
    if (m_Problem.isEmpty()) m_Problem = text;
    // While the file first opens, the reason it does not is said once, by
    // name, after the attempt: the reader's general warning would repeat it.
    if (m_bOpening) return QMessageBox::Ok;
    fprintf(stderr, "vxview: %s\n", text.toLocal8Bit().constData());
    if (timing) return QMessageBox::Ok;
    return VexoReader::MessageBoxWarning(title, text, buttons, defaultButton);
  }

 private:
  class key_filter : public QObject {
   public:
    explicit key_filter(vxview_window* window) : m_pWindow(window) {}
    bool eventFilter(QObject* object, QEvent* event) override {
      return m_pWindow->Filter(object, event);
    }

   private:
    vxview_window* m_pWindow;
  };

  // The window's name is its document's file's (saved elsewhere, it is
  // the new one's).
  void RefreshName(CRF_Document* doc) {
    const QString path = RF_VXWS2QString(doc->GetFilePath().c_str());
    if (!path.isEmpty()) m_Name = QFileInfo(path).fileName();
  }

  void SaveDocument() {
    CRF_Document* doc = Doc();
    if (!doc) return;
    // Strokes a drawing tool still holds become their annotation (the tool
    // stays); the field being edited is committed first, as leaving it
    // would, and has the focus again once saved.
    if (IRF_ToolHandler* tool = doc->GetCurrentToolHandler()) tool->CommitPending();
    CRF_Annot* focus = doc->GetFocusAnnot();
    const int caret = focus ? VXV_FieldCaret(doc) : -1;
    if (focus) {
      // Left to be focused again: the field keeps its editor's steps.
      doc->RememberFocusAnnot(focus, 1);
      doc->SetFocusAnnot(nullptr);
      doc->RememberFocusAnnot(nullptr, 0);
    }
    // Nothing changed: no new revision, the file stays as it is. A signed
    // file whose own could not take it still waits in its temporary place.
    if (!doc->IsModified() && !doc->m_bUploadNeeded) {
      fprintf(stderr, "vxview: no changes to save in %s\n", m_Name.toLocal8Bit().constData());
      FocusAgain(doc, focus, caret);
      return;
    }
    // The file could not be written (read-only, its folder gone, a full
    // disk, changed on disk): the window's save tells why and offers
    // another place; the changes stay in the window until written.
    const quint64 serial = doc->GetSerial();
    const bool saved = VexoReader::Save(GetActivePDFViewer());
    // Read again from disk (the person's answer to a changed file), the
    // document is another one now.
    if (!CRF_Document::FromSerial(serial)) {
      fprintf(stderr, "vxview: %s was read again from disk\n", m_Name.toLocal8Bit().constData());
      return;
    }
    if (Doc() == doc) RefreshName(doc);
    fprintf(stderr, saved ? "vxview: saved %s\n" : "vxview: could not save %s\n",
            m_Name.toLocal8Bit().constData());
    // A link stays a link: the file it leads to took the changes.
    const QString path = Doc() == doc ? RF_VXWS2QString(doc->GetFilePath().c_str()) : QString();
    if (saved && QFileInfo(path).isSymLink())
      fprintf(stderr, "vxview: %s is a link: the changes went into %s\n",
              m_Name.toLocal8Bit().constData(),
              QDir::toNativeSeparators(RF_SaveTarget(path)).toLocal8Bit().constData());
    if (saved) DropAdoptedCopies();
    FocusAgain(doc, focus, caret);
  }

  // The field that had the focus before a save takes it again, if the
  // window still shows that document and the field is still on its page
  // (a signed file is shown again from its new place).
  // The caret goes back where it stood, nothing selected: typing on after
  // the save adds to the text instead of replacing it.
  void FocusAgain(CRF_Document* doc, CRF_Annot* field, int caret) {
    if (!field || Doc() != doc || doc->GetFocusAnnot()) return;
    for (int i = 0; i < doc->GetPageCount(); i++) {
      CRF_Page* page = doc->GetPage(i);
      if (page && page->IsValidAnnot(field)) {
        doc->SetFocusAnnot(field);
        if (doc->GetFocusAnnot() == field) VXV_PutFieldCaret(doc, caret);
        return;
      }
    }
  }

  QVector<RF_KeptCopy> m_Adopted;

  bool Filter(QObject* object, QEvent* event) {
    if (m_bTellControls && event->type() == QEvent::Show) {
      if (QMenu* menu = qobject_cast<QMenu*>(object)) {
        // Laid out only once shown: told on the next turn.
        QPointer<QMenu> shown(menu);
        QTimer::singleShot(0, this, [this, shown]() {
          if (shown) TellMenuItems(shown);
        });
      }
    }
    VexoPDFView* view = qobject_cast<VexoPDFView*>(object);
    if (!view || view->GetFrame() != GetActivePDFViewer() || !GetActivePDFViewer()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        return OwnKey(view, static_cast<QKeyEvent*>(event)) ||
               EditCommandKey(static_cast<QKeyEvent*>(event));
      case QEvent::Paint:
        if (!m_bShown && view->IsRenderComplete()) {
          m_bShown = true;
          // After this paint reaches the screen.
          QTimer::singleShot(0, this, [this]() { FirstScreenShown(); });
        }
        return false;
      default:
        return false;
    }
  }

  // Ctrl+S saves with the field being edited committed first, as leaving
  // it would; the field's edit commands come next.
  bool EditCommandKey(QKeyEvent* event) {
    CRF_Document* doc = Doc();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_S && mods == Qt::ControlModifier) {
      SaveDocument();
      return true;
    }
    // Undo and redo (the open field's typing first, then the document's
    // steps), the field's clipboard keys and its Return, Escape and
    // Backspace (vxview_fill.h).
    const unsigned flags = (mods & Qt::ShiftModifier ? 0x01u : 0) |
                           (mods & Qt::ControlModifier ? 0x02u : 0) |
                           (mods & Qt::AltModifier ? 0x04u : 0);
    const bool undo = (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y) && (flags & 0x2);
    return doc && (doc->GetFocusAnnot() || undo) && VXV_FormKey(doc, event->key(), flags);
  }

  // vxview's keys; true when taken. Every letter key carries Ctrl, so that
  // text typed with no field focused never changes the view.
  bool OwnKey(VexoPDFView* view, QKeyEvent* event) {
    VexoPDFViewer* frame = GetActivePDFViewer();
    CRF_Document* doc = Doc();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool field = doc && doc->GetFocusAnnot();
    const bool ctrl = mods == Qt::ControlModifier;
    switch (event->key()) {
      case Qt::Key_Q:
      case Qt::Key_W:
        if (!ctrl) return false;
        close();
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (mods != Qt::AltModifier) return false;
        if (event->key() == Qt::Key_Left)
          view->GotoPreviousView();
        else
          view->GotoNextView();
        return true;
      case Qt::Key_Escape:
        // Escape leaves full screen, else a field, else the selected
        // annotation, else the tool in use (back to the hand). It never
        // closes the window: a second Escape after a field's cancel would
        // take the typing with it (Ctrl+Q and Ctrl+W close).
        if (field || frame->IsFullScreen()) return false;
        // (A form field left stays the document's selected annotation, with
        // nothing to show it: only a selected comment counts.)
        if (doc && doc->GetSelectedAnnot() && !doc->GetSelectedAnnot()->IsWidget()) {
          doc->SetSelectedAnnot(nullptr);
          return true;
        }
        if (doc && doc->GetCurrentToolHandler()) doc->SetCurrentToolHandler(nullptr);
        return true;
      case Qt::Key_0:
      case Qt::Key_1:
      case Qt::Key_2:
      case Qt::Key_3: {
        if (!ctrl) return false;
        static const int kFits[] = {RF_ZOOM_ACTUAL, RF_ZOOM_FITWIDTH, RF_ZOOM_FITPAGE,
                                    RF_ZOOM_FITHEIGHT};
        view->SwitchFitMode(kFits[event->key() - Qt::Key_0]);
        return true;
      }
      case Qt::Key_M:
        if (!ctrl) return false;
        view->SwitchLayout((view->GetShowMode() + 1) % 4);
        return true;
      case Qt::Key_R:
        if (ctrl)
          view->RotateClockwise();
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
          view->RotateInverseClockwise();
        else
          return false;
        return true;
      case Qt::Key_T:
        if (!ctrl) return false;
        // Two views side by side over the document, or one again.
        frame->SetViewSplitted(frame->IsViewSplitted() ? 0 : 1);
        if (VexoPDFView* current = frame->GetCurrentPDFView()) current->setFocus();
        UpdateUI();
        return true;
      default:
        break;
    }
    if (field || (mods & ~Qt::ShiftModifier)) return false;
    switch (event->key()) {
      case Qt::Key_PageDown:
        view->GotoNextPage();
        return true;
      case Qt::Key_PageUp:
        view->GotoPrevPage();
        return true;
      case Qt::Key_Home:
        view->GotoFirstPage();
        return true;
      case Qt::Key_End:
        view->GotoLastPage();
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
    HandOverFirstScreen();
    if (m_bTellControls) TellControls();
    // Screen readers are told of the window once its first screen is up.
    StartAccessibility();
  }

  // "control NAME X Y W H": a control's rectangle on the screen.
  static void TellRect(const QString& name, QWidget* widget, const QRect& rect) {
    if (name.isEmpty() || !widget || !rect.isValid()) return;
    const QPoint at = widget->mapToGlobal(rect.topLeft());
    fprintf(stdout, "control %s %d %d %d %d\n", name.toUtf8().constData(), at.x(), at.y(),
            rect.width(), rect.height());
  }
  void TellControls() {
    for (QAction* action : menuBar()->actions()) {
      QMenu* menu = action->menu();
      if (menu && action->isVisible())
        TellRect("menu:" + menu->title().remove('&').replace(' ', '_'), menuBar(),
                 menuBar()->actionGeometry(action));
    }
    if (VexoPDFView* view = View()) TellRect(QStringLiteral("pageview"), view, view->rect());
    QToolBar* bar = GetToolBar();
    for (QAction* action : bar->actions()) {
      QWidget* widget = bar->widgetForAction(action);
      if (!widget || !widget->isVisible()) continue;
      QString name = action->objectName();
      if (name.isEmpty()) name = widget->objectName();
      if (qobject_cast<QWidgetAction*>(action) && widget->objectName().isEmpty()) {
        if (QToolButton* button = qobject_cast<QToolButton*>(widget))
          if (button->defaultAction()) name = "button:" + button->defaultAction()->objectName();
      }
      TellRect(name, widget, widget->rect());
    }
    fflush(stdout);
  }
  void TellMenuItems(QMenu* menu) {
    if (!menu->isVisible()) return;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator())
        TellRect("item:" + action->objectName(), menu, menu->actionGeometry(action));
    // A date picker's calendar parts (its year button, month grid), by name.
    for (QWidget* part : menu->findChildren<QWidget*>())
      if (part->isVisible() && part->objectName().startsWith(QLatin1String("qt_calendar_")))
        TellRect("part:" + part->objectName(), part, part->rect());
    fflush(stdout);
  }

  // vxview's own first screen stands in this window's place until this
  // window's first screen is on the display: it leaves the display now. Where the page
  // view stands is recorded for the next one.
  void HandOverFirstScreen() {
    if (VexoPDFView* view = View()) {
      vxv_window_layout layout;
      const QPoint at = view->mapTo(this, QPoint(0, 0));
      layout.left = at.x();
      layout.top = at.y();
      layout.extraW = width() - m_AreaSize.width();
      layout.extraH = height() - m_AreaSize.height();
      layout.viewW = view->width() - m_AreaSize.width();
      layout.viewH = view->height() - m_AreaSize.height();
      bool recorded = false;
      const vxv_window_layout before = VXV_ReadWindowLayout(m_bBare, &recorded);
      if (!recorded || !(layout == before)) VXV_WriteWindowLayout(m_bBare, layout);
    }
    ReleaseFirstScreen();
  }

  // -B: the median time of repainting the first widget of the current
  // page alone (its box rendered again and put on the screen) and of
  // rendering and showing the whole view again, each run to completion.
  void RunBenchmark() {
    VexoPDFView* pdfView = View();
    CRF_PageView* view = pdfView ? pdfView->GetCurrentPageView() : nullptr;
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
      pdfView->InvalidateView(&box);
      pdfView->RenderNow(0);
      pdfView->repaint(QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1)));
      one.push_back(timer.nsecsElapsed() / 1e6);
      timer.restart();
      pdfView->InvalidateView(nullptr);
      pdfView->RenderNow(0);
      pdfView->repaint();
      full.push_back(timer.nsecsElapsed() / 1e6);
    }
    printf("widget %d x %d px: %.3f ms\nview %d x %d px: %.3f ms\n", box.Width(), box.Height(),
           median(one), pdfView->width(), pdfView->height(), median(full));
    fflush(stdout);
  }

  key_filter m_Filter{this};
  std::string m_Password;
  QString m_Name;
  bool m_bQuitWhenShown;
  bool m_bBare;
  bool m_bShown = false;
  bool m_bFastExit = false;
  bool m_bCycles = false;
  int m_nBenchRuns = 0;
};

// In the client the trial's page brings the scripts' host object RIZIVA
// (its document-open script): field scripts run inside its calls and read
// their result from it. vxview has no page, so it hands every document the
// smallest such host as that script: the form's own scripts then run as in
// the client.
const char kPageHostScript[] =
    "globalThis.RIZIVA = globalThis.RIZIVA || { global: {}, subjects: [], sas: {}, result: {},\n"
    "  __reset: function () { this.result = { ret_val: null }; },\n"
    "  __setGlobalData: function (d) { this.global = d || {}; },\n"
    "  __setSubjectList: function (l) { this.subjects = l || []; },\n"
    "  __setSASData: function (d) { this.sas = d || {}; },\n"
    "  __getSASValueForPDF: function () { return { status: 'NONE' }; } };\n";

const char kUsage[] =
    "usage: vxview [-p password] [-g page] [-z zoom] [-s WIDTHxHEIGHT] [-q] [-E] [-b] [-B runs] "
    "[-C cycles] [-V] [-T certs.pem] file.pdf\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  fputs(
      "Shows a PDF file in the reader window, with every module of the client:\n"
      "form scripts, signatures and annotations.\n"
      "  -p password  password of an encrypted file\n"
      "  -g page      first page shown (default 1; past either end: the first or last)\n"
      "  -z zoom      zoom factor from 0.01 to 64, 1 is 100 % (default: fit width)\n"
      "  -s WxH       page area in pixels, 100 to 10000 each (default 900x1000);\n"
      "               less where the window would not fit the screen\n"
      "  -q           close once the first screen is complete (for timing)\n"
      "  -E           print each page event of the document as a line, and where\n"
      "               the menus and tool bar controls stand (control NAME X Y W H)\n"
      "  -b           the page area alone, without menus and tool bar; the title\n"
      "               tells the page and the zoom\n"
      "  -C cycles    open the file, show its first screen and close it, that many\n"
      "               times in one window; print the time the window took to make,\n"
      "               then the time and resident memory of each cycle\n"
      "  -B runs      once shown, time repainting the page's first widget and the\n"
      "               whole view (medians of the runs), print them and close\n"
      "  -V           verify the file's signatures as it opens; their status shows\n"
      "               over them\n"
      "  -T certs.pem trust the certificates of this PEM file when verifying, and\n"
      "               take its revocation lists (a signature is valid only when\n"
      "               its signer is known not to be revoked)\n"
      "  -h, --help   this text\n"
      "Keys in the window:\n"
      "  PgUp, PgDn         previous, next page\n"
      "  Home, End          first, last page\n"
      "  arrows, wheel      scroll (Ctrl+wheel zooms); Space, Shift+Space a screen\n"
      "  drag               move the pages (a press outside the fields)\n"
      "  +, -               zoom in, out\n"
      "  F11                full screen (Esc leaves it)\n"
      "  Ctrl+0             actual size\n"
      "  Ctrl+1, 2, 3       fit width, fit page, fit height\n"
      "  Ctrl+M             next show mode (single, continuous, two-up, two-up continuous)\n"
      "  Ctrl+R, Ctrl+Shift+R turn clockwise, back\n"
      "  Ctrl+T             split the view in two side by side, or join it again\n"
      "  Alt+Left/Right     back, forward through the places visited\n"
      "  click              focus a field (a click elsewhere leaves it)\n"
      "  Tab, Shift+Tab     next, previous field (with none focused: from the\n"
      "                     page in view)\n"
      "  Return, Space      on a signature field: sign it\n"
      "  Ctrl+O             open another file\n"
      "  Ctrl+S             save (incremental update)\n"
      "  Ctrl+Z             undo (a word typed in a field, an ink stroke, a change)\n"
      "  Ctrl+Y, Ctrl+Shift+Z redo\n"
      "  Ctrl+Q, Ctrl+W     close (a changed file asks: save, discard or cancel)\n"
      "  Esc                leave the field (dropping what was typed since it\n"
      "                     was entered), the selection or the tool in use; it\n"
      "                     never closes the window\n"
      "Keys go to the focused field first; the viewer gets those it leaves.\n"
      "Letters without Ctrl never act on the view: typing with no field focused\n"
      "changes nothing.\n"
      "On an X display the first screen of the file is shown before the reader\n"
      "window is made, in a window titled \"<file> \u2014 opening\" that the reader\n"
      "window then takes the place of; VXVIEW_FIRST_SCREEN=0 leaves it out.\n"
      "Unsaved changes are kept when the reader is ended by SIGTERM, SIGHUP or\n"
      "SIGINT (the text being typed with them) or by a crash, and while they\n"
      "last, every 15 s (app.autosave.interval in config.xml, seconds; 0: never),\n"
      "so that kill -9 loses at most that much of what was entered. They are\n"
      "offered once as the file opens next: Yes opens the kept copy instead,\n"
      "No or Esc the file.\n"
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

// Why the file does not open; empty when it opens.
std::string OpenProblem(const std::string& input, const std::string& password) {
  const std::string problem = vxtool::FileProblem(input);
  if (!problem.empty()) return problem;
  pdf_parser parser;
  if (!password.empty()) parser.SetPassword(password.c_str());
  const int error = parser.StartParse(input.c_str());
  if (error == PDFPARSE_ERROR_SUCCESS) return std::string();
  return vxtool::ParseProblem(error, input, !password.empty());
}

// Prints why the file does not open and answers 1; 0 when it opens.
int ReportUnopenable(const std::string& input, const std::string& password) {
  const std::string problem = OpenProblem(input, password);
  if (problem.empty()) return 0;
  fprintf(stderr, "vxview: cannot open %s: %s\n", input.c_str(), problem.c_str());
  return 1;
}

// The descriptor that tells vxview's first screen to go is this process's
// alone: programs it starts must not hold the first screen up.
void KeepHandOverToSelf() {
  const char* ready = getenv("VXVIEW_SHOWN_FD");
  char* end = nullptr;
  const long fd = ready ? strtol(ready, &end, 10) : -1;
  if (ready && *ready && !*end && fd >= 3 && fd <= INT_MAX) fcntl((int)fd, F_SETFD, FD_CLOEXEC);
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

// The application object runs field actions (their action handler) and
// holds the script engine's factory; it is made before the window, whose
// modules register with it, and its folder is private and goes with the
// process.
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

// Resident memory of the process in KiB.
long ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// -C: opens, shows and closes the file `cycles` times; one line each with
// the cycle's time and the resident memory after it. 1 when it does not open.
int RunCycles(vxview_window& window, const vx_wstring& path, RF_LayoutScroll* layout, int cycles) {
  for (int i = 1; i <= cycles; i++) {
    QElapsedTimer timer;
    timer.start();
    if (!window.OpenFile(path.c_str(), 0, layout) || !window.View()) {
      fprintf(stderr, "vxview: cannot open the file\n");
      return 1;
    }
    window.View()->RenderNow(0);
    window.View()->repaint();
    if (!window.Close(window.Doc())) {
      fprintf(stderr, "vxview: the document did not close\n");
      return 1;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    printf("cycle %d: %.1f ms, resident %ld KiB\n", i, timer.nsecsElapsed() / 1e6, ResidentKiB());
    fflush(stdout);
  }
  return 0;
}

void MarkOffered(const QVector<RF_KeptCopy>& kept) {
  for (const RF_KeptCopy& copy : kept)
    if (!RF_MarkKeptCopyOffered(copy))
      fprintf(stderr, "vxview: could not mark %s as offered; it will be offered again\n",
              copy.note.toLocal8Bit().constData());
}

// One question about the copies kept for `file`, newest first: the newest
// copy on Yes, else `file`. Every listed copy is marked offered unless Yes
// was answered (then they stay until the changes are saved or refused).
QString OfferKeptCopies(vxview_window& window, const QString& file,
                        const QVector<RF_KeptCopy>& kept) {
  const QString name = QFileInfo(file).fileName();
  for (const RF_KeptCopy& copy : kept)
    fprintf(stderr, "vxview: unsaved changes of %s were kept in %s\n",
            name.toLocal8Bit().constData(),
            QDir::toNativeSeparators(copy.copy).toLocal8Bit().constData());
  // The question stands over the reader window, not over a first screen
  // of the file that may not be what opens.
  ReleaseFirstScreen();
  const RF_KeptCopy& newest = kept.first();
  QString text =
      QStringLiteral(
          "Changes to %1 that were not saved were kept when the reader ended on %2 "
          "(%3). Open them?")
          .arg(name, newest.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
               QDir::toNativeSeparators(newest.copy));
  if (kept.size() > 1)
    text += QStringLiteral(" Older kept copies: %1, beside it.").arg(kept.size() - 1);
  const int answer = window.MessageBoxWarning(QStringLiteral("Unsaved changes were kept"), text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return newest.copy;
  MarkOffered(kept);
  return file;
}

// Changes to `file` that were kept when the reader last ended without
// saving them (RF_KeepUnsavedChanges) are offered once, with the reader's
// own question: the path to open, the newest kept copy on Yes, else
// `file`. No (Escape too) refuses every listed copy: they are marked as
// offered. Yes on a copy that opens takes it: `taken` gets the listed
// copies, which stay (and are offered again after another end nothing
// saw) until the person saves the changes or refuses them on closing. A
// copy that does not open is said so and marked alone; the next one is
// offered then.
QString OfferKeptChanges(vxview_window& window, const QString& file, const std::string& password,
                         QVector<RF_KeptCopy>* taken) {
  for (;;) {
    const QVector<RF_KeptCopy> kept = RF_ListKeptCopies(RF_KeptCopiesFolder(), file);
    if (kept.isEmpty()) return file;
    const QString chosen = OfferKeptCopies(window, file, kept);
    if (chosen == file) return file;
    const std::string problem = OpenProblem(chosen.toLocal8Bit().constData(), password);
    if (problem.empty()) {
      *taken = kept;
      return chosen;
    }
    // Said on stderr and in the window; the older copies are offered next.
    window.MessageBoxWarning(
        QStringLiteral("The kept copy does not open"),
        QStringLiteral("The kept copy %1 cannot be opened: %2. It is not offered again.")
            .arg(QDir::toNativeSeparators(chosen), QString::fromLocal8Bit(problem.c_str())),
        QMessageBox::Ok, QMessageBox::Ok);
    if (!RF_MarkKeptCopyOffered(kept.first()))
      fprintf(stderr, "vxview: could not mark %s as offered\n",
              kept.first().note.toLocal8Bit().constData());
  }
}

// VXVIEW_STALLS set: each gap of 8 ms or more between two turns of the
// event loop (a 1 ms timer that cannot fire while the loop is held) is said
// on stderr with the monotonic clock's milliseconds at its end, for the
// keep benchmark (bench/keep_stall.py).
void WatchStalls(QObject* owner) {
  if (!getenv("VXVIEW_STALLS")) return;
  static QElapsedTimer clock;
  clock.start();
  QTimer* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, []() {
    const qint64 gap = clock.nsecsElapsed();
    clock.restart();
    if (gap >= 8000000)
      fprintf(stderr, "vxview: event-loop stall %.1f ms at %lld\n", gap / 1e6,
              (long long)clock.msecsSinceReference());
  });
  timer->start(1);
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
  bool quit = false, events = false, bare = false;
  int bench = 0, cycles = 0;
  bool verify = false;
  std::string trusted;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool is_option = arg[0] == '-' && arg[1];
    if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
      Help();
      return 0;
    }
    if (is_option && strchr("pgzsBCT", arg[1]) && !arg[2] && i + 1 >= argc) {
      fprintf(stderr, "vxview: %s needs a value\n", arg);
      Usage();
      return 1;
    }
    char* end = nullptr;
    if (!strcmp(arg, "-p")) {
      password = argv[++i];
    } else if (!strcmp(arg, "-g")) {
      // Any number is a page: the window clamps it to the file's pages.
      const char* value = argv[++i];
      if (!VXV_ParsePage(value, &page)) return BadValue("-g", value, "a page number");
    } else if (!strcmp(arg, "-z")) {
      const char* value = argv[++i];
      if (!VXV_ParseZoom(value, &zoom))
        return BadValue("-z", value, "a factor from 0.01 to 64 (1 is 100 %)");
    } else if (!strcmp(arg, "-s")) {
      const char* value = argv[++i];
      if (!VXV_ParseSize(value, &width, &height))
        return BadValue("-s", value, "WIDTHxHEIGHT in pixels, 100 to 10000 each");
    } else if (!strcmp(arg, "-q")) {
      quit = true;
    } else if (!strcmp(arg, "-E")) {
      events = true;
    } else if (!strcmp(arg, "-b")) {
      bare = true;
    } else if (!strcmp(arg, "-V")) {
      verify = true;
    } else if (!strcmp(arg, "-T")) {
      trusted = argv[++i];
    } else if (!strcmp(arg, "-B")) {
      const char* value = argv[++i];
      bench = (int)strtol(value, &end, 10);
      if (!value[0] || *end || bench < 1 || bench > 100000)
        return BadValue("-B", value, "a number of runs from 1 to 100000");
    } else if (!strcmp(arg, "-C")) {
      const char* value = argv[++i];
      cycles = (int)strtol(value, &end, 10);
      if (!value[0] || *end || cycles < 1 || cycles > 10000)
        return BadValue("-C", value, "a number of cycles from 1 to 10000");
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
  // A file that cannot be read is said so before any start-up cost; one
  // that is there but holds no PDF (truncated by another program) may have
  // kept changes, which are offered first (below).
  const std::string problem = vxtool::FileProblem(input);
  struct stat there;
  const bool damaged = !problem.empty() && stat(input.c_str(), &there) == 0 &&
                       S_ISREG(there.st_mode) && access(input.c_str(), R_OK) == 0 && !quit;
  if (!problem.empty() && !damaged) {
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
  KeepHandOverToSelf();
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
    // The client's modules: form scripts, signatures, annotations, file
    // select. The script module registers its engine with the application
    // object as the window loads it, so the application comes first.
    RM_InstallReaderModules();
    EnsureApp();
    if (damaged && (bench > 0 || cycles > 0 ||
                    RF_ListKeptCopies(RF_KeptCopiesFolder(), QString::fromLocal8Bit(input.c_str()))
                        .isEmpty())) {
      fprintf(stderr, "vxview: cannot open %s: %s\n", input.c_str(), problem.c_str());
      DropApp();
      vx_context::Destroy();
      return 1;
    }
    const QString name = QFileInfo(QString::fromLocal8Bit(input.c_str())).fileName();
    QElapsedTimer made;
    made.start();
    std::unique_ptr<vxview_window> window(new vxview_window(password, name, quit, bare));
    const double madeMs = made.nsecsElapsed() / 1e6;
    window->m_bFillPermission = 1;
    window->m_bEmbeddedJS = 1;
    window->m_ExtraDocumentScript = QString::fromUtf8(kPageHostScript);
    if (verify) {
      window->m_bSignatureVerify = 1;
      window->m_bAutoVerify = 1;
    }
    if (!trusted.empty()) {
      QFile pem(QString::fromLocal8Bit(trusted.c_str()));
      CRF_CertStore* store = window->GetSystemCertStore();
      const int before = store->GetCertCount();
      if (!pem.open(QIODevice::ReadOnly) || store->AddLookup(pem.readAll()) <= 0 ||
          store->GetCertCount() <= before) {
        fprintf(stderr, "vxview: no certificates in %s\n", trusted.c_str());
        window.reset();
        DropApp();
        vx_context::Destroy();
        return 1;
      }
    }
    // The whole window stands on the screen's available part: a page area
    // running off the screen would hide lines that Space and PgDn pass.
    const QRect screen =
        app.primaryScreen() ? app.primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize chrome = window->SizeFor(QSize(0, 0));
    // So does the frame a window manager puts round it.
    const vxv_frame frame = QGuiApplication::platformName() == QLatin1String("xcb")
                                ? VXV_AskFrame(kFrameWaitMs)
                                : vxv_frame();
    VXV_FitArea(&width, &height, screen.width() - chrome.width() - frame.Width(),
                screen.height() - chrome.height() - frame.Height());
    const QSize size(width, height);
    window->m_AreaSize = size;
    window->resize(window->SizeFor(size));
    window->show();
    RF_LayoutScroll layout;
    if (zoom > 0) {
      layout.m_Layout.m_nFitMode = RF_ZOOM_VALUE;
      layout.m_Layout.m_dbZoom = zoom;
    }
    vx_wstring path = vx_wstring::FromUTF8(input.c_str());
    if (cycles > 0) {
      window->SetCycles();
      printf("window made in %.1f ms\n", madeMs);
      result = RunCycles(*window, path, &layout, cycles);
      window.reset();
      DropApp();
      vx_context::Destroy();
      return result;
    }
    // Opened by a person (not a timing run): changes kept from the last
    // time are offered first. Taken, they open as the form's own unsaved
    // changes.
    const QString own = QFileInfo(QString::fromLocal8Bit(input.c_str())).absoluteFilePath();
    QString chosen = own;
    QVector<RF_KeptCopy> taken;
    if (!quit && bench == 0)
      chosen = OfferKeptChanges(*window, QString::fromLocal8Bit(input.c_str()), password, &taken);
    if (!taken.isEmpty()) path = vx_wstring::FromUTF8(chosen.toUtf8().constData());
    CRF_Document* doc = nullptr;
    window->m_bOpening = true;
    if (window->OpenFile(path.c_str(), 0, &layout)) doc = window->GetCurrentDocument();
    window->m_bOpening = false;
    if (doc && !taken.isEmpty()) {
      window->AdoptKeptCopy(doc, chosen, own);
      window->SetAdoptedCopies(taken);
      fprintf(stderr, "vxview: the changes kept in %s are unsaved changes of %s\n",
              QDir::toNativeSeparators(chosen).toLocal8Bit().constData(),
              own.toLocal8Bit().constData());
    }
    if (!doc) {
      // Opened again only to tell a wrong password from a bad file.
      if (!ReportUnopenable(input, password))
        fprintf(stderr, "vxview: cannot open %s: damaged PDF file\n", input.c_str());
      result = 1;
    } else if (doc->GetPageCount() <= 0) {
      fprintf(stderr, "vxview: cannot open %s: it has no pages\n", input.c_str());
      result = 1;
    } else {
      // Page events from here on: opening's own are the window's.
      if (events) window->SetFireFunc(PrintEvent, nullptr);
      window->m_bTellControls = events;
      const int count = doc->GetPageCount();
      page = VXV_ClampPage(page, count);
      VexoPDFView* view = window->View();
      if (page > 1) view->GotoPage(page - 1);
      window->SetBenchRuns(bench);
      view->setFocus(Qt::OtherFocusReason);
      view->RenderNow(25);
      // Ended from outside or by a crash, the reader keeps the unsaved
      // changes first; for an end nothing sees, it keeps them as it goes.
      RF_InstallEndSignalHandlers();
      std::unique_ptr<CRF_UnsavedKeeper> keeper;
      if (!quit && bench == 0) keeper.reset(new CRF_UnsavedKeeper(RF_KeepInterval()));
      WatchStalls(&app);
      result = app.exec();
      keeper.reset();
      // A normal end: the taken changes were saved, or refused on closing.
      window->DropAdoptedCopies();
      fast_exit = window->FastExit();
    }
    if (fast_exit) {
      // Everything of ours goes as usual; only Qt's platform stays.
      window.reset();
      DropApp();
      vx_context::Destroy();
      fflush(stdout);
      fflush(stderr);
      _exit(result);
    }
    window.reset();
    DropApp();
  }
  vx_context::Destroy();
  return result;
}
