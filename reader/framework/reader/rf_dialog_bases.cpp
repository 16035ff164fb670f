/*
 * Common ground for the reader's menus and dialogs, and the arithmetic that fits their measures to
 * the screen. The menu and dialog classes pass their events through TrackModal before Qt handles
 * them, so the application hears when one is shown or hidden. The RFSA_ functions multiply pixel
 * values by the application's horizontal and vertical factors and can apply the result to a
 * widget. All of this asks CRF_App::Get for the application and copes without one: nothing is
 * tracked, the factors are 1 and no widget is centred.
 */
#include "framework/reader/rf_dialog_bases.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "framework/reader/rf_app.h"

namespace {

// Runs ahead of the base class's event(), so SetupModal is called before the widget's own show
// handling. Show and Hide must both arrive here, or a SetupModal is left without its ClearModal.
void TrackModal(QWidget* widget, QEvent* event) {
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  if (event->type() == QEvent::Show) app->SetupModal(widget);
  if (event->type() == QEvent::Hide) app->ClearModal(widget);
}

// A pop-up that held the mouse must not hold it while the dialog is open.
void TakeFocus(QWidget* widget) {
  QWidget* grabber = QWidget::mouseGrabber();
  if (grabber) grabber->releaseMouse();
  widget->setFocus(Qt::OtherFocusReason);
}

float XScale() {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetXScale() : 1.0f;
}

float YScale() {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetYScale() : 1.0f;
}

// Rounds to the nearest integer, halves away from zero. The cast cuts towards zero, so the half is
// added with the sign of the product: 3 at 1.5 gives 4.5 and then 5, and -3 gives -5.
int Round(int value, float scale) {
  float product = static_cast<float>(value) * scale;
  return static_cast<int>(product > 0 ? product + 0.5f : product - 0.5f);
}

}  // namespace

// Style sheets can select the menu by this object name. The constructor that takes a title leaves
// the name unset.
CQV_Menu::CQV_Menu(CRF_Reader* reader, QWidget* parent) : QMenu(parent), m_pReader(reader) {
  setObjectName(QStringLiteral("FrameMenu"));
}

CQV_Menu::CQV_Menu(CRF_Reader* reader, const QString& title, QWidget* parent)
    : QMenu(title, parent), m_pReader(reader) {}

bool CQV_Menu::event(QEvent* event) {
  TrackModal(this, event);
  return QMenu::event(event);
}

void CQV_Menu::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // Backspace and the Back key of a device close the menu just as Escape does. The key is accepted
  // and not passed to QMenu, so it has no second effect.
  if (key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Back) {
    event->accept();
    hide();
    return;
  }
  QMenu::keyPressEvent(event);
}

CQV_TreeWidget::CQV_TreeWidget(QWidget* parent) : QTreeWidget(parent) {
  connect(this, &QTreeWidget::itemClicked, this, &CQV_TreeWidget::on_TreeWidgetitemClicked);
}

// A click anywhere on a row that has children opens or closes it, not just a click on its arrow.
// Rows without children are left to other handlers.
void CQV_TreeWidget::on_TreeWidgetitemClicked(QTreeWidgetItem* item, int) {
  if (!item || item->childCount() == 0) return;
  item->setExpanded(!item->isExpanded());
}

CQV_Dialog::CQV_Dialog(CRF_Reader* reader, QWidget* parent)
    : QDialog(parent), m_pReader(reader), m_pParent(parent) {
  setStyleSheet(QStringLiteral("QDialog {background-color:#f5f5f5;}"));
  TakeFocus(this);
}

bool CQV_Dialog::event(QEvent* event) {
  TrackModal(this, event);
  return QDialog::event(event);
}

CQV_InputDialog::CQV_InputDialog(CRF_Reader* reader, QWidget* parent)
    : QInputDialog(parent), m_pReader(reader), m_pParent(parent) {}

bool CQV_InputDialog::event(QEvent* event) {
  TrackModal(this, event);
  return QInputDialog::event(event);
}

CQV_MessageBox::CQV_MessageBox(CRF_Reader* reader, QWidget* parent)
    : QMessageBox(parent), m_pReader(reader), m_pParent(parent) {
  TakeFocus(this);
}

bool CQV_MessageBox::event(QEvent* event) {
  TrackModal(this, event);
  return QMessageBox::event(event);
}

void CQV_MessageBox::resizeEvent(QResizeEvent* event) { QMessageBox::resizeEvent(event); }

int WindowsDialogButtonLayoutStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                              const QWidget* widget,
                                              QStyleHintReturn* returnData) const {
  // 0 is QDialogButtonBox::WinLayout, so button boxes put their buttons in the Windows order on
  // every platform. Other hints come from the wrapped style.
  if (hint == QStyle::SH_DialogButtonLayout) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

GraphicsDarkEffect::GraphicsDarkEffect(QColor colour, QObject* parent)
    : QGraphicsEffect(parent), m_Colour(colour) {}

// Draws the source and then lays m_Colour over it, so the alpha of that colour sets how much still
// shows through. The copy passes through a JPEG in memory, a format without alpha, and is
// therefore painted opaque.
void GraphicsDarkEffect::draw(QPainter* painter) {
  QPoint offset;
  QPixmap pixmap =
      sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixmap.save(&buffer, "JPG");
  QImage image;
  image.loadFromData(bytes, "JPG");
  QRect covered(offset, boundingRectFor(pixmap.rect()).size().toSize());
  painter->save();
  // The pixmap and its offset are already in device coordinates. With the painter's own transform
  // still set they would be moved and scaled a second time.
  painter->setWorldTransform(QTransform());
  painter->drawImage(offset, image);
  painter->fillRect(covered, m_Colour);
  painter->restore();
}

// The int forms round and the float forms keep the fraction: at a factor of 1.5, 5 becomes 8 as an
// int and 7.5 as a float.
int RFSA_AdaptWidth(int v) { return Round(v, XScale()); }
int RFSA_AdaptX(int v) { return Round(v, XScale()); }
int RFSA_AdaptHeight(int v) { return Round(v, YScale()); }
int RFSA_AdaptY(int v) { return Round(v, YScale()); }
float RFSA_AdaptWidth(float v) { return v * XScale(); }
float RFSA_AdaptX(float v) { return v * XScale(); }
float RFSA_AdaptHeight(float v) { return v * YScale(); }
float RFSA_AdaptY(float v) { return v * YScale(); }

QPoint RFSA_AdaptPoint(const QPoint& p) {
  return QPoint(Round(p.x(), XScale()), Round(p.y(), YScale()));
}

QSize RFSA_AdaptSize(const QSize& s) {
  return QSize(Round(s.width(), XScale()), Round(s.height(), YScale()));
}

// Position and size are rounded separately, so the right edge is not the scaled right edge. At
// 1.5, a left of 1 and a width of 1 both become 2 and the rectangle ends at 4, not 3.
QRect RFSA_AdaptRect(const QRect& r) {
  return QRect(Round(r.left(), XScale()), Round(r.top(), YScale()), Round(r.width(), XScale()),
               Round(r.height(), YScale()));
}

// Scales whatever size the widget has now and keeps no record of it, so call it once per widget:
// 100 at 1.5 becomes 150, and a second call makes it 225. The other RFSA_AdaptWidget functions
// work the same way.
void RFSA_AdaptWidgetSize(QWidget* w) {
  if (w) w->resize(RFSA_AdaptSize(w->size()));
}
void RFSA_AdaptWidgetMinimumSize(QWidget* w) {
  if (w) w->setMinimumSize(RFSA_AdaptSize(w->minimumSize()));
}
void RFSA_AdaptWidgetMaximumSize(QWidget* w) {
  if (!w) return;
  // QWIDGETSIZE_MAX is "no limit" and stays so; scaled it would overflow.
  const QSize max = w->maximumSize();
  // Each axis is judged alone: a widget limited to 300 in width but not in height gets 450 at 1.5
  // and stays unlimited in height.
  const QSize scaled = RFSA_AdaptSize(max);
  w->setMaximumSize(max.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled.width(),
                    max.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled.height());
}
void RFSA_AdaptWidgetGeometry(QWidget* w) {
  if (w) w->setGeometry(RFSA_AdaptRect(w->geometry()));
}
void RFSA_AdaptWidgetContentMargins(QWidget* w) {
  if (!w) return;
  QMargins m = w->contentsMargins();
  w->setContentsMargins(Round(m.left(), XScale()), Round(m.top(), YScale()),
                        Round(m.right(), XScale()), Round(m.bottom(), YScale()));
}

// Moves the widget only when the application is embedded; otherwise its position is left as it
// was. Uses the widget's present size, so set the size first.
void RFSA_CenterWidget(QWidget* widget) {
  CRF_App* app = CRF_App::Get();
  if (!widget || !app || !app->m_bEmbedded) return;
  QWidget* parent = widget->parentWidget();
  if (parent && parent->width() > 0) {
    QPoint tl = parent->mapToGlobal(QPoint(0, 0));
    int pw = parent->width() - 1, ph = parent->height() - 1;
    int ww = widget->width() - 1, wh = widget->height() - 1;
    // Not the exact middle but a little left of it and above it. With pw 1100 and ww 440 the left
    // offset is 5 * 660 / 11 = 300, where the middle would be 330; with ph 800 and wh 300 the top
    // offset is 200 instead of 250. A widget larger than its parent gets a negative offset.
    int x = tl.x() + (5 * (pw - ww)) / 11;
    int y = tl.y() + (2 * (ph - wh)) / 5;
    widget->move(x, y);
    qDebug("p_widget size:(%d, %d)\twidget_size:(%d, %d)\twidget_move:(%d, %d)", pw, ph, ww, wh, x,
           y);
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  int x = (area.width() - widget->width()) / 2;
  int y = (area.height() - widget->height()) / 2;
  widget->move(x, y);
  qDebug("screen_size:(%d,%d)\twidget_size:(%d,%d)\twidget_move:(%d,%d)", area.width(),
         area.height(), widget->width(), widget->height(), x, y);
}

// Each test looks at one bit and returns 1 or 0, not the masked value. Bits combine: 0x05 answers
// yes for Shift and for Alt.
int RF_IsShiftKeyPressed(unsigned int f) { return (f & 0x01) != 0; }
int RF_IsControlKeyPressed(unsigned int f) { return (f & 0x02) != 0; }
int RF_IsAltKeyPressed(unsigned int f) { return (f & 0x04) != 0; }
int RF_IsMetaKeyPressed(unsigned int f) { return (f & 0x08) != 0; }
int RF_IsKeypadKeyPressed(unsigned int f) { return (f & 0x10) != 0; }
int RF_IsGroupSwitchKeyPressed(unsigned int f) { return (f & 0x20) != 0; }
// No bit is read for Insert; the answer is 0 whatever is passed.
int RF_IsInsertKeyPressed(unsigned int) { return 0; }

#include "framework/reader/moc_rf_dialog_bases.cpp"
