// Page objects other than text: creation, cloning, boxes and transforms.
#include "pdf/pdf_pageobj.h"

#include "pdf/pdf_image.h"

#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "vx/vx_dib.h"

// Forms placed inside forms are cloned to this depth; deeper placements are
// left without a form rather than running the stack out on a list that
// (through editing) holds itself.
static const int kMaxFormCloneDepth = 64;
static thread_local int g_FormCloneDepth = 0;

pdf_pageobject* pdf_pageobject::Create(int type) {
  switch (type) {
    case PDFPAGE_TEXT:
      return new pdf_pageobject_text;
    case PDFPAGE_PATH:
      return new pdf_pageobject_path;
    case PDFPAGE_IMAGE:
      return new pdf_pageobject_image;
    case PDFPAGE_SHADING:
      return new pdf_pageobject_shading;
    case PDFPAGE_FORM:
      return new pdf_pageobject_form;
    default:
      return nullptr;
  }
}

pdf_pageobject* pdf_pageobject::Clone() const {
  pdf_pageobject* obj = Create(m_Type);
  if (!obj) return nullptr;
  obj->CopyData(this);
  obj->CopyStates(*this);
  obj->m_Left = m_Left;
  obj->m_Right = m_Right;
  obj->m_Top = m_Top;
  obj->m_Bottom = m_Bottom;
  return obj;
}

void pdf_pageobject::Copy(const pdf_pageobject* src) {
  if (!src || src == this || src->m_Type != m_Type) return;
  CopyData(src);
  CopyStates(*src);
  m_Left = src->m_Left;
  m_Right = src->m_Right;
  m_Top = src->m_Top;
  m_Bottom = src->m_Bottom;
}

void pdf_pageobject::TransformClipPath(const vx_matrix& matrix) {
  if (m_ClipPath.IsNull()) return;
  m_ClipPath.Transform(matrix);
}

vx_rect pdf_pageobject::GetBBox(const vx_matrix* matrix) const {
  pdf_rect box(m_Left, m_Right, m_Bottom, m_Top);
  if (matrix) box.Transform(matrix);
  return box.GetOutterRect();
}

void pdf_pageobject::SetBoxFrom(pdf_rect rect, const vx_matrix& matrix) {
  rect.Transform(matrix);
  m_Left = rect.left;
  m_Right = rect.right;
  m_Bottom = rect.bottom;
  m_Top = rect.top;
}

void pdf_pageobject::RecalcBBox() {
  switch (m_Type) {
    case PDFPAGE_TEXT:
      static_cast<pdf_pageobject_text*>(this)->CalcPositionData(nullptr, nullptr, 1.0f, 0);
      break;
    case PDFPAGE_PATH:
      static_cast<pdf_pageobject_path*>(this)->CalcBoundingBox();
      break;
    case PDFPAGE_SHADING:
      static_cast<pdf_pageobject_shading*>(this)->CalcBoundingBox();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ path

void pdf_pageobject_path::Transform(const vx_matrix& matrix) {
  m_Matrix.Concat(matrix);
  CalcBoundingBox();
}

void pdf_pageobject_path::CopyData(const pdf_pageobject* src) {
  const pdf_pageobject_path* path = static_cast<const pdf_pageobject_path*>(src);
  m_Path = path->m_Path;
  m_FillType = path->m_FillType;
  m_bStroke = path->m_bStroke;
  m_Matrix = path->m_Matrix;
}

void pdf_pageobject_path::SetGraphState(const pdf_graph_state& state) {
  m_GraphState = state;
  CalcBoundingBox();
}

void pdf_pageobject_path::CalcBoundingBox() {
  if (m_Path.IsNull()) return;
  // A missing graph state is the default one: width 1, miter limit 10.
  float width = m_GraphState.IsNull() ? 1.0f : m_GraphState->m_fWidth;
  float miter = m_GraphState.IsNull() ? 10.0f : m_GraphState->m_fMiterLimit;
  pdf_rect box =
      width != 0 && m_bStroke ? m_Path->GetBoundingBox(width, miter) : m_Path->GetBoundingBox();
  box.Transform(m_Matrix);
  if (width == 0 && m_bStroke) {
    // A hairline is one device pixel wide whatever the matrix.
    box.left -= 0.5f;
    box.right += 0.5f;
    box.bottom -= 0.5f;
    box.top += 0.5f;
  }
  m_Left = box.left;
  m_Right = box.right;
  m_Bottom = box.bottom;
  m_Top = box.top;
}

// ------------------------------------------------------------ image

// An image of the document's cache stays there; an inline or direct one
// belongs to the object.
pdf_pageobject_image::~pdf_pageobject_image() {
  if (m_pImage) m_pImage->Release();
}

void pdf_pageobject_image::Transform(const vx_matrix& matrix) {
  m_Matrix.Concat(matrix);
  CalcBoundingBox();
}

void pdf_pageobject_image::CopyData(const pdf_pageobject* src) {
  const pdf_pageobject_image* image = static_cast<const pdf_pageobject_image*>(src);
  m_Matrix = image->m_Matrix;
  if (m_pImage) m_pImage->Release();
  m_pImage = image->m_pImage ? image->m_pImage->Clone() : nullptr;
}

void pdf_pageobject_image::CalcBoundingBox() { SetBoxFrom(pdf_rect(0, 1, 0, 1), m_Matrix); }

// ------------------------------------------------------------ shading

void pdf_pageobject_shading::Transform(const vx_matrix& matrix) {
  if (!m_ClipPath.IsNull()) m_ClipPath.Transform(matrix);
  m_Matrix.Concat(matrix);
  if (!m_ClipPath.IsNull())
    CalcBoundingBox();
  else
    SetBoxFrom(pdf_rect(m_Left, m_Right, m_Bottom, m_Top), matrix);
}

void pdf_pageobject_shading::CopyData(const pdf_pageobject* src) {
  const pdf_pageobject_shading* shading = static_cast<const pdf_pageobject_shading*>(src);
  m_pShading = shading->m_pShading;
  m_Matrix = shading->m_Matrix;
}

void pdf_pageobject_shading::CalcBoundingBox() {
  if (m_ClipPath.IsNull()) return;
  pdf_rect box = m_ClipPath.GetClipBox();
  m_Left = box.left;
  m_Right = box.right;
  m_Bottom = box.bottom;
  m_Top = box.top;
}

// ------------------------------------------------------------ form

pdf_pageobject_form::~pdf_pageobject_form() {
  if (m_pForm) m_pForm->ReleaseShare();
}

void pdf_pageobject_form::Transform(const vx_matrix& matrix) {
  m_Matrix.Concat(matrix);
  CalcBoundingBox();
}

void pdf_pageobject_form::CopyData(const pdf_pageobject* src) {
  const pdf_pageobject_form* form = static_cast<const pdf_pageobject_form*>(src);
  if (m_pForm) m_pForm->ReleaseShare();
  m_pForm = nullptr;
  if (form->m_pForm && g_FormCloneDepth < kMaxFormCloneDepth) {
    g_FormCloneDepth++;
    m_pForm = form->m_pForm->Clone();
    g_FormCloneDepth--;
  }
  m_Matrix = form->m_Matrix;
}

void pdf_pageobject_form::CalcBoundingBox() {
  if (!m_pForm) return;
  SetBoxFrom(m_pForm->CalcBoundingBox(), m_Matrix);
}

// ------------------------------------------------------------ inline images

pdf_pageobject_inlineimages::~pdf_pageobject_inlineimages() {
  if (m_pStream) m_pStream->Release();
  delete m_pBitmap;
}

void pdf_pageobject_inlineimages::AddMatrix(const vx_matrix& matrix) {
  m_Matrices.Add(matrix);
  pdf_rect box = matrix.GetUnitRect();
  if (m_Matrices.GetSize() == 1) {
    m_Left = box.left;
    m_Right = box.right;
    m_Bottom = box.bottom;
    m_Top = box.top;
    return;
  }
  pdf_rect all(m_Left, m_Right, m_Bottom, m_Top);
  all.Union(box);
  m_Left = all.left;
  m_Right = all.right;
  m_Bottom = all.bottom;
  m_Top = all.top;
}
