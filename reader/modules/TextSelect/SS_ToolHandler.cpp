// The snapshot tool and its module.
#include "TextSelect/SS_ToolHandler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "framework/form/rf_fieldaccess.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

CSS_ToolHandler::CSS_ToolHandler(CRF_Document* document) : m_pDocument(document), m_bDragging(0) {}

void CSS_ToolHandler::OnActivate() {
  m_bDragging = 0;
  m_Start = m_End = vx_point();
}

void CSS_ToolHandler::OnDeactivate() {
  m_bDragging = 0;
  m_Start = m_End = vx_point();
  // Repaints the views so that a band abandoned in mid-drag does not stay on screen.
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr);
}

// Orders the corners so that a drag in any direction gives a positive size: from (80, 60) to (30,
// 90) the band is 30, 60, 80, 90.
vx_rect CSS_ToolHandler::GetBand() const {
  return vx_rect(std::min(m_Start.x, m_End.x), std::min(m_Start.y, m_End.y),
                 std::max(m_Start.x, m_End.x), std::max(m_Start.y, m_End.y));
}

int CSS_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view) return 0;
  m_bDragging = 1;
  // Both corners start at the press, so a click without movement leaves an empty band, which
  // CopyBand refuses.
  m_Start = m_End = point;
  return 1;
}

int CSS_ToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bDragging) return 0;
  m_End = point;
  if (view && view->GetDocView()) view->GetDocView()->InvalidateForegroundView(nullptr);
  return 1;
}

int CSS_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bDragging) return 0;
  // Cleared before CopyBand because OnDrawForeground draws nothing once it is zero, which keeps
  // the dashed outline out of the grabbed image.
  m_bDragging = 0;
  m_End = point;
  // Needs the final m_End and has to run before both corners are reset below.
  CopyBand(view);
  m_Start = m_End = vx_point();
  if (view && view->GetDocView()) view->GetDocView()->InvalidateForegroundView(nullptr);
  return 1;
}

bool CSS_ToolHandler::CopyBand(CRF_PageView* view) {
  vx_rect band = GetBand();
  if (band.Width() <= 0 || band.Height() <= 0) return false;
  // The document's copy permission is checked before any pixels are taken.
  if (!RF_CanCopyFromDocument(m_pDocument)) return false;
  QWidget* window = view && view->GetDocView() ? view->GetDocView()->GetViewWnd() : nullptr;
  // The clipboard needs a QGuiApplication; the cast fails under a plain QCoreApplication or with
  // no application at all.
  if (!window || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  // The band as the view shows it, pixel for pixel.
  QImage image = window->grab(QRect(band.left, band.top, band.Width(), band.Height())).toImage();
  if (image.isNull()) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

void CSS_ToolHandler::OnDrawForeground(CRF_PageView*, void* painter, vx_rect&) {
  if (!m_bDragging || !painter) return;
  vx_rect band = GetBand();
  QPainter* p = static_cast<QPainter*>(painter);
  p->save();
  p->setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
  p->setBrush(Qt::NoBrush);
  // A one-pixel pen covers one pixel more than the given size, so 1 is taken off: a band 50 wide
  // at 30 is outlined from 30 to 79.
  p->drawRect(band.left, band.top, band.Width() - 1, band.Height() - 1);
  p->restore();
}

namespace {

IRF_ToolHandler* CreateSnapshotTool(CRF_Document* document) {
  return new CSS_ToolHandler(document);
}

}  // namespace

IRF_Module* RF_CreateSnapshotModule(CRF_Reader* reader) {
  return RF_CreateToolModule(reader, "module_snapshot", "tool_snapshot", CreateSnapshotTool);
}
