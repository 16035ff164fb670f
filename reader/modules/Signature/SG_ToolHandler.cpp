/*
 * Lets the user drag a rectangle on a page and hands it to the module as a new signature.
 * Activation sets page view capture and the cross cursor; a press, moves and a release then make
 * up one drag. Its two corners are kept in document coordinates and turned back into view pixels
 * for painting. The release drops the tool as the document's current one before the module adds
 * the signature that m_Type selects.
 */
#include "Signature/SG_ToolHandler.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include "PDFWindow/rf_isystem_handler.h"
#include "Signature/SG_Module.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"

CSG_ToolHandler::CSG_ToolHandler(SG_SignatureType type, CSG_Module* module, CRF_Document* doc)
    : m_Type(type), m_pModule(module), m_pDocument(doc) {}

vx_string CSG_ToolHandler::GetName() const {
  return m_Type == SG_SIGNATURE_CERTIFY ? "tool_certify" : "tool_sign";
}

void CSG_ToolHandler::SetCross() {
  CRF_Reader* reader = m_pModule ? m_pModule->GetReader() : nullptr;
  if (CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr)
    system->SetCursor(RF_CURSOR_CROSS);
}

void CSG_ToolHandler::OnActivate() {
  m_bDragging = 0;
  if (m_pDocument) m_pDocument->SetPageViewCaptured(1);
  SetCross();
}

void CSG_ToolHandler::OnDeactivate() {
  if (m_pDocument) m_pDocument->SetPageViewCaptured(0);
}

int CSG_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view) return 0;
  m_bDragging = 1;
  // Equal corners make the band empty until the first move; document coordinates keep it on the
  // same page spot if the view scrolls.
  m_Start = m_End = view->DocPointFromViewPoint(point);
  return 1;
}

int CSG_ToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  SetCross();
  if (m_bDragging && view) {
    m_End = view->DocPointFromViewPoint(point);
    view->InvalidateRect(nullptr);
  }
  return 1;
}

int CSG_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!m_bDragging || !view) return 0;
  m_End = view->DocPointFromViewPoint(point);
  pdf_rect rect(m_Start.x, m_End.x, m_Start.y, m_End.y);
  // A drag may run up or left, so the corners can arrive in reverse order.
  rect.Normalize();
  m_bDragging = 0;
  // A click without a drag makes nothing.
  if (rect.IsEmpty()) return 1;
  CSG_Module* module = m_pModule;
  if (m_pDocument) m_pDocument->SetCurrentToolHandler(nullptr);
  if (m_Type == SG_SIGNATURE_CERTIFY)
    module->AddCertifySignature(view, rect);
  else
    module->AddSignSignature(view, rect);
  return 1;
}

vx_rect CSG_ToolHandler::GetBandRect(CRF_PageView* view) const {
  if (!m_bDragging || !view) return vx_rect();
  vx_point a = view->ViewPointFromDocPoint(m_Start);
  vx_point b = view->ViewPointFromDocPoint(m_End);
  vx_rect rect(a.x, a.y, b.x, b.y);
  rect.Normalize();
  rect.Intersect(view->GetPageViewRect());
  return rect;
}

void CSG_ToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  vx_rect rect = GetBandRect(view);
  if (rect.IsEmpty() || !painter) return;
  QPainter* p = static_cast<QPainter*>(painter);
  QRect band(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  p->fillRect(band, QColor(193, 210, 240, 128));
  p->setPen(QColor(0, 0, 64));
  // QPainter's one-pixel outline reaches one pixel past the given size; with 1 taken off, a
  // 10-pixel band gets an outline 10 pixels wide.
  p->drawRect(QRect(band.left(), band.top(), band.width() - 1, band.height() - 1));
}
