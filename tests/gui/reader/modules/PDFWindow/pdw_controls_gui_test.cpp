// In-page controls on a real display: a window paints a page and, over it
// through the render device, a text field, a combo box and a list box; Qt
// key presses and clicks reach them as the reader would send them, and the
// framework's system handler gives them the real clipboard and pop-up menu.
// Screenshots of a focused field with a selection and of an open combo
// list are saved for a person to look at.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_listbox.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Pixels per point. The window and the page bitmap are both 440 by 320 pixels, so one is painted
// on the other without scaling.
const int kScale = 2;
const int kPageW = 220, kPageH = 160;  // points

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

// Page space to the window's pixels.
vx_matrix PageToView() { return vx_matrix(kScale, 0, 0, -kScale, 0, kPageH * kScale); }

// The reader's side of the controls: where they are on screen, the menu
// texts, and a form filler that lets a list open below with all its height.
class owner : public IPDW_Provider, public IPDW_Filler_Notify {
 public:
  // The window argument is ignored because the controls all lie on one page. The matrix doubles
  // both axes and flips y, as PDF's y runs upwards: page point (10, 110) becomes x 20 and y 320 -
  // 220 = 100.
  vx_matrix GetWindowMatrix(void*) override { return PageToView(); }
  // The ampersands mark keyboard mnemonics and stay in QAction::text(), so the test finds its
  // entries as "Cu&t" and "&Paste". Changing a text here means changing it there. An id without a
  // case of its own gets the last text.
  vx_wstring LoadPopupMenuString(CPDW_Edit*, int id) override {
    switch (id) {
      case PDW_MENU_CUT:
        return L"Cu&t";
      case PDW_MENU_COPY:
        return L"&Copy";
      case PDW_MENU_PASTE:
        return L"&Paste";
      case PDW_MENU_DELETE:
        return L"&Delete";
      case PDW_MENU_CLEAR:
        return L"Clear";
      default:
        return L"&Select All";
    }
  }
  // This provider offers no undo of its own, so the Ctrl+Z in the test has to be answered by the
  // field, which is created with PES_UNDO.
  int CanUndo(CPDW_Edit*) override { return 0; }
  int CanRedo(CPDW_Edit*) override { return 0; }
  int Undo(CPDW_Edit*) override { return 0; }
  int Redo(CPDW_Edit*) override { return 0; }

  void QueryWherePopup(void*, float, float popup_max, int& where, float& height) override {
    where = 0;
    height = popup_max;
  }
  // Counts the call and leaves the reference arguments as they came, so typed text goes through
  // unaltered.
  void OnBeforeKeyStroke(int edit_or_list, void*, int, unsigned, vx_wstring& change,
                         const vx_wstring&, int, int, int, int&, int&) override {
    ++keystrokes;
  }
  void OnAfterKeyStroke(int, void*, int&) override {}
  void OnPopupPreOpen(void*, unsigned, int&) override {}
  void OnPopupPostOpen(void*, unsigned, int&) override {}

  int keystrokes = 0;
};

// The bits are independent, so Ctrl+Shift sets two of them. Modifiers without a PDW counterpart
// here, such as Meta, are dropped.
unsigned Flags(Qt::KeyboardModifiers m) {
  unsigned flags = 0;
  if (m & Qt::ShiftModifier) flags |= PDW_MOD_SHIFT;
  if (m & Qt::ControlModifier) flags |= PDW_MOD_CONTROL;
  if (m & Qt::AltModifier) flags |= PDW_MOD_ALT;
  return flags;
}

// The page as the engine draws it, with the controls painted over it on
// every repaint; events go to the control under the pointer, keys to the
// one last pressed.
class control_view : public QWidget {
 public:
  // Keeps a reference to the bitmap, not a copy, so page must outlive the view.
  explicit control_view(const vx_dib& page) : m_Page(page) {
    setFixedSize(kPageW * kScale, kPageH * kScale);
    setFocusPolicy(Qt::StrongFocus);
  }
  // The pointer is not owned. The order of adding matters: later controls are painted over earlier
  // ones, while Hit returns the first that matches.
  void Add(CPDW_Wnd* wnd) { m_Controls.push_back(wnd); }

 protected:
  void paintEvent(QPaintEvent*) override {
    vx_dib canvas;
    // Drawing goes to a fresh copy, so a selection or an open list from an earlier paint leaves no
    // trace in m_Page.
    canvas.Copy(&m_Page);
    vx_device device;
    device.Attach(&canvas);
    vx_matrix m = PageToView();
    for (CPDW_Wnd* wnd : m_Controls) wnd->DrawAppearance(&device, &m);
    QImage image(canvas.GetWidth(), canvas.GetHeight(), QImage::Format_RGB32);
    // GetPixel's colour gets an opaque top byte, which QImage::Format_RGB32 expects.
    for (int y = 0; y < canvas.GetHeight(); ++y)
      for (int x = 0; x < canvas.GetWidth(); ++x)
        image.setPixel(x, y, 0xFF000000 | canvas.GetPixel(x, y));
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }
  // A press on bare page changes nothing, so the last control keeps the keys. A right press makes
  // its control the key target but is not passed on to it, which leaves a text selection as it was
  // for the menu that follows.
  void mousePressEvent(QMouseEvent* e) override {
    CPDW_Wnd* wnd = Hit(e->pos());
    if (!wnd) return;
    // As the form filler does: the control left behind loses the focus.
    if (m_pKeyTarget && m_pKeyTarget != wnd) m_pKeyTarget->KillFocus();
    m_pKeyTarget = wnd;
    if (e->button() == Qt::LeftButton) wnd->OnLButtonDown(ToPage(e->pos()), Flags(e->modifiers()));
    update();
  }
  // The release goes to the control last pressed even if the pointer has left it, so a drag ends
  // where it began. Hit is asked only while no control has been pressed yet.
  void mouseReleaseEvent(QMouseEvent* e) override {
    CPDW_Wnd* wnd = m_pKeyTarget ? m_pKeyTarget : Hit(e->pos());
    if (!wnd) return;
    const vx_gpoint p = ToPage(e->pos());
    if (e->button() == Qt::LeftButton) wnd->OnLButtonUp(p, Flags(e->modifiers()));
    if (e->button() == Qt::RightButton) wnd->OnRButtonUp(p, Flags(e->modifiers()));
    update();
  }
  // Mouse tracking is not switched on, so Qt sends moves only while a button is held.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (CPDW_Wnd* wnd = m_pKeyTarget ? m_pKeyTarget : Hit(e->pos()))
      wnd->OnMouseMove(ToPage(e->pos()), Flags(e->modifiers()));
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!m_pKeyTarget) return;
    m_pKeyTarget->OnMouseWheel(static_cast<short>(e->angleDelta().y()),
                               ToPage(e->position().toPoint()), Flags(e->modifiers()));
    update();
  }
  // Each key gives OnKeyDown, then OnChar by the first branch that fits. An arrow has no text and
  // stops at OnKeyDown. Ctrl+C would carry the control character 3 as its text, so the key code
  // 0x43 is sent instead, with the control flag.
  void keyPressEvent(QKeyEvent* e) override {
    if (!m_pKeyTarget) return;
    const unsigned flags = Flags(e->modifiers());
    const int key = e->key();
    m_pKeyTarget->OnKeyDown(static_cast<unsigned>(key), flags);
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter) {
      m_pKeyTarget->OnChar(static_cast<unsigned>(key), flags);
    } else if ((flags & PDW_MOD_CONTROL) && key >= Qt::Key_A && key <= Qt::Key_Z) {
      m_pKeyTarget->OnChar(static_cast<unsigned>(key), flags);
    } else if (!e->text().isEmpty()) {
      // toUcs4 gives whole code points, so a character outside the basic plane arrives as one
      // OnChar and not as two surrogates.
      for (uint ch : e->text().toUcs4()) m_pKeyTarget->OnChar(ch, flags);
    }
    update();
  }

 private:
  // The inverse of PageToView: pixel (20, 100) gives x 10 and y 160 - 50 = 110.
  vx_gpoint ToPage(const QPoint& p) const {
    return vx_gpoint(static_cast<float>(p.x()) / kScale,
                     kPageH - static_cast<float>(p.y()) / kScale);
  }
  CPDW_Wnd* Hit(const QPoint& p) const {
    for (CPDW_Wnd* wnd : m_Controls) {
      if (wnd->WndHitTest(ToPage(p))) return wnd;
    }
    return nullptr;
  }

  const vx_dib& m_Page;
  std::vector<CPDW_Wnd*> m_Controls;
  // Set by a press and kept after the release, null until the first one. Keys and the wheel are
  // ignored while it is null.
  CPDW_Wnd* m_pKeyTarget = nullptr;
};

// The opposite of ToPage, cut to whole pixels: (165, 100) becomes (330, 120).
QPoint ToView(float x, float y) {
  return QPoint(static_cast<int>(x * kScale), static_cast<int>((kPageH - y) * kScale));
}

QPoint Centre(const pdf_rect& r) { return ToView((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class ControlsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
  }
  // Destroy is repeated until Get returns null, so no application object is carried into the next
  // test.
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

// Gathers what the controls have in common. The caller's flags are added to visible, border and
// background, and view becomes the attached window.
PDW_CREATEPARAM Param(IRF_SystemHandler* handler, IVXE_FontMap* map, owner* o, QWidget* view,
                      const pdf_rect& rect, unsigned flags) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = view;
  p.pFontMap = map;
  p.pProvider = o;
  p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PDWS_BACKGROUND | flags;
  p.dwBorderWidth = 1;
  p.sBorderColor = CPDW_Color(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.6f);
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 0.9f, 0.95f, 1);
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.rcRectWnd = rect;
  p.fFontSize = 11;
  return p;
}

// The steps build on each other: the word selected by keys is copied, then cut through the menu,
// pasted back and undone, and the click on the combo box takes the focus from the field.
TEST_F(ControlsGui, TypingClipboardMenuAndAnOpenList) {
  pdfopen::context_scope scope;
  // A page with a heading band and some lines, drawn by the engine.
  const std::string content =
      "0.85 0.9 0.85 rg 0 130 220 30 re f 0.6 g 10 20 m 210 20 l S 10 100 m 210 100 l S";
  pdfopen::opened file(pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 220 160] "
                                          "/Contents 4 0 R >>",
                                          "<< /Length " + std::to_string(content.size()) +
                                              " >>\nstream\n" + content + "\nendstream"},
                                         "/Root 1 0 R")
                           .data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  vx_dib page;
  ASSERT_TRUE(page.Create(kPageW * kScale, kPageH * kScale, VX_DIB_Rgb32));
  pdf_page pdfPage;
  pdfPage.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  pdf_page_render_params params;
  // Size and scale must agree with PageToView, or the controls would not line up with the drawn
  // page.
  params.m_Width = kPageW * kScale;
  params.m_Height = kPageH * kScale;
  params.m_Scale = static_cast<float>(kScale);
  int incomplete = 0;
  ASSERT_EQ(PDF_RenderPage(&pdfPage, &page, params, &incomplete), PDF_RENDER_DONE);

  // The reader, handler, font map, owner and view are declared before the controls, so they are
  // destroyed after the controls that were given them.
  CRF_Reader reader;
  std::unique_ptr<CRF_SystemHandler> handler(RF_CreateSystemHandler(&reader));
  CVXE_FontMap map;
  map.Initial(nullptr);
  owner o;
  control_view view(page);

  CPDW_Edit field;
  // The rectangle is given as left, right, bottom, top: this field is 100 points wide and 20 high.
  field.Create(Param(handler.get(), &map, &o, &view, pdf_rect(10, 110, 105, 125),
                     PES_CENTER | PES_AUTOSCROLL | PES_UNDO));
  // The same object serves twice: as the provider through Param, and here as the receiver of the
  // keystroke calls.
  field.SetFillerNotify(&o);
  CPDW_ComboBox combo;
  combo.Create(Param(handler.get(), &map, &o, &view, pdf_rect(120, 210, 105, 125), 0));
  for (const wchar_t* option : {L"Red", L"Green", L"Blue", L"Cyan"}) combo.AddString(option);
  combo.SetFillerNotify(&o);
  combo.SetSelect(0);
  CPDW_ListBox list;
  list.Create(Param(handler.get(), &map, &o, &view, pdf_rect(10, 110, 25, 85), PDWS_VSCROLL));
  for (const wchar_t* item : {L"Apple", L"Banana", L"Cherry", L"Date", L"Elder", L"Fig"})
    list.AddString(item);
  list.SetFillerNotify(&o);
  view.Add(&field);
  view.Add(&combo);
  view.Add(&list);
  view.move(60, 60);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.activateWindow();
  view.setFocus();
  QTest::qWait(50);

  // Typing into the field, then selecting its last word with Shift+Left.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(field.GetWindowRect()));
  EXPECT_TRUE(field.IsFocused());
  QTest::keyClicks(&view, "Hello world");
  EXPECT_TRUE(field.GetText() == L"Hello world");
  EXPECT_GE(o.keystrokes, 11);
  // The caret stands at 11 after typing, and five steps left bring it to 6, just behind "Hello ".
  // GetSel reports the lower end first although the selection was made backwards.
  for (int i = 0; i < 5; ++i) QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
  int start = -1, end = -1;
  field.GetSel(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 11);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
  // repaint draws at once, without waiting for the event loop; the wait then gives the display
  // time to show it before the grab.
  view.repaint();
  QTest::qWait(100);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QPoint origin = view.mapToGlobal(QPoint(0, 0));
  QImage shot =
      screen->grabWindow(0, origin.x(), origin.y(), view.width(), view.height()).toImage();
  ASSERT_TRUE(shot.save(ShotPath("pdw_text_field_selection.png"), "PNG"));
  // The selected word shows white on the selection blue.
  int selection_blue = 0;
  // The rectangle spans the whole field, pixels (20, 70) to (220, 110), so the count does not
  // depend on where centring puts the word.
  const QRect word(ToView(10, 125), ToView(110, 105));
  for (int y = word.top(); y < word.bottom(); ++y)
    for (int x = word.left(); x < word.right(); ++x)
      selection_blue += (shot.pixel(x, y) & 0xFFFFFF) == 0x003371;
  EXPECT_GT(selection_blue, 100);

  // The context menu of the real system handler: Cut takes the word out.
  bool menu_seen = false;
  // The menu runs its own event loop inside the mouseClick below, so its answer has to be queued
  // beforehand. The timer fires in that loop, while the locals captured by reference are still
  // alive. Without a popup it returns early and menu_seen stays false.
  QTimer::singleShot(300, [&] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    menu_seen = true;
    const QPoint at = menu->mapToGlobal(QPoint(0, 0));
    screen->grabWindow(0, at.x(), at.y(), menu->width(), menu->height())
        .save(ShotPath("pdw_text_field_menu.png"), "PNG");
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Cu&t")) {
        EXPECT_TRUE(action->isEnabled());
        menu->setActiveAction(action);
      }
      if (action->text() == QStringLiteral("&Paste")) {
        EXPECT_TRUE(action->isEnabled());
      }
    }
    // Return triggers the action made active above and closes the menu, which lets mouseClick
    // return.
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Centre(field.GetWindowRect()));
  QTest::qWait(100);
  EXPECT_TRUE(menu_seen);
  EXPECT_TRUE(field.GetText() == L"Hello ");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
  // The caret is behind "Hello " after the cut, so pasting restores the full text. One Ctrl+Z then
  // takes back the whole pasted word.
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(field.GetText() == L"Hello world");
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(field.GetText() == L"Hello ");

  // The combo box's list drops below the field; a click takes an option.
  const pdf_rect button = combo.GetButton()->GetWindowRect();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(button));
  ASSERT_TRUE(combo.IsPopup());
  EXPECT_FALSE(field.IsFocused());
  view.repaint();
  QTest::qWait(100);
  shot = screen->grabWindow(0, origin.x(), origin.y(), view.width(), view.height()).toImage();
  ASSERT_TRUE(shot.save(ShotPath("pdw_combo_open.png"), "PNG"));
  // The open list covers the page's lower line under the combo box.
  const QPoint under = ToView(165, 100);
  // The page's line at y 100 is drawn in grey 0.6, and 0.6 × 255 = 153 = 0x99. Another colour at
  // this pixel means that something covers the line.
  EXPECT_NE(shot.pixel(under.x(), under.y()) & 0xFFFFFF, 0x999999u);
  const pdf_rect blue = combo.GetList()->GetList()->GetItemRect(2);
  // This point lies below the combo box's own rectangle, so Hit finds the control only if its hit
  // test takes in the open list. Options count from 0, which makes "Blue" number 2.
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(blue));
  EXPECT_FALSE(combo.IsPopup());
  EXPECT_TRUE(combo.GetText() == L"Blue");
  EXPECT_EQ(combo.GetSelect(), 2);

  // The list box: a click chooses, the wheel and the arrows move on.
  const pdf_rect banana = list.GetList()->GetItemRect(1);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, Centre(banana));
  EXPECT_EQ(list.GetCurSel(), 1);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(list.GetCurSel(), 2);
  // The key arrives as OnKeyDown and then OnChar with "d", which moves from "Cherry" at 2 to
  // "Date" at 3.
  QTest::keyClick(&view, Qt::Key_D);
  EXPECT_EQ(list.GetCurSel(), 3);

  // The controls are taken down while the handler, font map, owner and view they use still exist.
  field.Destroy();
  combo.Destroy();
  list.Destroy();
}

}  // namespace
