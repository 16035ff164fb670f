/*
 * Connects reader code that passes windows and menus as opaque pointers to Qt widgets, cursors,
 * the clipboard, beeps and timers. A window pointer is cast unchecked, so it must be a QWidget
 * pointer or null. A popup menu is kept as a plain list of records: callers create it, fill it and
 * enable items by id, track it, which builds a Qt menu just for that call, and finally destroy it.
 * Timers go straight on to a timer service object.
 */
#include "framework/reader/rf_system_handler.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_timer_service.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"

namespace {

// An id of 0 marks a separator, whose text and enabled flag are not used when the menu is shown.
struct MenuItem {
  int id;
  int enabled;
  QString text;
};

// What CreatePopupMenu hands out.
struct MenuHandle {
  CRF_Reader* reader;
  QList<MenuItem> items;
};

// An image that cannot be loaded gives a null pixmap, and the system shape is used instead.
// Otherwise the hot spot is the middle of the image: 32 by 32 pixels puts it at 16, 16.
QCursor HandCursor(const char* path, Qt::CursorShape fallback) {
  QPixmap image(QString::fromLatin1(path));
  if (image.isNull()) return QCursor(fallback);
  return QCursor(image, image.width() / 2, image.height() / 2);
}

}  // namespace

// Both hand cursors are loaded once here. They need QPixmap, so the GUI application object must
// exist before a handler is built.
CRF_SystemHandler::CRF_SystemHandler(CRF_Reader* reader)
    : m_OpenHand(
          HandCursor(":/VexoReader/Resources/cursor/cursor-openhand.png", Qt::OpenHandCursor)),
      m_ClosedHand(
          HandCursor(":/VexoReader/Resources/cursor/cursor-closedhand.png", Qt::ClosedHandCursor)),
      m_pReader(reader) {}

CRF_LinuxSystemHandler::CRF_LinuxSystemHandler(CRF_Reader* reader)
    : CRF_SystemHandler(reader), m_pTimers(new CRF_TimerService) {}

CRF_LinuxSystemHandler::~CRF_LinuxSystemHandler() {}

int CRF_LinuxSystemHandler::SetTimer(int elapse, void (*callback)(int)) {
  return m_pTimers->SetTimer(elapse, callback);
}

void CRF_LinuxSystemHandler::KillTimer(int id) { m_pTimers->KillTimer(id); }

CRF_SystemHandler* RF_CreateSystemHandler(CRF_Reader* reader) {
  return new CRF_LinuxSystemHandler(reader);
}

void CRF_SystemHandler::InvalidateRect(void* window, vx_rect rect) {
  QWidget* widget = static_cast<QWidget*>(window);
  if (!widget) return;
  // QRect built from two points includes both corners, while right and bottom lie just outside the
  // rectangle, hence the minus one: left 10 and right 20 repaint columns 10 to 19.
  widget->update(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
}

vx_wstring CRF_SystemHandler::GetClipboardText(void*) {
  QClipboard* clipboard = QApplication::clipboard();
  return clipboard ? RF_QString2VXWS(clipboard->text(QClipboard::Clipboard)) : vx_wstring();
}

int CRF_SystemHandler::SetClipboardText(void*, vx_wstring text) {
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard) clipboard->setText(RF_VXWS2QString(text.c_str()), QClipboard::Clipboard);
  return 1;
}

void CRF_SystemHandler::ClientToScreen(void* window, int& x, int& y) {
  QWidget* widget = static_cast<QWidget*>(window);
  if (!widget) return;
  QPoint p = widget->mapToGlobal(QPoint(x, y));
  x = p.x();
  y = p.y();
}

void CRF_SystemHandler::ScreenToClient(void* window, int& x, int& y) {
  QWidget* widget = static_cast<QWidget*>(window);
  if (!widget) return;
  QPoint p = widget->mapFromGlobal(QPoint(x, y));
  x = p.x();
  y = p.y();
}

QCursor CRF_SystemHandler::CursorFor(RF_CursorType type) const {
  switch (type) {
    case RF_CURSOR_OPENHAND:
      return m_OpenHand;
    case RF_CURSOR_CLOSEDHAND:
      return m_ClosedHand;
    case RF_CURSOR_IBEAM:
      return QCursor(Qt::IBeamCursor);
    case RF_CURSOR_CROSS:
      return QCursor(Qt::CrossCursor);
    case RF_CURSOR_POINTINGHAND:
      return QCursor(Qt::PointingHandCursor);
    case RF_CURSOR_SIZEVER:
      return QCursor(Qt::SizeVerCursor);
    case RF_CURSOR_SIZEHOR:
      return QCursor(Qt::SizeHorCursor);
    case RF_CURSOR_SIZEFDIAG:
      return QCursor(Qt::SizeFDiagCursor);
    case RF_CURSOR_SIZEBDIAG:
      return QCursor(Qt::SizeBDiagCursor);
    case RF_CURSOR_SIZEALL:
      return QCursor(Qt::SizeAllCursor);
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

void CRF_SystemHandler::SetCursor(RF_CursorType type) {
  CRF_DocView* view = m_pReader ? m_pReader->GetActiveDocView() : nullptr;
  QWidget* widget = view ? view->GetViewWnd() : nullptr;
  // The cursor is set on the active view's widget alone, so without a reader, view or widget the
  // call does nothing.
  if (widget) widget->setCursor(CursorFor(type));
}

// Without a widget application (a tool, a test) there is no beep to give:
// QApplication::beep would crash.
void CRF_SystemHandler::Beep(int) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void* CRF_SystemHandler::CreatePopupMenu() { return new MenuHandle{m_pReader, {}}; }

int CRF_SystemHandler::AppendMenuItem(void* menu, int id, vx_wstring text) {
  if (!menu || id < 0) return 0;
  static_cast<MenuHandle*>(menu)->items.append(MenuItem{id, 1, RF_VXWS2QString(text.c_str())});
  return 1;
}

// Changes the first item with this id and returns 0 when there is none.
int CRF_SystemHandler::EnableMenuItem(void* menu, int id, int enable) {
  if (!menu || id < 0) return 0;
  for (MenuItem& item : static_cast<MenuHandle*>(menu)->items) {
    if (item.id == id) {
      item.enabled = enable ? 1 : 0;
      return 1;
    }
  }
  return 0;
}

int CRF_SystemHandler::TrackPopupMenu(void* menu, int x, int y, void*) {
  if (!menu) return 0;
  MenuHandle* handle = static_cast<MenuHandle*>(menu);
  CQV_Menu popup(handle->reader, nullptr);
  QList<QAction*> actions;
  for (const MenuItem& item : handle->items) {
    // Separators go into the action list too, which keeps its indexes equal to those of the items.
    // With ids 5, 0, 7, choosing the last entry gives index 2 and so returns 7.
    QAction* action = item.id == 0 ? popup.addSeparator() : popup.addAction(item.text);
    if (item.id != 0) action->setEnabled(item.enabled != 0);
    actions.append(action);
  }
  QAction* chosen = popup.exec(QPoint(x, y));
  int index = chosen ? actions.indexOf(chosen) : -1;
  // A menu closed without a choice returns 0, which no selectable item can have as its id.
  return index >= 0 ? handle->items[index].id : 0;
}

void CRF_SystemHandler::DestroyMenu(void* menu) { delete static_cast<MenuHandle*>(menu); }

pdf_datetime CRF_SystemHandler::GetLocalTime() { return pdf_datetime(); }
